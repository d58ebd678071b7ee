#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Rates.h"
#include "items/OvertimeRates.h"

namespace payrun::items {

// Everything the daily rate of a rest day (before the type's factor) is
// made of.
struct TRdRateInputs {
  char PayType = 'M';  // 'M' monthly (and semi-monthly), 'H' hourly, 'D' daily
  bool SelfEmployed = false;
  bool CurrentKind = true;  // kind "C"; false for kind "L"
  Currency Salary;          // the salary the kind asks for
  Currency CurrentSalary;   // daily- and hourly-paid employees
  Currency Allowances;      // A: rest-day base allowances with the mid-month part
  std::string FormulaCode;  // RD_RATE_FMLR_CODE, else the employee's DAYRATE_FMLR_CODE
  double MonthsPerYear = 0, HoursPerYear = 0, HoursPerDay = 0;
  double PrevPeriodWorkDays = 0;
  engine::TRateDivisors Divisors;  // the day-rate formulas' divisors
  int Decimals = 2;
  Currency TypeMinimum;
  TCeiling Ceiling;
  std::optional<Currency> CustomCapped;
};

struct TRdRate {
  double Rate = 0;
  TRateGap Gap = TRateGap::None;
  engine::TRateFault Fault = engine::TRateFault::None;  // of a day-rate formula
};

// The rest-day daily rate, rounded to the rate decimals, with the fixed
// rate or minimum applied.
TRdRate RestDayDailyRateOf(const TRdRateInputs& in);

// Last month's rest-day type whose rate a type copies (5 takes 1, 6 takes
// 2, 7 takes 3, 8 takes 4); empty for any other type.
std::string LastMonthRdPairOf(const std::string& type);

// The six monthly slots of the shift pay and its average: the months whose
// sum is above 0 count; with none counted, the total itself.
struct TShiftAverage {
  std::array<Currency, 6> Slots{};
  Currency Average;
};
// `sums` holds the months' sums, the nearest month first; months beyond the
// sixth have no slot and are left out.
TShiftAverage AverageOfShiftSums(const std::vector<Currency>& sums);

// The GRP decimals: 6 when GRP_ROUND is "6", else 2.
int GrpDecimalsOf(const std::string& grpRound);

}  // namespace payrun::items
