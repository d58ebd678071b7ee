// Rate formulas, proration by code, hourly rates and calendar counts as
// rules over values.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/DayCounts.h"
#include "engine/core/Rates.h"
#include "host/Utilities.h"
#include "platform/rtl/DateTime.h"

using namespace payrun::engine;
using payrun::host::RoundDecimals;
using payrun::platform::rtl::EncodeDate;

namespace {

// June 2024 of an employee with 9 + 11 work days, 5 days a week, 8 hours a
// day, 2496 hours a year, 25 user-defined days and 261 work-code days.
TRateDivisors June() {
  // Every case starts from this set and changes at most a field or two through its Adjust
  // function.
  TRateDivisors d;
  d.FirstHalfDays = 9;
  d.SecondHalfDays = 11;
  d.DaysPerWeek = 5;
  d.HoursPerDay = 8;
  d.HoursPerYear = 2496;
  d.UserDefineDay = 25;
  d.WorkCodeDays = 261;
  d.MonthDays = 30;
  d.PrevMonthDays = 31;
  d.PayGroupDays = 30;
  return d;
}

// One daily-rate case: the pay code, the amount, a change applied to the June divisors, the
// expected rate and the fault, if any, that must be reported.
struct TRateCase {
  const char* Name;
  const char* Code;
  double Amount;
  // A plain function pointer; the captureless lambdas in the table convert to it.
  void (*Adjust)(TRateDivisors&);
  double Rate;  // rounded to 2 decimals
  TRateFault Fault;
};

// Leaves the June divisors as they are.
void None(TRateDivisors&) {}

// With 3000 and June's divisors: code 1 gives 3000 / (9 + 11) = 150.00, code 2 gives 3000 × 12 /
// (52 × 5) = 138.46, code 6 gives 3000 × 8 / (2496 / 12) = 115.38, code A gives 3000 × 12 / 261 =
// 137.93 and code L gives 3000 / 31 = 96.77.
const TRateCase RateCases[] = {
    {"code 0 divides by 24", "0", 3000, None, 125.00, TRateFault::None},
    {"code 1 divides by the period's work days", "1", 3000, None, 150.00, TRateFault::None},
    {"code 2 is 12 months over 52 weeks of the days per week", "2", 3000, None, 138.46, TRateFault::None},
    {"code 3 divides by 26", "3", 3000, None, 115.38, TRateFault::None},
    {"code 4 divides by 22", "4", 3000, None, 136.36, TRateFault::None},
    {"code 5 divides by the month's calendar days", "5", 3000, None, 100.00, TRateFault::None},
    {"code 5 in a leap February divides by 29", "5", 3000, [](TRateDivisors& d) { d.MonthDays = 29; }, 103.45,
     TRateFault::None},
    {"code 6 is hours a day over hours a month", "6", 3000, None, 115.38, TRateFault::None},
    {"code 7 divides by 14", "7", 3000, None, 214.29, TRateFault::None},
    {"code 8 divides by 30", "8", 3000, None, 100.00, TRateFault::None},
    {"code 9 divides by the user-defined days", "9", 3000, None, 120.00, TRateFault::None},
    {"code A is 12 months over the work code's days", "A", 3000, None, 137.93, TRateFault::None},
    {"code B divides by 20", "B", 3000, None, 150.00, TRateFault::None},
    {"code C divides by 10", "C", 3000, None, 300.00, TRateFault::None},
    {"code L divides by the previous month's days", "L", 3000, None, 96.77, TRateFault::None},
    {"code L in March 2024 divides by 29", "L", 3000, [](TRateDivisors& d) { d.PrevMonthDays = 29; }, 103.45,
     TRateFault::None},
    {"code P divides by the pay group's own period length", "P", 3000, [](TRateDivisors& d) { d.PayGroupDays = 29; },
     103.45, TRateFault::None},
    {"an unknown code gives 0", "Z", 3000, None, 0, TRateFault::None},
    {"an empty code gives 0", "", 3000, None, 0, TRateFault::None},
    {"an amount of 0 gives 0", "3", 0, None, 0, TRateFault::None},
    {"a negative amount gives 0", "3", -3000, None, 0, TRateFault::None},
    {"a negative amount needs no divisor", "2", -3000, [](TRateDivisors& d) { d.DaysPerWeek = 0; }, 0,
     TRateFault::None},
    {"code 1 without work days gives 0", "1", 3000, [](TRateDivisors& d) { d.FirstHalfDays = d.SecondHalfDays = 0; }, 0,
     TRateFault::None},
    {"code 2 without days per week gives 0 and says so", "2", 3000, [](TRateDivisors& d) { d.DaysPerWeek = 0; }, 0,
     TRateFault::DaysPerWeek},
    {"code 2 with negative days per week gives 0 and says so", "2", 3000, [](TRateDivisors& d) { d.DaysPerWeek = -5; },
     0, TRateFault::DaysPerWeek},
    {"code 6 without hours per year gives 0 and says so", "6", 3000, [](TRateDivisors& d) { d.HoursPerYear = 0; }, 0,
     TRateFault::HoursPerYear},
    {"code 6 with negative hours a day gives 0", "6", 3000, [](TRateDivisors& d) { d.HoursPerDay = -8; }, 0,
     TRateFault::None},
    {"code 9 without user-defined days gives 0 and says so", "9", 3000, [](TRateDivisors& d) { d.UserDefineDay = 0; },
     0, TRateFault::UserDefineDay},
    {"code A without work-code days gives 0", "A", 3000, [](TRateDivisors& d) { d.WorkCodeDays = 0; }, 0,
     TRateFault::None},
    {"code L without a previous month gives 0", "L", 3000, [](TRateDivisors& d) { d.PrevMonthDays = 0; }, 0,
     TRateFault::None},
    {"code P for a pay group of zero length gives 0", "P", 3000, [](TRateDivisors& d) { d.PayGroupDays = 0; }, 0,
     TRateFault::None},
    {"code P for a pay group ending before it starts gives 0", "P", 3000, [](TRateDivisors& d) { d.PayGroupDays = -3; },
     0, TRateFault::None},
};

TEST(RateFormula, DailyRateOfEveryCodeAndDivisor) {
  for (const TRateCase& c : RateCases) {
    TRateDivisors d = June();
    c.Adjust(d);
    // The rate and the fault come back together in one result.
    const TRateResult r = DailyRateFromFormula(c.Code, c.Amount, d);
    EXPECT_DOUBLE_EQ(RoundDecimals(r.Rate, 2), c.Rate) << c.Name;
    // No code or divisor may yield a negative rate, even with negative amounts or divisors.
    EXPECT_GE(r.Rate, 0) << c.Name;
    // Only codes 2, 6 and 9 name a missing divisor; the other failures give 0 without a fault.
    EXPECT_EQ(r.Fault, c.Fault) << c.Name;
  }
}

TEST(RateFormula, ProrationByCodeOfTenDaysOf2600) {
  struct TCase {
    const char* Code;
    void (*Adjust)(TRateDivisors&);
    double Basic;
  } cases[] = {
      {"3", None, 1000.00},
      {"4", None, 1181.82},
      {"1", None, 1300.00},
      {"P", None, 866.67},
      {"2", None, 1200.00},
      {"5", None, 866.67},
      {"L", None, 838.71},
      {"6", None, 1000.00},
      {"9", None, 1040.00},
      {"9", [](TRateDivisors& d) { d.UserDefineDay = 0; }, 0},
      {"6", [](TRateDivisors& d) { d.HoursPerYear = 0; }, 0},
      {"2", [](TRateDivisors& d) { d.DaysPerWeek = 0; }, 0},
      {"1", [](TRateDivisors& d) { d.FirstHalfDays = d.SecondHalfDays = 0; }, 0},
      {"A", [](TRateDivisors& d) { d.WorkCodeDays = 0; }, 0},
      {"Z", None, 0},
  };
  // These are ten days of 2600 at 4 flat-day decimals. Code 3 gives 2600 / 26 × 10 = 1000.00, code
  // 4 gives 2600 / 22 × 10 = 1181.82, P and 5 give 2600 / 30 × 10 = 866.67, L gives 2600 / 31 × 10
  // = 838.71 and 9 gives 2600 / 25 × 10 = 1040.00. A missing divisor or an unknown code gives 0.
  for (const TCase& c : cases) {
    TRateDivisors d = June();
    c.Adjust(d);
    // The final argument is the number of decimals the daily rate is rounded to, as the next test
    // shows.
    EXPECT_DOUBLE_EQ(RoundDecimals(ProrateByFormula(c.Code, 10, 2600, d, 4), 2), c.Basic) << c.Code;
  }
}

// The "A" daily rate is rounded before it is multiplied: 36000 / 261 =
// 137.931034...; at 4 decimals 17 days are 2344.827, at 2 decimals 2344.81.
TEST(RateFormula, FlatDayDecimalsRoundTheCodeADailyRate) {
  EXPECT_DOUBLE_EQ(RoundDecimals(ProrateByFormula("A", 17, 3000, June(), 4), 4), 2344.827);
  EXPECT_DOUBLE_EQ(RoundDecimals(ProrateByFormula("A", 17, 3000, June(), 2), 4), 2344.81);
}

TEST(RateFormula, HourlyRateByPayTypeAndPurpose) {
  struct TCase {
    const char* Name;
    char PayType;
    bool Basic;
    double Amount, NplBase, HoursPerDay, HoursPerYear;
    double Rate;
  } cases[] = {
      {"monthly basic", 'S', true, 3000, 120, 8, 2496, 14.42},
      {"monthly with the no-pay base", 'S', false, 3000, 120, 8, 2496, 15.00},
      {"daily basic", 'D', true, 100, 120, 8, 2496, 12.50},
      {"daily with the no-pay base", 'D', false, 100, 120, 8, 2496, 13.08},
      {"hourly is the amount", 'H', true, 12.5, 120, 0, 0, 12.50},
      {"hourly for another purpose too", 'H', false, 12.5, 120, 0, 0, 12.50},
      {"another pay type has none", 'X', true, 3000, 0, 8, 2496, 0},
      {"daily without hours a day", 'D', true, 100, 0, 0, 2496, 0},
      {"daily with the base without hours a year", 'D', false, 100, 120, 8, 0, 0},
      {"monthly without hours a year", 'S', true, 3000, 0, 8, 0, 0},
      {"monthly with negative hours a year", 'S', true, 3000, 0, 8, -2496, 0},
  };
  // Monthly basic is amount × 12 / hours a year, 3000 × 12 / 2496 = 14.42. Daily basic is amount /
  // hours a day, 100 / 8 = 12.50. An hourly rate is the amount itself. Another pay type, or a
  // missing or negative divisor, gives 0.
  for (const TCase& c : cases)
    EXPECT_DOUBLE_EQ(
        RoundDecimals(HourlyRateOf(c.PayType, c.Basic, c.Amount, c.NplBase, c.HoursPerDay, c.HoursPerYear, 12), 2),
        c.Rate)
        << c.Name;
}

// June 2024: 20 full days and 2 half days on weekdays, weekends off.
std::vector<TCalendarDay> CalendarOfJune() {
  std::vector<TCalendarDay> days;
  for (int day = 1; day <= 30; ++day) {
    const auto date = EncodeDate(2024, 6, day);
    // Days 1 and 7 of the week get "O" and all other days get "F".
    const int weekday = payrun::platform::rtl::DayOfWeek(date);
    std::string code = weekday == 1 || weekday == 7 ? "O" : "F";
    // The 14th and 28th are Fridays in June 2024, so "H" replaces a full day each time.
    if (day == 14 || day == 28) code = "H";
    days.push_back({date, code});
  }
  return days;
}

std::optional<double> Count(const std::vector<TCalendarDay>& days, const std::string& mode, TDateTime end,
                            TDateTime start) {
  // CountCalendarSpan returns nothing when it cannot count; otherwise the span is read in the mode
  // of a rate code.
  const std::optional<TCalendarSpan> span = CountCalendarSpan(days, end, start);
  if (!span) return std::nullopt;
  return span->In(mode);
}

TEST(CalendarCount, WorkDaysCountHalfDaysAsHalves) {
  const auto days = CalendarOfJune();
  // Mode "" counts work days: 18 "F" days plus two halves give 19.
  EXPECT_EQ(Count(days, "", EncodeDate(2024, 6, 30), EncodeDate(2024, 6, 1)), 19.0);
  // 18 full days and the 2 half days of the month's weekdays: 19; 20 full and 2 half: 21.
  std::vector<TCalendarDay> twentyTwo;
  for (const TCalendarDay& day : days)
    if (day.WorkCode != "O") twentyTwo.push_back(day);
  // Dropping the "O" days and adding 29 and 30 June as "F" leaves 20 full days and 2 half days;
  // sorting by date makes the span start on 3 June.
  twentyTwo.push_back({EncodeDate(2024, 6, 29), "F"});
  twentyTwo.push_back({EncodeDate(2024, 6, 30), "F"});
  std::sort(twentyTwo.begin(), twentyTwo.end(), [](auto& a, auto& b) { return a.Date < b.Date; });
  const auto start = twentyTwo.front().Date, end = EncodeDate(2024, 6, 30);
  // Work-day modes "" and "A" give 20 + 2 × 0.5 = 21, while "P" and "5" count each of the 22
  // records as a whole day.
  EXPECT_EQ(Count(twentyTwo, "", end, start), 21.0);
  EXPECT_EQ(Count(twentyTwo, "P", end, start), 22.0);
  EXPECT_EQ(Count(twentyTwo, "5", end, start), 22.0);
  EXPECT_EQ(Count(twentyTwo, "A", end, start), 21.0);
}

TEST(CalendarCount, CalendarDaysCountEveryRecordAndStopAtTheEnd) {
  const auto days = CalendarOfJune();
  // Calendar modes count every record, 30 for June. Ending on 15 June stops the count at 15, and
  // an end before the start gives 0.
  EXPECT_EQ(Count(days, "5", EncodeDate(2024, 6, 30), EncodeDate(2024, 6, 1)), 30.0);
  EXPECT_EQ(Count(days, "P", EncodeDate(2024, 6, 15), EncodeDate(2024, 6, 1)), 15.0);
  EXPECT_EQ(Count(days, "", EncodeDate(2024, 6, 15), EncodeDate(2024, 6, 16)), 0.0);
}

TEST(CalendarCount, NoRecordOnTheFirstDayIsNoCount) {
  auto days = CalendarOfJune();
  // With 1 June removed no record sits on the start date, so the count is absent, as it is for an
  // empty calendar.
  days.erase(days.begin());
  EXPECT_FALSE(Count(days, "", EncodeDate(2024, 6, 30), EncodeDate(2024, 6, 1)).has_value());
  EXPECT_FALSE(Count({}, "5", EncodeDate(2024, 6, 30), EncodeDate(2024, 6, 1)).has_value());
  // Starting on 2 June, the first remaining record, counting works again; the result is still 19
  // because the removed day was a weekend day.
  EXPECT_EQ(Count(days, "", EncodeDate(2024, 6, 30), EncodeDate(2024, 6, 2)), 19.0);
}

}  // namespace
