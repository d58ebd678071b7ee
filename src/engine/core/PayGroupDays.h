#pragma once

#include <string>

#include "platform/rtl/DateTime.h"

namespace payrun::engine {

class TTrxEng;
using platform::rtl::TDateTime;

// The dates of one period of a pay group (PGRP_TRX).
struct TPayGroupPeriod {
  TDateTime Start = 0, Mid = 0, End = 0;
};

// The pay group's period; false when the pay group has none.
bool FindPayGroupPeriod(TTrxEng& e, const std::string& payGroup, const std::string& period, TPayGroupPeriod& dates);

// Start, mid and end of the period in the employee's pay group. A missing
// period is the warning box "Warning, Pay Group <group> is not defined.";
// a period without a mid date stops the employee with an error naming the
// pay group and the period.
void LoadPayGroupDates(TTrxEng& e);
// FPayGroupHours from PGRP_HDR of the pay group and run year (same warning).
void LoadPayGroupHours(TTrxEng& e);
// The pay-type flags and the hours per day of the pay type (PPARA_DR); a
// missing row is the box "Employee# <code> PayType: <pay type> Hour is not found.".
void LoadPayTypeHours(TTrxEng& e);
// Hours and days per year and week, the month's days, the work code's days,
// the work days of the two halves and of the previous period.
void LoadWorkDays(TTrxEng& e);
// The days (hours for hourly-rated employees) paid in a period without
// hire, termination or salary change; also into FPayDays.
double PayDays(TTrxEng& e);

}  // namespace payrun::engine
