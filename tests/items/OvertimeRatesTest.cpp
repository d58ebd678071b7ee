/*
 * Tests the overtime pricing functions on plain input structs, with no database. They cover the
 * hourly rate by pay type, the ceiling modes, fixed rates and minimums, the top-up, last month's
 * figures for daily-paid staff, zero divisors and the choice of the current salary. Monthly builds
 * a monthly employee with 12 salaries, 2,496 hours a year, 8 hours a day and a ceiling of mode
 * "0"; each test then changes single fields. Rates are compared as doubles, while stored rates and
 * line amounts are compared as Currency.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Progression.h"
#include "items/OvertimeRates.h"
#include "platform/rtl/DateTime.h"

using namespace payrun;
using items::TCeiling;
using items::TOtRateInputs;
using items::TRateGap;
using platform::rtl::Currency;

namespace {

Currency M(double value) { return Currency::FromDouble(value); }

// The defaults give a ceiling record with no maximum, minimum or fixed rate; record false models a
// company without a ceiling record.
TCeiling Ceiling(const char* mode, double max = 0, double min = 0, double fixRate = 0, bool record = true) {
  TCeiling c;
  c.Mode = mode;
  c.Max = max;
  c.Min = min;
  c.FixRate = fixRate;
  c.HasRecord = record;
  return c;
}

TOtRateInputs Monthly(double salary, double factor = 1.5) {
  TOtRateInputs in;
  in.PayType = 'M';
  in.Factor = factor;
  in.Salary = M(salary);
  in.MonthsPerYear = 12;
  in.HoursPerYear = 2496;
  in.HoursPerDay = 8;
  in.Ceiling = Ceiling("0");
  return in;
}

TEST(OvertimeRates, MonthlyRateRoundsToTheRateDecimalsAndTheAmountFollowsTheStoredRate) {
  // 3,000 x 12 / 2,496 = 14.4230769 an hour, times the factor 1.5, gives 21.634615.
  const items::TItemRate r = items::OvertimeHourlyRateOf(Monthly(3000));
  EXPECT_NEAR(r.Rate, 21.634615, 1e-6);
  struct TCase {
    int Decimals;
    double Rate, Amount;
  };
  // With decimals 2 the rate is stored as 21.63, and 10 hours pay 216.30. With decimals 6 it is
  // stored as 21.6346, and 10 hours pay 216.346, rounded to 216.35. The amount follows the stored
  // rate, not the unrounded one.
  for (const TCase c : {TCase{2, 21.63, 216.30}, TCase{6, 21.6346, 216.35}}) {
    SCOPED_TRACE(c.Decimals);
    const Currency stored = items::RoundedRate(r.Rate, c.Decimals);
    EXPECT_EQ(stored, M(c.Rate));
    EXPECT_EQ(items::LineAmount(10, stored), M(c.Amount));
  }
  // Negative hours give a negative amount with the same rounding.
  EXPECT_EQ(items::LineAmount(-10, M(21.63)), M(-216.30));
}

TEST(OvertimeRates, CeilingModes) {
  struct TCase {
    const char* Name;
    TCeiling Ceiling;
    double Expected;
  };
  // Every case has allowances of 300 and a salary of 1,800, so the sum is 2,100. A minimum, where
  // one is given, is applied only in modes "1" and "2".
  const TCase cases[] = {
      {"0: salary and allowances, no minimum", Ceiling("0", 2000, 2500), 2100},
      {"1: capped at the maximum", Ceiling("1", 2000), 2000},
      {"1: maximum above the sum", Ceiling("1", 2500), 2100},
      {"1: maximum 0 is no cap", Ceiling("1", 0), 2100},
      {"2: salary alone", Ceiling("2", 2000), 1800},
      {"2: salary capped", Ceiling("2", 1500), 1500},
      {"1: raised to the minimum", Ceiling("1", 2000, 2500), 2500},
      {"2: raised to the minimum", Ceiling("2", 2000, 2500), 2500},
      {"unknown mode", Ceiling("9"), 0},
      {"no record and an empty company mode", Ceiling("", 0, 0, 0, false), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(items::OtCeilingOf(c.Ceiling, M(300), M(1800), false), M(c.Expected));
  }
  // When the last flag is true the ceiling is 0.
  EXPECT_EQ(items::OtCeilingOf(Ceiling("0"), M(300), M(1800), true), M(0));
  // The custom overtime allowances replace the cap.
  EXPECT_EQ(items::OtCeilingOf(Ceiling("1", 2000), M(300), M(1800), false, M(150)), M(1950));
  // Under a cap of 2,000 the sum of 2,100 is too high, so the result is the salary plus the custom
  // 150 = 1,950. Under 2,500 the sum is not capped, so it stays 2,100 and the custom allowances
  // play no part.
  EXPECT_EQ(items::OtCeilingOf(Ceiling("1", 2500), M(300), M(1800), false, M(150)), M(2100));
}

TEST(OvertimeRates, FixedRateAndMinimum) {
  // Mode "3" pays the fixed rate times the factor (8 x 2 = 16); mode "4" pays the fixed rate alone
  // (8).
  EXPECT_DOUBLE_EQ(items::FixedOtRateOf(50, Ceiling("3", 0, 0, 8), 2, M(0), false), 16);
  EXPECT_DOUBLE_EQ(items::FixedOtRateOf(50, Ceiling("4", 0, 0, 8), 2, M(0), false), 8);
  // Without a record there is no fixed rate.
  EXPECT_DOUBLE_EQ(items::FixedOtRateOf(50, Ceiling("3", 0, 0, 8, false), 2, M(0), false), 50);
  // The type minimum of 10 raises 9.5 to 10 and leaves 10.5 as it is.
  EXPECT_DOUBLE_EQ(items::FixedOtRateOf(9.5, Ceiling("0"), 1.5, M(10), false), 10);
  EXPECT_DOUBLE_EQ(items::FixedOtRateOf(10.5, Ceiling("0"), 1.5, M(10), false), 10.5);
  // When the last flag is true the rate is 0, even with a fixed rate and a minimum.
  EXPECT_DOUBLE_EQ(items::FixedOtRateOf(9.5, Ceiling("3", 0, 0, 8), 1.5, M(10), true), 0);

  TOtRateInputs in = Monthly(100000, 2);
  in.Ceiling = Ceiling("3", 0, 0, 8);
  // The fixed rate takes priority over the salary, so 100,000 a month still prices at 8 x 2 = 16.
  EXPECT_DOUBLE_EQ(items::OvertimeHourlyRateOf(in).Rate, 16);
}

TEST(OvertimeRates, TopUpAfterTheCeiling) {
  TOtRateInputs in = Monthly(1800, 1);
  in.Allowances = M(300);
  in.Ceiling = Ceiling("1", 2000);
  in.TopUp = M(496);
  // 1,800 + 300 = 2,100 is capped at 2,000, and the top-up of 496 is added after the cap: 2,496 x
  // 12 / 2,496 = 12 at factor 1.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(in).Rate, 2496.0 * 12 / 2496, 1e-9);
}

TEST(OvertimeRates, ByPayType) {
  TOtRateInputs hourly = Monthly(10, 1.5);
  hourly.PayType = 'H';
  hourly.Allowances = M(208);
  hourly.ServicePoint = M(104);
  // For hourly pay the salary of 10 is already an hourly rate, and the allowances add 208 x 12 /
  // 2,496 = 1. The service point of 104 adds nothing without a minimum.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(hourly).Rate, 1.5 * (10 + 1.0), 1e-9);
  hourly.TypeMinimum = M(1);  // the service-point part enters with a minimum
  // Once a type minimum is set, the service-point part, 104 x 12 / 2,496 = 0.5, is added to 16.5
  // outside the factor.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(hourly).Rate, 16.5 + 0.5, 1e-9);

  TOtRateInputs daily = Monthly(80, 2);
  daily.PayType = 'D';
  daily.Allowances = M(208);
  // For daily pay, 80 a day over 8 hours is 10 an hour; adding 1 of allowances and applying factor
  // 2 gives 22.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(daily).Rate, 2 * (10 + 1.0), 1e-9);
}

TEST(OvertimeRates, DailyPaidOnLastMonthsFigures) {
  TOtRateInputs in = Monthly(80, 1.5);
  in.PayType = 'D';
  in.LastMonthFigures = true;
  in.OtBaseAllowances = M(0);
  in.Basic = M(2000);
  in.PayDays = 20;
  in.PrevOtWage = M(250);
  in.PrevBasic = M(2750);
  in.PrevPayDays = 25;
  // Basic 2,750 plus an overtime wage of 250 gives 3,000. Over 25 pay days of 8 hours that is 15
  // an hour, and times 1.5 it is 22.5.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(in).Rate, 1.5 * 3000 / 8 / 25, 1e-9);
  in.HiredInPeriod = true;
  // Hired in the period, the employee is priced on this month: 2,000 over 20 days of 8 hours is
  // 12.5, and times 1.5 it is 18.75.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(in).Rate, 1.5 * 2000 / 8 / 20, 1e-9);
  in.HiredInPeriod = false;
  in.PrevPayDays = 0;
  // When last month has no pay days, this month's figures are used.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(in).Rate, 1.5 * 2000 / 8 / 20, 1e-9);
  in.PayDays = 0;
  // With no current pay days as well, no divisor is left, so the rate is 0 and the gap names the
  // pay days.
  const items::TItemRate none = items::OvertimeHourlyRateOf(in);
  EXPECT_EQ(none.Rate, 0);
  EXPECT_EQ(none.Gap, TRateGap::PayDays);
}

TEST(OvertimeRates, AMissingDivisorGivesZeroAndNamesIt) {
  struct TCase {
    char PayType;
    double HoursPerYear, HoursPerDay;
    TRateGap Gap;
  };
  for (const TCase c : {TCase{'M', 0, 8, TRateGap::HoursPerYear}, TCase{'H', 0, 8, TRateGap::HoursPerYear},
                        TCase{'D', 0, 8, TRateGap::HoursPerYear}, TCase{'D', 2496, 0, TRateGap::HoursPerDay}}) {
    SCOPED_TRACE(c.PayType);
    TOtRateInputs in = Monthly(3000);
    in.PayType = c.PayType;
    in.HoursPerYear = c.HoursPerYear;
    in.HoursPerDay = c.HoursPerDay;
    in.TypeMinimum = M(10);  // no minimum stands in for a missing divisor
    // Each case leaves one divisor at 0. The rate is 0, and the gap names the divisor that was
    // zero.
    const items::TItemRate r = items::OvertimeHourlyRateOf(in);
    EXPECT_EQ(r.Rate, 0);
    EXPECT_EQ(r.Gap, c.Gap);
  }
  TOtRateInputs none = Monthly(3000, 0);
  // A factor of 0 prices at 0.
  EXPECT_EQ(items::OvertimeHourlyRateOf(none).Rate, 0);
}

TEST(OvertimeRates, MiscMonthsRule) {
  TOtRateInputs in = Monthly(3000, 1);
  in.MiscMonthsRule = true;
  in.Allowances = M(120);
  // Without the employee's months the months per year stand in.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(in).Rate, (3000.0 * 12 + 120 * 12) / 2496, 1e-9);
  in.MiscMonths = 13;
  // With 13 months the salary counts 13 times, while the allowances still count 12 times.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(in).Rate, (3000.0 * 13 + 120 * 12) / 2496, 1e-9);
  // Capped: the ceiling counts the months.
  in.Ceiling = Ceiling("1", 2000);
  // The cap of 2,000 replaces the salary before it is multiplied by the 13 months.
  EXPECT_NEAR(items::OvertimeHourlyRateOf(in).Rate, (2000.0 * 13 + 120 * 12) / 2496, 1e-9);
  in.HoursPerYear = 0;
  EXPECT_EQ(items::OvertimeHourlyRateOf(in).Gap, TRateGap::HoursPerYear);
}

TEST(OvertimeRates, SalaryBasisAndTheStableSalaryFlag) {
  using platform::rtl::EncodeDate;
  const auto start = EncodeDate(2024, 6, 1), end = EncodeDate(2024, 6, 30);
  struct TCase {
    int Month;  // of the last salary change, 2024
    bool Stable;
  };
  // Two months back is not yet stable; three months back is.
  for (const TCase c : {TCase{4, false}, TCase{3, true}}) {
    SCOPED_TRACE(c.Month);
    engine::TProgressionRecord r;
    r.Effective = EncodeDate(2024, c.Month, 15);
    // The period is June 2024. A last change on 15 April is not yet stable; one on 15 March is.
    const bool stable = engine::ProgressionStaleOf({r}, start, end);
    EXPECT_EQ(stable, c.Stable);
    EXPECT_EQ(items::OtUsesCurrentSalary("", "F", stable), c.Stable);
  }
  // A first argument of "C" selects the current salary even when it is not stable. Mode "R" does
  // not select it even when stable. "T" selects it here without stability, "F" follows the stable
  // flag, and an empty mode gives false.
  EXPECT_TRUE(items::OtUsesCurrentSalary("C", "R", false));
  EXPECT_FALSE(items::OtUsesCurrentSalary("", "R", true));
  EXPECT_TRUE(items::OtUsesCurrentSalary("", "T", false));
  EXPECT_FALSE(items::OtUsesCurrentSalary("", "", false));
}

}  // namespace
