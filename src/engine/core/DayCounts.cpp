// Work days and calendar days from the employee's working calendar.
#include "engine/core/DayCounts.h"

#include "engine/core/BasicPayFields.h"
#include "engine/core/TrxEng.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"

namespace payrun::engine {

namespace rtl = platform::rtl;
using rtl::Variant;

double CalendarDayWeight(const std::string& mode, const std::string& workCode) {
  if (mode == "P" || mode == "5") return 1;
  if (workCode == "F") return 1;
  if (workCode == "H") return 0.5;
  return 0;
}

std::optional<double> CountCalendarRecords(const std::vector<TCalendarDay>& days, const std::string& mode,
                                           TDateTime end, TDateTime start) {
  size_t i = 0;
  while (i < days.size() && rtl::CompareDate(days[i].Date, start) < 0) ++i;
  if (i == days.size() || !rtl::SameDate(days[i].Date, start)) return std::nullopt;
  double count = 0;
  for (; i < days.size() && rtl::CompareDate(days[i].Date, end) <= 0; ++i)
    count += CalendarDayWeight(mode, days[i].WorkCode);
  return count;
}

namespace {

// The count over the table: the record dated `start`, then on in date
// order while the date is not after `end`.
std::optional<double> CountOverCalendar(TTrxEng& e, const std::string& mode, TDateTime end, TDateTime start) {
  TBasicPayFields& f = BasicPayFields(e);
  auto& calendar = e.Cat().tblEmpCld;
  if (!calendar.FindKey({Variant(e.FEmpNo), Variant::FromDate(rtl::DateOf(start))})) return std::nullopt;
  double count = 0;
  for (; !calendar.Eof(); calendar.Next()) {
    if (f.CldEmpNo().AsString() != e.FEmpNo) break;
    if (rtl::CompareDate(f.CldDate().AsDateTime(), end) > 0) break;
    count += CalendarDayWeight(mode, f.CldWorkCode().AsString());
  }
  return count;
}

std::string ProrationMode(const std::string& formula) {
  if (formula == "P") return "P";
  if (formula == "5" || formula == "L") return "5";
  return "";
}

bool Within(TDateTime date, TDateTime from, TDateTime to) {
  return date != 0 && rtl::CompareDate(from, date) <= 0 && rtl::CompareDate(date, to) <= 0;
}

}  // namespace

std::optional<double> CalendarCount(TTrxEng& e, const std::string& mode, TDateTime end, TDateTime start) {
  return CountOverCalendar(e, mode, end, start);
}

double CountCalendarDays(TTrxEng& e, const std::string& mode, bool warn, TDateTime end, TDateTime start, bool quiet) {
  (void)warn;  // the engine's calendar warnings are on except for the previous period's count
  if (std::optional<double> count = CountOverCalendar(e, mode, end, start)) return *count;
  if (quiet) return 15;
  e.LogError(e.EmployeeMessage("Working Calendar is undefined. Date " + rtl::FormatDateTime("dd/mm/yyyy", start)));
  return 0;
}

double CountWorkDays(TTrxEng& e, TDateTime end, TDateTime start, bool quiet) {
  const TDateTime groupStart = e.FPayGroupStart, groupEnd = e.FPayGroupEnd;
  if (e.FIsDaily && e.FIsSemiMonthly && e.FPayGroupMid == groupStart && e.FCycle == "M") {
    e.FCalendarWorkDays = e.FPeriodWorkDays = 0;
    return 0;
  }
  std::string mode;
  if (!e.FIsDaily) {
    TTrxEng::TEmployeeFields& emp = e.Employee();
    const bool hired = Within(emp.HIRED_DATE().AsDateTime(), groupStart, groupEnd);
    const bool terminated = Within(emp.TERMINATION_DATE().AsDateTime(), groupStart, groupEnd);
    if (hired || terminated || e.FProgressionProrating) mode = ProrationMode(e.FProrateFormula);
  }
  const std::optional<double> counted = CountOverCalendar(e, mode, end, start);
  if (!counted) {
    // Reported once; the calendar and period counts of the span are the same.
    const double missing = quiet ? 15 : CountCalendarDays(e, mode, true, end, start);
    e.FCalendarWorkDays = e.FPeriodWorkDays = missing;
    return missing;
  }
  const double count = *counted;
  e.FCalendarWorkDays = mode == "5" || mode == "P" ? count : CountOverCalendar(e, "5", end, start).value_or(0);
  e.FPeriodWorkDays = mode.empty() ? count : CountOverCalendar(e, "", end, start).value_or(0);
  return count;
}

}  // namespace payrun::engine
