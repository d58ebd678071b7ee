#pragma once

#include <string>

#include "items/ProratedRules.h"
#include "items/RecurringData.h"

namespace payrun::items {

// The standing record that pays the current allowance line: the record of
// the code whose ID is the line's NO, in force and due in the cycle ("S" in
// "S", "T" in "E", "F" in "M"), with a non-zero amount. MidMonth (m) is set
// when a record of the code paid in the mid-month cycle was met before it.
struct TDueRecord {
  bool Found = false;
  TRecurringRecord Record;
  bool MidMonth = false;
};
TDueRecord FindDueRecord(TTrxEng& e, TRecurringData& data, const std::string& code, bool lineHasNo,
                         std::int64_t lineNo);

// What one prorated line is worked out from: the code, the amount A, the
// bound R, the flag m, and the record for a recurring line (none for the
// service-point line).
struct TProratedLine {
  std::string Code;
  Currency Amount;
  Currency Bound;
  bool MidMonth = false;
  const TRecurringRecord* Record = nullptr;
};
// The prorated amount of the line (not yet rounded to 2 decimals).
Currency ProratedAmount(TTrxEng& e, TRecurringData& data, const TProratedLine& line);

// Leave of the further leave codes (OTH1..OTH5) of a proration row in a
// period and cycle.
double OtherLeaveDays(TTrxEng& e, TRecurringData& data, const TProrationRow& row, const std::string& period,
                      const std::string& cycle);
// The cycle's leave by code: DAY + HOUR / 8 per code, counted once for each
// flag or further leave code of the row that names it.
double LeaveSummaryDays(const TProrationRow& row,
                        const std::vector<std::pair<std::string, std::pair<double, double>>>& summary);

// Prices the catalogue's current allowance line of the code when it is the
// service-point allowance or a prorated allowance with a due record, and
// writes the record's back pay.
void PriceProratedLine(TTrxEng& e, TRecurringData& data, const std::string& code);

}  // namespace payrun::items
