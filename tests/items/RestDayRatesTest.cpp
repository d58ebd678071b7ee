/*
 * Checks the pure price rules for rest days: the daily rate by formula code and pay type, and how
 * each ceiling mode builds its base. It also covers where a fixed rate applies, which last-month
 * type each type pairs with, the averaging of shift sums and the decimals of GRP rates. MonthlyRd
 * is the baseline: a monthly-paid employee on formula "3" with 12 months, 2496 hours a year, 8
 * hours a day and ceiling mode "0". Each case changes only what it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/RestDayRates.h"

using namespace payrun;
using items::TCeiling;
using items::TRdRateInputs;
using platform::rtl::Currency;

namespace {

// Money values are compared as Currency, so expected amounts go through the same conversion.
Currency M(double value) { return Currency::FromDouble(value); }

// The defaults give no maximum, minimum or fixed rate, with a ceiling record present.
TCeiling Ceiling(const char* mode, double max = 0, double min = 0, double fixRate = 0, bool record = true) {
  TCeiling c;
  c.Mode = mode;
  c.Max = max;
  c.Min = min;
  c.FixRate = fixRate;
  c.HasRecord = record;
  return c;
}

TRdRateInputs MonthlyRd(double salary, const char* code = "3") {
  TRdRateInputs in;
  in.PayType = 'M';
  in.Salary = in.CurrentSalary = M(salary);
  in.FormulaCode = code;
  in.MonthsPerYear = 12;
  in.HoursPerYear = 2496;
  in.HoursPerDay = 8;
  in.Ceiling = Ceiling("0");
  return in;
}

TEST(RestDayRates, DailyRateOfTheCurrentFormula) {
  const items::TRdRate r = items::RestDayDailyRateOf(MonthlyRd(2600));
  EXPECT_DOUBLE_EQ(r.Rate, 100);
  // The type's factor 2 on it; 1.5 days.
  const Currency rate = items::RoundedRate(2 * r.Rate, 2);
  EXPECT_EQ(rate, M(200));
  EXPECT_EQ(items::LineAmount(1.5, rate), M(300));
}

TEST(RestDayRates, CeilingModesDifferFromOvertime) {
  struct TCase {
    const char* Mode;
    double Expected;
  };
  // With a maximum of 2000, allowances of 300 and a salary of 2600, modes "1", "2" and an empty
  // mode cap at 2000. Mode "0" takes the uncapped 2600 + 300 = 2900.
  for (const TCase c : {TCase{"1", 2000}, TCase{"2", 2000}, TCase{"0", 2900}, TCase{"", 2000}}) {
    SCOPED_TRACE(c.Mode);
    EXPECT_EQ(items::RdCeilingOf(Ceiling(c.Mode, 2000), M(300), M(2600), false), M(c.Expected));
  }
  // "1" is the salary alone; other modes the sum, capped only when reached.
  EXPECT_EQ(items::RdCeilingOf(Ceiling("1", 3000), M(300), M(2600), false), M(2600));
  EXPECT_EQ(items::RdCeilingOf(Ceiling("2", 3000), M(300), M(2600), false), M(2900));
  // A minimum of 3500 raises the sum of 2900 to it.
  EXPECT_EQ(items::RdCeilingOf(Ceiling("2", 0, 3500), M(300), M(2600), false), M(3500));
  // The extra 100 is added after the cap: 2000 + 100 = 2700.
  EXPECT_EQ(items::RdCeilingOf(Ceiling("2", 2000), M(300), M(2600), false, M(100)), M(2700));
  EXPECT_EQ(items::RdCeilingOf(Ceiling("0"), M(300), M(2600), true), M(0));
}

TEST(RestDayRates, FixedRateComesBeforeTheFactor) {
  // Mode "3" replaces the rate of 100 with the fixed 80, and mode "4" keeps 100. In mode "0" the
  // larger of the rate and the given amount wins, 120 over 100 but 100 over 90, and the true flag
  // gives 0.
  EXPECT_DOUBLE_EQ(items::FixedRdRateOf(100, Ceiling("3", 0, 0, 80), M(0), false), 80);
  EXPECT_DOUBLE_EQ(items::FixedRdRateOf(100, Ceiling("4", 0, 0, 80), M(0), false), 100);
  EXPECT_DOUBLE_EQ(items::FixedRdRateOf(100, Ceiling("0"), M(120), false), 120);
  EXPECT_DOUBLE_EQ(items::FixedRdRateOf(100, Ceiling("0"), M(90), false), 100);
  EXPECT_DOUBLE_EQ(items::FixedRdRateOf(100, Ceiling("0"), M(120), true), 0);
  TRdRateInputs in = MonthlyRd(2600);
  in.Ceiling = Ceiling("3", 0, 0, 80);
  EXPECT_DOUBLE_EQ(items::RestDayDailyRateOf(in).Rate, 80);
}

TEST(RestDayRates, LastMonthKinds) {
  TRdRateInputs in = MonthlyRd(2600, "1");
  in.CurrentKind = false;
  in.PrevPeriodWorkDays = 20;
  // Formula "1" divides by last period's work days: 2600 / 20 = 130. With none, the rate is 0 and
  // the gap is reported.
  EXPECT_DOUBLE_EQ(items::RestDayDailyRateOf(in).Rate, 130);
  in.PrevPeriodWorkDays = 0;
  const items::TRdRate none = items::RestDayDailyRateOf(in);
  EXPECT_EQ(none.Rate, 0);
  EXPECT_EQ(none.Gap, items::TRateGap::PrevWorkDays);

  in.FormulaCode = "5";
  in.Divisors.PrevMonthDays = 29;  // February of a leap year
  // Formula "5" divides by the previous month's days: 2600 / 29 = 89.655..., rounded to 89.66.
  EXPECT_DOUBLE_EQ(items::RestDayDailyRateOf(in).Rate, 89.66);
  in.Divisors.PrevMonthDays = 0;
  EXPECT_EQ(items::RestDayDailyRateOf(in).Gap, items::TRateGap::MonthDays);
}

TEST(RestDayRates, DailyAndHourlyPaid) {
  TRdRateInputs daily = MonthlyRd(80);
  daily.PayType = 'D';
  daily.Allowances = M(208);
  // Allowances become an hourly figure, then a daily one, and add to the daily salary: 208 × 12 /
  // 2496 × 8 = 8, plus 80 gives 88.
  EXPECT_DOUBLE_EQ(items::RestDayDailyRateOf(daily).Rate, 208.0 * 12 / 2496 * 8 + 80);
  daily.HoursPerYear = 0;
  const items::TRdRate none = items::RestDayDailyRateOf(daily);
  EXPECT_EQ(none.Rate, 0);
  EXPECT_EQ(none.Gap, items::TRateGap::HoursPerYear);

  TRdRateInputs hourly = MonthlyRd(12.5);
  hourly.PayType = 'H';
  // The hourly wage is multiplied by 8 hours a day: 12.5 × 8 = 100.
  EXPECT_DOUBLE_EQ(items::RestDayDailyRateOf(hourly).Rate, 100);
}

TEST(RestDayRates, LastMonthPairs) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"5", "1"}, {"6", "2"}, {"7", "3"}, {"8", "4"}, {"1", ""}, {"9", ""}, {"", ""}};
  for (const auto& [type, last] : pairs) EXPECT_EQ(items::LastMonthRdPairOf(type), last) << type;
}

TEST(ShiftAverage, CountsTheMonthsWithPay) {
  // Months with no pay are left out of the divisor, (300 + 150) / 2 = 225, while each month still
  // fills its slot.
  const items::TShiftAverage a = items::AverageOfShiftSums({M(300), M(0), M(150)});
  EXPECT_EQ(a.Average, M(225));
  EXPECT_EQ(a.Slots[0], M(300));
  EXPECT_EQ(a.Slots[1], M(0));
  EXPECT_EQ(a.Slots[2], M(150));
  EXPECT_EQ(a.Slots[3], M(0));
  // No month with pay: the total itself.
  EXPECT_EQ(items::AverageOfShiftSums({M(0), M(-20)}).Average, M(-20));
  EXPECT_EQ(items::AverageOfShiftSums({}).Average, M(0));
  // Only six months have a slot.
  const items::TShiftAverage eight =
      items::AverageOfShiftSums({M(60), M(60), M(60), M(60), M(60), M(60), M(600), M(600)});
  // Only the first six sums count, 6 × 60 / 6 = 60, and the two of 600 are ignored.
  EXPECT_EQ(eight.Average, M(60));
  EXPECT_EQ(eight.Slots[5], M(60));
}

TEST(GrpRates, Decimals) {
  EXPECT_EQ(items::GrpDecimalsOf("6"), 6);
  EXPECT_EQ(items::GrpDecimalsOf("2"), 2);
  // An empty setting falls back to 2 decimals.
  EXPECT_EQ(items::GrpDecimalsOf(""), 2);
}

}  // namespace
