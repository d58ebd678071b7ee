#pragma once

#include <string>

#include "engine/core/TrxEng.h"
#include "items/OvertimeRates.h"

namespace payrun::items {

using engine::TTrxEng;

// Puts the overtime, rest-day, shift and leave-line steps into the engine's
// seams (TransferShift, TransferRestDay, TransferOvertime,
// OtBaseOfAllowances, OtBaseOfNplItems, PriceLeaveLine) and binds their
// fields. The GRP figures of the year-to-date record are WriteGrpFigures,
// which the year-to-date step is given.
void InstallRateItemSteps(TTrxEng& e);

// ---- Item bases --------------------------------------------------------------------

// With an empty mode: the OT base allowances (allowance, shift and rest-day
// parts), the rest-day base allowances, the no-pay and GRP bases, and the
// statutory bases of the shift lines. With "OTNPL": the overtime amounts
// into the no-pay and GRP bases.
void CollectItemBases(TTrxEng& e, const std::string& mode);
// The amounts of allowance lines of `period` whose code has `flag` ("IS_OT"
// or "IS_RD") "T": with kind "M" the lines of cycle "M" (in cycles "E" and
// "S", when cycle "M" has a year-to-date record), with an empty kind the
// lines of every cycle that has a year-to-date record.
Currency EarlierCycleItemAllowances(TTrxEng& e, const std::string& kind, const std::string& period,
                                    const std::string& flag);

// ---- Overtime ------------------------------------------------------------------------

// Creates, prices and posts the employee's overtime lines of the cycle and
// feeds the wage bases.
void TransferOvertime(TTrxEng& e);
// The hourly rate of the current overtime line (its factor, its type's
// minimum) from a salary basis, with the fixed rate or minimum applied.
double OvertimeHourlyRate(TTrxEng& e, Currency salary);
// The fixed rate or minimum of the current overtime line.
double ApplyFixedOtRate(TTrxEng& e, double rate);
// True when last month's line of the same cycle (status "C", the factor
// reading the same) gave the current line its rate.
bool CopyLastMonthOtRate(TTrxEng& e);
// The current line's amount into the wage bases its type names.
void AddOvertimeToWageBases(TTrxEng& e);
// The employee's ceiling settings (classification record, else company).
TCeiling OtCeiling(TTrxEng& e);
TCeiling RdCeiling(TTrxEng& e);
Currency OtCeilingBasis(TTrxEng& e, Currency allowances, Currency salary);
Currency RdCeilingBasis(TTrxEng& e, Currency allowances, Currency salary);
// The sum of the employee's allowance lines of the period whose code is in
// the custom overtime allowance list.
Currency CustomOtAllowanceTotal(TTrxEng& e);

// ---- Rest day and shift ---------------------------------------------------------------

void TransferRestDay(TTrxEng& e);
// The daily rate before the type's factor, of kind "C" (current formula) or
// "L", for the rest-day type the parameters are positioned on.
double RestDayDailyRate(TTrxEng& e, const std::string& kind, Currency salary);
// The fixed rate or minimum of the rest-day type the parameters are on.
double ApplyFixedRdRate(TTrxEng& e, double rate);
// True when last month's paired line gave the current line its rate.
bool CopyLastMonthRdRate(TTrxEng& e);
void TransferShift(TTrxEng& e);
// The average monthly GRP shift pay; fills FGrpShiftSlots.
Currency AverageShiftAmount(TTrxEng& e);

// ---- GRP and leave lines --------------------------------------------------------------

// The daily rate of the current leave line ("GRP" or empty mode).
double LeaveDailyRate(TTrxEng& e, const std::string& mode);
// Prices the leave line of the current "%" or "&" allowance line and
// returns its amount.
Currency PriceLeaveLine(TTrxEng& e);
// The GRP figures of the year-to-date record in edit.
void WriteGrpFigures(TTrxEng& e);

// ---- Totals ------------------------------------------------------------------------------

// The overtime, rest-day and shift totals of the header: every line's
// amount recomputed and posted, the amounts above 0 summed into FOtAmount,
// FRestAmount and FShiftAmount, and the rest-day lines into the wage bases.
void TotalRateItemLines(TTrxEng& e);

}  // namespace payrun::items
