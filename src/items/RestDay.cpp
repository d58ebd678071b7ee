// Rest-day lines: one per active rest-day type, priced at the type's factor
// of a daily rate of pay.
#include "engine/core/Rates.h"
#include "host/Utilities.h"
#include "items/RateItemSteps.h"
#include "items/RateItemStepsFields.h"
#include "items/RestDayRates.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

namespace {

// Last month's line of the same cycle whose type pairs with `type` and
// whose RD_TYPE is "C" gives its rate.
bool CopyLastMonthRdRate(TTrxEng& e, engine::TRateItemFields& f, const std::string& type, Currency& rate) {
  if (e.FCycle == "S" || e.FCycle == "B") return false;
  const std::string pair = LastMonthRdPairOf(type);
  if (pair.empty()) return false;
  db::TTable& last = e.Cat().tblDtrxRDLM;
  const std::string previous = host::PreviousPeriod(e.FPeriod);
  db::TRangeScope range{last};
  last.SetRange({Variant(e.FEmpNo), Variant(previous), Variant(e.FCycle)},
                {Variant(e.FEmpNo), Variant(previous), Variant(e.FCycle)});
  for (; !last.Eof(); last.Next()) {
    if (f.RdlmRdType().AsString() != "C" || f.RdlmType().AsString() != pair) continue;
    rate = f.RdlmRate().AsCurrency();
    return true;
  }
  return false;
}

}  // namespace

double RestDayDailyRate(TTrxEng& e, const std::string& kind, Currency salary) {
  engine::TRateItemFields& f = Fields(e);
  // The rest-day base allowances; last period's under CODE1 "R".
  Currency base = e.FRdBaseAllowances;
  if (e.PayPara1Text(f.CODE1) == "R") {
    if (!e.FPrevRdAllowancesRead) {
      e.FPrevRdAllowances = EarlierCycleItemAllowances(e, "", host::PreviousPeriod(e.FPeriod), "IS_RD");
      e.FPrevRdAllowancesRead = true;
    }
    base = e.FPrevRdAllowances;
  }
  e.FRdWage = base;

  TRdRateInputs in;
  in.PayType = e.FIsHourly ? 'H' : e.FIsDaily ? 'D' : 'M';
  in.SelfEmployed = e.FPayType == "SE";
  in.CurrentKind = kind == "C";
  in.Salary = salary;
  in.CurrentSalary = e.FSalaryNew;
  in.Allowances = base + EarlierCycleItemAllowances(e, "M", e.FPeriod, "IS_RD");
  in.FormulaCode = e.PayPara1Text(f.RD_RATE_FMLR_CODE);
  if (in.FormulaCode.empty()) in.FormulaCode = e.Employee().DAYRATE_FMLR_CODE().AsString();
  in.MonthsPerYear = e.FMonthsSalary;
  in.HoursPerYear = e.FHoursPerYear;
  in.HoursPerDay = e.FHoursPerDay;
  in.PrevPeriodWorkDays = e.FPrevPeriodWorkDays;
  in.Divisors = engine::RateDivisors(e);
  in.Decimals = e.FOtRateDecimals;
  in.TypeMinimum = f.RdSdfMin().AsCurrency();
  in.Ceiling = RdCeiling(e);
  if (e.FCustomOtProfile) in.CustomCapped = CustomOtAllowanceTotal(e);
  const TRdRate r = RestDayDailyRateOf(in);
  if (r.Gap != TRateGap::None) LogRateGap(e, r.Gap, "rest-day rate");
  switch (r.Fault) {
    case engine::TRateFault::DaysPerWeek: e.LogError(e.EmployeeMessage("Days Work/Wk is undefined.")); break;
    case engine::TRateFault::HoursPerYear: e.LogError(e.EmployeeMessage("Hours Work/Yr is undefined.")); break;
    case engine::TRateFault::UserDefineDay: e.LogError(e.EmployeeMessage("User define day is undefined.")); break;
    case engine::TRateFault::None: break;
  }
  return r.Rate;
}

void TransferRestDay(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  catalogue::TPayMod& cat = e.Cat();
  db::TTable& types = cat.tblRDPara;
  db::TTable& lines = cat.tblDtrxRD;
  const std::string lastMonthCode = e.PayPara1Text(f.RD_RATE_LMTH_CODE);
  for (types.First(); !types.Eof(); types.Next()) {
    const double factor = f.RdRate().AsFloat();
    if (!(factor > 0)) continue;
    const std::string type = f.RdStatus().AsString();
    if (lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(type)})) {
      lines.Edit();
    } else {
      lines.Append();
      f.RdlPeriod().SetAsString(e.FPeriod);
      f.RdlCycle().SetAsString(e.FCycle);
      f.RdlEmpCode().SetAsString(e.FEmpNo);
      f.RdlType().SetAsString(type);
      f.RdlFrequency().SetAsFloat(0);
    }
    const std::string rdType = f.RdType().AsString();
    f.RdlDesc().SetAsString(f.RdDesc().AsString());
    f.RdlRdType().SetAsString(rdType);

    Currency rate;
    bool copied = false;
    double daily = 0;
    if (rdType == "C") {
      daily = RestDayDailyRate(e, "C", e.FSalaryNew);
    } else if (lastMonthCode == "T") {
      copied = CopyLastMonthRdRate(e, f, type, rate);
      if (!copied) daily = RestDayDailyRate(e, "L", e.FSalaryNew);
    } else {
      daily = RestDayDailyRate(e, "L", e.FRdBaseSalary);
    }
    if (!copied) rate = RoundedRate(factor * daily, e.FOtRateDecimals);
    f.RdlRate().SetAsCurrency(rate);
    if (e.FResetInputs) f.RdlFrequency().SetAsFloat(0);
    lines.Post();
  }
}

double ApplyFixedRdRate(TTrxEng& e, double rate) {
  return FixedRdRateOf(rate, RdCeiling(e), Fields(e).RdSdfMin().AsCurrency(), e.FPayType == "SE");
}

bool CopyLastMonthRdRate(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  Currency rate;
  if (!CopyLastMonthRdRate(e, f, f.RdlType().AsString(), rate)) return false;
  f.RdlRate().SetAsCurrency(rate);
  return true;
}

}  // namespace payrun::items
