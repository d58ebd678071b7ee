#pragma once

#include "items/RecurringData.h"

namespace payrun::items {

// Back pay of a standing record that is in force from a day of this period
// (EFFDATE) but earned from an earlier month (STARTDATE): the months from
// STARTDATE's to the one before EFFDATE's. Zero for the service-point code
// and for a record without both dates.
Currency AllowanceBackPay(TTrxEng& e, TRecurringData& data, const TRecurringRecord& r);

// The back-pay line of the record under its code's BACK_ALLOW: one line per
// source record (NO = the record's ID), its amount replaced. Without a
// BACK_ALLOW, an error-list entry naming the employee and the code, then
// "Back pay allowance code is undefined: BACK_ALLOW" is raised. A zero back
// pay only clears a line written before.
void WriteBackPayLine(TTrxEng& e, TRecurringData& data, const TRecurringRecord& r, Currency backPay);

}  // namespace payrun::items
