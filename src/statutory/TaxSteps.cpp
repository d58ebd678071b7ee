/*
 * Computes one pay cycle's monthly tax deduction. The step first clears the engine's tax figures
 * and checks that a standing "PCB" record covers the period. It then gathers the period's lines,
 * wages, reliefs, accumulations and zakat into a TCycleTaxRequest. That request goes either to
 * TaxForCycle with the year's bands or to the schedule method. The outcome is written to the
 * TAXCAL summary, to the TAXCAL_F records (after older ones are inactivated), to the cycle's tax
 * lines and to the engine's fields. InstallCalcTax creates one TCalcTax, which binds its field
 * handles and queries once and caches the band and schedule tables per year across employees.
 */
#include "statutory/TaxSteps.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/LibraryValues.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "statutory/ChildRelief.h"
#include "statutory/ContributionTables.h"
#include "statutory/EpfRounding.h"
#include "statutory/EpfRules.h"
#include "statutory/ReliefSteps.h"
#include "statutory/TaxAccumulation.h"
#include "statutory/TaxCategory.h"
#include "statutory/TaxCycle.h"
#include "statutory/TaxInstall.h"
#include "statutory/TaxOptions.h"
#include "statutory/TaxSchedule.h"
#include "statutory/TaxYearConstants.h"
#include "statutory/ZakatSteps.h"

namespace payrun::statutory {

namespace {

using engine::TFieldHandle;
using engine::TTrxEng;
using platform::rtl::Currency;
using platform::rtl::Variant;

// Line and zakat amounts are summed as magnitudes, so an amount stored as negative counts the same
// as a positive one.
Currency Abs(Currency value) { return value < Currency() ? -value : value; }

// The caller sets the parameters before this call. The query is closed again afterwards so the
// next caller can change them. A query that returns no row gives zero.
Currency FirstSum(platform::db::TQuery& q) {
  q.Open();
  const Currency sum = q.Eof() ? Currency() : q.Fields().front()->AsCurrency();
  q.Close();
  return sum;
}

// The lines of the period the tax step nets against.
struct TPeriodTaxLines {
  // In the schedule method, an "M" or "E" cycle is taxed only when this flag is set.
  bool CycleHasPcbOrCp39 = false;
  // Set when the cycle has either employer-borne code. If both codes appear, EmployerCode keeps
  // the one read last.
  bool EmployerBorne = false;
  std::string EmployerCode;  // "@$PCB_ER" or "PCB_BYER"
  Currency OtherCyclesTax;  // "PCB" and "PCB_BYER" of the other cycles
  Currency Cp39;            // "CP39" of the month
};

class TCalcTax {
 public:
  // Most members are references to field handles owned by the engine, which are bound here once.
  // Both inactivation queries run on the engine's AdsConnection1.
  explicit TCalcTax(TTrxEng& e)
      : FZakat(e),
        FTables(e),
        FEmployerVoluntary(Emp(e, "ER_VOLNTRY_FUND")),
        FEmployeeVoluntary(Emp(e, "EE_VOLNTRY_FUND")),
        FInactivate(&e.DataModule().AdsConnection1),
        FInactivateOthers(&e.DataModule().AdsConnection1),
        FMarital(Emp(e, "MARITAL_STATUS")),
        FWifeWork(Emp(e, "WIFE_WORK_STATUS")),
        FPcbType(Emp(e, "PCB_TYPE")),
        FRepEnd(Emp(e, "REP_ENDPERIOD")),
        FHired(Emp(e, "HIRED_DATE")),
        FForeign(Emp(e, "IS_FOREIGN_TAX")),
        FEndFt(Emp(e, "END_FT_PERIOD")),
        FDisabled(Emp(e, "DISABLEDINDIVIDUAL")),
        FDisabledSpouse(Emp(e, "DISABLEDSPOUSE")),
        FOpenK1(e.Field(e.DataModule().qEmpTP3, "TAXCAL_F", "F_K1")),
        FOpenKt(e.Field(e.DataModule().qEmpTP3, "TAXCAL_F", "F_KT")),
        FOpenY1(e.Field(e.DataModule().qEmpTP3, "TAXCAL_F", "F_Y1")),
        FOpenYt(e.Field(e.DataModule().qEmpTP3, "TAXCAL_F", "F_YT")),
        FLineCycle(e.Field(e.Cat().tblDtrxAW_T, "P_DTRXAW", "CYCLE")),
        FLineCode(e.Field(e.Cat().tblDtrxAW_T, "P_DTRXAW", "ALLW_DED_CODE")),
        FLineAmount(e.Field(e.Cat().tblDtrxAW_T, "P_DTRXAW", "AMOUNT")),
        FPcbLineAmount(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "AMOUNT")),
        FStartMonth(e.Field(e.Cat().tblEmpAllw, "EMP_ALW", "START_MTH")),
        FStartYear(e.Field(e.Cat().tblEmpAllw, "EMP_ALW", "START_YEAR")),
        FEndMonth(e.Field(e.Cat().tblEmpAllw, "EMP_ALW", "END_MTH")),
        FEndYear(e.Field(e.Cat().tblEmpAllw, "EMP_ALW", "END_YEAR")),
        FCodeName(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "ALLOW_CODE")),
        FTaxOption(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "TAX_OPTION")),
        FRemainingMonths(e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_N")) {
    // Every record of the employee's period becomes inactive before the
    // cycle's record is written; the whole month's record ("B") leaves the
    // current cycle's records and the "X" records as they are.
    for (const char* line : {"UPDATE TAXCAL_F SET STATUS = 'I'", "WHERE EMPCODE = :EMPCODE", "  AND PERIOD = :PERIOD"})
      FInactivate.SQL().Add(line), FInactivateOthers.SQL().Add(line);
    // Only this query spares the current cycle and the "X" records. Inactivate uses it for a
    // record described as the AddPay mode.
    FInactivateOthers.SQL().Add("  AND CYCLE <> :CYCLE");
    FInactivateOthers.SQL().Add("  AND TAX_TYPE <> 'X'");
    // The order of these names must match TRecordField, because Rec indexes FRecord by the enum's
    // value.
    for (const char* f : {"PERIOD", "CYCLE", "EMPCODE", "TAX_TYPE", "DESCRIPTION", "TAX_CATEGORY", "STATUS",
                          "NEGATIVE_YT", "NEGATIVE_KT", "MODIFIED_BY", "MODIFIED_DATE"})
      FRecord.push_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", f));
    // Each TAXCAL_F money column is paired with the result member it is written from. WriteRecord
    // loops over these pairs, so a new money column needs only one more line here.
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "TAX_WAGE"), &TPcbFormulaResult::TaxWage);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "TAX_EXEMPT"), &TPcbFormulaResult::TaxExempt);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "ADDPAY_EXEMPT"), &TPcbFormulaResult::AddPayExempt);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "MAX_RELIEF"), &TPcbFormulaResult::MaxRelief);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "EPF_RELIEF"), &TPcbFormulaResult::EpfRelief);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "TP1_RELIEF"), &TPcbFormulaResult::Tp1Relief);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "CUR_RELIEF"), &TPcbFormulaResult::CurRelief);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_K"), &TPcbFormulaResult::FK);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_K1"), &TPcbFormulaResult::FK1);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_K2"), &TPcbFormulaResult::FK2);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_KT"), &TPcbFormulaResult::FKT);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_Y"), &TPcbFormulaResult::FY);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_Y1"), &TPcbFormulaResult::FY1);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_Y2"), &TPcbFormulaResult::FY2);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_YT"), &TPcbFormulaResult::FYT);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_D"), &TPcbFormulaResult::FD);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_S"), &TPcbFormulaResult::FS);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_C"), &TPcbFormulaResult::FC);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_ELP"), &TPcbFormulaResult::FELP);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_LP1"), &TPcbFormulaResult::FLP1);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_P"), &TPcbFormulaResult::FP);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_M"), &TPcbFormulaResult::FM);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_R"), &TPcbFormulaResult::FR);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_B"), &TPcbFormulaResult::FB);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_DU"), &TPcbFormulaResult::FDU);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_SU"), &TPcbFormulaResult::FSU);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_Z"), &TPcbFormulaResult::FZ);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "F_X"), &TPcbFormulaResult::FX);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "GROSS_TAX_AMT"), &TPcbFormulaResult::GrossTaxAmt);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "CUR_ZAKAT_AMT"), &TPcbFormulaResult::CurZakatAmt);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "NETT_TAX_AMT"), &TPcbFormulaResult::NettTaxAmt);
    FMoney.emplace_back(&e.Field(e.Cat().tblTaxCal_F, "TAXCAL_F", "TAX_YEAR_AMT"), &TPcbFormulaResult::TaxYearAmt);
    // WriteSummary addresses these handles by position 0 to 8, so this order is fixed.
    for (const char* f : {"EMPCODE", "PERIOD", "OPTION", "DESC", "TAX_CATEGORY", "N_TAX", "T_TAX", "B_FINAL_TAX",
                          "TOTAL_TAX"})
      FSummary.push_back(&e.Field(e.Cat().tblTaxCal, "TAXCAL", f));
  }

  // The tax figures are cleared first, so every early return below leaves them at zero instead of
  // keeping the previous employee's values.
  void operator()(TTrxEng& e) {
    e.FPcb = e.FPcbOri = e.FPcbEr = e.FZakat = e.FNettTax = Currency();
    TCycleTaxRequest request;
    request.Cycle = e.FCycle;
    request.StandingPcb = StandingPcbEffective(e);
    // Without an effective standing record nothing is written, not even the summary.
    if (!request.StandingPcb) return;
    // True when the cycle table has an "E" cycle in this period. The schedule method uses it to
    // choose the bonus option.
    request.PeriodHasECycle = e.Cat().tblCycle.FindKey({Variant(e.FPeriod), Variant("E")});
    // A bonus or special pay cycle is calculated only by its own run.
    request.BonusOrSpecialRun = true;
    const TPeriodTaxLines lines = PeriodLines(e);
    request.CycleHasPcbOrCp39Line = lines.CycleHasPcbOrCp39;
    request.OtherCyclesTax = lines.OtherCyclesTax;
    request.Cp39 = lines.Cp39;
    request.EmployerBorne = lines.EmployerBorne;
    request.Cp39InNettTax = e.FCp39InNettTax;
    request.PcbCodeExists = e.Cat().qryAllwCode.Locate("ALLOW_CODE", {Variant("PCB")});
    if (const std::optional<RateBp> rate = FZakat.PercentRate()) {
      request.PercentZakat = true;
      // The rate counts hundredths of a percent. For example, 250 becomes raw 250 × Scale/100,
      // which is 2.50 percent.
      request.ZakatPercent = Currency::FromRaw(static_cast<std::int64_t>(*rate) * (Currency::Scale / 100));
    }
    request.Formula = FormulaInput(e);

    // The formula is used only from 2009 and only when the engine selects it. Otherwise the
    // schedule method runs, with no calculation records.
    const bool byFormula = e.FYear >= 2009 && e.PcbByFormula();
    const TCycleTaxOutcome out = byFormula ? TaxForCycle(request, Bands(e)) : ScheduleTax(e, request);
    // A stop writes nothing: the employee's records of the period stay as
    // the last calculation left them.
    if (out.Cp39Stop) throw ETaxError(out.Error);
    // The summary is written whenever the outcome asks for it, even when the cycle ends up
    // untaxed.
    WriteSummary(e, out);
    // An untaxed cycle writes no records or lines and leaves the engine's figures at zero.
    if (!out.Taxed) return;
    for (const TPcbFormulaResult& record : out.Records) WriteRecord(e, record);
    // When the PCB code is missing, the error is logged but the records and summary already
    // written are kept. The engine's deduction stays zero and no line is written.
    if (out.PcbCodeMissing) {
      e.LogError(e.EmployeeMessage(out.Error));
      return;
    }
    e.FPcb = e.FPcbOri = out.Deduction;
    e.FPcbEr = out.EmployerTax;
    e.FZakat = out.Zakat;
    // The schedule method keeps no records, so it reports the negated deduction as the net tax.
    e.FNettTax = out.Records.empty() ? -out.Deduction : out.Records.back().NettTaxAmt;
    // This cycle's PCB wage less its bonus. Benefits are added only in an "E" cycle.
    e.FPcbY1 = e.FPcbWage - e.FPcbBonusWage + (e.FCycle == "E" ? request.Formula.Benefits : Currency());
    e.FPcbYt = e.FPcbBonusWage;
    // The month's relief of a normal month, less what the earlier cycles
    // of the period already recorded.
    if (!out.Records.empty() && out.Records.back().TaxType == "N") e.FPcbRelief = out.Records.back().CurRelief - e.FEarlier.PcbRelief;
    // A new PCB line also needs the "PCB" code to exist. Zakat and employer lines are appended
    // whenever they are non-zero.
    WriteLine(e, "PCB", out.PcbLine, request.PcbCodeExists);
    if (request.PercentZakat) WriteLine(e, "ZAKAT", out.ZakatLine, true);
    // The employer line uses the employer-borne code found among this cycle's lines.
    if (request.EmployerBorne) WriteLine(e, lines.EmployerCode, out.EmployerTax, true);
  }

 private:
  // The handle of an EMPLOYEE field read through qryEmp.
  static TFieldHandle& Emp(TTrxEng& e, const char* field) { return e.Field(e.Cat().qryEmp, "EMPLOYEE", field); }

  // The standing "PCB" record of the employee, effective in the period.
  bool StandingPcbEffective(TTrxEng& e) {
    platform::db::TTable& standing = e.Cat().tblEmpAllw;
    // FindKey moves tblEmpAllw to the employee's "PCB" record, and the START and END handles below
    // read that record.
    if (!standing.FindKey({Variant(e.FEmpNo), Variant("PCB")})) return false;
    // The period is read as a number such as 202403, which can be compared with the yyyymm values
    // below.
    const int period = std::stoi(e.FPeriod);
    // year × 100 + month gives a yyyymm value. A missing, null or zero year gives 0, which means
    // no limit. For example, a start of 2024/1 (202401) and an end of 2024/2 (202402) do not cover
    // period 202403.
    const auto at = [](TFieldHandle& year, TFieldHandle& month) {
      platform::db::TField* y = year.Find();
      platform::db::TField* m = month.Find();
      if (!y || !m || y->IsNull() || y->AsInteger() == 0) return 0;
      return static_cast<int>(y->AsInteger() * 100 + m->AsInteger());
    };
    const int start = at(FStartYear, FStartMonth);
    const int end = at(FEndYear, FEndMonth);
    return (start == 0 || start <= period) && (end == 0 || period <= end);
  }

  TPeriodTaxLines PeriodLines(TTrxEng& e) {
    TPeriodTaxLines out;
    platform::db::TTable& lines = e.Cat().tblDtrxAW_T;
    // The range covers every cycle of the employee's period. It is cancelled afterwards so that
    // other readers see the whole table.
    lines.SetRange({Variant(e.FEmpNo), Variant(e.FPeriod)}, {Variant(e.FEmpNo), Variant(e.FPeriod)});
    for (lines.First(); !lines.Eof(); lines.Next()) {
      const std::string code = FLineCode().AsString();
      const bool thisCycle = FLineCycle().AsString() == e.FCycle;
      const Currency amount = Abs(FLineAmount().AsCurrency());
      if (thisCycle && (code == "PCB" || code == "CP39")) out.CycleHasPcbOrCp39 = true;
      if (thisCycle && (code == "@$PCB_ER" || code == "PCB_BYER")) out.EmployerBorne = true, out.EmployerCode = code;
      // This cycle's own lines are left out of OtherCyclesTax, so they are not counted as tax
      // already deducted.
      if (!thisCycle && (code == "PCB" || code == "PCB_BYER")) out.OtherCyclesTax += amount;
      // CP39 lines are summed from every cycle of the period, including this one.
      if (code == "CP39") out.Cp39 += amount;
    }
    lines.CancelRange();
    return out;
  }

  TPcbFormulaInput FormulaInput(TTrxEng& e) {
    TPcbFormulaInput in;
    in.EmpCode = e.FEmpNo;
    in.Year = e.FYear;
    // The month is taken from characters 4 and 5 of the period, so "202403" gives 3.
    in.Month = std::stoi(e.FPeriod.substr(4, 2));
    TTaxCategoryInput category;
    category.Period = e.FPeriod;
    category.MaritalStatus = FMarital.AsStringOrEmpty();
    category.WifeWorkStatus = FWifeWork.AsStringOrEmpty();
    category.Children = e.FChildRelief;
    category.PcbType = FPcbType.AsStringOrEmpty();
    category.RepEndPeriod = FRepEnd.AsStringOrEmpty();
    if (platform::db::TField* hired = FHired.Find(); hired && !hired->IsNull()) category.HiredDate = hired->AsDateTime();
    category.IsForeignTax = FForeign.AsStringOrEmpty();
    category.EndFtPeriod = FEndFt.AsStringOrEmpty();
    in.Category = BuildTaxCategory(category);
    in.Status = TaxStatusOf(category);
    in.DisabledIndividual = FDisabled.AsStringOrEmpty() == "T";
    in.DisabledSpouse = FDisabledSpouse.AsStringOrEmpty() == "T";
    in.Children = e.FChildRelief;

    const auto& earlier = e.FEarlier;
    // Period totals are this cycle's figures plus those FEarlier recorded for the earlier cycles.
    in.PcbWage = e.FPcbWage + earlier.PcbWage;
    in.PcbBonusWage = e.FPcbBonusWage + earlier.PcbBonus;
    in.EpfBonusWage = e.FEpfBonusWage + earlier.EpfBonus;
    // The employee's EPF (and voluntary EPF) of the period's wages as
    // relief, on the whole wages and on the wages less the bonus.
    const Currency epfWage = e.FEpfWage + earlier.CpfOwWage;
    const Currency volWage = e.FVolWage + earlier.VolOwWage;
    in.EpfReliefWhole = EpfForRelief(e, epfWage, volWage);
    // The ordinary relief removes the bonus part of both wages, so the difference from
    // EpfReliefWhole is the EPF on the bonus.
    in.EpfReliefOrdinary =
        EpfForRelief(e, epfWage - in.EpfBonusWage, volWage - (e.FVolBonusWage + earlier.VolBonus));
    in.TaxExempt = Currency::FromDouble(e.FTaxExempt) + earlier.TaxExempt;
    in.AddPayExempt = e.FAddPayExempt + earlier.AddPayExempt;
    in.Benefits = Benefits(e);
    in.Tp1Relief = e.FTaxWork1;
    in.Tp1Deductions = e.FTaxWork2;
    in.MaxRelief = MaxEpfRelief(e.FYear);

    // Each accumulated figure is summed over the year's earlier months, as given by
    // EarlierMonthsRange.
    const TPeriodRange range = EarlierMonthsRange(e.FYear, in.Month);
    host::TDataModule1& dm = e.DataModule();
    in.AccumK = Accumulated(dm.qAccumRelief, e, range);
    in.AccumY = Accumulated(dm.qAccumTaxwage, e, range);
    in.AccumLP = Accumulated(dm.qAccumELP, e, range);
    in.AccumZakat = Accumulated(dm.qAccumZakat, e, range);
    in.AccumNetTax = Accumulated(dm.qAccumPCB, e, range);
    // Figures brought forward from a previous employer.
    platform::db::TQuery& opening = dm.qEmpTP3;
    // The query is closed so its parameters can change. Each row found adds K1 + KT to AccumK and
    // Y1 + YT to AccumY, and null fields count as zero.
    opening.Close();
    opening.ParamByName("PERIOD").SetAsString(OpeningPeriod(e.FYear));
    opening.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    opening.Open();
    for (opening.First(); !opening.Eof(); opening.Next()) {
      in.AccumK += FOpenK1.AsCurrencyOrZero() + FOpenKt.AsCurrencyOrZero();
      in.AccumY += FOpenY1.AsCurrencyOrZero() + FOpenYt.AsCurrencyOrZero();
    }
    opening.Close();

    const TZakatLines zakat = FZakat.Lines();
    // Zakat counts as magnitudes: the lines of this cycle and of the other cycles, plus the TP1
    // zakat claims.
    in.Zakat = Abs(zakat.Cycle + zakat.OtherCycles) + Abs(FZakat.Tp1Claims());
    return in;
  }

  // The employee's EPF plus voluntary EPF on the wages, as a positive
  // amount, with the rates, options and rounding of the EPF step but without
  // the settlement against the earlier cycles.
  Currency EpfForRelief(TTrxEng& e, Currency wage, Currency volWage) {
    // An employee with no EPF fund gets no EPF relief.
    if (EpfFundKind(e.FFundLevy) == EEpfFund::None) return Currency();
    const std::vector<TCpfRow>& rows = FTables.CpfRows(EpfTableCategory(e.FFundLevy));
    // From 2012, a row is looked up only when the EPF check is set or the age is known. Otherwise
    // the relief is zero.
    if (e.FYear >= 2012 && !e.FEpfCheck && !e.FAgeKnown) return Currency();
    std::vector<TAgeBandRow> bands;
    // The bands are copied in table order, so the index FindEpfRow returns also points into rows.
    for (const TCpfRow& row : rows) bands.push_back(row.Band);
    const std::optional<std::size_t> found = FindEpfRow(bands, e.FYear, e.FAge, e.FEpfCheck);
    if (!found) return Currency();
    TEpfInput in;
    in.FundLevy = e.FFundLevy;
    in.Year = e.FYear;
    in.Row = rows[*found].Rates;
    // Negative wages, such as when the bonus exceeds the wage, are raised to zero before the EPF
    // shares are computed.
    in.CycleWage = std::max(wage, Currency());
    in.CycleVolWage = std::max(volWage, Currency());
    in.EmployerVoluntary = TVoluntary::FromField(e.FVolFixed, FEmployerVoluntary.AsFloatOrZero());
    in.EmployeeVoluntary = TVoluntary::FromField(e.FVolFixed, FEmployeeVoluntary.AsFloatOrZero());
    in.Options.NoRound = e.FEpfNoRound;
    in.Options.RoundMethod = e.FVolRoundMethod;
    in.Options.Combined = e.FCompanyVolEpf;
    const TEpfResult out = CalcEpfShares(in);
    return Abs(out.Employee + out.EmployeeVoluntary);
  }

  // Every accumulated figure uses the same three parameters. FirstSum turns an empty result into
  // zero.
  static Currency Accumulated(platform::db::TQuery& q, TTrxEng& e, const TPeriodRange& range) {
    q.Close();
    q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    q.ParamByName("PERIOD_FROM").SetAsString(range.From);
    q.ParamByName("PERIOD_TO").SetAsString(range.To);
    return FirstSum(q);
  }

  // The period's monthly TP2 amount for the employee, or zero when the query returns no row.
  static Currency Benefits(TTrxEng& e) {
    platform::db::TQuery& q = e.DataModule().qTP2MonthlyAmt;
    q.Close();
    q.ParamByName("PERIOD").SetAsString(e.FPeriod);
    q.ParamByName("EMP_NO").SetAsString(e.FEmpNo);
    return FirstSum(q);
  }

  // The schedule method: the month's tax read from the PCB table by the
  // taxable wage and the employee's column; then the same zakat, netting and
  // rounding as the formula. No calculation records are kept.
  TCycleTaxOutcome ScheduleTax(TTrxEng& e, const TCycleTaxRequest& request) {
    TCycleTaxOutcome out;
    // A default outcome writes nothing: no summary, no records and no lines.
    if (!request.StandingPcb) return out;
    // From here on the summary is written, even if the cycle turns out to be untaxed.
    out.WriteSummary = true;
    if (!CycleIsTaxed(request.Cycle, request.BonusOrSpecialRun)) return out;
    // An "M" or "E" cycle without a PCB or CP39 line is not taxed. Other cycles go on without such
    // a line.
    if (!request.CycleHasPcbOrCp39Line && (request.Cycle == "M" || request.Cycle == "E")) return out;
    const TPcbFormulaInput& in = request.Formula;
    // The column comes from marital status, the wife's work status and the children. An empty
    // column stops the run for this employee.
    const std::string column = ScheduleColumn(FMarital.AsStringOrEmpty(), FWifeWork.AsStringOrEmpty(), in.Children);
    if (column.empty())
      throw ETaxError("Employee# " + in.EmpCode + " - no tax category for " + std::to_string(in.Year) +
                      " (marital status \"" + FMarital.AsStringOrEmpty() + "\").");
    out.Taxed = true;
    out.Summary.TaxCategory = column;
    const std::vector<TScheduleRow>& rows = Schedule(e);
    // The relief cap depends on the year and on the company's tax option text.
    const Currency cap = ScheduleReliefCap(e.FYear, e.PayPara1Text(FTaxOption));
    const Currency normalWage = ScheduleTaxableWage(in.PcbWage - in.PcbBonusWage, in.EpfReliefOrdinary, cap);
    const Currency normalTax = LookupScheduleTax(rows, e.FYear, normalWage, column);
    Currency tax;
    if (HasAdditionalRemuneration(in.PcbBonusWage, in.EpfBonusWage)) {
      const TBonusChoice choice = ChooseBonusOption(request.PeriodHasECycle, request.Cycle);
      out.Summary.Option = choice.Option;
      out.Summary.Desc = choice.Desc;
      // The bonus's relief is the EPF on the whole wage less the EPF on the ordinary wage, capped
      // in the same way.
      const Currency bonusWage =
          ScheduleTaxableWage(in.PcbBonusWage, in.EpfReliefWhole - in.EpfReliefOrdinary, cap);
      // The table is read again at the normal wage plus a twelfth of the bonus wage. For example,
      // a normal wage of 3000 and a bonus of 1200 are read at 3100.
      const Currency bonusTax =
          LookupScheduleTax(rows, e.FYear, ScheduleBonusLookupWage(normalWage, bonusWage), column);
      const TScheduleBonusTax bonus = ScheduleBonusTax(e.FYear, normalTax, bonusTax);
      out.Summary.NTax = bonus.NTax;
      out.Summary.BFinalTax = bonus.BFinalTax;
      tax = bonus.Tax;
    } else {
      out.Summary.Desc = std::string(NormalPcbDesc);
      out.Summary.NTax = tax = normalTax;
    }
    // Zakat, netting against other cycles and CP39, and the final rounding are shared with the
    // formula path.
    SettleCycleTax(out, request, tax, in.Zakat);
    return out;
  }

  // The schedule of the run's year, read once.
  const std::vector<TScheduleRow>& Schedule(TTrxEng& e) {
    // The cache is keyed only by year. FScheduleYear starts at 0, so the first call always reads
    // the table.
    if (FScheduleYear == e.FYear) return FSchedule;
    FSchedule.clear();
    FScheduleYear = e.FYear;
    platform::db::TTable& t = e.Cat().tblPCBTbl;
    const std::string year = std::to_string(e.FYear);
    std::vector<std::string> columns = {"K1"};
    // The column names are K1, KA0 to KA10 and KN0 to KN10, 23 names in all.
    for (int i = 0; i <= 10; ++i) columns.push_back("KA" + std::to_string(i)), columns.push_back("KN" + std::to_string(i));
    t.SetRange({Variant(year)}, {Variant(year)});
    for (t.First(); !t.Eof(); t.Next()) {
      TScheduleRow row;
      row.Year = e.FYear;
      row.TaxWageFrom = t.FieldByName("TAXWAGE_FROM").AsCurrency();
      row.TaxWageTo = t.FieldByName("TAXWAGE_TO").AsCurrency();
      for (const std::string& c : columns)
        if (platform::db::TField* f = t.FindField(c)) row.Columns[c] = Currency::FromDouble(f->AsFloat());
      FSchedule.push_back(std::move(row));
    }
    t.CancelRange();
    return FSchedule;
  }

  // The band table of the run's year, read once.
  const std::vector<TTaxBandRow>& Bands(TTrxEng& e) {
    // Same per-year caching as Schedule, with FBandsYear starting at 0.
    if (FBandsYear == e.FYear) return FBands;
    FBands.clear();
    FBandsYear = e.FYear;
    platform::db::TTable& t = e.Cat().tblPCB_F;
    const std::string year = std::to_string(e.FYear);
    t.SetRange({Variant(year)}, {Variant(year)});
    // Every band value, including the rate R, is read as Currency.
    auto money = [&](const char* f) { return t.FieldByName(f).AsCurrency(); };
    for (t.First(); !t.Eof(); t.Next()) {
      TTaxBandRow row;
      row.Year = e.FYear;
      row.TaxCategory = t.FieldByName("TAX_CATEGORY").AsString();
      row.TaxWageFrom = money("TAXWAGE_FROM");
      row.TaxWageTo = money("TAXWAGE_TO");
      row.M = money("F_M");
      row.R = money("F_R");
      row.B = money("F_B");
      row.D = money("F_D");
      row.S = money("F_S");
      row.C = money("F_C");
      row.DU = money("F_DU");
      row.SU = money("F_SU");
      FBands.push_back(std::move(row));
    }
    t.CancelRange();
    return FBands;
  }

  void WriteSummary(TTrxEng& e, const TCycleTaxOutcome& out) {
    if (!out.WriteSummary) return;
    platform::db::TTable& t = e.Cat().tblTaxCal;
    // The key fields are set only on append. The other fields are overwritten on every write, even
    // when the new values are empty or zero.
    if (t.FindKey({Variant(e.FEmpNo), Variant(e.FPeriod)})) {
      t.Edit();
    } else {
      t.Append();
      (*FSummary[0])().SetAsString(e.FEmpNo);
      (*FSummary[1])().SetAsString(e.FPeriod);
    }
    const TTaxSummary& s = out.Summary;
    (*FSummary[2])().SetAsString(s.Option);
    (*FSummary[3])().SetAsString(s.Desc);
    (*FSummary[4])().SetAsString(s.TaxCategory);
    (*FSummary[5])().SetAsCurrency(s.NTax);
    (*FSummary[6])().SetAsCurrency(s.TTax);
    (*FSummary[7])().SetAsCurrency(s.BFinalTax);
    (*FSummary[8])().SetAsCurrency(s.TotalTax);
    t.Post();
  }

  // Runs before every record is written. For an AddPay record, only other cycles' non-"X" records
  // become inactive; for any other record, the whole period does.
  void Inactivate(TTrxEng& e, const TPcbFormulaResult& record) {
    const bool whole = record.Description == PcbModeDescription(TPcbMode::AddPay);
    platform::db::TQuery& q = whole ? FInactivateOthers : FInactivate;
    q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    q.ParamByName("PERIOD").SetAsString(e.FPeriod);
    if (whole) q.ParamByName("CYCLE").SetAsString(e.FCycle);
    q.ExecSQL();
  }

  void WriteRecord(TTrxEng& e, const TPcbFormulaResult& r) {
    Inactivate(e, r);
    platform::db::TTable& t = e.Cat().tblTaxCal_F;
    // Refresh makes the table see the STATUS changes that the UPDATE query just made.
    t.Refresh();
    const auto key = [&](const std::string& type) {
      return std::vector<Variant>{Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(type)};
    };
    // The whole month's record that turned out to have no additional
    // remuneration replaces the cycle's normal record and its "X" record.
    if (r.Description == PcbModeDescription(TPcbMode::AddPay) && r.TaxType != "B") {
      // Each FindKey positions the table on the record that Delete then removes. A record that is
      // not found is skipped.
      for (const char* type : {"N", "X"})
        if (t.FindKey(key(type))) t.Delete();
      if (t.FindKey(key("B"))) t.Delete();
    }
    // A record is keyed by period, cycle, employee and tax type, so each tax type has one record
    // per cycle.
    if (t.FindKey(key(r.TaxType))) {
      t.Edit();
    } else {
      t.Append();
      Rec(RecPeriod).SetAsString(e.FPeriod);
      Rec(RecCycle).SetAsString(e.FCycle);
      Rec(RecEmpCode).SetAsString(e.FEmpNo);
      Rec(RecTaxType).SetAsString(r.TaxType);
    }
    Rec(RecDescription).SetAsString(r.Description);
    Rec(RecTaxCategory).SetAsString(r.TaxCategory);
    for (const auto& [handle, value] : FMoney) (*handle)().SetAsCurrency(r.*value);
    // The remaining-months count is stored in a money column.
    FRemainingMonths().SetAsCurrency(Currency::FromInt(r.FN));
    Rec(RecNegativeYt).SetAsString(r.NegativeYt);
    Rec(RecNegativeKt).SetAsString(r.NegativeKt);
    Rec(RecStatus).SetAsString("A");
    // At most the first 8 characters of the user id are stored.
    Rec(RecModifiedBy).SetAsString(host::LibraryValues().UserId.substr(0, 8));
    Rec(RecModifiedDate).SetAsDateTime(platform::rtl::Now());
    t.Post();
  }

  // A tax line of the cycle: edited, or appended when the amount is not zero
  // and the code exists.
  void WriteLine(TTrxEng& e, const std::string& code, Currency amount, bool codeExists) {
    platform::db::TTable& lines = e.Cat().tblDtrxAW;
    // An existing line is updated even to zero, and even when the code is missing from the
    // allowance codes.
    if (lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(code)})) {
      lines.Edit();
      FPcbLineAmount().SetAsCurrency(amount);
      lines.Post();
      return;
    }
    if (amount == Currency() || !codeExists) return;
    lines.Append();
    lines.FieldByName("PERIOD").SetAsString(e.FPeriod);
    lines.FieldByName("CYCLE").SetAsString(e.FCycle);
    lines.FieldByName("EMPCODE").SetAsString(e.FEmpNo);
    lines.FieldByName("ALLW_DED_CODE").SetAsString(code);
    // A new line always gets NO 1.
    lines.FieldByName("NO").SetAsInteger(1);
    FPcbLineAmount().SetAsCurrency(amount);
    lines.Post();
  }

  TZakatSource FZakat;
  TContributionTables FTables;
  // These references point to handles owned by the engine, so those handles must outlive this
  // object.
  TFieldHandle &FEmployerVoluntary, &FEmployeeVoluntary;
  platform::db::TQuery FInactivate, FInactivateOthers;
  TFieldHandle &FMarital, &FWifeWork, &FPcbType, &FRepEnd, &FHired, &FForeign, &FEndFt, &FDisabled, &FDisabledSpouse;
  TFieldHandle &FOpenK1, &FOpenKt, &FOpenY1, &FOpenYt;
  TFieldHandle &FLineCycle, &FLineCode, &FLineAmount, &FPcbLineAmount;
  TFieldHandle &FStartMonth, &FStartYear, &FEndMonth, &FEndYear, &FCodeName, &FTaxOption;
  // FRecord is indexed by TRecordField and FSummary by position, both in the order they were
  // filled in the constructor.
  std::vector<TFieldHandle*> FRecord, FSummary;
  // The money fields of the record and the terms they keep.
  std::vector<std::pair<TFieldHandle*, Currency TPcbFormulaResult::*>> FMoney;
  TFieldHandle& FRemainingMonths;
  // The order must match the field-name list in the constructor, because Rec uses each value as an
  // index into FRecord.
  enum TRecordField {
    RecPeriod, RecCycle, RecEmpCode, RecTaxType, RecDescription, RecTaxCategory, RecStatus,
    RecNegativeYt, RecNegativeKt, RecModifiedBy, RecModifiedDate
  };
  platform::db::TField& Rec(TRecordField field) { return (*FRecord[field])(); }
  // Per-year caches of the band and schedule tables. A year of 0 means nothing is loaded yet.
  std::vector<TTaxBandRow> FBands;
  int FBandsYear = 0;
  std::vector<TScheduleRow> FSchedule;
  int FScheduleYear = 0;
};

}  // namespace

void InstallCalcTax(TTrxEng& engine) {
  // The lambda shares ownership, so the single TCalcTax, with its bound handles and cached tables,
  // lives as long as the installed step.
  auto tax = std::make_shared<TCalcTax>(engine);
  engine.Steps.CalcTax = [tax](TTrxEng& e) { (*tax)(e); };
}

// The child relief and relief steps are installed before the tax step.
void InstallTaxSteps(TTrxEng& engine) {
  InstallChildRelief(engine);
  InstallReliefSteps(engine);
  InstallCalcTax(engine);
}

}  // namespace payrun::statutory
