#pragma once

#include <string>

#include "platform/rtl/Currency.h"

namespace payrun::engine {
class TTrxEng;
}

namespace payrun::items {

class TRecurringData;
using platform::rtl::Currency;

// How a negative nett is made good: the cycle's "ADJU" line goes from
// `lineAmount` to `lineAmount - nett`, and each header total moves by the
// change of the line in the total it belongs to (a positive line is an
// allowance and in the gross, a negative one a deduction).
struct TCarryChange {
  Currency NewLineAmount;
  Currency AllowanceChange;  // TOTAL_ALLOWANCE and GROSS_WAGE
  Currency DeductionChange;  // TOTAL_DEDUCTION
};
TCarryChange CarryChangeOf(Currency nett, Currency lineAmount);

// The month after year/month (December rolls over to January).
void NextMonth(int year, int month, int& nextYear, int& nextMonth);

// The carry of a negative nett: the "ADJU" line of the cycle, next month's
// "ADJU" record and the header totals. Only when AUDIT is "T", and only in
// a cycle that has standing records of its own other than "S" and "B".
void CarryNegativeNett(engine::TTrxEng& e, TRecurringData& data);

}  // namespace payrun::items
