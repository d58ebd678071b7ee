#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace payrun::engine {

class TTrxEng;
using platform::rtl::TDateTime;

// One day of an employee's working calendar: WORKCODE "F" a full working
// day, "H" a half day, anything else a day off.
struct TCalendarDay {
  TDateTime Date = 0;
  std::string WorkCode;
};

// What one calendar record adds in a counting mode: 1 in modes "P" and "5"
// (calendar days), else 1 for "F", 0.5 for "H" and 0 for the rest.
double CalendarDayWeight(const std::string& mode, const std::string& workCode);

// The calendar days (records) and the work days of a span of the calendar.
struct TCalendarSpan {
  double Records = 0;
  double Work = 0;
  // The count in a mode: the records in modes "P" and "5", else the work days.
  double In(const std::string& mode) const { return mode == "P" || mode == "5" ? Records : Work; }
};

// The counts over the records from the one dated `start` up to `end` (days
// in date order); nothing when no record is dated `start`.
std::optional<TCalendarSpan> CountCalendarSpan(const std::vector<TCalendarDay>& days, TDateTime end, TDateTime start);

// ---- Over the engine's employee ------------------------------------------------
// The engine reads the calendar (which a run does not write) once per span
// and employee: the passes over one employee count the same spans.

// The count from the employee's working calendar (EMP_CLD); nothing, and
// no message, when there is no record dated `start`.
std::optional<double> CalendarCount(TTrxEng& e, const std::string& mode, TDateTime end, TDateTime start);

// The count from the employee's working calendar (EMP_CLD). Without a
// record dated `start` the message "Employee# <code> - Working Calendar is
// undefined. Date <start>" is logged and the count is 0; with `quiet` (the
// previous period's count) nothing is logged and the count is 15.
double CountCalendarDays(TTrxEng& e, const std::string& mode, bool warn, TDateTime end, TDateTime start,
                         bool quiet = false);

// The work days between two dates in the mode the employee's situation
// asks for (calendar days while a hire, termination or salary change is
// prorated under codes "P", "5" and "L"); sets FCalendarWorkDays and
// FPeriodWorkDays.
double CountWorkDays(TTrxEng& e, TDateTime end, TDateTime start, bool quiet = false);

}  // namespace payrun::engine
