#include <gtest/gtest.h>

#include "items/Prorated.h"
#include "items/ProratedRules.h"

namespace payrun::items {
namespace {

using platform::rtl::EncodeDate;

Currency M(double value) { return Currency::FromDouble(value); }

// An end-month line of a record of `amount`, not semi-monthly, nobody
// hired or leaving, no record dates: only the leave days count.
TProrationInput EndMonthLine(const char* formula, double amount, double deducted) {
  TProrationInput in;
  in.Formula = formula;
  in.Cycle = "E";
  in.Amount = in.Bound = M(amount);
  in.Deducted = deducted;
  in.FirstHalf = 11;
  in.SecondHalf = 11;
  in.MonthDays = 31;
  in.PrevMonthDays = 29;
  in.PeriodDays = 31;
  return in;
}

TEST(ProratedRules, TheWorkedFigures) {
  // Formula "3": E = 26 - 2 = 24 days paid of 26.
  EXPECT_EQ(ProratedAmountOf(EndMonthLine("3", 260, 2)), M(240));
  // Formula "0": 3 days off of 24.
  EXPECT_EQ(ProratedAmountOf(EndMonthLine("0", 260, 3)), M(227.50));
  // More days off than the basis holds pays nothing.
  EXPECT_EQ(ProratedAmountOf(EndMonthLine("0", 260, 25)), M(0));
  EXPECT_EQ(ProratedAmountOf(EndMonthLine("3", 260, 27)), M(0));
}

TEST(ProratedRules, BasisDaysByFormula) {
  struct TCase {
    const char* Formula;
    bool MidMonth, Semi;
    double Expected;
  };
  const TCase cases[] = {
      {"0", false, false, 24},   {"2", false, false, 31}, {"5", false, false, 31}, {"A", false, false, 31},
      {"3", false, false, 26},   {"4", false, false, 22}, {"7", false, false, 14}, {"8", false, false, 30},
      {"9", false, false, 21.5}, {"P", false, false, 31}, {"L", false, false, 29}, {"1", false, false, 22},
      {"6", false, false, 0},    {"Z", false, false, 0},  {"3", true, true, 13},   {"3", true, false, 26},
      {"1", true, true, 11},     {"8", true, true, 15},
  };
  for (const TCase& c : cases) {
    TProrationInput in = EndMonthLine(c.Formula, 100, 0);
    in.MidMonth = c.MidMonth;
    in.SemiMonthly = c.Semi;
    in.UserDefineDay = 21.5;
    EXPECT_DOUBLE_EQ(ProrationBasisDays(in), c.Expected) << c.Formula << " m=" << c.MidMonth;
  }
  // Formula "1" of the previous period's work days (first custom id "BRELL").
  TProrationInput brell = EndMonthLine("1", 100, 0);
  brell.PrevPeriodBasis = true;
  brell.PrevPeriodWorkDays = 20;
  EXPECT_DOUBLE_EQ(ProrationBasisDays(brell), 20);
}

TEST(ProratedRules, AFormulaWithoutABasisPaysTheFullAmount) {
  EXPECT_EQ(ProratedAmountOf(EndMonthLine("6", 260, 5)), M(260));
}

TEST(ProratedRules, TheBoundKeepsTheRecordAmountAndTheSign) {
  // An allowance never pays more than its record, nor turns into a deduction.
  TProrationInput more = EndMonthLine("0", 100, 0);
  more.Outside = -10;  // more days than the basis
  EXPECT_EQ(ProratedAmountOf(more), M(100));
  TProrationInput weekly = EndMonthLine("2", 100, 40);
  weekly.DaysPerWeek = 5;  // 100 - 100 * 12 / 260 * 40 < 0
  EXPECT_EQ(ProratedAmountOf(weekly), M(0));
  // A deduction never yields less than its record, nor turns positive.
  TProrationInput deduction = EndMonthLine("0", -50, 0);
  deduction.Outside = -24;
  EXPECT_EQ(ProratedAmountOf(deduction), M(-50));
  TProrationInput flipped = EndMonthLine("2", -50, 40);
  flipped.DaysPerWeek = 5;
  EXPECT_EQ(ProratedAmountOf(flipped), M(0));
  // The service-point line (bound 0) never goes below 0.
  TProrationInput service = EndMonthLine("2", 100, 40);
  service.Bound = M(0);
  service.DaysPerWeek = 5;
  EXPECT_EQ(ProratedAmountOf(service), M(0));
}

TEST(ProratedRules, EntitledDayFormulas) {
  // "9", rule (iv): the days of the basis less the days off, paid per
  // user-defined day.
  TProrationInput nine = EndMonthLine("9", 300, 3);
  nine.UserDefineDay = 30;
  EXPECT_EQ(ProratedAmountOf(nine), M(270));
  // No entitled day pays nothing ("3", "A" and "9").
  TProrationInput none = EndMonthLine("3", 260, 26);
  EXPECT_EQ(ProratedAmountOf(none), M(0));
  // "A": paid days by the work code's days a year.
  TProrationInput a = EndMonthLine("A", 261, 2);
  a.PayDays = 22;
  a.WorkCodeDays = 261;
  EXPECT_EQ(ProratedAmountOf(a), M(240));
  a.WorkCodeDays = 0;
  EXPECT_EQ(ProratedAmountOf(a), M(0));
  // Rules (i) to (iii): the entitled days of the side rule less D.
  TProrationInput hired = EndMonthLine("3", 260, 1);
  hired.HasEntitled = true;
  hired.Entitled = 11;
  EXPECT_EQ(ProratedAmountOf(hired), M(100));
}

TEST(ProratedRules, MidMonthCycleAndForfeit) {
  TProrationInput mid = EndMonthLine("0", 260, 0);
  mid.Cycle = "M";
  EXPECT_EQ(ProratedAmountOf(mid), M(0));
  mid.MidMonth = true;
  EXPECT_EQ(ProratedAmountOf(mid), M(260));
  // Forfeited only when forfeiting days (not annual leave) were taken.
  TProrationInput forfeit = EndMonthLine("0", 240, 2);
  forfeit.ForfeitCode = true;
  EXPECT_EQ(ProratedAmountOf(forfeit), M(220));
  forfeit.Forfeiting = 1;
  EXPECT_EQ(ProratedAmountOf(forfeit), M(0));
}

TSideContext March(const char* cycle, const char* formula = "3") {
  TSideContext c;
  c.Start = EncodeDate(2024, 3, 1);
  c.Mid = EncodeDate(2024, 3, 15);
  c.End = EncodeDate(2024, 3, 31);
  c.Cycle = cycle;
  c.Formula = formula;
  c.Monthly = true;
  // One work day per calendar day, for the test.
  c.WorkDays = [](TDateTime to, TDateTime from) { return to - from + 1; };
  return c;
}

TEST(ProratedRules, SideDays) {
  const TDateTime hired = EncodeDate(2024, 3, 11);
  // Hired on the 11th: 10 of the month's 31 days are not paid.
  EXPECT_DOUBLE_EQ(StartSideDays(March("E"), hired, 15, 16), 10);
  EXPECT_DOUBLE_EQ(StartSideEntitled(March("E"), hired), 21);
  EXPECT_DOUBLE_EQ(StartSideEntitled(March("S"), hired), 0);
  // Left on the 20th, hired long before.
  const TDateTime left = EncodeDate(2024, 3, 20), before = EncodeDate(2020, 1, 1);
  EXPECT_DOUBLE_EQ(EndSideDays(March("E"), left, before, 15, 16), 11);
  EXPECT_DOUBLE_EQ(EndSideEntitled(March("E"), left, before), 20);
  // Mid-month cycle: left on the 10th.
  EXPECT_DOUBLE_EQ(EndSideDays(March("M"), EncodeDate(2024, 3, 10), before, 15, 16), 5);
  // The record's own end date and start date.
  TSideContext c = March("E");
  c.Record.Present = true;
  c.Record.EndDate = EncodeDate(2024, 3, 25);
  EXPECT_DOUBLE_EQ(OutsideDays(c, false, false, 0, before, 16, 15), 6);
  TSideContext s = March("E");
  s.Record.Present = true;
  s.Record.EffDate = EncodeDate(2024, 3, 5);
  s.Record.StartDate = EncodeDate(2024, 3, 5);
  EXPECT_DOUBLE_EQ(OutsideDays(s, false, false, 0, before, 16, 15), 4);
  // Formula "P": the period's days, whatever the work days.
  EXPECT_DOUBLE_EQ(NotEntitledDays(March("E", "P"), EncodeDate(2024, 3, 31), hired, 0), 10);
  EXPECT_DOUBLE_EQ(DaysBetween(March("E", "5"), EncodeDate(2024, 3, 31), hired), 21);
}

TEST(ProratedRules, BackPayMonths) {
  // Full months pay the record; a first month earned from a later day its share.
  EXPECT_EQ(BackPayMonth(M(300), "8", 30, false, 0, 0), M(300));
  EXPECT_EQ(BackPayMonth(M(300), "8", 30, true, 15, 0), M(150));
  EXPECT_EQ(BackPayMonth(M(300), "A", 30, true, 10, 261), M(137.93));
  EXPECT_EQ(BackPayMonth(M(300), "A", 30, true, 10, 0), M(0));
  // Leave beyond the days earned pays nothing, never less.
  EXPECT_EQ(BackPayMonth(M(300), "8", 30, true, -4, 0), M(0));
  EXPECT_EQ(BackPayMonth(M(300), "1", 0, false, 0, 0), M(0));
  EXPECT_DOUBLE_EQ(BackPayMonthDays("8", 22, 31, 31, 29, 26), 30);
  EXPECT_DOUBLE_EQ(BackPayMonthDays("P", 22, 31, 31, 29, 26), 31);
  EXPECT_DOUBLE_EQ(BackPayMonthDays("L", 22, 31, 31, 29, 26), 29);
  EXPECT_DOUBLE_EQ(BackPayMonthDays("9", 22, 31, 31, 29, 26), 26);
  EXPECT_DOUBLE_EQ(BackPayMonthDays("1", 22, 31, 31, 29, 26), 22);
}

TEST(ProratedRules, HoursCountAsEighthsOfADayInTheLeaveSummary) {
  TProrationRow row;
  row.Npl = true;
  row.Other[0] = "NPL";
  row.Other[1] = "MATER";
  // NPL: 2 days and 4 hours, counted for the flag and for OTH1; MATER once;
  // SICK not flagged.
  const double days = LeaveSummaryDays(row, {{"NPL", {2, 4}}, {"MATER", {1, 0}}, {"SICK", {3, 0}}});
  EXPECT_DOUBLE_EQ(days, 2.5 * 2 + 1);
}

}  // namespace
}  // namespace payrun::items
