/*
 * Holds the date rules and the formula of allowance proration. The side functions find the days
 * before the hire or the record's start, and after the termination or the record's end, within the
 * period or the half a cycle covers. They give these either as days not paid (a full count less
 * the days spanned) or as days paid. ProrationBasisDays gives the basis T of each formula code.
 * ProratedAmountOf turns the amount and the day counts into the prorated amount, held to the
 * bound, and the back-pay functions prorate one month.
 */
#include "items/ProratedRules.h"

#include <cmath>

#include "host/Utilities.h"

namespace payrun::items {

namespace {

double Day(TDateTime date) { return std::floor(date); }
double Round2(double value) { return host::RoundDecimals(value, 2); }
bool IsEndCycle(const std::string& cycle) { return cycle == "E" || cycle == "S"; }

}  // namespace

bool Within(TDateTime date, TDateTime a, TDateTime b) { return Day(a) <= Day(date) && Day(date) <= Day(b); }

double DaysBetween(const TSideContext& c, TDateTime to, TDateTime from) {
  // Formula "5" counts calendar days, "P" the whole period whatever the dates, and the others the
  // engine's work days, or 0 when there is no callback.
  if (c.Formula == "5") return Day(to) - Day(from) + 1;
  if (c.Formula == "P") return Day(c.End) - Day(c.Start) + 1;
  return c.WorkDays ? c.WorkDays(to, from) : 0;
}

double NotEntitledDays(const TSideContext& c, TDateTime to, TDateTime from, double full) {
  // Example for "5": with full 30, a span from day 10 to day 30 leaves 30 - 21 = 9 days not paid;
  // "P" ignores full and uses the period's span.
  if (c.Formula == "P") return (Day(c.End) - Day(c.Start) + 1) - (Day(to) - Day(from) + 1);
  if (c.Formula == "5") return full - (Day(to) - Day(from) + 1);
  return full - (c.WorkDays ? c.WorkDays(to, from) : 0);
}

TDateTime StartDateRule(const TSideContext& c, TDateTime hired) {
  const TRecordDates& r = c.Record;
  if (!r.Present || r.EffDate == 0 || r.StartDate == 0) return hired;
  // The record's start replaces the hire only when both its effective and start dates fall after
  // the period's first day and by its last, and the start is after the hire.
  if (Day(r.EffDate) > Day(c.Start) && Day(r.EffDate) <= Day(c.End) && Day(r.StartDate) > Day(hired) &&
      Day(r.StartDate) > Day(c.Start) && Day(r.StartDate) <= Day(c.End))
    return r.StartDate;
  return hired;
}

TDateTime EndDateRule(const TSideContext& c, TDateTime terminated) {
  const TRecordDates& r = c.Record;
  if (!r.Present || r.EndDate == 0 || !Within(r.EndDate, c.Start, c.End)) return terminated;
  // The earlier of the termination and the record's end is used; with no termination the record's
  // end is used.
  if (terminated == 0 || Day(terminated) > Day(r.EndDate)) return r.EndDate;
  return terminated;
}

bool RecordEndsInPeriod(const TSideContext& c) {
  return c.Record.Present && c.Record.EndDate != 0 && Within(c.Record.EndDate, c.Start, c.End);
}

bool RecordStartsInPeriod(const TSideContext& c) {
  const TRecordDates& r = c.Record;
  return r.Present && r.EffDate != 0 && r.StartDate != 0 && Within(r.EffDate, c.Start, c.End) &&
         Within(r.StartDate, c.Start, c.End);
}

namespace {

// The case analysis shared by the days not paid and the days paid: each
// case gives the two dates and the full count of the side.
template <typename Count>
double StartSide(const TSideContext& c, TDateTime h, double first, double second, bool entitled, Count count) {
  h = StartDateRule(c, h);
  // The semi-monthly mid-month cycle covers the first half, and the end cycle of a mid-month code
  // the second half. The end cycle, or "S" for days not paid, covers the whole period. A date
  // outside the covered span gives 0.
  if (c.SemiMonthly && c.Cycle == "M") return Within(h, c.Start, c.Mid) ? count(c.Mid, h, first) : 0;
  if (c.SemiMonthly && c.Cycle == "E" && c.MidMonth) return Within(h, c.Mid, c.End) ? count(c.End, h, second) : 0;
  if (c.Cycle == "E" || (!entitled && c.Cycle == "S"))
    return Within(h, c.Start, c.End) ? count(c.End, h, first + second) : 0;
  return 0;
}

template <typename Count>
double EndSide(const TSideContext& c, TDateTime t, TDateTime h, double first, double second, Count count) {
  t = EndDateRule(c, t);
  h = StartDateRule(c, h);
  if (c.Cycle == "M") {
    // A termination in the first half counts from the hire, or from the period's start when the
    // hire was earlier; otherwise only a hire in the first half counts, up to Mid.
    if (Within(t, c.Start, c.Mid)) return count(t, Within(h, c.Start, c.Mid) ? h : c.Start, first);
    return Within(h, c.Start, c.Mid) ? count(c.Mid, h, first) : 0;
  }
  // Counting starts the day after Mid, so only a termination in the second half gives days.
  if (c.Cycle == "E" && c.Monthly && c.MidMonth)
    return Day(c.Mid) < Day(t) && Day(t) <= Day(c.End) ? count(t, c.Mid + 1, second) : 0;
  if (IsEndCycle(c.Cycle)) return count(t, Within(h, c.Start, c.End) ? h : c.Start, first + second);
  return 0;
}

}  // namespace

double StartSideDays(const TSideContext& c, TDateTime hired, double first, double second) {
  return Round2(StartSide(c, hired, first, second, false, [&](TDateTime to, TDateTime from, double full) {
    return NotEntitledDays(c, to, from, full);
  }));
}

double EndSideDays(const TSideContext& c, TDateTime terminated, TDateTime hired, double first, double second) {
  return Round2(EndSide(c, terminated, hired, first, second,
                        [&](TDateTime to, TDateTime from, double full) { return NotEntitledDays(c, to, from, full); }));
}

double StartSideEntitled(const TSideContext& c, TDateTime hired) {
  return Round2(
      StartSide(c, hired, 0, 0, true, [&](TDateTime to, TDateTime from, double) { return DaysBetween(c, to, from); }));
}

double EndSideEntitled(const TSideContext& c, TDateTime terminated, TDateTime hired) {
  return Round2(EndSide(c, terminated, hired, 0, 0,
                        [&](TDateTime to, TDateTime from, double) { return DaysBetween(c, to, from); }));
}

double OutsideDays(const TSideContext& c, bool hiredInPeriod, bool terminatedInPeriod, TDateTime terminated,
                   TDateTime hired, double second, double first) {
  // An end by the record or a termination takes precedence over a start.
  if (RecordEndsInPeriod(c) || terminatedInPeriod) return EndSideDays(c, terminated, hired, first, second);
  if (hiredInPeriod || RecordStartsInPeriod(c)) return StartSideDays(c, hired, first, second);
  return 0;
}

double ProrationBasisDays(const TProrationInput& in) {
  const std::string& f = in.Formula;
  if (f == "1") {
    if (in.MidMonth) return in.Cycle == "M" ? in.FirstHalf : in.SecondHalf;
    return in.PrevPeriodBasis ? in.PrevPeriodWorkDays : in.FirstHalf + in.SecondHalf;
  }
  // An unknown formula leaves t at 0, so ProratedAmountOf keeps the full amount before the bound.
  double t = 0;
  if (f == "0")
    t = 24;
  else if (f == "2" || f == "5" || f == "A")
    t = in.MonthDays;
  else if (f == "3")
    t = 26;
  else if (f == "4")
    t = 22;
  else if (f == "7")
    t = 14;
  else if (f == "8")
    t = 30;
  else if (f == "9")
    t = in.UserDefineDay;
  else if (f == "P")
    t = in.PeriodDays;
  else if (f == "L")
    t = in.PrevMonthDays;
  // Example: formula "3" gives 26, or 13 for a mid-month code of a semi-monthly group.
  if (in.MidMonth && in.SemiMonthly) t /= 2;
  return t;
}

Currency ProratedAmountOf(const TProrationInput& in) {
  // A code not paid in the mid-month cycle has nothing there.
  if (in.Cycle == "M" && !in.MidMonth) return Currency();
  const std::string& f = in.Formula;
  const double d = in.Deducted;
  const double t = ProrationBasisDays(in);

  double e = 0;
  const bool entitledFormula = f == "3" || f == "A" || f == "9";
  if (f == "5") {
    const double whole = in.MidMonth && in.SemiMonthly ? t * 2 : t;
    // The halving is undone before halving again, so the callback always gets half the month:
    // MonthDays 30 gives 15 either way.
    e = d + (in.OutsideOverHalves ? in.OutsideOverHalves(whole / 2) : 0);
  } else if (entitledFormula) {
    if (in.HasEntitled) {
      e = in.Entitled - d;
    } else if (f == "A") {
      e = in.PayDays - (d + in.Outside);
    } else {
      // "3" and "9": the basis less the days not paid.
      e = t - (d + in.Outside);
    }
  } else {
    e = d + in.Outside;
  }

  double a = in.Amount.ToDouble();
  if (entitledFormula && e <= 0) {
    // No day of the period is paid.
    a = 0;
  } else if (f == "A") {
    // Example: amount 100, WorkCodeDays 300 and e 10 give 100 × 12 / 300 × 10 = 40.
    a = in.WorkCodeDays > 0 ? Round2(a * 12 / in.WorkCodeDays * e) : 0;
  } else if (f == "9") {
    if (in.UserDefineDay != 0) a = a / in.UserDefineDay * e;
  } else if (f == "2") {
    // Each day costs a × 12 / (DaysPerWeek × 52), and t is not used: a 520 with 5 days a week is
    // 24 a day, so e 2 leaves 472.
    if (in.DaysPerWeek != 0 && e != 0) a = a - a * 12 / (in.DaysPerWeek * 52) * e;
  } else if (f == "3") {
    if (t > 0) {
      if (e > t)
        a = 0;
      else if (e / t != 0)
        a = a / t * e;
    }
  } else if (t > 0) {
    // More unpaid days than the basis pay nothing; otherwise the share e / t comes off: a 1200, t
    // 24 and e 6 give 900.
    if (e > t)
      a = 0;
    else if (e / t != 0)
      a = a - e / t * a;
  }

  Currency result = Currency::FromDouble(a);
  const Currency r = in.Bound;
  const Currency zero;
  // A positive bound caps the result; any other bound acts as a floor. With bound -100, a result
  // of -150 becomes -100 and a result of 20 becomes 0; with bound 0, only a negative result
  // changes.
  if (r > zero) {
    if (result > r) result = r;
    // An allowance is never turned into a deduction.
    if (result < zero) result = zero;
  } else {
    if (result <= r) result = r;
    // Nor a deduction into an allowance.
    if (r < zero && result > zero) result = zero;
  }
  // Any forfeiting day clears a forfeit code, whatever the bound gave.
  if (in.ForfeitCode && in.Forfeiting > 0) result = zero;
  return result;
}

double BackPayMonthDays(const std::string& formula, double payGroupDays, double groupSpan, int monthDays,
                        int prevPayMonthDays, double userDefineDay) {
  if (formula == "0") return 24;
  if (formula == "3") return 26;
  if (formula == "4") return 22;
  if (formula == "7") return 14;
  if (formula == "8") return 30;
  if (formula == "P") return groupSpan;
  if (formula == "5") return monthDays;
  if (formula == "9") return userDefineDay;
  if (formula == "L") return prevPayMonthDays;
  return payGroupDays;
}

Currency BackPayMonth(Currency amount, const std::string& formula, double monthDays, bool partFirstMonth,
                      double paidDays, double workCodeDays) {
  if (!(monthDays > 0)) return Currency();
  if (!partFirstMonth) return amount;
  // Leave taken beyond the days earned leaves nothing, not less.
  const double p = paidDays > 0 ? paidDays : 0;
  if (formula == "A")
    return workCodeDays == 0 ? Currency() : Currency::FromDouble(Round2(amount.ToDouble() * 12 * p / workCodeDays));
  // Example: amount 260 with 26 month days and 13 paid days gives 130.
  return Currency::FromDouble(Round2(amount.ToDouble() / monthDays * p));
}

}  // namespace payrun::items
