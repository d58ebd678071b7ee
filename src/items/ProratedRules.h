#pragma once

#include <functional>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace payrun::items {

using platform::rtl::Currency;
using platform::rtl::TDateTime;

// The dates of the standing record that pays a prorated line: from when it
// is in force (EFFDATE), from when it is earned (STARTDATE) and until when
// (ENDDATE). The service-point line has none.
struct TRecordDates {
  bool Present = false;
  TDateTime EffDate = 0;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
};

// What the days outside the employment or the record's own dates are
// counted over: the period, the cycle, the employee and the record.
struct TSideContext {
  TDateTime Start = 0, Mid = 0, End = 0;
  std::string Cycle;
  std::string Formula;  // PRORATE_ALLW_FMLR
  bool SemiMonthly = false;
  bool Monthly = false;
  bool MidMonth = false;  // m: the code is paid in the mid-month cycle
  TRecordDates Record;
  // The employee's work days from `from` to `to` (the engine's count).
  std::function<double(TDateTime to, TDateTime from)> WorkDays;
};

// A date within a..b, as whole days.
bool Within(TDateTime date, TDateTime a, TDateTime b);

// Days from `from` to `to` as the formula counts them.
double DaysBetween(const TSideContext& c, TDateTime to, TDateTime from);
// The days of `full` not covered by `from`..`to`.
double NotEntitledDays(const TSideContext& c, TDateTime to, TDateTime from, double full);

// The hire date moved to the record's STARTDATE when the record starts
// inside the period after it; the termination date moved to the record's
// ENDDATE when that ends inside the period first.
TDateTime StartDateRule(const TSideContext& c, TDateTime hired);
TDateTime EndDateRule(const TSideContext& c, TDateTime terminated);

// The days of the cycle not paid because of a start (hire or record start)
// or an end (termination or record end), and the days paid; `first` and
// `second` are the day counts of the two halves. Rounded to 2 decimals.
double StartSideDays(const TSideContext& c, TDateTime hired, double first, double second);
double EndSideDays(const TSideContext& c, TDateTime terminated, TDateTime hired, double first, double second);
double StartSideEntitled(const TSideContext& c, TDateTime hired);
double EndSideEntitled(const TSideContext& c, TDateTime terminated, TDateTime hired);

// The record ends inside the period; the record is in force from and
// earned from dates inside the period.
bool RecordEndsInPeriod(const TSideContext& c);
bool RecordStartsInPeriod(const TSideContext& c);

// The days of the period the record does not pay (OutsideDays).
double OutsideDays(const TSideContext& c, bool hiredInPeriod, bool terminatedInPeriod, TDateTime terminated,
                   TDateTime hired, double second, double first);

// Everything the proration of one line reads, already counted.
struct TProrationInput {
  std::string Formula;  // PRORATE_ALLW_FMLR
  std::string Cycle;
  bool MidMonth = false;     // m
  bool SemiMonthly = false;  // FIsSemiMonthly
  Currency Amount;           // A at the start
  Currency Bound;            // R
  double Deducted = 0;       // D
  double Forfeiting = 0;     // X
  double FirstHalf = 0, SecondHalf = 0, PrevPeriodWorkDays = 0;
  bool PrevPeriodBasis = false;  // formula "1" counts the previous period's work days
  int MonthDays = 0;             // days of the period's month
  int PrevMonthDays = 0;         // days of the month before
  double PeriodDays = 0;         // end - start + 1
  double UserDefineDay = 0, WorkCodeDays = 0, DaysPerWeek = 0;
  double PayDays = 0;
  // Formulas "3", "A" and "9": the entitled days of the first of rules
  // (i) to (iii) that applies, before D is taken off; unset when none does.
  bool HasEntitled = false;
  double Entitled = 0;
  // OutsideDays over the two halves, and over half the basis each (formula "5").
  double Outside = 0;
  std::function<double(double half)> OutsideOverHalves;
  // The forfeit setting names this code.
  bool ForfeitCode = false;
};

// The total days T of the basis (0 for a formula without a basis).
double ProrationBasisDays(const TProrationInput& in);
// The prorated amount: 0 in the mid-month cycle for a code not paid there;
// bounded by the record's amount and never of the other sign.
Currency ProratedAmountOf(const TProrationInput& in);

// Back pay of one month: the record's amount, or for the first month when
// the record is earned from a day after the month's start, the share of
// `paidDays` out of `monthDays` (formula "A": by the work-code days).
// Nothing for a month without days; never below zero days.
Currency BackPayMonth(Currency amount, const std::string& formula, double monthDays, bool partFirstMonth,
                      double paidDays, double workCodeDays);
// T' of a back-pay month by the formula; `payGroupDays` is W, `groupSpan`
// the pay group's END_DATE - START_DATE + 1.
double BackPayMonthDays(const std::string& formula, double payGroupDays, double groupSpan, int monthDays,
                        int prevPayMonthDays, double userDefineDay);

}  // namespace payrun::items
