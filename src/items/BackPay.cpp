/*
 * Computes the back pay of a recurring record whose effective date falls in this pay group's
 * period but whose earning date lies in an earlier month, summing one prorated amount per month,
 * and writes it as a line under the code's back-pay code. AllowanceBackPay only reads the engine
 * and TRecurringData. WriteBackPayLine then stores the result keyed by period, cycle, employee,
 * back-pay code and the record's ID, so writing again for the same record replaces the amount
 * rather than adding a second line.
 */
#include "items/BackPay.h"

#include <cmath>

#include "engine/core/DayCounts.h"
#include "host/Utilities.h"
#include "items/Prorated.h"
#include "items/ProratedRules.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::items {

namespace db = platform::db;
namespace rtl = platform::rtl;
using platform::rtl::Variant;

Currency AllowanceBackPay(TTrxEng& e, TRecurringData& data, const TRecurringRecord& r) {
  const TDateTime eff = r.Term.EffDate, earned = r.StartDate;
  if (r.Code == data.ServiceCode.AsStringOrEmpty()) return Currency();
  if (eff == 0 || earned == 0) return Currency();
  if (!Within(eff, e.FPayGroupStart, e.FPayGroupEnd)) return Currency();
  // Dates are compared by whole day; a record earned on or after the period's first day has
  // nothing to pay back.
  if (!(std::floor(earned) < std::floor(e.FPayGroupStart))) return Currency();

  const rtl::DateParts from = rtl::DecodeDate(earned), to = rtl::DecodeDate(eff);
  // Counts from the earning month up to the month before the effective month. For example, earned
  // 15 Jan and effective 1 Apr of the same year gives 3 (Jan, Feb, Mar). A pair in the same month
  // still counts one month.
  int months = (to.Year * 12 + to.Month) - (from.Year * 12 + from.Month);
  if (months < 1) months = 1;
  const std::string& formula = e.FAllowanceProrateFormula;
  static const TProrationRow noRow;
  const TProrationRow* found = data.ProrationRow(e, r.Code);
  const TProrationRow& row = found ? *found : noRow;
  const int payYear = host::PeriodYear(e.FPeriod), payMonth = host::PeriodMonth(e.FPeriod);
  // In January the previous pay month is December, taken as 31 days.
  const int prevPayMonthDays = payMonth == 1 ? 31 : rtl::DaysInMonth(payYear, payMonth - 1);

  Currency total;
  for (int i = 0; i < months; ++i) {
    // The month index counts from year zero. For example, from November 2023 with i = 2 the index
    // is 2023*12+12, which gives year 2024, month 1.
    const int index = from.Year * 12 + (from.Month - 1) + i;
    const int year = index / 12, month = index % 12 + 1;
    const std::string period = host::PeriodOf(year, month);
    TDateTime groupStart = 0, groupEnd = 0;
    if (!data.PayGroupPeriod(e.FPayGroup, period, groupStart, groupEnd)) {
      // Without the pay group's period the month cannot be counted.
      e.LogError(e.EmployeeMessage("Pay Group " + e.FPayGroup + " is not defined for period " + period +
                                   "; no back pay of " + r.Code + " for that month."));
      continue;
    }
    // The pay group's own count is the basis only of formulas without a fixed one.
    static const std::string fixedBasis[] = {"0", "3", "4", "7", "8", "P", "5", "9", "L"};
    bool fixed = false;
    for (const std::string& code : fixedBasis) fixed = fixed || formula == code;
    const double w = fixed ? 0 : engine::CountCalendarDays(e, formula, true, groupEnd, groupStart);
    // Only the first month can be partial, and only when earning starts after that month's group
    // start. Its days run from the earning date to the group end, less the leave kinds the
    // proration row flags.
    const bool part = i == 0 && std::floor(earned) > std::floor(groupStart);
    double p = 0;
    if (part) {
      p = engine::CountCalendarDays(e, formula, true, groupEnd, earned);
      p -= OtherLeaveDays(e, data, row, period, "E");
      double npl = 0, absent = 0, annual = 0, sick = 0;
      if (data.YtdDays(e, period, "", npl, absent)) {
        if (row.Npl) p -= npl;
        if (row.Absent) p -= absent;
      }
      if (data.HeaderLeave(e, period, "", annual, sick)) {
        if (row.Annual) p -= annual;
        if (row.Sick) p -= sick;
      }
    }
    // The group's length in whole days, counting both ends.
    const double monthDays = BackPayMonthDays(formula, w, std::floor(groupEnd) - std::floor(groupStart) + 1,
                                              rtl::DaysInMonth(year, month), prevPayMonthDays, e.FUserDefineDay);
    total += BackPayMonth(r.Amt, formula, monthDays, part, p, e.FWorkCodeDays);
  }
  return total;
}

void WriteBackPayLine(TTrxEng& e, TRecurringData& data, const TRecurringRecord& r, Currency backPay) {
  const TRecurringData::TCodeInfo* info = data.Code(e, r.Code);
  const std::string backCode = info ? info->BackAllow : std::string();
  if (backCode.empty()) {
    // With no back-pay code, a zero amount is skipped silently; a nonzero one is logged and then
    // raised as an EPayrunError.
    if (backPay == Currency()) return;
    e.LogError(e.EmployeeMessage("Back pay allowance code of " + r.Code + " is undefined."));
    throw rtl::EPayrunError("Back pay allowance code is undefined: BACK_ALLOW");
  }
  if (backCode == r.Code) {
    // The back pay would take the place of the allowance's own line.
    if (backPay != Currency())
      e.LogError(e.EmployeeMessage("Back pay allowance code of " + r.Code + " is the allowance itself."));
    return;
  }
  db::TTable& lines = data.Lines();
  // An existing line is overwritten even by a zero amount, which clears it; a missing line is
  // created only for a nonzero amount.
  if (lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(backCode), Variant(r.Id)})) {
    lines.Edit();
  } else {
    if (backPay == Currency()) return;
    lines.Append();
    lines.FieldByName("ALLW_DED_CODE").SetAsString(backCode);
    lines.FieldByName("EMPCODE").SetAsString(e.FEmpNo);
    lines.FieldByName("PERIOD").SetAsString(e.FPeriod);
    lines.FieldByName("CYCLE").SetAsString(e.FCycle);
    lines.FieldByName("NO").SetAsInteger(r.Id);
  }
  lines.FieldByName("AMOUNT").SetAsCurrency(Currency::FromDouble(host::RoundDecimals(backPay.ToDouble(), 2)));
  lines.Post();
}

}  // namespace payrun::items
