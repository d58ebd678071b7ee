/*
 * Prices allowance lines through the engine's PriceProratedLine step for March 2024 and checks the
 * amounts written back. SetUp gives E001 end-month and mid-month headers. Each test sets the
 * proration formula, a PPARA_PR row with the code's leave flags, a record and its line, and the
 * no-pay, absence or leave rows that reduce it, then calls Price. BackPay adds formula "8",
 * back-pay codes and pay-group periods for the months to be paid back. Results are read from
 * fx.Lines as "code/no=amount" strings.
 */
#include <gtest/gtest.h>

#include "RecurringFixture.h"
#include "host/LibraryValues.h"

using namespace payrun;
using test::Date;
using test::TRecurringFixture;
using Lines = std::vector<std::string>;

namespace {

// March 2024, end-month cycle, an employee hired long ago and not
// semi-monthly; the proration formula and the code's leave flags vary.
class Prorated : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.AddEmployee("E001");
    fx.AddHeader("E001", "E");
    fx.AddHeader("E001", "M");
  }
  // Sets the year's PRORATE_ALLW_FMLR, the proration formula in use.
  void Formula(const char* formula) { fx.SetYearOptions({{"PRORATE_ALLW_FMLR", formula}}); }
  void ProrationRow(const char* code, test::TFieldValues flags) {
    // The code is added to the flags, so the row is keyed by PRORATE_CODE.
    flags.emplace_back("PRORATE_CODE", code);
    fx.Run.Company.Insert("PPARA_PR", flags);
  }
  // Prices the employee's line of the code and NO; returns the engine.
  engine::TTrxEng& Price(const std::string& code, int no, const std::string& cycle = "E",
                         const std::string& emp = "E001") {
    // Prepare runs first. The line must then be found in the engine's tblDtrxAW by code and
    // number, or the helper throws with the code in the message.
    engine::TTrxEng& e = fx.Prepare(emp, cycle);
    if (!e.Cat().tblDtrxAW.Locate("ALLW_DED_CODE;NO", {platform::rtl::Variant(code), platform::rtl::Variant(no)}))
      throw std::runtime_error("no line " + code);
    // The engine is returned so a test can read the errors it logged.
    e.Steps.PriceProratedLine(e, code);
    return e;
  }
  TRecurringFixture fx;
};

TEST_F(Prorated, NoPayDaysOfTheCycleUnderFormula3) {
  Formula("3");
  ProrationRow("TRAN", {{"IS_NPL", "T"}});
  fx.AddRecord("E001", "TRAN", 260, {{"ID", 101}});
  fx.AddLine("E001", "E", "TRAN", 101, 260);
  fx.Run.Company.Insert(
      "P_DTRXND",
      {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {"NPL_DAY_TYPE", "NPL Day-C"}, {"FREQUENCY", 2.0}});
  // Formula "3" has a basis of 26 days, and 2 no-pay days leave 24: 260 x 24 / 26 = 240.
  Price("TRAN", 101);
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/101=240.00"});
  // Priced again from the record, not from the line.
  Price("TRAN", 101);
  // The second run finds 240 on the line but prices from the record's 260 again, so the result is
  // not reduced twice.
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/101=240.00"});
}

TEST_F(Prorated, AbsenceDaysUnderFormula0) {
  Formula("0");
  ProrationRow("TRAN", {{"IS_ABSENT", "T"}});
  fx.AddRecord("E001", "TRAN", 260, {{"ID", 101}});
  fx.AddLine("E001", "E", "TRAN", 101, 0);
  fx.Run.Company.Insert(
      "P_DTRXAS",
      {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {"ABSENT_TYPE", "Absent-C"}, {"FREQUENCY", 3.0}});
  // Formula "0" has a basis of 24, and 3 absent days take 260 x 3 / 24 = 32.50 off 260.
  Price("TRAN", 101);
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/101=227.50"});
}

TEST_F(Prorated, LeaveDaysCountHoursAsTheyStand) {
  // Approved OTH1 leave of the end-month cycle: 1 day and 2 hours count as 3.
  Formula("0");
  ProrationRow("TRAN", {{"OTH1", "MATER"}});
  fx.AddRecord("E001", "TRAN", 240, {{"ID", 101}});
  fx.AddLine("E001", "E", "TRAN", 101, 0);
  fx.Run.Company.Insert("LEAV_TRX", {{"EMPCODE", "E001"},
                                     {"LEAVE_CODE", "MATER"},
                                     {"PERIOD", "202403"},
                                     {"CYCLE", "E"},
                                     {"DAY", 1.0},
                                     {"HOUR", 2.0},
                                     {"APPROVED", "Y"}});
  // This row is not approved, so its 5 days do not count.
  fx.Run.Company.Insert("LEAV_TRX", {{"EMPCODE", "E001"},
                                     {"LEAVE_CODE", "MATER"},
                                     {"PERIOD", "202403"},
                                     {"CYCLE", "E"},
                                     {"DAY", 5.0},
                                     {"HOUR", 0.0},
                                     {"APPROVED", "N"}});
  Price("TRAN", 101);
  // 240 less 3 days of 24: 240 - 30 = 210.
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/101=210.00"});
}

TEST_F(Prorated, TheCyclesLeaveSummaryCountsHoursAsEighthsForAQuotedEmployee) {
  // Second custom id "VANTREL_HOTEL": the cycle's leave by code, whatever
  // the approval, hours / 8; the employee code goes in as a parameter.
  fx.AddEmployee("O'NE");
  fx.AddHeader("O'NE", "E");
  Formula("0");
  ProrationRow("TRAN", {{"IS_SIC", "T"}});
  fx.AddRecord("O'NE", "TRAN", 240, {{"ID", 101}});
  fx.AddLine("O'NE", "E", "TRAN", 101, 0);
  // The leave row is for February but carries March as its pay period and cycle.
  fx.Run.Company.Insert("LEAV_TRX", {{"EMPCODE", "O'NE"},
                                     {"LEAVE_CODE", "SICK"},
                                     {"PERIOD", "202402"},
                                     {"CYCLE", "E"},
                                     {"DAY", 1.0},
                                     {"HOUR", 4.0},
                                     {"PAYPERIOD", "202403"},
                                     {"PAYCYCLE", "E"}});
  fx.Engine();
  // The second custom id switches the count to the cycle's leave summary.
  host::LibraryValues().CustomIds[1] = "VANTREL_HOTEL";
  // The apostrophe in the employee code must reach the query as a parameter. 1 day and 4 hours
  // make 1.5 days: 240 - 240 x 1.5 / 24 = 225.
  Price("TRAN", 101, "E", "O'NE");
  // 1.5 days of 24.
  EXPECT_EQ(fx.Lines("O'NE", "E"), Lines{"TRAN/101=225.00"});
}

TEST_F(Prorated, ACodeWithoutADueRecordOrWithAFormulaKeepsItsLine) {
  Formula("0");
  ProrationRow("TRAN", {{"IS_NPL", "T"}});
  ProrationRow("FORM", {{"IS_NPL", "T"}});
  fx.AddCode("FORM", {{"FORMULA_CODE", "F1"}});
  // A record not paid monthly is not due on the end-month cycle, so its line keeps 99.
  fx.AddRecord("E001", "TRAN", 260, {{"ID", 101}, {"IS_PAY_MONTHLY", "F"}});
  fx.AddRecord("E001", "FORM", 260, {{"ID", 102}});
  fx.AddLine("E001", "E", "TRAN", 101, 99);
  // FORM has a FORMULA_CODE, so its line keeps 98.
  fx.AddLine("E001", "E", "FORM", 102, 98);
  // OTHR has no record and no proration row, so its line keeps 97.
  fx.AddLine("E001", "E", "OTHR", 103, 97);
  Price("TRAN", 101);
  Price("FORM", 102);
  Price("OTHR", 103);
  EXPECT_EQ(fx.Lines("E001", "E"), (Lines{"FORM/102=98.00", "OTHR/103=97.00", "TRAN/101=99.00"}));
}

TEST_F(Prorated, AMidMonthRecordIsProratedOverItsOwnHalf) {
  Formula("3");
  ProrationRow("TRAN", {{"IS_NPL", "T"}});
  // This record is not paid monthly and is priced on the mid-month cycle.
  fx.AddRecord("E001", "TRAN", 130, {{"ID", 101}, {"IS_PAY_MONTHLY", "F"}});
  fx.AddLine("E001", "M", "TRAN", 101, 0);
  fx.Run.Company.Insert(
      "P_DTRXND",
      {{"PERIOD", "202403"}, {"CYCLE", "M"}, {"EMPCODE", "E001"}, {"NPL_DAY_TYPE", "NPL Day-C"}, {"FREQUENCY", 1.0}});
  // 1 no-pay day of 26: 130 x 25 / 26 = 125.
  Price("TRAN", 101, "M");
  // Not semi-monthly: the basis stays 26; 25 days of 26.
  EXPECT_EQ(fx.Lines("E001", "M"), Lines{"TRAN/101=125.00"});
}

TEST_F(Prorated, TheServicePointLineIsProratedFromThePoints) {
  // 12.5 points at 10 a point give 125 for the line.
  fx.AddEmployee("E002", {{"SERVICE_CODE", "SVC"},
                          {"SERVICE_POINT", 12.5},
                          {"POINT_AMT", 10.0},
                          {"SVS_PERIOD", "E"},
                          {"SVS_PERCENT", 0.0}});
  fx.AddHeader("E002", "E");
  Formula("0");
  ProrationRow("SVC", {{"IS_ABSENT", "T"}});
  // The line has number 0 and amount 1; its amount is recomputed from the points.
  fx.AddLine("E002", "E", "SVC", 0, 1);
  fx.Run.Company.Insert(
      "P_DTRXAS",
      {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E002"}, {"ABSENT_TYPE", "Absent-C"}, {"FREQUENCY", 6.0}});
  Price("SVC", 0, "E", "E002");
  // 125.00 less 6 days of 24.
  EXPECT_EQ(fx.Lines("E002", "E"), Lines{"SVC/0=93.75"});
}

TEST_F(Prorated, ForfeitedByForfeitingLeaveButNotByAnnualLeave) {
  Formula("0");
  ProrationRow("TRAN", {{"IS_ABSENT", "T"}, {"IS_ANL", "T"}});
  fx.AddRecord("E001", "TRAN", 240, {{"ID", 101}});
  fx.AddLine("E001", "E", "TRAN", 101, 0);
  // Every end-month header gets 2 days of current annual leave.
  fx.Run.Company.Connection().Execute("UPDATE P_HTRX SET ANLV_CUR = 2 WHERE CYCLE = 'E'");
  fx.Engine();
  // Custom id 4 "FORFEIT_ALLW" with the value TRAN makes TRAN a forfeiting code.
  host::LibraryValues().CustomIds[4] = "FORFEIT_ALLW";
  host::LibraryValues().CustomIdValues[4] = "TRAN";
  Price("TRAN", 101);
  // Annual leave (IS_ANL) reduces the line, 240 - 240 x 2 / 24 = 220, but does not forfeit it.
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/101=220.00"});
  fx.Run.Company.Insert(
      "P_DTRXAS",
      {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {"ABSENT_TYPE", "Absent-C"}, {"FREQUENCY", 1.0}});
  // One absent day, which is forfeiting leave, forfeits the whole line.
  Price("TRAN", 101);
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/101=0.00"});
}

TEST_F(Prorated, UnderBrellThePreviousMonthsLeaveReplacesTheCount) {
  Formula("0");
  ProrationRow("TRAN", {{"IS_NPL", "T"}});
  fx.AddRecord("E001", "TRAN", 240, {{"ID", 101}});
  fx.AddLine("E001", "E", "TRAN", 101, 0);
  fx.Run.Company.Insert(
      "P_DTRXND",
      {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {"NPL_DAY_TYPE", "NPL Day-C"}, {"FREQUENCY", 5.0}});
  fx.Run.Company.Insert("LEAV_TRX", {{"EMPCODE", "E001"},
                                     {"LEAVE_CODE", "NPL"},
                                     {"PERIOD", "202402"},
                                     {"CYCLE", "E"},
                                     {"DAY", 2.0},
                                     {"HOUR", 0.0},
                                     {"APPROVED", "Y"}});
  // The first custom id holds the claim-mode setting during a run.
  fx.Engine().FClaimMode = "BRELL";
  Price("TRAN", 101);
  // February's 2 approved no-pay days replace March's 5: 240 - 240 x 2 / 24 = 220.
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/101=220.00"});
}

TEST_F(Prorated, AJoinerIsPaidFromTheHireDate) {
  // Formula "5": calendar days; hired on the 11th, 10 of 31 days are not paid.
  fx.AddEmployee("E002", {{"HIRED_DATE", Date(2024, 3, 11)}});
  fx.AddHeader("E002", "E");
  Formula("5");
  ProrationRow("TRAN", {});
  fx.AddRecord("E002", "TRAN", 310, {{"ID", 101}});
  fx.AddLine("E002", "E", "TRAN", 101, 0);
  Price("TRAN", 101, "E", "E002");
  // 310 x 21 / 31 = 210.
  EXPECT_EQ(fx.Lines("E002", "E"), Lines{"TRAN/101=210.00"});
}

TEST_F(Prorated, ALeaverIsPaidForTheWorkDaysUpToTheLastDay) {
  // Formula "3": a leaver's entitled days are the work days from the period
  // start to the termination date; March has a working day every day here.
  fx.AddEmployee("E003", {{"TERMINATION_DATE", Date(2024, 3, 20)}});
  fx.AddHeader("E003", "E");
  // Every day of March gets work code "F", so each one counts as a work day.
  for (int day = 1; day <= 31; ++day)
    fx.Run.Company.Insert("EMP_CLD", {{"EMP_NO", "E003"}, {"DATE", Date(2024, 3, day)}, {"WORKCODE", "F"}});
  Formula("3");
  ProrationRow("TRAN", {});
  fx.AddRecord("E003", "TRAN", 260, {{"ID", 101}});
  fx.AddLine("E003", "E", "TRAN", 101, 0);
  engine::TTrxEng& e = Price("TRAN", 101, "E", "E003");
  // The work days from 1 to 20 March give 20 entitled days: 260 x 20 / 26 = 200.
  EXPECT_EQ(fx.Lines("E003", "E"), Lines{"TRAN/101=200.00"});
  EXPECT_TRUE(e.Errors().empty());
}

TEST_F(Prorated, ARecordEndingInThePeriodPaysUpToItsEnd) {
  // Formula "0": the days after the record's ENDDATE are not paid.
  for (int day = 1; day <= 31; ++day)
    fx.Run.Company.Insert("EMP_CLD", {{"EMP_NO", "E001"}, {"DATE", Date(2024, 3, day)}, {"WORKCODE", "F"}});
  Formula("0");
  ProrationRow("TRAN", {});
  // The EFFDATE falls before the period, so only the ENDDATE cuts the month.
  fx.AddRecord("E001", "TRAN", 240, {{"ID", 101}, {"EFFDATE", Date(2024, 1, 1)}, {"ENDDATE", Date(2024, 3, 25)}});
  fx.AddLine("E001", "E", "TRAN", 101, 0);
  Price("TRAN", 101);
  // The halves hold 26 work days and the record pays 25 of them: 1 day of
  // the basis of 24 is taken off.
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"TRAN/101=230.00"});
}

class BackPay : public Prorated {
 protected:
  void SetUp() override {
    Prorated::SetUp();
    // Formula "8" pays each full month of back pay at the record's amount.
    Formula("8");
    ProrationRow("TRAN", {});
    ProrationRow("MEAL", {});
    // TRAN and MEAL both name BKP as their back-pay code.
    fx.AddCode("TRAN", {{"BACK_ALLOW", "BKP"}});
    fx.AddCode("MEAL", {{"BACK_ALLOW", "BKP"}});
  }
  void PayGroupMonth(int month) {
    // The period is "20240" followed by the month, which is six characters only for months 1 to 9.
    // February ends on the 29th in 2024; the other months here end on the 31st.
    fx.Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "PG1"},
                                       {"YEAR", 2024},
                                       {"PERIOD", "20240" + std::to_string(month)},
                                       {"START_DATE", Date(2024, month, 1)},
                                       {"MID_DATE", Date(2024, month, 15)},
                                       {"END_DATE", Date(2024, month, month == 2 ? 29 : 31)}});
  }
  void RaisedRecord(const char* code, int id) {
    // The record takes effect on 10 March but starts on 1 January, so January and February are
    // owed.
    fx.AddRecord("E001", code, 300, {{"ID", id}, {"EFFDATE", Date(2024, 3, 10)}, {"STARTDATE", Date(2024, 1, 1)}});
    fx.AddLine("E001", "E", code, id, 0);
  }
};

TEST_F(BackPay, TheMonthsBeforeTheRecordTookEffectArePaidBack) {
  PayGroupMonth(1);
  PayGroupMonth(2);
  RaisedRecord("TRAN", 101);
  Price("TRAN", 101);
  // Two months x 300 = 600 go on a BKP line numbered with the record id 101, next to March's 300.
  EXPECT_EQ(fx.Lines("E001", "E"), (Lines{"BKP/101=600.00", "TRAN/101=300.00"}));
  // A re-run replaces the back pay rather than adding to it.
  Price("TRAN", 101);
  // The second run replaces the BKP line, so it stays at 600.
  EXPECT_EQ(fx.Lines("E001", "E"), (Lines{"BKP/101=600.00", "TRAN/101=300.00"}));
}

TEST_F(BackPay, TwoAllowancesSharingABackPayCodeKeepTheirOwnLines) {
  PayGroupMonth(1);
  PayGroupMonth(2);
  RaisedRecord("TRAN", 101);
  RaisedRecord("MEAL", 102);
  Price("TRAN", 101);
  Price("MEAL", 102);
  // Each back-pay line keeps its own record's number, so the shared code gives two lines.
  EXPECT_EQ(fx.Lines("E001", "E"), (Lines{"BKP/101=600.00", "BKP/102=600.00", "MEAL/102=300.00", "TRAN/101=300.00"}));
}

TEST_F(BackPay, AMonthWithoutItsPayGroupPeriodIsReportedAndLeftOut) {
  PayGroupMonth(2);
  RaisedRecord("TRAN", 101);
  engine::TTrxEng& e = Price("TRAN", 101);
  // Only February is paid back (300); January has no pay-group period.
  EXPECT_EQ(fx.Lines("E001", "E"), (Lines{"BKP/101=300.00", "TRAN/101=300.00"}));
  ASSERT_EQ(e.Errors().size(), 1u);
  EXPECT_EQ(e.Errors().front().Message,
            "Employee# E001 - Pay Group PG1 is not defined for period 202401; no back pay of TRAN for that month.");
}

TEST_F(BackPay, AnUndefinedBackPayCodeStopsTheEmployee) {
  PayGroupMonth(1);
  PayGroupMonth(2);
  ProrationRow("CAR", {});
  // CAR is added with no BACK_ALLOW.
  fx.AddCode("CAR");
  RaisedRecord("CAR", 103);
  try {
    Price("CAR", 103);
    FAIL() << "no error";
  } catch (const platform::rtl::EPayrunError& error) {
    // The error is thrown out of Price, and one error line is logged for the employee.
    EXPECT_STREQ(error.what(), "Back pay allowance code is undefined: BACK_ALLOW");
  }
  const engine::TTrxEng& e = fx.Engine();
  ASSERT_EQ(e.Errors().size(), 1u);
  EXPECT_EQ(e.Errors().front().Message, "Employee# E001 - Back pay allowance code of CAR is undefined.");
}

}  // namespace
