/*
 * Checks the standing-record steps in two layers: the pure rules for when a record's repeat flag
 * falls due and which records have usable IDs, and whole transfers through TRecurringFixture. The
 * fixture prepares the engine for an employee and cycle of 202403 and reads the written P_DTRXAW
 * lines back as "CODE/NO=AMOUNT", sorted by code and number. Each RecurringTransfer case starts
 * from a fresh fixture holding employee E001 with headers for cycles E and M. Several cases
 * transfer twice and expect the same rows, so a rerun must replace a cycle's lines rather than add
 * to them.
 */
#include <gtest/gtest.h>

#include "RecurringFixture.h"
#include "host/LibraryValues.h"
#include "items/RecurringData.h"
#include "items/StandingRecords.h"

using namespace payrun;
using test::Date;
using test::TRecurringFixture;
using Lines = std::vector<std::string>;

namespace {

// Every flag is tried in all thirteen cycles. "T" is due only in "E" and "F" only in "M". Each of
// "B", "S" and "1" to "6" is due only in the cycle of the same letter. The rest, including "E" and
// "M" used as flags, are due in none.
TEST(RecurringDue, EachFlagIsDueInItsOwnCycleOnly) {
  const char* cycles[] = {"M", "E", "B", "S", "1", "2", "3", "4", "5", "6", "C", "D", "X"};
  struct TCase {
    const char* Flag;
    const char* DueIn;  // empty: never due
  };
  const TCase cases[] = {{"T", "E"}, {"F", "M"}, {"B", "B"}, {"S", "S"}, {"1", "1"}, {"2", "2"},
                         {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"}, {"C", ""},  {"D", ""},
                         {"X", ""},  {"", ""},   {"7", ""},  {"E", ""},  {"M", ""}};
  // The default term is expected not to restrict the record, so only the flag decides.
  const items::TRecordTerm always{};
  // 31 March 2024, the last day of the period being checked.
  const auto end = platform::rtl::EncodeDate(2024, 3, 31);
  for (const TCase& c : cases)
    for (const char* cycle : cycles)
      EXPECT_EQ(items::RecordDueInCycle(always, c.Flag, cycle, 2024, 3, end), std::string(c.DueIn) == cycle)
          << "flag '" << c.Flag << "' in cycle " << cycle;
  // Due also needs the record in force.
  const items::TRecordTerm later{platform::rtl::NoDate, platform::rtl::NoDate, 4, 2024, 6, 2024};
  // The term runs from April to June 2024, so in March the record is not due even though flag "T"
  // matches cycle "E".
  EXPECT_FALSE(items::RecordDueInCycle(later, "T", "E", 2024, 3, end));
}

// Usable records keep their input order. MEAL has no ID, and CAR repeats ID 7, which TRAN already
// holds, so the earlier holder of an ID is kept. Each dropped record yields one problem, in record
// order, naming its code and, for a repeat, the ID.
TEST(RecurringIds, RecordsWithoutOrWithARepeatedIdAreLeftOut) {
  std::vector<items::TRecurringRecord> records(4);
  records[0].Code = "TRAN", records[0].HasId = true, records[0].Id = 7;
  records[1].Code = "MEAL";
  records[2].Code = "CAR", records[2].HasId = true, records[2].Id = 7;
  records[3].Code = "PHON", records[3].HasId = true, records[3].Id = 8;
  std::vector<std::string> problems;
  const auto usable = items::RecordsWithUsableIds(records, problems);
  ASSERT_EQ(usable.size(), 2u);
  EXPECT_EQ(usable[0].Code, "TRAN");
  EXPECT_EQ(usable[1].Code, "PHON");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("MEAL"), std::string::npos);
  EXPECT_NE(problems[1].find("CAR"), std::string::npos);
  EXPECT_NE(problems[1].find("7"), std::string::npos);
}

class RecurringTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.AddEmployee("E001");
    fx.AddHeader("E001", "E");
    fx.AddHeader("E001", "M");
  }
  // Prepare installs the real steps and positions the engine on the employee's header before the
  // step is called.
  void Transfer(const std::string& emp, const std::string& cycle) {
    engine::TTrxEng& e = fx.Prepare(emp, cycle);
    e.Steps.TransferRecurringItems(e);
  }
  TRecurringFixture fx;
};

// TRAN's 150.005 is written rounded to 150.01. MEAL ("F") falls due only in M, WEEK ("3") in
// neither cycle, and OLD's 2023 term is over by March 2024.
TEST_F(RecurringTransfer, DueRecordsBecomeLinesAndARerunLeavesTheSameRows) {
  fx.SetYearOptions({{"AUDIT", "T"}});
  fx.AddRecord("E001", "TRAN", 150.005, {{"ID", 11}});
  fx.AddRecord("E001", "MEAL", 80, {{"ID", 12}, {"IS_PAY_MONTHLY", "F"}});
  fx.AddRecord("E001", "WEEK", 20, {{"ID", 13}, {"IS_PAY_MONTHLY", "3"}});
  fx.AddRecord("E001", "OLD", 40,
               {{"ID", 14}, {"START_MTH", 1}, {"START_YEAR", 2023}, {"END_MTH", 12}, {"END_YEAR", 2023}});
  // Never lines of their own: the overtime adjustment, a percentage zakat,
  // and a carried negative nett while the carry is in use.
  fx.AddRecord("E001", "@$OTADJU", 30, {{"ID", 15}});
  fx.AddRecord("E001", "ZAKAT", 5, {{"ID", 16}, {"IS_PCB", "P"}});
  // Unlike the percentage zakat above, a plain zakat record of -7 still becomes a line.
  fx.AddRecord("E001", "ZAKAT", -7, {{"ID", 17}});
  fx.AddRecord("E001", "ADJU", -300,
               {{"ID", 18}, {"START_MTH", 3}, {"START_YEAR", 2024}, {"END_MTH", 3}, {"END_YEAR", 2024}});
  Transfer("E001", "E");
  const Lines expected = {"TRAN/11=150.01", "ZAKAT/17=-7.00"};
  EXPECT_EQ(fx.Lines("E001", "E"), expected);
  // The second run must leave exactly the same two rows.
  Transfer("E001", "E");
  EXPECT_EQ(fx.Lines("E001", "E"), expected);
  Transfer("E001", "M");
  EXPECT_EQ(fx.Lines("E001", "M"), Lines{"MEAL/12=80.00"});
}

// The same -300 ADJU record, with no year options set and no term, is written as a line like any
// other.
TEST_F(RecurringTransfer, WithoutTheCarryAnAdjustmentRecordIsAnOrdinaryRecord) {
  fx.AddRecord("E001", "ADJU", -300, {{"ID", 18}});
  Transfer("E001", "E");
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"ADJU/18=-300.00"});
}

// The zero TIPS record leaves the user's 55 on the existing TIPS/21 line. The rate record ("R")
// writes a line of amount 0 with 12.5 in RATE, and HOUR sorts before TIPS.
TEST_F(RecurringTransfer, AZeroRecordKeepsTheUsersAmountAndARateRecordSetsOnlyTheRate) {
  fx.AddRecord("E001", "TIPS", 0, {{"ID", 21}});
  fx.AddLine("E001", "E", "TIPS", 21, 55);
  fx.AddRecord("E001", "HOUR", 12.5, {{"ID", 22}, {"IS_PCB", "R"}});
  Transfer("E001", "E");
  EXPECT_EQ(fx.Lines("E001", "E"), (Lines{"HOUR/22=0.00", "TIPS/21=55.00"}));
  EXPECT_DOUBLE_EQ(fx.Run.Company.Value("P_DTRXAW", "RATE", {{"ALLW_DED_CODE", "HOUR"}}).AsDouble(), 12.5);
}

// E002 left on 20 February 2024, before the March period, so the TRAN record is dropped and only
// the PCB record of -45 is written.
TEST_F(RecurringTransfer, SomeoneWhoLeftBeforeThePeriodOnlyGetsTheTaxLine) {
  fx.AddEmployee("E002", {{"TERMINATION_DATE", Date(2024, 2, 20)}});
  fx.AddHeader("E002", "E");
  fx.AddRecord("E002", "TRAN", 100, {{"ID", 31}});
  fx.AddRecord("E002", "PCB", -45, {{"ID", 32}});
  Transfer("E002", "E");
  EXPECT_EQ(fx.Lines("E002", "E"), Lines{"PCB/32=-45.00"});
}

// Under DAVOLT both TRAN records, 100 and 50, become one line of 150 with number 0, and a second
// run still gives the same two rows.
TEST_F(RecurringTransfer, TheDavoltProfileSumsACodesRecordsIntoOneLine) {
  fx.AddRecord("E001", "TRAN", 100, {{"ID", 41}});
  fx.AddRecord("E001", "TRAN", 50, {{"ID", 42}});
  fx.AddLine("E001", "E", "MISC", 5, 10);   // a line of a record: deleted
  fx.AddLine("E001", "E", "USER", -1, 20);  // a user's line: kept
  fx.Engine();
  host::LibraryValues().CustomerProfileCode = "DAVOLT";
  Transfer("E001", "E");
  const Lines expected = {"TRAN/0=150.00", "USER/-1=20.00"};
  EXPECT_EQ(fx.Lines("E001", "E"), expected);
  Transfer("E001", "E");
  EXPECT_EQ(fx.Lines("E001", "E"), expected);
}

// Under YUL the record rewrites the existing TRAN/41 line from the user's 75 to its own 100. The
// MISC/5 line is removed and the USER/-1 line stays.
TEST_F(RecurringTransfer, TheYulProfileRewritesTheRecordLinesAndKeepsTheUsersOwn) {
  fx.AddRecord("E001", "TRAN", 100, {{"ID", 41}});
  fx.AddLine("E001", "E", "TRAN", 41, 75);
  fx.AddLine("E001", "E", "MISC", 5, 10);
  fx.AddLine("E001", "E", "USER", -1, 20);
  fx.Engine();
  host::LibraryValues().CustomerProfileCode = "YUL";
  Transfer("E001", "E");
  const Lines expected = {"TRAN/41=100.00", "USER/-1=20.00"};
  EXPECT_EQ(fx.Lines("E001", "E"), expected);
  Transfer("E001", "E");
  EXPECT_EQ(fx.Lines("E001", "E"), expected);
}

TEST_F(RecurringTransfer, ARecordWithoutAnIdIsReportedNotWritten) {
  fx.AddRecord("E001", "TRAN", 100, {{"ID", platform::rtl::Variant()}});
  fx.AddRecord("E001", "MEAL", 60, {{"ID", 51}});
  Transfer("E001", "E");
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"MEAL/51=60.00"});
  // The error is read from the fixture's engine, the one Transfer ran the step on.
  engine::TTrxEng& e = fx.Engine();
  ASSERT_EQ(e.Errors().size(), 1u);
  // There is one error per skipped record, naming the employee and the code.
  EXPECT_EQ(e.Errors().front().Message, "Employee# E001 - Recurring record of TRAN has no ID; it was not transferred.");
}

// The quote in O'NEIL must not stop the employee's record from being found and written.
TEST_F(RecurringTransfer, AnEmployeeCodeWithAQuote) {
  fx.AddEmployee("O'NEIL");
  fx.AddHeader("O'NEIL", "E");
  fx.AddRecord("O'NEIL", "TRAN", 100, {{"ID", 61}});
  Transfer("O'NEIL", "E");
  EXPECT_EQ(fx.Lines("O'NEIL", "E"), Lines{"TRAN/61=100.00"});
}

}  // namespace

namespace {

// A null AMT is written as a line of 0.00 rather than skipped.
TEST_F(RecurringTransfer, ARecordWithoutAnAmountWritesAZeroLine) {
  fx.AddRecord("E001", "TRAN", 0, {{"ID", 71}, {"AMT", platform::rtl::Variant()}});
  Transfer("E001", "E");
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/71=0.00"});
}

TEST_F(RecurringTransfer, ALaterCalculationOnlyTransfersWhenTheDriverAsksForIt) {
  fx.AddRecord("E001", "TRAN", 100, {{"ID", 81}});
  engine::TTrxEng& e = fx.Prepare("E001", "E");
  // In a calculation with neither the transfer nor the recurring pass asked for, the step writes
  // nothing.
  e.FInCalculation = true;
  e.FTransferPass = false;
  e.FRecurringPass = false;
  e.Steps.TransferRecurringItems(e);
  EXPECT_TRUE(fx.Lines("E001", "E").empty());
  // Asking for the transfer pass alone is enough for the step to write the record's line.
  e.FTransferPass = true;
  e.Steps.TransferRecurringItems(e);
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/81=100.00"});
}

}  // namespace
