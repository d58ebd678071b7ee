#pragma once

#include <string>

#include "engine/core/TrxEng.h"

// The order of the calculation of one employee for one period and cycle:
// what the driver calls (RegisterCycle, EnsureHeader, PrepareEmployee,
// CalculateEmployee) and the steps those call in turn, through the engine's
// step seams. The arithmetic of each step lives in the folder of its
// subject; this file decides only when a step runs.
namespace payrun::engine {

// With `mode` empty: whether the CYCLE record of the period and cycle
// exists (refreshing its DEDUCT_FUND and FLAG); with "APPEND" the record is
// also inserted when missing.
bool RegisterCycle(TTrxEng& engine, const std::string& mode = "");

// Finds or creates the employee's pay header of the period and cycle, sets
// its empty money fields to 0 (NVC and BASICNVC stay empty) and writes the
// daily and hourly rates, rounded to 2 decimals. Posts it, unless `post`
// is false: the calculation keeps the header in edit until its totals.
void EnsureHeader(TTrxEng& engine, bool post = true);

// A new header's basic pay: for a monthly-paid employee ("S" pay types)
// BASIC := ComputeBasic and PAYDAY := the pay days, posted.
void WriteNewHeaderBasic(TTrxEng& engine);
// Whether the cycle pays the month's basic: end month, mid month and the
// weekly cycles "1" to "6".
bool PaysBasic(const std::string& cycle);

// Loads the employee's settings and the company's options of the year. The
// current employee is the current row of the employee query.
void PrepareEmployee(TTrxEng& engine);
void LoadEmployeeStatutory(TTrxEng& engine);
// SOCSO_CLASS, FUND_LEVY and EIS_CLASS read again from the employee master.
void RefreshEmployeeStatutory(TTrxEng& engine);

// "N", "M", "NT", "T", "NA" or "C" (see EmployeeStatus.cpp).
std::string EmployeeStatus(TTrxEng& engine);

// The whole calculation of the current employee.
void CalculateEmployee(TTrxEng& engine);
// Totals, the statutory block of the cycle, nett, payment split, header
// post and year to date.
void ComputeTotals(TTrxEng& engine);
// The second pass, after the user formulas.
void Recalculate(TTrxEng& engine);
// "DISABLE" detaches the line tables from the windows (there are none in
// this library); anything else moves each line table to its first row.
void SetDetailControls(TTrxEng& engine, const std::string& mode);

// Puts the steps this library has built into the engine's seams; the
// others stay unset and raise EStepNotAvailable naming the step.
void InstallSteps(TTrxEng& engine);

}  // namespace payrun::engine
