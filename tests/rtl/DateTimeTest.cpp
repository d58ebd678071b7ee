/*
 * Checks calendar helpers that hold a moment as a double. The whole part counts days from 30
 * December 1899, negative before it, and the fraction is the time of day, so noon is 0.5.
 * EncodeDate and EncodeTime reject parts that do not exist under Gregorian leap rules, while
 * DaysInMonth answers 0 for month 13. Date comparisons and DateOf drop the fraction. IncMonth
 * moves by calendar months, keeps the time and clamps the day to the target month's length.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun::platform::rtl;

TEST(DateTime, EncodeCountsDaysFrom30December1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  // Day 0 is 30 December and day 1 is the 31st, so 1 January 1900 is day 2.
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2024, 3, 1), 45352);
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
  DateParts p = DecodeDate(45352);
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 3);
  EXPECT_EQ(p.Day, 1);
}

TEST(DateTime, EncodeRefusesDatesThatDoNotExist) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
  EXPECT_THROW(EncodeDate(2024, 0, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400,
  // so it does.
  EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
}

TEST(DateTime, DaysInMonthFollowsGregorianLeapYears) {
  struct Case {
    int y, m, days;
  } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {2100, 2, 28},
               {2024, 1, 31}, {2024, 4, 30}, {2024, 12, 31}, {2024, 13, 0}};
  for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
}

TEST(DateTime, TimeOfDayRoundTripsAndIsIgnoredByDateComparisons) {
  TDateTime t = EncodeDateTime(2024, 3, 31, 23, 59, 59, 999);
  TimeParts p = DecodeTime(t);
  EXPECT_EQ(p.Hour, 23);
  EXPECT_EQ(p.Minute, 59);
  EXPECT_EQ(p.Second, 59);
  EXPECT_EQ(p.Millisecond, 999);
  EXPECT_EQ(DecodeDate(t).Day, 31);
  EXPECT_TRUE(SameDate(t, EncodeDate(2024, 3, 31)));
  // One millisecond before midnight still compares as the earlier day, because only whole days are
  // compared.
  EXPECT_EQ(CompareDate(t, EncodeDate(2024, 4, 1)), -1);
  EXPECT_EQ(CompareDate(EncodeDate(2024, 4, 1), t), 1);
  EXPECT_EQ(DateOf(t), EncodeDate(2024, 3, 31));
}

TEST(DateTime, DayOfWeekRunsFromSundayOne) {
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);    // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 4)), 2);
  // This is six days before day 0, a Saturday, so the negative serial still maps to Sunday, 1.
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);
}

TEST(DateTime, IncMonthClampsTheDayToTheTargetMonth) {
  struct Case {
    int y, m, d, shift, ry, rm, rd;
  } cases[] = {
      {2024, 1, 31, 1, 2024, 2, 29}, {2023, 1, 31, 1, 2023, 2, 28}, {2024, 3, 31, -1, 2024, 2, 29},
      {2024, 1, 15, -1, 2023, 12, 15}, {2024, 12, 31, 2, 2025, 2, 28}, {2024, 5, 31, -15, 2023, 2, 28},
      {2024, 2, 29, 12, 2025, 2, 28}, {2024, 6, 30, 0, 2024, 6, 30},
  };
  // For 2024-05-31 minus 15 months, month 5 - 15 = -10 lands on February 2023, and day 31 is
  // clamped to 28.
  for (const Case& c : cases) {
    DateParts p = DecodeDate(IncMonth(EncodeDate(c.y, c.m, c.d), c.shift));
    EXPECT_EQ(p.Year, c.ry) << c.y << "-" << c.m << "-" << c.d << " + " << c.shift;
    EXPECT_EQ(p.Month, c.rm) << c.y << "-" << c.m << "-" << c.d << " + " << c.shift;
    EXPECT_EQ(p.Day, c.rd) << c.y << "-" << c.m << "-" << c.d << " + " << c.shift;
  }
  TDateTime withTime = EncodeDateTime(2024, 1, 31, 12, 0, 0, 0);
  // The noon fraction survives the month step, so only the date part moves.
  EXPECT_DOUBLE_EQ(TimeOf(IncMonth(withTime, 1)), 0.5);
}
