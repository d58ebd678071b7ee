/*
 * Prices one prorated allowance line of the current pay cycle. PriceProratedLine takes the line's
 * amount from the service points or from the due record that FindDueRecord picks. ProratedAmount
 * then adds up the leave days to deduct (d) and those that also forfeit (x), and gathers the days
 * outside the employment or the record's dates. It passes these with the period's day counts to
 * ProratedAmountOf. The result, rounded to cents, is posted to the line, and the record's back pay
 * follows.
 */
#include "items/Prorated.h"

#include <cmath>

#include "engine/core/Basic.h"
#include "engine/core/DayCounts.h"
#include "engine/core/PayGroupDays.h"
#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "items/BackPay.h"
#include "items/ServicePoint.h"
#include "platform/db/Field.h"

namespace payrun::items {

namespace db = platform::db;
namespace rtl = platform::rtl;

namespace {

double Round2(double value) { return host::RoundDecimals(value, 2); }

// The first custom id holds the claim-mode setting while the engine runs.
bool BrellRule(TTrxEng& e) { return e.FClaimMode == "BRELL"; }
const std::string& SecondCustomId() { return host::LibraryValues().CustomIds[1]; }

// The engine's day counts leave their side results (the header's work-day
// counts and the paid days) as they were.
class TKeepDayCounts {
 public:
  // Takes a snapshot of the three fields; the destructor writes them back whenever the scope ends,
  // so the engine must outlive the object.
  explicit TKeepDayCounts(TTrxEng& e)
      : FE(e), FCalendar(e.FCalendarWorkDays), FPeriod(e.FPeriodWorkDays), FPayDays(e.FPayDays) {}
  ~TKeepDayCounts() {
    FE.FCalendarWorkDays = FCalendar;
    FE.FPeriodWorkDays = FPeriod;
    FE.FPayDays = FPayDays;
  }

 private:
  TTrxEng& FE;
  double FCalendar, FPeriod, FPayDays;
};

// The flag of the cycles whose lines are prorated.
bool ProratedFlagMatches(const std::string& flag, const std::string& cycle) {
  return (cycle == "S" && flag == "S") || (cycle == "E" && flag == "T") || (cycle == "M" && flag == "F");
}

}  // namespace

TDueRecord FindDueRecord(TTrxEng& e, TRecurringData& data, const std::string& code, bool lineHasNo,
                         std::int64_t lineNo) {
  TDueRecord due;
  // A code without a proration row, or one priced by a formula, is never found.
  if (!data.ProrationRow(e, code)) return due;
  const TRecurringData::TCodeInfo* info = data.Code(e, code);
  if (info && !info->Formula.empty()) return due;
  for (const TRecurringRecord& r : data.EmployeeRecords(e)) {
    if (r.Code != code) continue;
    // MidMonth is set by any "F" record of the code up to and including the match, whatever its
    // ID.
    if (r.PayFlag == "F") due.MidMonth = true;
    if (!lineHasNo || !r.HasId || r.Id != lineNo) continue;
    if (!RecordInForceNow(e, r)) continue;
    if (!ProratedFlagMatches(r.PayFlag, e.FCycle)) continue;
    due.Record = r;
    // The first record that passes every check is returned even with a zero amount, and then Found
    // is false.
    due.Found = r.Amt != Currency();
    return due;
  }
  return due;
}

double OtherLeaveDays(TTrxEng& e, TRecurringData& data, const TProrationRow& row, const std::string& period,
                      const std::string& cycle) {
  double days = 0;
  for (const std::string& code : row.Other)
    if (!code.empty()) days += data.LeaveDays(e, period, code, cycle, cycle);
  return days;
}

double LeaveSummaryDays(const TProrationRow& row,
                        const std::vector<std::pair<std::string, std::pair<double, double>>>& summary) {
  double days = 0;
  for (const auto& [code, dayHour] : summary) {
    // Here hours are worth an eighth of a day.
    const double value = dayHour.first + dayHour.second / 8;
    // A code that is both flagged and named among the further codes counts twice; ANNU with 1 day
    // and 4 hours adds 1.5 each time.
    const bool flagged = (code == "NSP" && row.Nsp) || (code == "NPL" && row.Npl) || (code == "ABSENT" && row.Absent) ||
                         (code == "ANNU" && row.Annual) || (code == "SICK" && row.Sick);
    if (flagged) days += value;
    for (const std::string& other : row.Other)
      if (!other.empty() && other == code) days += value;
  }
  return days;
}

Currency ProratedAmount(TTrxEng& e, TRecurringData& data, const TProratedLine& line) {
  const std::string& cycle = e.FCycle;
  const bool m = line.MidMonth;
  if (cycle == "M" && !m) return Currency();
  TKeepDayCounts keep(e);
  // A code without a proration row uses this empty row, so no leave type is flagged.
  static const TProrationRow noRow;
  const TProrationRow* found = data.ProrationRow(e, line.Code);
  const TProrationRow& row = found ? *found : noRow;
  // d gathers every deducted leave day and x only those that also forfeit; annual and NSP leave
  // and the custom-id additions go into d alone.
  double d = 0, x = 0;

  // The mid-month cycle's days, for a code paid once at month end.
  if (!m && cycle == "E") {
    const double other = OtherLeaveDays(e, data, row, e.FPeriod, "M");
    d += other;
    x += other;
    if (row.Nsp) d += data.LeaveDays(e, e.FPeriod, "NSP", "M", "M");
    double npl = 0, absent = 0;
    if (data.YtdDays(e, e.FPeriod, "M", npl, absent)) {
      if (row.Npl) d += npl, x += npl;
      if (row.Absent) d += absent, x += absent;
    }
    double annual = 0, sick = 0;
    if (data.HeaderLeave(e, e.FPeriod, "M", annual, sick)) {
      if (row.Annual) d += annual;
      if (row.Sick) d += sick, x += sick;
    }
  }

  // The current cycle's days.
  if (SecondCustomId() == "PRORATE_SP_RUN" && cycle == "S") {
    if (row.Absent) d += data.LeaveDays(e, e.FPeriod, "ABSENT", "M", "E");
    if (row.Annual) d += data.LeaveDays(e, e.FPeriod, "ANNU", "M", "E");
    if (row.Npl) d += data.LeaveDays(e, e.FPeriod, "NPL", "M", "E");
    if (row.Sick) d += data.LeaveDays(e, e.FPeriod, "SICK", "M", "E");
  }
  if (!BrellRule(e)) {
    if (row.Npl) {
      const double days = data.NplFrequency(e);
      d += days, x += days;
    }
    if (row.Absent) {
      const double days = data.AbsentFrequency(e);
      d += days, x += days;
    }
    if (row.Annual) d += data.AnnualCur.AsFloatOrZero();
    if (row.Sick) {
      const double days = data.SickCur.AsFloatOrZero();
      d += days, x += days;
    }
    const double other = OtherLeaveDays(e, data, row, e.FPeriod, "E");
    d += other, x += other;
    if (row.Nsp) d += data.LeaveDays(e, e.FPeriod, "NSP", "E", "E");
  } else {
    // The previous month's end-month leave replaces the count.
    const double other = OtherLeaveDays(e, data, row, e.FPrevPeriod, "E");
    // d is set here, not added to, so any days gathered above are dropped from it, while x keeps
    // them.
    d = other;
    x += other;
    if (row.Nsp) d += data.LeaveDays(e, e.FPrevPeriod, "NSP", "E", "E");
    if (row.Npl) d += data.LeaveDays(e, e.FPrevPeriod, "NPL", "E", "E");
    if (row.Absent) d += data.LeaveDays(e, e.FPrevPeriod, "ABSENT", "E", "E");
    if (row.Annual) d += data.LeaveDays(e, e.FPrevPeriod, "ANNU", "E", "E");
    if (row.Sick) d += data.LeaveDays(e, e.FPrevPeriod, "SICK", "E", "E");
  }
  // Under this custom id the leave summary adds to d only.
  if (SecondCustomId() == "VANTREL_HOTEL") d += LeaveSummaryDays(row, data.LeaveSummary(e));

  // The days outside the employment or the record's dates.
  TSideContext c;
  c.Start = e.FPayGroupStart;
  c.Mid = e.FPayGroupMid;
  c.End = e.FPayGroupEnd;
  c.Cycle = cycle;
  c.Formula = e.FAllowanceProrateFormula;
  c.SemiMonthly = e.FIsSemiMonthly;
  c.Monthly = e.FIsMonthly;
  c.MidMonth = m;
  // Only a recurring line brings record dates; the service-point line sets none.
  if (line.Record) {
    c.Record.Present = true;
    c.Record.EffDate = line.Record->Term.EffDate;
    c.Record.StartDate = line.Record->StartDate;
    c.Record.EndDate = line.Record->Term.EndDate;
  }
  c.WorkDays = [&e](TDateTime to, TDateTime from) { return engine::CountWorkDays(e, to, from); };
  const TDateTime hired = data.HiredDate().AsDateTime();
  const TDateTime terminated = data.TerminationDate().AsDateTime();
  const bool hiredIn = engine::HiredInPeriod(e);
  const bool terminatedIn = engine::TerminatedInPeriod(e);
  const double h1 = e.FFirstHalfWorkDays, h2 = e.FSecondHalfWorkDays;

  TProrationInput in;
  in.Formula = c.Formula;
  in.Cycle = cycle;
  in.MidMonth = m;
  in.SemiMonthly = e.FIsSemiMonthly;
  in.Amount = line.Amount;
  in.Bound = line.Bound;
  in.Deducted = d;
  in.Forfeiting = x;
  in.FirstHalf = h1;
  in.SecondHalf = h2;
  in.PrevPeriodWorkDays = e.FPrevPeriodWorkDays;
  // The previous period's work days become the basis only under the BRELL claim mode and when the
  // employee was not hired in the period.
  in.PrevPeriodBasis = BrellRule(e) && !hiredIn;
  const int year = host::PeriodYear(e.FPeriod), month = host::PeriodMonth(e.FPeriod);
  in.MonthDays = rtl::DaysInMonth(year, month);
  // January takes 31, the length of the December before it.
  in.PrevMonthDays = month == 1 ? 31 : rtl::DaysInMonth(year, month - 1);
  // Both ends count and the time of day is dropped: a group running from the 1st to the 30th gives
  // 30.
  in.PeriodDays = std::floor(e.FPayGroupEnd) - std::floor(e.FPayGroupStart) + 1;
  in.UserDefineDay = e.FUserDefineDay;
  in.WorkCodeDays = e.FWorkCodeDays;
  in.DaysPerWeek = e.FDaysPerWeek;
  const std::string& f = c.Formula;
  if (f == "A") in.PayDays = engine::PayDays(e);
  // For the entitled formulas a termination in the period is checked before a hire or record
  // start; the entitled days then replace the outside days.
  if (f == "3" || f == "A" || f == "9") {
    if (terminatedIn) {
      in.HasEntitled = true;
      in.Entitled = EndSideEntitled(c, terminated, hired);
    } else if (hiredIn || RecordStartsInPeriod(c)) {
      in.HasEntitled = true;
      in.Entitled = StartSideEntitled(c, hired);
    }
  }
  if (f == "5") {
    // Formula "5" leaves the outside days to ProratedAmountOf as a callback, which passes the same
    // half for both halves.
    in.OutsideOverHalves = [&](double half) {
      return OutsideDays(c, hiredIn, terminatedIn, terminated, hired, half, half);
    };
  } else if (!in.HasEntitled) {
    in.Outside = OutsideDays(c, hiredIn, terminatedIn, terminated, hired, h2, h1);
  }
  const host::TLibraryValues& values = host::LibraryValues();
  // The line forfeits on forfeiting leave only when the fifth custom id is FORFEIT_ALLW and its
  // value names this code.
  in.ForfeitCode = values.CustomIds[4] == "FORFEIT_ALLW" && values.CustomIdValues[4] == line.Code;
  return ProratedAmountOf(in);
}

void PriceProratedLine(TTrxEng& e, TRecurringData& data, const std::string& code) {
  if (code.empty()) return;
  TProratedLine line;
  line.Code = code;
  TDueRecord due;
  // The service-point line keeps the default Bound, the value ProratedAmountOf treats as zero, so
  // only a negative result is changed.
  if (code == data.ServiceCode.AsStringOrEmpty()) {
    const TServicePoints s = EmployeeServicePoints(e, data);
    line.Amount = ServicePointAmount(s, e.FCycle);
    line.MidMonth = ServicePaidMidMonth(s);
  } else {
    db::TField& no = data.LineNo();
    due = FindDueRecord(e, data, code, !no.IsNull(), no.AsInteger());
    // With no due record the line is left as it is and no back pay is written.
    if (!due.Found) return;
    // The record's amount is also the bound, so the prorated amount never goes past it, in either
    // sign.
    line.Amount = line.Bound = due.Record.Amt;
    line.MidMonth = due.MidMonth;
    line.Record = &due.Record;
  }
  const Currency amount = Currency::FromDouble(Round2(ProratedAmount(e, data, line).ToDouble()));
  db::TTable& lines = e.Cat().tblDtrxAW;
  if (lines.State() == db::TDataSetState::Browse) lines.Edit();
  data.LineAmount().SetAsCurrency(amount);
  lines.Post();
  if (due.Found) WriteBackPayLine(e, data, due.Record, AllowanceBackPay(e, data, due.Record));
}

}  // namespace payrun::items
