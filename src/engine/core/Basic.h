#pragma once

#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace payrun::engine {

class TTrxEng;
using platform::rtl::Currency;
using platform::rtl::TDateTime;

// The BASIC and PAYDAY of the employee's mid-month header ("M") of the
// period, read through a header dataset other than the edited one; false
// when there is none.
bool MidMonthHeader(TTrxEng& e, Currency& basic, double& payDay);

// The basic of a period without hire, termination or salary change (money,
// four decimals).
Currency NormalBasic(TTrxEng& e);
// start < HIRED_DATE <= end.
bool HiredInPeriod(TTrxEng& e);
// Terminated in the part of the period the cycle pays (or joined and left
// within it).
bool TerminatedInPeriod(TTrxEng& e);
Currency NewHireBasic(TTrxEng& e);
Currency TerminationBasic(TTrxEng& e);
// The basic of the days from `from` to `to` (mode "SE", "SM", "ME", "X" or
// empty); sets FPayDays.
Currency ProrateBasic(TTrxEng& e, const std::string& mode, TDateTime to, TDateTime from);
// A semi-monthly monthly-rated employee's share; false when it does not apply.
bool SemiMonthlyProration(TTrxEng& e, Currency& amount);
// The basic of the period. Writes PAYDAY (except for an ordinary period),
// WORKDAY_CALENDAR_DAY and WORKDAY_PAY_PERIOD of the edited pay header;
// `slot` receives the basic, for an ordinary period only when `keep` is
// false. `mode` "TIMECLK" pays daily- and hourly-rated employees the
// header's PAYDAY.
Currency ComputeBasic(TTrxEng& e, Currency& slot, bool keep, const std::string& mode);

}  // namespace payrun::engine
