#pragma once

#include <string>

#include "platform/rtl/Currency.h"

namespace payrun::engine {

class TTrxEng;

// The figures the rate formulas divide by.
struct TRateDivisors {
  double FirstHalfDays = 0, SecondHalfDays = 0;  // work days of the two halves of the period
  double DaysPerWeek = 0;
  double HoursPerDay = 0;
  double HoursPerYear = 0;
  double UserDefineDay = 0;
  double WorkCodeDays = 0;
  int MonthsPerYear = 12;
  int MonthDays = 0;        // calendar days of the period's month
  int PrevMonthDays = 0;    // calendar days of the month before
  double PayGroupDays = 0;  // end - start + 1 of the pay group's period
};

// A divisor that a formula needs and the employee lacks; the rate is 0.
enum class TRateFault { None, DaysPerWeek, HoursPerYear, UserDefineDay };

struct TRateResult {
  double Rate = 0;
  TRateFault Fault = TRateFault::None;
};

// The daily rate of the monthly amount by a rate formula code ("0" to "9",
// "A", "B", "C", "L", "P"; any other code gives 0). 0 when the amount is not
// above 0, and 0 (never a division) when the divisor is not above 0.
TRateResult DailyRateFromFormula(const std::string& code, double amount, const TRateDivisors& d);

// The pay of `days` days of the monthly `salary` by the hire and termination
// proration code; the "A" daily rate is rounded to `flatDayDecimals`. A
// divisor that is not above 0 gives 0.
double ProrateByFormula(const std::string& code, double days, double salary, const TRateDivisors& d,
                        int flatDayDecimals);

// The hourly rate of `amount` for the pay type's first letter ('S', 'D',
// 'H'; any other gives 0). `basic` is the purpose "BASIC"; otherwise the
// no-pay base is added. A divisor that is not above 0 gives 0.
double HourlyRateOf(char payType, bool basic, double amount, double nplBase, double hoursPerDay, double hoursPerYear,
                    double monthsSalary);

// ---- Over the engine's employee ------------------------------------------------

// The divisors of the employee and period held by the engine.
TRateDivisors RateDivisors(TTrxEng& e);
// The daily rate of FRateBase by the formula code; logs the message of a
// missing divisor ("Employee# <code> - Days Work/Wk is undefined." ...).
double RateFromFormula(TTrxEng& e, const std::string& code);
// The employee's daily rate by pay type, rounded to 2 decimals: "D" the
// salary, "H" hours per day times the salary, "S" the salary by the
// employee's DAYRATE_FMLR_CODE (purpose "DAILY") or NPLRATE_FMLR_CODE.
double DailyRateByPayType(TTrxEng& e, const std::string& purpose);
// The same by the company's hire and termination proration code.
double ProrateRateByPayType(TTrxEng& e);
// The hourly rate of an amount for a purpose ("BASIC" or another).
double HourlyRate(TTrxEng& e, const std::string& purpose, double amount);
// FDailyRate and FHourlyRate of the salary in force.
void LoadEmployeeRates(TTrxEng& e);

}  // namespace payrun::engine
