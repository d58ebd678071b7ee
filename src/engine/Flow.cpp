#include "engine/Flow.h"

#include "engine/TotalsSteps.h"
#include "engine/core/BasicPaySteps.h"
#include "host/Utilities.h"
#include "items/AllowanceLines.h"
#include "items/ClaimsTransfer.h"
#include "items/RateItemSteps.h"
#include "items/Recurring.h"
#include "side/formula/FormulaSteps.h"
#include "statutory/ContributionSteps.h"
#include "statutory/TaxInstall.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Toolkit.h"

namespace payrun::engine {

namespace db = platform::db;
namespace rtl = platform::rtl;
namespace ui = platform::ui;
using rtl::Variant;

namespace {

Currency Round2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }

bool Begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Runs `step` with the statutory-flag counting of the allowance lines
// switched off; it is on again afterwards, also when the step fails.
void WithoutStatutoryFlags(TTrxEng& e, const TStep& step) {
  struct TFlagsOn {
    TTrxEng& E;
    ~TFlagsOn() { E.FCountStatutoryFlags = true; }
  } on{e};
  e.FCountStatutoryFlags = false;
  step(e);
}

// The wage bases of a calculation pass start from the header's basic.
void StartPass(TTrxEng& e) {
  e.FBasic = e.Header().BASIC().AsCurrency();
  e.FEpfWage = e.FEpfOrdinaryWage = e.FVolOrdinaryWage = e.FVolWage = e.FSdfWage = e.FPcbWage =
      e.FBaitulmalWage = e.FBasic;
  e.FSocsoWage = e.FEisWage = e.FBasic.ToDouble();
  e.FPcbBonusWage = e.FVolBonusWage = e.FEpfBonusWage = e.FEpfExtraWage = e.FAddPayExempt = e.FBonusWage =
      Currency();
  e.FTaxExempt = 0;
}

// A fund code neither "CLASS..." nor "CUSTOM..." pays no EPF.
void ZeroWagesWithoutFund(TTrxEng& e) {
  if (Begins(e.FFundLevy, "CLASS") || Begins(e.FFundLevy, "CUSTOM")) return;
  e.FEpfWage = e.FVolWage = e.FBonusWage = e.FEpfBonusWage = e.FVolOrdinaryWage = e.FVolBonusWage = Currency();
}

void ZeroWagesWithoutClass(TTrxEng& e) {
  const std::string& s = e.FSocsoClass;
  if (!(s == "1" || s == "2" || s == "3" || s == "4")) e.FSocsoWage = 0;
  const std::string& c = e.FEisClass;
  if (!(c == "1" || c == "2" || c == "3")) e.FEisWage = 0;
}

// The lines of the pay, in the order of the first pass. `withRecurring`
// adds the recurring and shift lines, which the second pass leaves alone.
void TransferLines(TTrxEng& e, bool withRecurring) {
  TEngineSteps& s = e.Steps;
  if (withRecurring) {
    s.TransferRecurringItems(e);
    // The standing records may have brought formula lines in (the driver
    // replaces the lines of a standing-pay run): they are cleared and
    // valued by the formula pass like the lines that were there before.
    e.FHasFormulaLines = s.HasFormulaLines(e);
    s.TransferShift(e);
  }
  WithoutStatutoryFlags(e, s.RecalculateAllowanceLines);
  if (withRecurring) e.FPcbBonusWage = Currency();
  s.OtBaseOfAllowances(e);
  s.TransferRestDay(e);
  s.TransferOvertime(e);
  s.OtBaseOfNplItems(e);
  s.TransferNplDays(e);
  s.TransferNplHours(e);
  s.TransferAbsence(e);
}

// SOCSO, EIS, the TP1 reliefs, the tax and Baitulmal: the tail of every
// statutory block.
void SocsoToBaitulmal(TTrxEng& e) {
  TEngineSteps& s = e.Steps;
  s.CalcSocso(e);
  s.CalcEis(e);
  if (e.FSocsoWage + e.FEarlierSocsoWage <= 0 || e.FEisWage + e.FEarlierEisWage <= 0) s.Tp1SocsoRelief(e);
  s.Tp1Relief(e);
  s.CalcTax(e);
  s.CalcBaitulmal(e);
}

void EndMonthBlock(TTrxEng& e) {
  TEngineSteps& s = e.Steps;
  s.GatherEarlierCycles(e);
  s.CalcEpf(e);
  s.CalcForeignLevy(e);
  s.CalcHrdLevy(e);
  SocsoToBaitulmal(e);
}

// Mid-month: no foreign-worker levy and no levy on this header; the HRD
// levy of the month lands on the end-month header when there is one, and
// stays in FHrdLevy for this header's SDF.
void MidMonthBlock(TTrxEng& e) {
  TEngineSteps& s = e.Steps;
  s.GatherEarlierCycles(e);
  s.CalcEpf(e);
  e.FForeignLevy = Currency();
  TTrxEng::THeaderFields& h = e.Header();
  h.FWL().SetAsCurrency(Currency());
  h.SDF().SetAsCurrency(Currency());
  db::TTable& endMonth = e.Cat().tblEmpHtrxT;
  if (endMonth.State() == db::TDataSetState::Browse &&
      endMonth.FindKey({Variant(e.FPeriod), Variant("E"), Variant(e.FEmpNo)})) {
    s.CalcHrdLevy(e);
    endMonth.Edit();
    e.SetUp().EndSdf().SetAsCurrency(Round2(e.FHrdLevy));
    endMonth.Post();
  }
  SocsoToBaitulmal(e);
}

void SelfEmployedBlock(TTrxEng& e) {
  TEngineSteps& s = e.Steps;
  s.GatherEarlierCycles(e);
  s.CalcEpf(e);
  s.CalcHrdLevy(e);
  SocsoToBaitulmal(e);
}

bool IsNumberedCycle(const std::string& cycle) { return cycle.size() == 1 && cycle[0] >= '1' && cycle[0] <= '6'; }

// The formula pass runs whenever the employee has formula or advance lines
// or the OT adjustment's formula asks for it, in every run mode: the first
// pass zeroes those lines, and only the formula pass gives them a value.
bool NeedsFormulaPass(const TTrxEng& e) { return e.FHasFormulaLines || e.FOtAdjustState == 2; }

// Whether the totals pass running now is the employee's last: the second
// pass is, and the first is unless a second one follows.
bool LastTotalsPass(const TTrxEng& e) {
  if (e.FInSecondPass) return true;
  return !NeedsFormulaPass(e);
}

}  // namespace

namespace {

// The money fields of the header that start at 0 rather than empty (all
// but NVC and BASICNVC), found once for the header as opened.
const std::vector<db::TField*>& HeaderMoneyFields(TTrxEng& e) {
  db::TTable& header = e.Cat().tblEmpHtrx;
  const auto& fields = header.Fields();
  if (e.FHeaderMoneyFieldsOf != (fields.empty() ? nullptr : fields.front().get())) {
    e.FHeaderMoneyFields.clear();
    for (const auto& field : fields) {
      if (field->DataType() != db::TFieldType::Money) continue;
      if (rtl::SameText(field->FieldName(), "NVC") || rtl::SameText(field->FieldName(), "BASICNVC")) continue;
      e.FHeaderMoneyFields.push_back(field.get());
    }
    e.FHeaderMoneyFieldsOf = fields.empty() ? nullptr : fields.front().get();
  }
  return e.FHeaderMoneyFields;
}

}  // namespace

bool RegisterCycle(TTrxEng& e, const std::string& mode) {
  db::TTable& cycle = e.Cat().tblCycle;
  const bool found = cycle.FindKey({Variant(e.FPeriod), Variant(e.FCycle)});
  if (!found && mode != "APPEND") return false;
  if (found) {
    cycle.Edit();
  } else {
    cycle.Append();
    cycle.FieldByName("PERIOD").SetAsString(e.FPeriod);
    cycle.FieldByName("CYCLE").SetAsString(e.FCycle);
  }
  cycle.FieldByName("DEDUCT_FUND").SetAsString(e.FDeductFund ? "T" : "F");
  if (!e.FCycleFlag.empty()) cycle.FieldByName("FLAG").SetAsString(e.FCycleFlag);
  cycle.Post();
  return found;
}

void EnsureHeader(TTrxEng& e, bool post) {
  db::TTable& header = e.Cat().tblEmpHtrx;
  TTrxEng::THeaderFields& h = e.Header();
  // The search of a header the calculation has just found, or written,
  // is answered without a statement.
  if (header.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo)}))
    header.Edit();
  else
    header.Append();
  for (db::TField* field : HeaderMoneyFields(e)) {
    if (field->IsNull()) field->SetAsCurrency(Currency());
  }
  h.EMPCODE().SetAsString(e.FEmpNo);
  h.PERIOD().SetAsString(e.FPeriod);
  h.CYCLE().SetAsString(e.FCycle);
  h.DAILY_RATE().SetAsCurrency(Round2(e.FDailyRate));
  h.HOURLY_RATE().SetAsCurrency(Round2(e.FHourlyRate));
  if (post) header.Post();
}

namespace {

// The header in edit for the calculation, whatever left it posted.
void EditHeader(TTrxEng& e) {
  db::TTable& header = e.Cat().tblEmpHtrx;
  if (header.State() != db::TDataSetState::Edit && header.State() != db::TDataSetState::Insert) header.Edit();
}

}  // namespace

bool PaysBasic(const std::string& cycle) { return cycle == "E" || cycle == "M" || IsNumberedCycle(cycle); }

void WriteNewHeaderBasic(TTrxEng& e) {
  catalogue::TPayMod& cat = e.Cat();
  TTrxEng::THeaderFields& h = e.Header();
  cat.tblEmpHtrx.Edit();
  if (Begins(e.FPayType, "S")) {
    h.BASIC().SetAsCurrency(e.Steps.ComputeBasic(e));
    h.PAYDAY().SetAsFloat(e.FPayDays);
  }
  cat.tblEmpHtrx.Post();
}

void PrepareEmployee(TTrxEng& e) {
  catalogue::TPayMod& cat = e.Cat();
  TTrxEng::TEmployeeFields& emp = e.Employee();
  // Nothing of the previous employee is carried over.
  e.ResetEmployee();
  e.FPrevPeriod = e.PreviousPeriodOfRun();
  e.FPayType = emp.PAY_TYPE().AsString();
  if (e.FPayType.empty())
    throw rtl::EPayrunError(e.EmployeeMessage("Pay type is empty; the employee was not calculated."));
  e.FIsDaily = e.FPayType[0] == 'D';
  e.FIsHourly = e.FPayType[0] == 'H';
  e.FIsMonthly = !e.FIsDaily && !e.FIsHourly;
  e.FIsSemiMonthly = emp.IS_SEMI_MTH().AsString() == "T";
  e.FPayGroup = emp.PAY_GROUP().AsString();
  if (emp.HIRED_DATE().AsDateTime() == 0) e.LogError(e.EmployeeMessage("Hire date is undefined."));

  // 1. The employee's salary changes and working calendar.
  cat.tblEmpPros.SetRange({Variant(e.FEmpNo)}, {Variant(e.FEmpNo)});
  cat.tblEmpCld.SetRange({Variant(e.FEmpNo)}, {Variant(e.FEmpNo)});

  // 3. The company's parameters of the period's year.
  e.SetHasYearParameters(cat.tblPayPara1.FindKey({Variant(e.FPeriod.substr(0, 4))}));
  if (!e.HasYearParameters() && !e.FYearWarningShown) {
    e.FYearWarningShown = true;
    ui::Toolkit().MessageBox(
        "Database year has not defined.\r\nPlease logon to the last year and run initialise new year process.", "",
        ui::TMsgKind::Warning, ui::TMsgButtons::Ok);
  }
  e.LoadRunOptions();
  e.Steps.LoadPayGroupDates(e);
  e.Steps.LoadPayTypeHours(e);
  e.Steps.LoadWorkDays(e);
  e.Steps.LoadPayGroupHours(e);
  e.LoadLevyAndFlatDay();
  e.Steps.CheckProgressionAge(e);
  e.Steps.LoadSalaries(e);
  e.FMonthsPerYear = 12;
  e.LoadRunOptions();
  LoadEmployeeStatutory(e);
  e.Steps.LoadChildRelief(e);

  // 12. A daily-rated employee's previous end-month figures.
  if (e.FIsDaily) {
    if (cat.tblEmpYTDLM.FindKey({Variant(e.FEmpNo), Variant(e.FPrevPeriod), Variant("E")}))
      e.FPrevOtWage = e.SetUp().YtdOtWage().AsCurrency();
    if (cat.tblEmpHtrxT.FindKey({Variant(e.FPrevPeriod), Variant("E"), Variant(e.FEmpNo)})) {
      e.FPrevPayDay = e.SetUp().EndPayDay().AsCurrency();
      e.FPrevBasic = e.SetUp().EndBasic().AsCurrency();
    }
  }
  e.FHoursPerYear = emp.HRS_WORK_PERYEAR().AsFloat();
  e.FDaysPerWeek = emp.DAY_WORK_PERWEEK().AsFloat();

  // 14. The divisors the employee's rate formulas need.
  const std::string nplFormula = emp.NPLRATE_FMLR_CODE().AsString();
  const std::string dayFormula = emp.DAYRATE_FMLR_CODE().AsString();
  auto uses = [&](const char* code) {
    return e.FProrateFormula == code || e.FAllowanceProrateFormula == code || nplFormula == code ||
           dayFormula == code;
  };
  if (uses("6") && e.FHoursPerYear == 0) e.LogError(e.EmployeeMessage("Hours Work/Yr is undefined."));
  if (uses("2") && e.FDaysPerWeek == 0) e.LogError(e.EmployeeMessage("Days Work/Wk is undefined."));
  if (uses("A")) {
    const std::string year = e.FPeriod.substr(0, 4);
    const std::string workCode = emp.IS_CP22A_OLD().AsString();
    if (cat.tblYrCode.FindKey({Variant(year), Variant(workCode)}))
      e.FWorkCodeDays = e.SetUp().WorkCodeValue().AsFloat();
    if (e.FWorkCodeDays == 0)
      e.LogError(e.EmployeeMessage(workCode.empty() ? "Year " + year + " work code is undefined."
                                                    : "Year " + year + " work code : " + workCode + " is undefined."));
  }

  // 16. Rates of the previous period's no-pay and absence lines.
  if (e.FCycle == "E" || e.FCycle == "M") {
    TTrxEng::TSetUpFields& f = e.SetUp();
    auto previousRate = [&](db::TTable& lines, const char* type, TFieldHandle& rate) {
      if (!lines.FindKey({Variant(e.FEmpNo), Variant(e.FPrevPeriod), Variant(e.FCycle), Variant(type)})) return 0.0;
      return rate().AsFloat();
    };
    e.FPrevAbsentRate = previousRate(cat.tblDtrxASLM, "Absent-C", f.PrevAbsentRate);
    e.FPrevNplHourRate = previousRate(cat.tblDtrxNHLM, "NPL Hr-C", f.PrevNplHourRate);
    e.FPrevNplDayRate = previousRate(cat.tblDtrxNDLM, "NPL Day-C", f.PrevNplDayRate);
  }
}

void LoadEmployeeStatutory(TTrxEng& e) {
  TTrxEng::TEmployeeFields& emp = e.Employee();
  e.FEmpNo = emp.EMP_NO().AsString();
  e.Steps.LoadEmployeeRates(e);
  e.FDailyRate = Round2(e.FDailyRate);
  e.FHourlyRate = Round2(e.FHourlyRate);
  e.FFundLevy = emp.FUND_LEVY().AsString();
  e.FSocsoClass = emp.SOCSO_CLASS().AsString();
  e.FSsfwEffective = emp.EffectiveDateSSFW().AsDateTime();
  e.FEisClass = emp.EIS_CLASS().AsString();
  e.FEpfCheck = emp.EPFCHECK().AsString() == "T";
  e.FWifeWorks = emp.WIFE_WORK_STATUS().AsString() == "T";
  e.FVolFixed = emp.VOLNTRY_FIXED().AsString() == "T";
  e.FAgeKnown = !emp.DOB().IsNull() && emp.DOB().AsDateTime() != 0;
  e.FBonusFactor = emp.BONUS_FACTOR().AsCurrency();
  e.FForeignTax = emp.IS_FOREIGN_TAX().AsString() == "T";
  const std::string foreignEnd = emp.END_FT_PERIOD().AsString();
  if (e.FForeignTax && !foreignEnd.empty() && e.FPeriod > foreignEnd) e.FForeignTax = false;
  e.FPayGroup = emp.PAY_GROUP().AsString();
  RefreshEmployeeStatutory(e);
  e.FCustom4Fund = e.FFundLevy == "CUSTOM4";
  // SOCSO and EIS categories and the age, from the classes just read.
  e.Steps.LoadStatutoryCategories(e);
}

void RefreshEmployeeStatutory(TTrxEng& e) {
  db::TQuery& query = e.DataModule().qEmpStatutory;
  query.Close();
  query.ParamByName("EMP_NO").SetAsString(e.FEmpNo);
  query.Open();
  if (!query.Eof()) {
    TTrxEng::TSetUpFields& f = e.SetUp();
    auto refresh = [&](std::string& value, TFieldHandle& field) {
      const std::string stored = field().AsString();
      if (stored != value) value = stored;
    };
    refresh(e.FSocsoClass, f.MasterSocsoClass);
    refresh(e.FFundLevy, f.MasterFundLevy);
    refresh(e.FEisClass, f.MasterEisClass);
  }
  query.Close();
}

std::string EmployeeStatus(TTrxEng& e) {
  TTrxEng::TEmployeeFields& emp = e.Employee();
  const TDateTime start = e.FPayGroupStart, mid = e.FPayGroupMid, end = e.FPayGroupEnd;
  const TDateTime term = emp.TERMINATION_DATE().AsDateTime();
  const TDateTime last = emp.LAST_PAYMENT_DATE().AsDateTime();
  const TDateTime hired = emp.HIRED_DATE().AsDateTime();
  const bool termFirstHalf = term != 0 && start <= term && term <= mid;
  std::string status = termFirstHalf ? "M" : "N";
  if (e.FCycle == "E" && emp.IS_SEMI_MTH().AsString() == "T" && termFirstHalf && mid < last && last <= end)
    return "NT";
  if (term != 0 && term < start) return last >= start ? "NT" : "T";
  if (hired > mid && e.FCycle == "M") return "NA";
  if (hired > end) return "NA";
  if (termFirstHalf) return "M";
  if (hired < start) return status;
  return "C";
}

void CalculateEmployee(TTrxEng& e) {
  catalogue::TPayMod& cat = e.Cat();
  TEngineSteps& s = e.Steps;
  e.FInCalculation = true;
  PrepareEmployee(e);

  if (!cat.tblEmpHtrx.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo)})) {
    if (EmployeeStatus(e) != "C") return;
    // A new joiner's header.
    e.FInCalculation = false;
    EnsureHeader(e);
    s.TransferRecurringItems(e);
    s.TransferServicePointLine(e);
    if (e.LinkClaim() != "F") s.TransferClaims(e);
    WriteNewHeaderBasic(e);
  }
  e.FHasFormulaLines = s.HasFormulaLines(e);
  StartPass(e);
  SetDetailControls(e, "DISABLE");
  EnsureHeader(e, false);
  if (e.FCycle != "B") {
    TransferLines(e, true);
  } else {
    WithoutStatutoryFlags(e, s.RecalculateAllowanceLines);
    s.OtBaseOfAllowances(e);
  }
  EditHeader(e);
  ComputeTotals(e);
  if (NeedsFormulaPass(e)) Recalculate(e);
  SetDetailControls(e, "");
  e.FResetInputs = false;
  e.FInCalculation = false;
}

void ComputeTotals(TTrxEng& e) {
  catalogue::TPayMod& cat = e.Cat();
  TEngineSteps& s = e.Steps;
  TTrxEng::THeaderFields& h = e.Header();
  // Every statutory figure starts from 0 for the employee, in every cycle.
  e.ClearStatutoryResults();
  ZeroWagesWithoutFund(e);
  ZeroWagesWithoutClass(e);
  h.BASIC().SetAsCurrency(Round2(e.FBasic));
  s.TotalDeductions(e);
  s.TotalNpl(e);
  s.TotalAllowances(e);
  s.WriteLineTotals(e);
  ZeroWagesWithoutClass(e);
  s.AdjustSocsoWage(e);
  e.FHrdLevy = e.FPcb = e.FPcbOri = e.FTaxWork1 = e.FTaxWork2 = Currency();

  const std::string& cycle = e.FCycle;
  if (cycle == "E" || IsNumberedCycle(cycle)) {
    EndMonthBlock(e);
  } else if (cycle == "M") {
    if (EmployeeStatus(e) == "M")
      EndMonthBlock(e);
    else
      MidMonthBlock(e);
  } else if (cycle == "S" || cycle == "B") {
    SelfEmployedBlock(e);
  }

  s.WriteStatutoryAmounts(e);
  ZeroWagesWithoutFund(e);
  s.WriteFinalTotals(e);
  // The negative nett is carried once, in the employee's last totals pass,
  // before the payment split and the header's post.
  if (LastTotalsPass(e)) s.CarryNegativeNett(e);
  if (h.CHEQAMT.Find()) s.SplitPayment(e);
  cat.tblEmpHtrx.Post();
  s.WriteYtd(e);
  // The header, year to date and lines are in the store once the driver
  // commits the employee's transaction.
}

void Recalculate(TTrxEng& e) {
  TEngineSteps& s = e.Steps;
  struct TSecondPass {
    TTrxEng& E;
    ~TSecondPass() { E.FInSecondPass = false; }
  } pass{e};
  e.FInSecondPass = true;
  s.EvaluateUserFormulas(e);
  s.AdvanceFormula(e);
  StartPass(e);
  e.FOtBaseAllowances = e.FRdBaseAllowances = Currency();
  if (e.FCycle != "B") {
    TransferLines(e, false);
  } else {
    // As in the first pass: the bonus lines the formulas valued enter the
    // wage bases.
    WithoutStatutoryFlags(e, s.RecalculateAllowanceLines);
    s.OtBaseOfAllowances(e);
  }
  EditHeader(e);
  ComputeTotals(e);
}

void SetDetailControls(TTrxEng& e, const std::string& mode) {
  if (mode == "DISABLE") return;
  catalogue::TPayMod& cat = e.Cat();
  for (db::TTable* lines : {&cat.tblDtrxOT, &cat.tblDtrxAW, &cat.tblDtrxND, &cat.tblDtrxNH, &cat.tblDtrxAS,
                            &cat.tblDtrxSHF, &cat.tblDtrxRD})
    lines->First();
}

void InstallSteps(TTrxEng& engine) {
  // The fields every employee reads, bound once for the run.
  engine.PayPara1();
  engine.Employee();
  engine.Header();
  engine.SetUp();
  InstallBasicPaySteps(engine);
  statutory::InstallContributionSteps(engine);
  statutory::InstallTaxSteps(engine);
  items::InstallRateItemSteps(engine);
  InstallTotalsSteps(engine);
  items::InstallRecurringItemSteps(engine);
  items::InstallClaimSteps(engine);
  formula::InstallFormulaSteps(engine);
  items::InstallAllowanceLineSteps(engine);
}

}  // namespace payrun::engine
