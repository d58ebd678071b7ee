// Overtime lines: one per active overtime type, priced from the salary
// basis, the allowances that count for overtime, the ceiling, the fixed
// rate or the type's minimum, and fed into the wage bases.
#include <sstream>

#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "items/RateItemSteps.h"
#include "items/RateItemStepsFields.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"

namespace payrun::items {

namespace db = platform::db;
using engine::TFieldHandle;
using platform::rtl::Variant;

namespace {

bool SelfEmployed(TTrxEng& e) { return e.FPayType == "SE"; }

char PayTypeOf(TTrxEng& e) { return e.FIsHourly ? 'H' : e.FIsDaily ? 'D' : 'M'; }

TCeiling ReadCeiling(TTrxEng& e, db::TTable& table, TFieldHandle& mode, TFieldHandle& max, TFieldHandle& min,
                     TFieldHandle& fixRate, TFieldHandle& companyMode, TFieldHandle& companyMax,
                     TFieldHandle& companyMin) {
  TCeiling c;
  const std::string classification = Fields(e).EmpClassification.AsStringOrEmpty();
  if (table.Active() && table.FindKey({Variant(classification)})) {
    c.HasRecord = true;
    c.Mode = mode().AsString();
    c.Max = max().AsFloat();
    c.Min = min().AsFloat();
    c.FixRate = fixRate().AsFloat();
    return c;
  }
  c.Mode = e.PayPara1Text(companyMode);
  if (e.HasYearParameters()) {
    c.Max = companyMax.AsFloatOrZero();
    c.Min = companyMin.AsFloatOrZero();
  }
  return c;
}

std::optional<Currency> CustomCapped(TTrxEng& e) {
  if (!e.FCustomOtProfile) return std::nullopt;
  return CustomOtAllowanceTotal(e);
}

// Both texts as the field shows them.
std::string FactorText(double factor) {
  std::ostringstream s;
  s << factor;
  return s.str();
}

// Last month's line of the same cycle whose status is "C" and whose factor
// reads the same gives its rate.
bool CopyLastMonthOtRate(TTrxEng& e, engine::TRateItemFields& f, double factor, Currency& rate) {
  if (e.FCycle == "S" || e.FCycle == "B") return false;
  db::TTable& last = e.Cat().tblDtrxOTLM;
  const std::string previous = host::PreviousPeriod(e.FPeriod);
  db::TRangeScope range{last};
  last.SetRange({Variant(e.FEmpNo), Variant(previous), Variant(e.FCycle)},
                {Variant(e.FEmpNo), Variant(previous), Variant(e.FCycle)});
  const std::string factorText = FactorText(factor);
  for (; !last.Eof(); last.Next()) {
    if (f.OtlmStatus().AsString() != "C") continue;
    if (FactorText(f.OtlmFactor().AsFloat()) != factorText) continue;
    rate = f.OtlmRate().AsCurrency();
    return true;
  }
  return false;
}

TWageFlags OvertimeFlags(engine::TRateItemFields& f) {
  TWageFlags flags;
  flags.Socso = IsT(f.OtIsSocso().AsString());
  flags.Fund = f.OtIsFund().AsString();
  flags.Sdf = IsT(f.OtIsSdf().AsString());
  flags.Voluntary = IsT(f.OtIsVoluntary().AsString());
  flags.Pcb = IsT(f.OtIsPcb().AsString());
  flags.PcbFrequency = static_cast<long>(f.OtIsPcbFreq().AsInteger());
  flags.Eis = IsT(f.OtIsEis().AsString());
  return flags;
}

// The employee's part of the overtime rate inputs; `allowances` is A.
TOtRateInputs EmployeeOtInputs(TTrxEng& e, Currency allowances) {
  engine::TRateItemFields& f = Fields(e);
  TTrxEng::TEmployeeFields& emp = e.Employee();
  TOtRateInputs in;
  in.PayType = PayTypeOf(e);
  in.SelfEmployed = SelfEmployed(e);
  in.Allowances = allowances;
  in.TopUp = e.FOtTopUp;
  in.MonthsPerYear = e.FMonthsSalary;
  in.HoursPerYear = e.FHoursPerYear;
  in.HoursPerDay = e.FHoursPerDay;
  in.ServicePoint = Round2(Currency::FromDouble(f.EmpServicePoint.AsFloatOrZero() * f.EmpPointAmount.AsFloatOrZero()));
  in.Ceiling = OtCeiling(e);
  in.CustomCapped = CustomCapped(e);
  in.LastMonthFigures = e.PayPara1Text(f.PREV_MTH_OT) == "2";
  const platform::rtl::TDateTime hired = platform::rtl::DateOf(emp.HIRED_DATE().AsDateTime());
  in.HiredInPeriod = hired != 0 && hired >= platform::rtl::DateOf(e.FPayGroupStart) &&
                     hired <= platform::rtl::DateOf(e.FPayGroupEnd);
  in.OtBaseAllowances = e.FOtBaseAllowances;
  in.Basic = e.Header().BASIC().AsCurrency();
  in.PayDays = e.Header().PAYDAY().AsFloat();
  in.PrevOtWage = e.FPrevOtWage;
  in.PrevBasic = e.FPrevBasic;
  in.PrevPayDays = e.FPrevPayDay.ToDouble();
  in.MiscMonthsRule = in.PayType == 'M' && host::LibraryValues().CustomerProfileCode == "PENTRIS";
  if (in.MiscMonthsRule && e.Cat().tblEmpMisc.FindKey({Variant(e.FEmpNo)}))
    in.MiscMonths = f.MiscNumeric2().AsFloat();

  return in;
}

// The allowances that enter the rate: last period's under "R", else the
// cycle's OT base with the month's mid-month lines.
Currency OtRateAllowances(TTrxEng& e) {
  if (e.PayPara1Text(Fields(e).CODE1) == "R") {
    if (!e.FPrevOtAllowancesRead) {
      e.FPrevOtAllowances = EarlierCycleItemAllowances(e, "", host::PreviousPeriod(e.FPeriod), "IS_OT");
      e.FPrevOtAllowancesRead = true;
    }
    return e.FPrevOtAllowances;
  }
  return e.FOtBaseAllowances + EarlierCycleItemAllowances(e, "M", e.FPeriod, "IS_OT");
}

}  // namespace

TCeiling OtCeiling(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  return ReadCeiling(e, e.Cat().tblOTCeling, f.OtcMode, f.OtcMax, f.OtcMin, f.OtcFixRate, f.OT_CEILING_BASIC,
                     f.OT_CEILING_MAX, f.OT_CEILING_MIN);
}

TCeiling RdCeiling(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  return ReadCeiling(e, e.Cat().tblRDCeling, f.RdcMode, f.RdcMax, f.RdcMin, f.RdcFixRate, f.RD_CEILING_BASIC,
                     f.RD_CEILING_MAX, f.RD_CEILING_MIN);
}

Currency OtCeilingBasis(TTrxEng& e, Currency allowances, Currency salary) {
  return OtCeilingOf(OtCeiling(e), allowances, salary, SelfEmployed(e), CustomCapped(e));
}

Currency RdCeilingBasis(TTrxEng& e, Currency allowances, Currency salary) {
  return RdCeilingOf(RdCeiling(e), allowances, salary, SelfEmployed(e), CustomCapped(e));
}

Currency CustomOtAllowanceTotal(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  std::vector<std::string> codes;
  std::stringstream list(e.FCustomOtAllowCode);
  for (std::string code; std::getline(list, code, ';');)
    if (!code.empty()) codes.push_back(code);
  db::TQuery& q = f.qPeriodLines;
  Reopen(q, {{"EMPCODE", e.FEmpNo}, {"PERIOD", e.FPeriod}});
  Currency total;
  for (; !q.Eof(); q.Next()) {
    const std::string code = q.FieldByName("ALLW_DED_CODE").AsString();
    for (const std::string& c : codes)
      if (c == code) total += q.FieldByName("AMOUNT").AsCurrency();
  }
  q.Close();
  return total;
}

void TransferOvertime(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  catalogue::TPayMod& cat = e.Cat();
  db::TTable& types = cat.tblOTPara;
  db::TTable& lines = cat.tblDtrxOT;

  const std::string code1 = e.PayPara1Text(f.CODE1);
  const bool se = SelfEmployed(e);

  const Currency allowances = OtRateAllowances(e);
  TOtRateInputs in = EmployeeOtInputs(e, allowances);

  bool ceilingLogged = false, gapLogged = false, monthsLogged = false;
  for (types.First(); !types.Eof(); types.Next()) {
    const std::string type = f.OtType().AsString();
    const double factor = f.OtRate().AsFloat();
    const bool found = lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(type)});
    if (!(factor > 0)) {
      // An inactive type keeps its hours; its rate and amount are 0.
      if (found) {
        lines.Edit();
        f.OtlAmount().SetAsCurrency(Currency());
        f.OtlRate().SetAsCurrency(Currency());
        lines.Post();
      }
      continue;
    }
    if (found) {
      lines.Edit();
    } else {
      lines.Append();
      f.OtlPeriod().SetAsString(e.FPeriod);
      f.OtlCycle().SetAsString(e.FCycle);
      f.OtlEmpCode().SetAsString(e.FEmpNo);
      f.OtlType().SetAsString(type);
      f.OtlHours().SetAsFloat(0);
    }
    f.OtlDesc().SetAsString(f.OtDesc().AsString());
    f.OtlFactor().SetAsFloat(factor);
    const std::string status = f.OtStatus().AsString();
    f.OtlStatus().SetAsString(status);

    Currency rate;
    bool copied = false;
    if (status != "C" && code1 == "T") copied = CopyLastMonthOtRate(e, f, factor, rate);
    if (!copied) {
      in.Factor = factor;
      in.Salary = OtUsesCurrentSalary(status, code1, e.FProgressionStale) ? e.FSalaryNew : e.FOtBaseSalary;
      in.TypeMinimum = f.OtSdfMin().AsCurrency();
      const TItemRate r = OvertimeHourlyRateOf(in);
      if (r.Gap != TRateGap::None && !gapLogged) {
        LogRateGap(e, r.Gap, "overtime rate");
        gapLogged = true;
      }
      if (!se && in.MonthsPerYear == 0 && !in.LastMonthFigures && !monthsLogged) {
        e.LogError(e.EmployeeMessage("Number of monthly salaries is undefined; the overtime rate counts no months."));
        monthsLogged = true;
      }
      if (in.PayType == 'M' && !se && !in.Ceiling.HasRecord && in.Ceiling.Mode.empty() && !ceilingLogged) {
        e.LogError(e.EmployeeMessage("OT ceiling is undefined; the overtime rate basis is 0."));
        ceilingLogged = true;
      }
      rate = RoundedRate(r.Rate, e.FOtRateDecimals);
    }
    if (e.FResetInputs) f.OtlHours().SetAsFloat(0);
    f.OtlRate().SetAsCurrency(rate);
    const Currency amount = LineAmount(f.OtlHours().AsFloat(), f.OtlRate().AsCurrency());
    f.OtlAmount().SetAsCurrency(amount);
    lines.Post();
    AddOvertimeToWageBases(e);
  }
}

double OvertimeHourlyRate(TTrxEng& e, Currency salary) {
  engine::TRateItemFields& f = Fields(e);
  TOtRateInputs in = EmployeeOtInputs(e, OtRateAllowances(e));
  in.Factor = f.OtlFactor().AsFloat();
  in.Salary = salary;
  in.TypeMinimum = f.OtSdfMin().AsCurrency();
  const TItemRate r = OvertimeHourlyRateOf(in);
  if (r.Gap != TRateGap::None) LogRateGap(e, r.Gap, "overtime rate");
  return r.Rate;
}

double ApplyFixedOtRate(TTrxEng& e, double rate) {
  engine::TRateItemFields& f = Fields(e);
  return FixedOtRateOf(rate, OtCeiling(e), f.OtlFactor().AsFloat(), f.OtSdfMin().AsCurrency(), SelfEmployed(e));
}

bool CopyLastMonthOtRate(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  Currency rate;
  if (!CopyLastMonthOtRate(e, f, f.OtlFactor().AsFloat(), rate)) return false;
  f.OtlRate().SetAsCurrency(rate);
  return true;
}

void AddOvertimeToWageBases(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  AddToWageBases(e, OvertimeFlags(f), f.OtlAmount().AsCurrency());
}

}  // namespace payrun::items
