// Work days and calendar days from the employee's working calendar.
#include "engine/core/DayCounts.h"

#include <map>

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

std::optional<TCalendarSpan> CountCalendarSpan(const std::vector<TCalendarDay>& days, TDateTime end, TDateTime start) {
  size_t i = 0;
  while (i < days.size() && rtl::CompareDate(days[i].Date, start) < 0) ++i;
  if (i == days.size() || !rtl::SameDate(days[i].Date, start)) return std::nullopt;
  TCalendarSpan span;
  for (; i < days.size() && rtl::CompareDate(days[i].Date, end) <= 0; ++i) {
    span.Records += CalendarDayWeight("5", days[i].WorkCode);
    span.Work += CalendarDayWeight("", days[i].WorkCode);
  }
  return span;
}

namespace {

// The employee's calendar records from the one dated `start` while the
// date is not after `end`; nothing when no record is dated `start`.
std::optional<std::vector<TCalendarDay>> ReadCalendarDays(TTrxEng& e, TDateTime end, TDateTime start) {
  TBasicPayFields& f = BasicPayFields(e);
  auto& calendar = e.Cat().tblEmpCld;
  if (!calendar.FindKey({Variant(e.FEmpNo), Variant::FromDate(rtl::DateOf(start))})) return std::nullopt;
  std::vector<TCalendarDay> days;
  days.reserve(32);
  for (; !calendar.Eof(); calendar.Next()) {
    if (f.CldEmpNo().AsString() != e.FEmpNo) break;
    const TDateTime date = f.CldDate().AsDateTime();
    if (rtl::CompareDate(date, end) > 0) break;
    days.push_back({date, f.CldWorkCode().AsString()});
  }
  return days;
}

std::optional<TCalendarSpan> CountRead(const std::vector<TCalendarDay>& days, TDateTime end, TDateTime start) {
  if (days.empty()) return TCalendarSpan{};  // an end before the start counts nothing
  return CountCalendarSpan(days, end, start);
}

// A span of the records read for a longer one that holds it: the records a
// read of its own would give, from the one dated `start` exactly.
std::optional<TCalendarSpan> CountWithin(const std::vector<TCalendarDay>& read, TDateTime end, TDateTime start) {
  const TDateTime first = rtl::DateOf(start);
  size_t i = 0;
  while (i < read.size() && read[i].Date < first) ++i;
  if (i == read.size() || read[i].Date != first) return std::nullopt;
  std::vector<TCalendarDay> days;
  for (; i < read.size() && rtl::CompareDate(read[i].Date, end) <= 0; ++i) days.push_back(read[i]);
  return CountRead(days, end, start);
}

}  // namespace

// The spans counted for the employee, and the records of the pay group's
// period, read once: the halves and the whole of the period are counted
// from them.
struct TCalendarSpans {
  std::string EmpNo;
  std::map<std::pair<TDateTime, TDateTime>, std::optional<TCalendarSpan>> Counted;  // (start, end)
  bool PeriodTried = false;
  std::optional<std::vector<TCalendarDay>> PeriodDays;
  TDateTime PeriodStart = 0, PeriodEnd = 0;
};

namespace {

std::optional<TCalendarSpan> CountSpan(TTrxEng& e, TCalendarSpans& spans, TDateTime end, TDateTime start) {
  auto within = [&](TDateTime from, TDateTime to) {
    return rtl::CompareDate(from, start) <= 0 && rtl::CompareDate(start, to) <= 0 && rtl::CompareDate(end, to) <= 0;
  };
  const TDateTime from = e.FPayGroupStart, to = e.FPayGroupEnd;
  if (!spans.PeriodTried && from != 0 && to != 0 && within(from, to)) {
    spans.PeriodTried = true;
    spans.PeriodDays = ReadCalendarDays(e, to, from);
    spans.PeriodStart = from;
    spans.PeriodEnd = to;
  }
  if (spans.PeriodDays && within(spans.PeriodStart, spans.PeriodEnd))
    return CountWithin(*spans.PeriodDays, end, start);
  const std::optional<std::vector<TCalendarDay>> days = ReadCalendarDays(e, end, start);
  if (!days) return std::nullopt;
  return CountRead(*days, end, start);
}

std::optional<TCalendarSpan> WalkCalendar(TTrxEng& e, TDateTime end, TDateTime start) {
  if (!e.FCalendarSpans) e.FCalendarSpans = std::make_shared<TCalendarSpans>();
  TCalendarSpans& spans = *e.FCalendarSpans;
  if (spans.EmpNo != e.FEmpNo) {
    spans = TCalendarSpans();
    spans.EmpNo = e.FEmpNo;
  }
  const auto key = std::make_pair(start, end);
  auto found = spans.Counted.find(key);
  if (found == spans.Counted.end()) found = spans.Counted.emplace(key, CountSpan(e, spans, end, start)).first;
  return found->second;
}

void LogMissingCalendar(TTrxEng& e, TDateTime start) {
  e.LogError(e.EmployeeMessage("Working Calendar is undefined. Date " + rtl::FormatDateTime("dd/mm/yyyy", start)));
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
  if (std::optional<TCalendarSpan> count = WalkCalendar(e, end, start)) return count->In(mode);
  return std::nullopt;
}

double CountCalendarDays(TTrxEng& e, const std::string& mode, bool warn, TDateTime end, TDateTime start, bool quiet) {
  (void)warn;  // the engine's calendar warnings are on except for the previous period's count
  if (std::optional<TCalendarSpan> count = WalkCalendar(e, end, start)) return count->In(mode);
  if (quiet) return 15;
  LogMissingCalendar(e, start);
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
  const std::optional<TCalendarSpan> counted = WalkCalendar(e, end, start);
  if (!counted) {
    // Reported once; the calendar and period counts of the span are the same.
    if (!quiet) LogMissingCalendar(e, start);
    const double missing = quiet ? 15 : 0;
    e.FCalendarWorkDays = e.FPeriodWorkDays = missing;
    return missing;
  }
  e.FCalendarWorkDays = counted->Records;
  e.FPeriodWorkDays = counted->Work;
  return counted->In(mode);
}

}  // namespace payrun::engine
