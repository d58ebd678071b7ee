#include "items/StandingRecords.h"

namespace payrun::items {

namespace rtl = platform::rtl;

namespace {

int MonthIndex(int year, int month) { return year * 12 + month; }

int MonthIndexOf(rtl::TDateTime date) {
  const rtl::DateParts parts = rtl::DecodeDate(date);
  return MonthIndex(parts.Year, parts.Month);
}

}  // namespace

bool RecordInForce(const TRecordTerm& term, int periodYear, int periodMonth, rtl::TDateTime periodEnd) {
  const int p = MonthIndex(periodYear, periodMonth);
  if (term.EffDate != rtl::NoDate || term.EndDate != rtl::NoDate) {
    // An end date alone runs from the beginning of time.
    if (term.EffDate != rtl::NoDate && rtl::CompareDate(term.EffDate, periodEnd) > 0) return false;
    const int s = term.EffDate != rtl::NoDate ? MonthIndexOf(term.EffDate) : 0;
    const int e = term.EndDate != rtl::NoDate ? MonthIndexOf(term.EndDate) : MonthIndex(2999, 12);
    return s <= p && p <= e;
  }
  if (term.StartMonth == 0 && term.EndMonth == 0) return true;
  return MonthIndex(term.StartYear, term.StartMonth) <= p && p <= MonthIndex(term.EndYear, term.EndMonth);
}

std::string CycleRecordFlag(const std::string& cycle) {
  if (cycle == "E") return "T";
  if (cycle == "M") return "F";
  if (cycle == "B" || cycle == "S") return cycle;
  if (cycle.size() == 1 && cycle[0] >= '1' && cycle[0] <= '6') return cycle;
  return {};
}

bool RecordFlagMatchesCycle(const std::string& payMonthlyFlag, const std::string& cycle) {
  const std::string flag = CycleRecordFlag(cycle);
  return !flag.empty() && payMonthlyFlag == flag;
}

bool RecordDueInCycle(const TRecordTerm& term, const std::string& payMonthlyFlag, const std::string& cycle,
                      int periodYear, int periodMonth, rtl::TDateTime periodEnd) {
  return RecordFlagMatchesCycle(payMonthlyFlag, cycle) && RecordInForce(term, periodYear, periodMonth, periodEnd);
}

}  // namespace payrun::items
