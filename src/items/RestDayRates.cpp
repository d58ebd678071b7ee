#include "items/RestDayRates.h"

#include "host/Utilities.h"

namespace payrun::items {

TRdRate RestDayDailyRateOf(const TRdRateInputs& in) {
  TRdRate r;
  if (in.PayType == 'D') {
    // The allowances count by the hour of a daily-paid employee.
    if (in.HoursPerYear == 0) {
      r.Gap = TRateGap::HoursPerYear;
      return r;
    }
    r.Rate = in.Allowances.ToDouble() * in.MonthsPerYear / in.HoursPerYear * in.HoursPerDay +
             in.CurrentSalary.ToDouble();
  } else if (in.PayType == 'H') {
    r.Rate = in.CurrentSalary.ToDouble() * in.HoursPerDay;
  } else {
    const double basis =
        RdCeilingOf(in.Ceiling, in.Allowances, in.Salary, in.SelfEmployed, in.CustomCapped).ToDouble();
    if (!in.CurrentKind && in.FormulaCode == "1") {
      if (in.PrevPeriodWorkDays == 0) {
        r.Gap = TRateGap::PrevWorkDays;
        return r;
      }
      r.Rate = basis / in.PrevPeriodWorkDays;
    } else if (!in.CurrentKind && in.FormulaCode == "5") {
      if (in.Divisors.PrevMonthDays == 0) {
        r.Gap = TRateGap::MonthDays;
        return r;
      }
      r.Rate = basis / in.Divisors.PrevMonthDays;
    } else {
      const engine::TRateResult formula = engine::DailyRateFromFormula(in.FormulaCode, basis, in.Divisors);
      r.Rate = formula.Rate;
      r.Fault = formula.Fault;
    }
  }
  r.Rate = host::RoundDecimals(r.Rate, in.Decimals);
  r.Rate = FixedRdRateOf(r.Rate, in.Ceiling, in.TypeMinimum, in.SelfEmployed);
  return r;
}

std::string LastMonthRdPairOf(const std::string& type) {
  if (type == "5") return "1";
  if (type == "6") return "2";
  if (type == "7") return "3";
  if (type == "8") return "4";
  return {};
}

TShiftAverage AverageOfShiftSums(const std::vector<Currency>& sums) {
  TShiftAverage result;
  Currency total;
  int counted = 0;
  for (size_t i = 0; i < sums.size() && i < result.Slots.size(); ++i) {
    result.Slots[i] = sums[i];
    total += sums[i];
    if (sums[i] > Currency()) ++counted;
  }
  result.Average = counted > 0 ? total / counted : total;
  return result;
}

int GrpDecimalsOf(const std::string& grpRound) { return grpRound == "6" ? 6 : 2; }

}  // namespace payrun::items
