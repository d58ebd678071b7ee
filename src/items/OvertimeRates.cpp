/*
 * Works out the basis ceilings and hourly rates of overtime and rest-day lines. The ceiling
 * functions pick, by mode, the salary or allowances plus salary, cap it at a set maximum and raise
 * it to the minimum. OvertimeHourlyRateOf chooses a formula by pay type, the monthly one built on
 * OtCeilingOf, then lets FixedOtRateOf put in a fixed rate or the type's minimum. A zero divisor
 * gives rate 0 with the TRateGap that names it.
 */
#include "items/OvertimeRates.h"

#include "host/Utilities.h"

namespace payrun::items {

namespace {

Currency Money(double value) { return Currency::FromDouble(value); }

// A maximum caps the value when it is set and not above it.
bool Capped(const TCeiling& c, Currency value) { return c.Max != 0 && Money(c.Max) <= value; }

Currency RaisedToMinimum(const TCeiling& c, Currency value) {
  const Currency minimum = Money(c.Min);
  // Even a Min of 0 lifts a negative value to 0.
  return value < minimum ? minimum : value;
}

Currency Round2(Currency value) { return Money(host::RoundDecimals(value.ToDouble(), 2)); }

}  // namespace

Currency OtCeilingOf(const TCeiling& c, Currency allowances, Currency salary, bool selfEmployed,
                     std::optional<Currency> customCapped) {
  if (selfEmployed) return {};
  if (c.Mode == "0") return allowances + salary;
  // Any mode other than "0", "1" and "2" leaves this default, so only the minimum can raise it.
  Currency result;
  if (c.Mode == "1") {
    const Currency total = allowances + salary;
    result = total;
    // Example: Max 3000, allowances 500 and salary 2800 give a total of 3300, capped to 3000; with
    // customCapped 150 it becomes 2800 + 150 = 2950 instead.
    if (Capped(c, total)) result = customCapped ? salary + *customCapped : Money(c.Max);
  } else if (c.Mode == "2") {
    result = Capped(c, salary) ? Money(c.Max) : salary;
  }
  return RaisedToMinimum(c, result);
}

Currency RdCeilingOf(const TCeiling& c, Currency allowances, Currency salary, bool selfEmployed,
                     std::optional<Currency> customCapped) {
  if (selfEmployed) return {};
  if (c.Mode == "0") return allowances + salary;
  Currency result;
  if (c.Mode == "1") {
    // The modes are swapped against OtCeilingOf: here "1" caps the salary alone, and every other
    // mode, "2" included, caps the sum.
    result = Capped(c, salary) ? Money(c.Max) : salary;
  } else {
    const Currency total = allowances + salary;
    result = total;
    if (Capped(c, total)) result = customCapped ? salary + *customCapped : Money(c.Max);
  }
  return RaisedToMinimum(c, result);
}

double FixedOtRateOf(double rate, const TCeiling& c, double factor, Currency typeMinimum, bool selfEmployed) {
  if (selfEmployed) return 0;
  if (c.HasRecord && c.FixRate != 0) {
    if (c.Mode == "3") return factor * c.FixRate;
    if (c.Mode == "4") return c.FixRate;
  }
  // Only a positive minimum counts, and it replaces only a lower rate: a rate of 12.5 with a
  // minimum of 15 gives 15.
  if (typeMinimum > Currency() && rate < typeMinimum.ToDouble()) return typeMinimum.ToDouble();
  return rate;
}

double FixedRdRateOf(double rate, const TCeiling& c, Currency typeMinimum, bool selfEmployed) {
  if (selfEmployed) return 0;
  if (c.HasRecord && c.FixRate != 0 && c.Mode == "3") return c.FixRate;
  if (!typeMinimum.IsZero() && typeMinimum.ToDouble() > rate) return typeMinimum.ToDouble();
  return rate;
}

namespace {

double ServicePointPart(const TOtRateInputs& in) {
  if (!(in.TypeMinimum > Currency())) return 0;
  // Example: SP 100, N 12 and H 2400 add 100 × 12 / 2400 = 0.5 an hour.
  return in.ServicePoint.ToDouble() * in.MonthsPerYear / in.HoursPerYear;
}

TItemRate MonthlyRate(const TOtRateInputs& in) {
  const double f = in.Factor, n = in.MonthsPerYear, h = in.HoursPerYear;
  if (h == 0) return {0, TRateGap::HoursPerYear};
  if (!in.MiscMonthsRule) {
    Currency basis = OtCeilingOf(in.Ceiling, in.Allowances, in.Salary, in.SelfEmployed, in.CustomCapped);
    if (!in.TopUp.IsZero()) basis += in.TopUp;
    // Example: factor 1.5, basis 2000, N 12 and H 2400 give 1.5 × 2000 × 12 / 2400 = 15; this path
    // adds no service-point part.
    return {f * basis.ToDouble() * n / h};
  }
  // The customer's own rule: the salary counts M months a year.
  const double m = in.MiscMonths != 0 ? in.MiscMonths : n;
  const double a = in.Allowances.ToDouble(), s = in.Salary.ToDouble();
  Currency u = in.Salary + in.Allowances;
  Currency c = OtCeilingOf(in.Ceiling, in.Allowances, in.Salary, in.SelfEmployed, in.CustomCapped);
  const bool withServicePoint = in.TypeMinimum > Currency();
  if (!withServicePoint) {
    u = Round2(u);
    c = Round2(c);
  }
  // If the ceiling changed the sum, the ceiling counts M months and the allowances N; otherwise
  // the salary counts M and the allowances N. Example: s 2000, a 200, M 13, N 12, H 2400 and
  // factor 1 give (26000 + 2400) / 2400 ≈ 11.83.
  double rate = c != u ? f * (c.ToDouble() * m + a * n) / h : f * (s * m + a * n) / h;
  if (withServicePoint) rate += ServicePointPart(in);
  return {rate};
}

}  // namespace

TItemRate OvertimeHourlyRateOf(const TOtRateInputs& in) {
  if (in.Factor == 0) return {};
  const double f = in.Factor, n = in.MonthsPerYear, h = in.HoursPerYear, d = in.HoursPerDay;
  const double s = in.Salary.ToDouble(), a = in.Allowances.ToDouble();
  TItemRate r;
  if (in.PayType == 'H') {
    if (h == 0) return {0, TRateGap::HoursPerYear};
    r.Rate = f * (s + a * n / h) + ServicePointPart(in);
  } else if (in.PayType == 'D') {
    if (h == 0) return {0, TRateGap::HoursPerYear};
    if (d == 0) return {0, TRateGap::HoursPerDay};
    if (!in.LastMonthFigures) {
      r.Rate = f * (s / d + a * n / h) + ServicePointPart(in);
    } else {
      const double current = (in.OtBaseAllowances + in.Basic).ToDouble();
      const double last = (in.PrevOtWage + in.PrevBasic).ToDouble();
      // Last month's wage and pay days are used unless the employee was hired in the period or
      // either of them is 0. In that case the current cycle's figures are used, and with no pay
      // days the result is the PayDays gap.
      if (!in.HiredInPeriod && last != 0 && in.PrevPayDays != 0)
        r.Rate = f * last / d / in.PrevPayDays;
      else if (in.PayDays != 0)
        r.Rate = f * current / d / in.PayDays;
      else
        return {0, TRateGap::PayDays};
    }
  } else {
    r = MonthlyRate(in);
    if (r.Gap != TRateGap::None) return r;
  }
  // A fixed rate replaces whatever formula gave the rate above, for every pay type.
  r.Rate = FixedOtRateOf(r.Rate, in.Ceiling, f, in.TypeMinimum, in.SelfEmployed);
  return r;
}

Currency RoundedRate(double rate, int decimals) { return Money(host::RoundDecimals(rate, decimals)); }

Currency LineAmount(double quantity, Currency rate) {
  return Money(host::RoundDecimals(quantity * rate.ToDouble(), 2));
}

bool OtUsesCurrentSalary(const std::string& otStatus, const std::string& code1, bool stableSalary) {
  if (otStatus == "C") return true;
  if (code1 == "R") return false;
  if (code1 == "T") return true;
  return stableSalary;
}

}  // namespace payrun::items
