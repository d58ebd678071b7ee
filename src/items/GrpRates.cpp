// The gross rate of pay (GRP): the daily rate of leave lines and the GRP
// figures of the year-to-date record.
#include "engine/core/DayCounts.h"
#include "engine/core/Progression.h"
#include "engine/core/Rates.h"
#include "host/Utilities.h"
#include "items/GrpRates.h"
#include "items/RateItemSteps.h"
#include "items/RateItemStepsFields.h"
#include "items/RestDayRates.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

namespace {

// The cycle's allowance amounts flagged for the GRP (each line at its full
// recurring amount with IS_FIX_GRP) and the overtime amounts of types
// flagged for it; with `refillNpl`, the no-pay base is refilled from the
// overtime lines of types flagged for it.
Currency CycleGrpAmounts(TTrxEng& e, engine::TRateItemFields& f, bool refillNpl) {
  const bool fixed = IsT(e.PayPara1Text(f.IS_FIX_GRP));
  db::TQuery& q = f.qCycleLines;
  Reopen(q, {{"EMPCODE", e.FEmpNo}, {"PERIOD", e.FPeriod}, {"YEAR", CodeYear(e)}, {"CYCLE", e.FCycle}});
  Currency total;
  for (; !q.Eof(); q.Next()) {
    if (q.FieldByName("IS_ABSENT").AsString() == "X" || !IsT(q.FieldByName("IS_GRP").AsString())) continue;
    const Currency amount = q.FieldByName("AMOUNT").AsCurrency();
    total += fixed ? e.Steps.FullRecurringAmount(e, q.FieldByName("ALLW_DED_CODE").AsString(), amount) : amount;
  }
  q.Close();
  if (refillNpl) e.FNplBase = Currency();
  db::TTable& lines = e.Cat().tblDtrxOT;
  db::TTable& types = e.Cat().tblOTPara;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const std::string type = f.OtlType().AsString();
    for (types.First(); !types.Eof(); types.Next()) {
      if (f.OtType().AsString() != type) continue;
      if (IsT(f.OtIsGrp().AsString())) total += f.OtlAmount().AsCurrency();
      if (refillNpl && IsT(f.OtIsNpl().AsString())) e.FNplBase += f.OtlAmount().AsCurrency();
      break;
    }
  }
  return total;
}

double Over(TTrxEng& e, double amount, double divisor, TRateGap gap) {
  if (divisor == 0) {
    LogRateGap(e, gap, "leave daily rate");
    return 0;
  }
  return amount / divisor;
}

// The working days of the pay group's period two months before the pay
// period; nothing without that period or a calendar for it.
double WorkDaysTwoMonthsBack(TTrxEng& e, engine::TRateItemFields& f) {
  const std::string period = host::PreviousPeriod(host::PreviousPeriod(e.FPeriod));
  if (!e.Cat().tblPayGrpPara.FindKey({Variant(e.FPayGroup), Variant(period)})) return 0;
  return engine::CalendarCount(e, "", f.PgEnd().AsDateTime(), f.PgStart().AsDateTime()).value_or(0);
}

}  // namespace

int GrpDecimals(TTrxEng& e, bool logUnset) {
  engine::TRateItemFields& f = Fields(e);
  if (!f.GRP_ROUND.Find()) return 2;
  const std::string round = e.PayPara1Text(f.GRP_ROUND);
  if (round.empty() && logUnset)
    e.LogError("GRP formula rounding method is not set. Please check Company -> Misc Parameter.");
  return GrpDecimalsOf(round);
}

double LeaveDailyRateOf(TTrxEng& e, const std::string& mode, const std::string& t, const std::string& g,
                        int decimals) {
  engine::TRateItemFields& f = Fields(e);
  const bool grp = mode == "GRP";
  if (grp) {
    e.FGrpBaseAllowances = CycleGrpAmounts(e, f, true);
    e.FGrpBaseAllowances += AverageShiftAmount(e);
  }
  const Currency salary = e.FSalaryNew;
  double rate = 0;
  const bool monthlyOrSemi = e.FIsMonthly || e.FIsSemiMonthly;
  if (monthlyOrSemi || e.FIsDaily) {
    double basis = 0;
    if (monthlyOrSemi) {
      if (t == "X")
        basis = engine::SalaryAsAt(e, "LAST").ToDouble();
      else if (t == "P")
        basis = engine::SalaryAsAt(e, "L2MTH").ToDouble();
      else if (t == "L")
        basis = engine::SalaryAsAt(e, "LMTH").ToDouble();
      else if (grp)
        basis = e.FIsDaily ? e.FGrpBaseAllowances.ToDouble() : (salary + e.FGrpBaseAllowances).ToDouble();
      else
        basis = salary.ToDouble();
    } else if (grp) {
      basis = e.FGrpBaseAllowances.ToDouble();
    }
    if (g == "1") {
      if (t == "P") {
        const double days = WorkDaysTwoMonthsBack(e, f);
        rate = days == 0 ? 0 : host::RoundDecimals(basis / days, 2);
      } else if (t == "L") {
        rate = Over(e, basis, e.FPrevPeriodWorkDays, TRateGap::PrevWorkDays);
      } else {
        rate = e.FPeriodWorkDays == 0 ? 0 : basis / e.FPeriodWorkDays;
      }
    } else {
      e.FRateBase = basis;
      rate = engine::RateFromFormula(e, g);
    }
    if (e.FIsDaily) {
      if (t == "X")
        rate = engine::SalaryAsAt(e, "LAST").ToDouble();
      else if (t == "C" || t.empty())
        rate += salary.ToDouble();
      else
        rate += engine::SalaryAsAt(e, "LMTH").ToDouble();
    }
  } else {
    if (t == "X")
      rate = engine::SalaryAsAt(e, "LAST").ToDouble();
    else if (t == "C" || t.empty())
      rate = salary.ToDouble() * e.FHoursPerDay;
    else
      rate = engine::SalaryAsAt(e, "LMTH").ToDouble() * e.FHoursPerDay;
  }
  if (g == "1" && monthlyOrSemi) return rate;
  return host::RoundDecimals(rate, decimals);
}

double LeaveDailyRate(TTrxEng& e, const std::string& mode) {
  engine::TRateItemFields& f = Fields(e);
  const std::string code = f.AwCode().AsString();
  std::string g = "0";
  if (e.Cat().qryAllwCode.Active() && e.Cat().qryAllwCode.Locate("ALLOW_CODE", {Variant(code)}))
    g = f.CodeGrossRatePay().AsString();
  return LeaveDailyRateOf(e, mode, f.LvType().AsString(), g, GrpDecimals(e, false));
}

void WriteGrpFigures(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  const Currency salary = e.FSalaryNew;
  const Currency allowances = CycleGrpAmounts(e, f, false);
  const Currency average = AverageShiftAmount(e);
  f.GRP_BASIC().SetAsCurrency(salary);
  f.GRP_ALLOWANCE().SetAsCurrency(allowances);
  f.GRP_AVG_SHIFT().SetAsCurrency(average);
  for (int i = 0; i < 6; ++i) (*f.GrpShift[i])().SetAsCurrency(e.FGrpShiftSlots[i]);
  f.GRP_TOTAL().SetAsCurrency(allowances + salary + average);
  e.FGrpBaseAllowances = allowances + average;
  const double grp = e.FGrpBaseAllowances.ToDouble(), s = salary.ToDouble();
  const double n = e.FMonthsSalary, h = e.FHoursPerYear, d = e.FHoursPerDay;

  double daily = 0;
  if (e.FIsMonthly || e.FIsDaily) {
    const std::string code = e.Employee().NPLRATE_FMLR_CODE().AsString();
    static const char* const Codes[] = {"A", "1", "2", "3", "4", "5", "7", "0", "6", "8", "P"};
    bool formula = false;
    for (const char* c : Codes) formula = formula || code == c;
    if (formula) {
      e.FRateBase = e.FIsMonthly ? s + grp : grp;
      daily = engine::RateFromFormula(e, code);
      if (e.FIsDaily) daily += s;
    } else {
      daily = e.FDailyRate.ToDouble();
    }
  } else {
    daily = s * d;
  }
  const Currency dailyRate = Currency::FromDouble(host::RoundDecimals(daily, 2));
  f.GRP_D_RATE().SetAsCurrency(dailyRate);
  e.FDailyRate = dailyRate;

  double hourly = 0;
  if (e.FIsMonthly)
    hourly = h == 0 ? 0 : host::RoundDecimals(n * (s + grp) / h, 2);
  else if (e.FIsDaily)
    hourly = h == 0 || d == 0 ? 0 : host::RoundDecimals(s / d + grp * n / h, 2);
  else
    hourly = s;
  f.GRP_H_RATE().SetAsCurrency(Currency::FromDouble(hourly));
}

}  // namespace payrun::items
