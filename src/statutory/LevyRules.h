#pragma once

// The foreign-worker levy and the HRD levy over values.

#include "statutory/EpfRounding.h"

namespace payrun::statutory {

// The foreign-worker levy of a cycle: the system charges none (the FW_LEVY
// classes are kept but no amount is taken from them), so FWL is always 0.00.
Currency ForeignWorkerLevy();

// The HRD levy inputs: the employee's IS_HRD, the company's SDF rate, SDF_MIN
// (minimum levy) and SDF_MAX (wage ceiling, 0 none), the cycle's SDF wage and
// the period's earlier SDFWAGE and HRD.
struct THrdInput {
  bool Liable = false;
  RateBp Rate = 0;
  Currency Minimum;
  Currency Maximum;
  Currency CycleWage;
  Currency EarlierWage;
  Currency EarlierLevy;
};

// The levy due on the period's whole SDF wage, less what earlier cycles
// charged, to the sen. Nothing when the employee is not liable or both wages
// are zero; nothing due on a wage above a non-zero SDF_MAX; a levy above zero
// below SDF_MIN is raised to it.
Currency HrdLevy(const THrdInput& in);

// In the mid-month cycle of an employee who stays past the mid-month date, the
// levy is also written to the SDF of the period's end-month header (when that
// header exists and is not being edited). The mid-month header's SDF still
// carries the cycle's levy, written from it by the totals step, so that the
// month's headers add up once the end-month cycle settles against it.
bool HrdLevyGoesToEndMonth(char cycle, char periodStatus);

}  // namespace payrun::statutory
