// Rate formulas: a monthly amount as a daily or hourly rate, and the
// proration of a monthly salary over a number of days.
#include "engine/core/Rates.h"

#include <cctype>

#include "engine/core/BasicPayFields.h"
#include "engine/core/TrxEng.h"
#include "host/Utilities.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"

namespace payrun::engine {

namespace rtl = platform::rtl;

namespace {

// amount / divisor, 0 when the divisor is not above 0.
double Over(double amount, double divisor) { return divisor > 0 ? amount / divisor : 0.0; }

// Only the codes that DailyRateFromFormula and ProrateByFormula send here reach it, so the default
// 0 is never used as a divisor.
double FixedDivisor(char code) {
  switch (code) {
    case '0':
      return 24;
    case '3':
      return 26;
    case '4':
      return 22;
    case '7':
      return 14;
    case '8':
      return 30;
    case 'B':
      return 20;
    case 'C':
      return 10;
    default:
      return 0;
  }
}

}  // namespace

// Checks run in order: a code that is not a single character, then an amount not above 0, each
// give Rate 0 with no fault. A fault is set only by "2", "6" and "9" when their divisor is
// missing.
TRateResult DailyRateFromFormula(const std::string& code, double amount, const TRateDivisors& d) {
  TRateResult r;
  if (code.size() != 1) return r;
  const char c = code[0];
  if (amount <= 0) return r;
  switch (c) {
    case '0':
    case '3':
    case '4':
    case '7':
    case '8':
    case 'B':
    case 'C':
      r.Rate = amount / FixedDivisor(c);
      break;
    case '1':
      // For example, 1200 over 11 + 11 half-period work days gives a rate of about 54.55.
      r.Rate = Over(amount, d.FirstHalfDays + d.SecondHalfDays);
      break;
    case '2':
      // For example, 2600 at 5 days a week: 2600 * 12 / (5 * 52) = 31200 / 260 = 120.
      if (d.DaysPerWeek > 0)
        r.Rate = amount * 12 / (d.DaysPerWeek * 52);
      else
        r.Fault = TRateFault::DaysPerWeek;
      break;
    case '5':
      r.Rate = Over(amount, d.MonthDays);
      break;
    case '6':
      // With hours per year set but hours per day not above 0, the rate is 0 with no fault.
      if (d.HoursPerYear > 0)
        r.Rate = d.HoursPerDay > 0 ? amount * d.HoursPerDay * 12 / d.HoursPerYear : 0.0;
      else
        r.Fault = TRateFault::HoursPerYear;
      break;
    case '9':
      if (d.UserDefineDay > 0)
        r.Rate = amount / d.UserDefineDay;
      else
        r.Fault = TRateFault::UserDefineDay;
      break;
    case 'A':
      // The monthly amount is first multiplied by the months per year, then spread over the
      // work-code days.
      r.Rate = Over(amount * d.MonthsPerYear, d.WorkCodeDays);
      break;
    case 'L':
      r.Rate = Over(amount, d.PrevMonthDays);
      break;
    case 'P':
      r.Rate = Over(amount, d.PayGroupDays);
      break;
    default:
      break;
  }
  return r;
}

// The codes "B" and "C" have no case here, so they prorate to 0 even though DailyRateFromFormula
// gives them a rate.
double ProrateByFormula(const std::string& code, double days, double salary, const TRateDivisors& d,
                        int flatDayDecimals) {
  if (code.size() != 1) return 0;
  const char c = code[0];
  switch (c) {
    case 'A':
      if (d.WorkCodeDays <= 0) return 0;
      // Only this branch rounds the daily rate, to flatDayDecimals, before multiplying by the
      // days. It uses a fixed 12 rather than d.MonthsPerYear.
      return days * host::RoundDecimals(12 * salary / d.WorkCodeDays, flatDayDecimals);
    case '1':
      return Over(days, d.FirstHalfDays + d.SecondHalfDays) * salary;
    case 'P':
      return Over(days, d.PayGroupDays) * salary;
    case '2':
      // Zero or negative days return 0 here. Most other branches return their sign-carrying
      // product.
      if (d.DaysPerWeek <= 0 || days <= 0) return 0;
      return days * salary * 12 / (d.DaysPerWeek * 52);
    case '0':
    case '3':
    case '4':
    case '7':
    case '8':
      return days / FixedDivisor(c) * salary;
    case '9':
      return Over(days, d.UserDefineDay) * salary;
    case '6':
      if (d.HoursPerYear <= 0 || d.HoursPerDay <= 0) return 0;
      return days * d.HoursPerDay * 12 / d.HoursPerYear * salary;
    case '5':
      return Over(days, d.MonthDays) * salary;
    case 'L':
      return Over(days, d.PrevMonthDays) * salary;
    default:
      return 0;
  }
}

double HourlyRateOf(char payType, bool basic, double amount, double nplBase, double hoursPerDay, double hoursPerYear,
                    double monthsSalary) {
  switch (payType) {
    case 'H':
      return amount;
    // For 'D' the amount is already a daily figure. Only the non-basic case also needs hours per
    // year, for the no-pay base.
    case 'D':
      if (hoursPerDay <= 0) return 0;
      if (basic) return amount / hoursPerDay;
      if (hoursPerYear <= 0) return 0;
      return amount / hoursPerDay + nplBase * monthsSalary / hoursPerYear;
    case 'S':
      if (hoursPerYear <= 0) return 0;
      // For example, 'S' with amount 3000, monthsSalary 12 and hoursPerYear 2496 gives 36000 /
      // 2496, about 14.42.
      return (basic ? amount : amount + nplBase) * monthsSalary / hoursPerYear;
    default:
      return 0;
  }
}

TRateDivisors RateDivisors(TTrxEng& e) {
  TRateDivisors d;
  d.FirstHalfDays = e.FFirstHalfWorkDays;
  d.SecondHalfDays = e.FSecondHalfWorkDays;
  d.DaysPerWeek = e.FDaysPerWeek;
  d.HoursPerDay = e.FHoursPerDay;
  d.HoursPerYear = e.FHoursPerYear;
  d.UserDefineDay = e.FUserDefineDay;
  d.WorkCodeDays = e.FWorkCodeDays;
  d.MonthsPerYear = e.FMonthsPerYear;
  // MonthDays and PrevMonthDays stay 0 unless the period is 6 characters long. In that case
  // formulas "5" and "L" give 0. For month 1 the previous month is December of the prior year,
  // hence 31.
  if (e.FPeriod.size() == 6) {
    const int year = host::PeriodYear(e.FPeriod), month = host::PeriodMonth(e.FPeriod);
    d.MonthDays = rtl::DaysInMonth(year, month);
    d.PrevMonthDays = month == 1 ? 31 : rtl::DaysInMonth(year, month - 1);
  }
  // The day count is inclusive: a pay group running from the 1st to the 15th gives 15.
  if (e.FPayGroupStart != 0 && e.FPayGroupEnd != 0)
    d.PayGroupDays = rtl::DateOf(e.FPayGroupEnd) - rtl::DateOf(e.FPayGroupStart) + 1;
  return d;
}

double RateFromFormula(TTrxEng& e, const std::string& code) {
  const TRateResult r = DailyRateFromFormula(code, e.FRateBase, RateDivisors(e));
  switch (r.Fault) {
    case TRateFault::DaysPerWeek:
      e.LogError(e.EmployeeMessage("Days Work/Wk is undefined."));
      break;
    case TRateFault::HoursPerYear:
      e.LogError(e.EmployeeMessage("Hours Work/Yr is undefined."));
      break;
    case TRateFault::UserDefineDay:
      e.LogError(e.EmployeeMessage("User define day is undefined."));
      break;
    case TRateFault::None:
      break;
  }
  return r.Rate;
}

namespace {

// Only 'S' reads the formula and stores the salary in e.FRateBase, which RateFromFormula reads.
// Any other pay type, or an empty one, gives 0.
double DailyRateBy(TTrxEng& e, const std::string& monthlyCode) {
  const double salary = e.FSalaryNew.ToDouble();
  const char type = e.FPayType.empty() ? ' ' : e.FPayType[0];
  double rate = 0;
  if (type == 'D') {
    rate = salary;
  } else if (type == 'H') {
    rate = e.FHoursPerDay * salary;
  } else if (type == 'S') {
    e.FRateBase = salary;
    rate = RateFromFormula(e, monthlyCode);
  }
  return host::RoundDecimals(rate, 2);
}

}  // namespace

double DailyRateByPayType(TTrxEng& e, const std::string& purpose) {
  TTrxEng::TEmployeeFields& emp = e.Employee();
  const bool daily = rtl::SameText(purpose, "DAILY");
  return DailyRateBy(e, daily ? emp.DAYRATE_FMLR_CODE().AsString() : emp.NPLRATE_FMLR_CODE().AsString());
}

double ProrateRateByPayType(TTrxEng& e) { return DailyRateBy(e, e.FProrateFormula); }

double HourlyRate(TTrxEng& e, const std::string& purpose, double amount) {
  const char type = e.FPayType.empty() ? ' ' : e.FPayType[0];
  return HourlyRateOf(type, purpose == "BASIC", amount, e.FNplBase.ToDouble(), e.FHoursPerDay, e.FHoursPerYear,
                      e.FMonthsSalary);
}

// The daily rate is already rounded by DailyRateBy; the hourly rate is rounded here to 2 decimals.
void LoadEmployeeRates(TTrxEng& e) {
  e.FDailyRate = Currency::FromDouble(DailyRateByPayType(e, "DAILY"));
  e.FHourlyRate = Currency::FromDouble(host::RoundDecimals(HourlyRate(e, "BASIC", e.FSalaryNew.ToDouble()), 2));
}

}  // namespace payrun::engine
