#pragma once

#include <string>

#include "platform/rtl/DateTime.h"

namespace payrun::items {

// The months and dates a standing record (EMP_ALW) is in force. Dates take
// precedence when either is set; otherwise the months, where a record whose
// start and end months are both 0 is in force in every period.
struct TRecordTerm {
  platform::rtl::TDateTime EffDate = platform::rtl::NoDate;
  platform::rtl::TDateTime EndDate = platform::rtl::NoDate;
  int StartMonth = 0;
  int StartYear = 0;
  int EndMonth = 0;
  int EndYear = 0;
};

// Whether the record is in force in the pay period of the given year and
// month, whose last day is periodEnd.
bool RecordInForce(const TRecordTerm& term, int periodYear, int periodMonth,
                   platform::rtl::TDateTime periodEnd);

// Whether a record paid with the IS_PAY_MONTHLY flag belongs to the cycle:
// "T" the end-month cycle "E", "F" the mid-month cycle "M", "B" and "S"
// their own cycles, "1" to "6" the weekly cycle of that number. No other
// cycle has standing records.
bool RecordFlagMatchesCycle(const std::string& payMonthlyFlag, const std::string& cycle);

// The flag that marks a cycle's standing records ("T" for "E", "F" for "M",
// the cycle itself for "B", "S" and "1" to "6"); empty for a cycle that has
// none.
std::string CycleRecordFlag(const std::string& cycle);

// Due in the cycle: the flag matches and the record is in force.
bool RecordDueInCycle(const TRecordTerm& term, const std::string& payMonthlyFlag,
                      const std::string& cycle, int periodYear, int periodMonth,
                      platform::rtl::TDateTime periodEnd);

}  // namespace payrun::items
