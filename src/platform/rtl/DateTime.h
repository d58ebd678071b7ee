#pragma once

namespace payrun::platform::rtl {

// A point in time as days since 1899-12-30; the fraction is the time of day.
// 0 means "no date" (an empty date field reads as 0).
using TDateTime = double;

constexpr TDateTime NoDate = 0.0;

struct DateParts {
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

struct TimeParts {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

bool IsLeapYear(int year);
// Days in the month (Gregorian); 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Raise EConvertError ("Invalid argument to date encode: ...") on a date or
// time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond);
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// The date part (time 00:00) and the time part of a value.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Moves by whole calendar months; the day is clamped to the length of the
// target month (31 January + 1 month = 29 February in a leap year). The time
// of day is kept.
TDateTime IncMonth(TDateTime value, int months);

// Compare the calendar days only, ignoring the time of day: -1, 0 or 1.
int CompareDate(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);

// Local clock.
TDateTime Now();
TDateTime Today();

}  // namespace payrun::platform::rtl
