#pragma once

#include <string>

#include "platform/rtl/Currency.h"

namespace payrun::engine {
class TTrxEng;
}

namespace payrun::items {

class TRecurringData;
using platform::rtl::Currency;

// The employee's service-point settings.
struct TServicePoints {
  std::string Code;      // SERVICE_CODE
  double Points = 0;     // SERVICE_POINT
  Currency PointAmount;  // POINT_AMT
  std::string Period;    // SVS_PERIOD
  double Percent = 0;    // SVS_PERCENT
};

// Whether the service-point allowance is paid in the cycle: in the cycle
// SVS_PERIOD names, and under "B" in both "M" and "E".
bool ServicePaidInCycle(const TServicePoints& s, const std::string& cycle);
// Whether the allowance is paid in the mid-month cycle ("B" and "M"): each
// cycle is then prorated over its own half.
bool ServicePaidMidMonth(const TServicePoints& s);
// Points x amount per point; under "B" the SVS_PERCENT share in "M" and the
// rest in "E". Rounded to 2 decimals.
Currency ServicePointAmount(const TServicePoints& s, const std::string& cycle);

// The employee's service points with bad values made safe: negative points
// count as none and the percentage is held within 0..100; `problem` names
// what was wrong (empty when nothing was).
TServicePoints CheckedServicePoints(TServicePoints s, std::string& problem);

// The current employee's service points, checked (a problem is logged).
TServicePoints EmployeeServicePoints(engine::TTrxEng& e, TRecurringData& data);

// Creates or updates the service-point line of the employee's cycle.
void ServicePointLine(engine::TTrxEng& e, TRecurringData& data);

}  // namespace payrun::items
