/*
 * Converts between calendar dates and TDateTime day counts using two integer algorithms,
 * DaysFromCivil and CivilFromDays, whose shared origin cancels out through Epoch. Encoding checks
 * its arguments and throws EConvertError on an impossible date or time. Decoding splits a value
 * into its whole day (std::trunc) and the absolute value of its fraction. For a negative value the
 * time of day therefore counts away from zero, and EncodeDateTime and IncMonth build values the
 * same way. DayOfWeek and CompareDate work on the truncated day number, and Now reads the local
 * clock.
 */
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace payrun::platform::rtl {
namespace {

// Day number of 1899-12-30 counted from 0000-03-01 in the proleptic
// Gregorian calendar (the days-from-civil algorithm), so that
// TDateTime day = DaysFromCivil(y, m, d) - Epoch.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as months 13 and 14 of the previous year, so each leap day falls at
  // the end of a March-based year.
  y -= m <= 2;
  // A 400-year era is 146097 days. Subtracting 399 makes the division floor for negative years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: for March 1 this gives (0 + 2) / 5 + 0 = 0, and for December 1 it
  // gives (153 * 9 + 2) / 5 + 0 = 275.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant only moves the origin of the count. Callers subtract Epoch, so only differences
  // between results matter.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

DateParts CivilFromDays(long long z) {
  z += 719468;
  // Floor division of the day count into eras, matching the one in DaysFromCivil.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Removes the leap days before dividing by 365, so the last day of a leap year still maps to the
  // same year of the era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp is the month counted from March: 0 is March and 11 is February.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Undoes the year shift that DaysFromCivil applies to January and February.
  return DateParts{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// With this offset, EncodeDate(1899, 12, 30) is 0 and EncodeDate(1900, 1, 1) is 2.
const long long Epoch = DaysFromCivil(1899, 12, 30);

constexpr double MsPerDay = 86400000.0;

// Whole day of a value; for negative values the day is the integer part
// (the time fraction counts away from zero, as the classic date type does).
long long DayNumber(TDateTime value) { return static_cast<long long>(std::trunc(value)); }

// Milliseconds into the day, rounded to the nearest millisecond.
long long MillisOfDay(TDateTime value) {
  // Taking the absolute value gives -1.25 a time of 06:00 on day -1.
  double frac = std::fabs(value - std::trunc(value));
  long long ms = std::llround(frac * MsPerDay);
  // A fraction just below 1 can round to a full day. It is held at 23:59:59.999 so that DecodeTime
  // never reads hour 24.
  if (ms >= 86400000LL) ms = 86399999LL;
  return ms;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Only years 1 to 9999 are accepted, so EncodeDate and IncMonth throw outside that range.
bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day))
    throw EConvertError("Invalid argument to date encode: year " + std::to_string(year) + ", month " +
                        std::to_string(month) + ", day " + std::to_string(day));
  return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - Epoch);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw EConvertError("Invalid argument to time encode: " + std::to_string(hour) + ":" + std::to_string(minute) +
                        ":" + std::to_string(second) + "." + std::to_string(millisecond));
  // For example, 12:00:00.000 is 43200000 / 86400000 = 0.5.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / MsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  TDateTime d = EncodeDate(year, month, day);
  TDateTime t = EncodeTime(hour, minute, second, millisecond);
  // On a negative day the time is subtracted, so day -1 at 06:00 becomes -1.25, which DecodeDate
  // and DecodeTime read back as the same day and time.
  return d >= 0 ? d + t : d - t;
}

// Truncation toward zero makes -1.25 day -1, which is 1899-12-29.
DateParts DecodeDate(TDateTime value) { return CivilFromDays(DayNumber(value) + Epoch); }

TimeParts DecodeTime(TDateTime value) {
  long long ms = MillisOfDay(value);
  TimeParts t;
  // Peels off milliseconds, seconds and minutes in turn. The clamp in MillisOfDay keeps the
  // remaining hours below 24.
  t.Millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.Second = static_cast<int>(ms % 60);
  ms /= 60;
  t.Minute = static_cast<int>(ms % 60);
  t.Hour = static_cast<int>(ms / 60);
  return t;
}

int DayOfWeek(TDateTime value) {
  // 1899-12-30 was a Saturday (7).
  long long d = DayNumber(value);
  // In C++ d % 7 can be negative, so adding 7 keeps it non-negative, and the extra 6 maps day 0 to
  // 6. Day 0 gives 7, day 1 gives 1 and day -1 gives 6.
  long long r = ((d % 7) + 7 + 6) % 7;  // 0 = Sunday
  return static_cast<int>(r) + 1;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime IncMonth(TDateTime value, int months) {
  DateParts p = DecodeDate(value);
  long long total = static_cast<long long>(p.Year) * 12 + (p.Month - 1) + months;
  // Floor division, so a negative month total gives an earlier year and a month in 0..11.
  int year = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
  int month = static_cast<int>(total - static_cast<long long>(year) * 12) + 1;
  // The day is clamped to the target month: 2024-01-31 plus one month gives min(31, 29) = 29.
  int day = std::min(p.Day, DaysInMonth(year, month));
  TDateTime d = EncodeDate(year, month, day);
  TDateTime t = TimeOf(value);
  return d >= 0 ? d + t : d - t;
}

int CompareDate(TDateTime a, TDateTime b) {
  long long da = DayNumber(a), db = DayNumber(b);
  return da < db ? -1 : (da > db ? 1 : 0);
}

bool SameDate(TDateTime a, TDateTime b) { return CompareDate(a, b) == 0; }

TDateTime Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t secs = system_clock::to_time_t(now);
  // to_time_t drops the milliseconds, so they are taken separately from the same clock reading.
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  // localtime_r converts the seconds to local calendar time.
  localtime_r(&secs, &local);
  // tm_sec can be 60 during a leap second. It is capped at 59 so EncodeTime does not throw.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        std::min(local.tm_sec, 59), ms);
}

TDateTime Today() { return DateOf(Now()); }

}  // namespace payrun::platform::rtl
