/*
 * Runs the rest-day steps against the company tables through TItemBasesFixture. TransferRestDay
 * sets the RATE of each P_DTRXRD line from its PPARA_RD type. CollectItemBases then prices the
 * AMOUNT and feeds the overtime base, and TotalRateItemLines totals the lines into FRestAmount and
 * the wage bases. TRestDayFixture makes one monthly employee E1 with a header for cycle E of
 * 202403. Ready sets the salary and the hours a day that the rates are built from.
 */
#include <gtest/gtest.h>

#include <string>

#include "ItemBasesFixture.h"

using namespace payrun;
using engine::TTrxEng;
using test::Money;
using test::TFieldValues;
using test::TItemBasesFixture;

namespace {

// A monthly employee; rest days priced by formula "3" (26 days), ceiling
// mode "0".
class TRestDayFixture : public TItemBasesFixture {
 public:
  // The given year options and employee fields are appended after the defaults before the rows are
  // written.
  explicit TRestDayFixture(TFieldValues para = {}, TFieldValues employee = {}) {
    TFieldValues p = {{"NO_MTH_SALARY", 12.0}, {"RD_RATE_FMLR_CODE", "3"}, {"RD_CEILING_BASIC", "0"}};
    p.insert(p.end(), para.begin(), para.end());
    Para(p);
    TFieldValues emp = {{"HRS_WORK_PERYEAR", 2496.0}};
    emp.insert(emp.end(), employee.begin(), employee.end());
    AddEmployee("E1", emp);
    Header("E1", "E");
  }
  // STATUS is the type's number, RD_RATE its factor and RD_TYPE its kind, all for 2024.
  void Type(int status, double factor, const char* rdType, TFieldValues more = {}) {
    TFieldValues row = {{"YEAR", "2024"}, {"STATUS", status}, {"RD_DESC", "RD" + std::to_string(status)},
                        {"RD_RATE", factor}, {"RD_TYPE", rdType}};
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("PPARA_RD", row);
  }
  void Line(const char* type, double frequency, TFieldValues more = {}, const char* period = "202403") {
    TFieldValues row = {{"PERIOD", period}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"RESTDAY_TYPE", type},
                        {"FREQUENCY", frequency}};
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("P_DTRXRD", row);
  }
  // Reads one field of the March line of a type.
  double Rd(const char* type, const char* field) {
    return LineValue("P_DTRXRD", field, {{"RESTDAY_TYPE", type}, {"PERIOD", "202403"}});
  }
  // With the default salary of 2600 and formula "3", the daily rate is 100 before a type's factor.
  TTrxEng& Ready(double salary = 2600) {
    TTrxEng& e = Prepare("E1");
    e.FSalaryNew = Money(salary);
    e.FHoursPerDay = 8;
    return e;
  }
};

TEST(RestDaySteps, TransferPricesTheRateAndTheBasesPassTheAmount) {
  TRestDayFixture fx;
  fx.Type(1, 2, "C", {{"IS_PCB", "T"}, {"IS_SOCSO", "T"}, {"IS_FUND", "O"}, {"IS_OT", "T"}});
  fx.Line("1", 1.5);
  TTrxEng& e = fx.Ready();
  items::TransferRestDay(e);
  // 2600 / 26 × factor 2 = 200, with the line's RD_TYPE copied from the type.
  EXPECT_DOUBLE_EQ(fx.Rd("1", "RATE"), 200);
  EXPECT_DOUBLE_EQ(fx.Rd("1", "AMOUNT"), 0);  // priced later
  EXPECT_EQ(fx.Run.Company.Value("P_DTRXRD", "RD_TYPE", {{"RESTDAY_TYPE", "1"}}).AsString(), "C");

  items::CollectItemBases(e, "");
  // 1.5 days × 200 = 300 on the line.
  EXPECT_DOUBLE_EQ(fx.Rd("1", "AMOUNT"), 300);
  EXPECT_EQ(e.FOtBaseAllowances, Money(300));  // the type counts for overtime

  // The bases are zeroed so each one afterward holds only this line's 300, showing the line feeds
  // tax, fund and SOCSO.
  e.FPcbWage = e.FEpfWage = Money(0);
  e.FSocsoWage = 0;
  items::TotalRateItemLines(e);
  EXPECT_NEAR(e.FRestAmount, 300, 1e-9);
  EXPECT_EQ(e.FPcbWage, Money(300));
  EXPECT_EQ(e.FEpfWage, Money(300));
  EXPECT_DOUBLE_EQ(e.FSocsoWage, 300);
}

// Type 3 has a factor of 0, so its line keeps the rate of 50; type 7 has no PPARA_RD row.
TEST(RestDaySteps, InactiveTypesAndUnlistedLinesAreLeftAlone) {
  TRestDayFixture fx;
  fx.Type(3, 0, "C");
  fx.Line("3", 1, {{"RATE", 50.0}, {"AMOUNT", 50.0}});
  fx.Line("7", -1, {{"RATE", 80.0}, {"AMOUNT", -80.0}});
  TTrxEng& e = fx.Ready();
  items::TransferRestDay(e);
  EXPECT_DOUBLE_EQ(fx.Rd("3", "RATE"), 50);
  const auto pcb = e.FPcbWage;
  items::TotalRateItemLines(e);
  // The negative line stays on the line and out of the total; a line of an
  // unlisted type feeds no base.
  EXPECT_DOUBLE_EQ(fx.Rd("7", "AMOUNT"), -80);
  // Only the type-3 line's 50 enters the total.
  EXPECT_NEAR(e.FRestAmount, 50, 1e-9);
  EXPECT_EQ(e.FPcbWage, pcb);
}

// Under mode "T" type 6 takes the rate of its pair, last month's type-2 line, as it stands: 150,
// with no factor of 1.5 applied. Last month's own type-6 rate of 999 is ignored.
TEST(RestDaySteps, LastMonthsPairedRateUnderModeT) {
  TRestDayFixture fx(TFieldValues{{"RD_RATE_LMTH_CODE", "T"}});
  fx.Type(5, 1, "N");
  fx.Type(6, 1.5, "N");
  fx.Line("2", 1, {{"RD_TYPE", "C"}, {"RATE", 150.0}}, "202402");
  fx.Line("6", 1, {{"RD_TYPE", "N"}, {"RATE", 999.0}}, "202402");
  TTrxEng& e = fx.Ready();
  items::TransferRestDay(e);
  EXPECT_DOUBLE_EQ(fx.Rd("6", "RATE"), 150);
  // Type 5 pairs with type 1, which last month lacks: the current salary.
  EXPECT_DOUBLE_EQ(fx.Rd("5", "RATE"), 100);
}

TEST(RestDaySteps, RestDaySalaryBasisAndTheFixedRateBeforeTheFactor) {
  TRestDayFixture fx(TFieldValues{{"RD_RATE_LMTH_CODE", "F"}}, {{"CLASSIFICATION_CODE", "OPS"}});
  fx.Run.Company.Insert("RDCEILING", {{"CODE", "OPS"}, {"RD_CEILING_BASIC", "0"}});
  fx.Type(1, 2, "N");
  fx.Line("1", 1);
  TTrxEng& e = fx.Ready();
  e.FRdBaseSalary = Money(1300);
  items::TransferRestDay(e);
  // The rest-day base salary is priced in place of the salary: 1300 / 26 × 2 = 100.
  EXPECT_DOUBLE_EQ(fx.Rd("1", "RATE"), 100);
}

TEST(RestDaySteps, FixedRateOfTheClassification) {
  TRestDayFixture fx({}, {{"CLASSIFICATION_CODE", "OPS"}});
  fx.Run.Company.Insert("RDCEILING", {{"CODE", "OPS"}, {"RD_CEILING_BASIC", "3"}, {"FIXRATE", 80.0}});
  fx.Type(1, 2, "C");
  fx.Line("1", 1);
  TTrxEng& e = fx.Ready();
  items::TransferRestDay(e);
  // Mode "3" puts the fixed 80 in place of the daily rate before the factor: 80 × 2 = 160.
  EXPECT_DOUBLE_EQ(fx.Rd("1", "RATE"), 160);
}

TEST(RestDaySteps, DailyPaidWithoutHoursPerYearGetsZeroAndAnErrorLine) {
  TRestDayFixture fx({}, {{"PAY_TYPE", "D"}, {"HRS_WORK_PERYEAR", 0.0}});
  fx.Type(1, 2, "C");
  fx.Line("1", 1);
  TTrxEng& e = fx.Ready(100);
  // The missing hours must not throw; the rate falls to 0 and the message is logged.
  EXPECT_NO_THROW(items::TransferRestDay(e));
  EXPECT_DOUBLE_EQ(fx.Rd("1", "RATE"), 0);
  EXPECT_TRUE(fx.Logged("Employee# E1 - Hours Work/Yr is undefined; the rest-day rate is 0."));
}

TEST(RestDaySteps, PreviousPeriodWithoutWorkDaysGetsZeroAndAnErrorLine) {
  TRestDayFixture fx(TFieldValues{{"RD_RATE_FMLR_CODE", "1"}});
  fx.Type(1, 2, "N");
  fx.Line("1", 1);
  TTrxEng& e = fx.Ready();
  // Formula "1" divides by these days, so 0 of them gives a rate of 0.
  e.FPrevPeriodWorkDays = 0;
  items::TransferRestDay(e);
  EXPECT_DOUBLE_EQ(fx.Rd("1", "RATE"), 0);
  EXPECT_TRUE(fx.Logged("Employee# E1 - Working days of the previous period are 0"));
}

TEST(RestDaySteps, ClearInputsEmptiesTheDays) {
  TRestDayFixture fx;
  fx.Type(1, 2, "C");
  fx.Line("1", 3);
  TTrxEng& e = fx.Ready();
  e.FResetInputs = true;
  items::TransferRestDay(e);
  // With FResetInputs set, the transfer clears the days entered on the line.
  EXPECT_DOUBLE_EQ(fx.Rd("1", "FREQUENCY"), 0);
}

}  // namespace
