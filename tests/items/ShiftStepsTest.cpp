#include <gtest/gtest.h>

#include <string>

#include "ItemBasesFixture.h"

using namespace payrun;
using engine::TTrxEng;
using test::Money;
using test::TFieldValues;
using test::TItemBasesFixture;

namespace {

class TShiftFixture : public TItemBasesFixture {
 public:
  explicit TShiftFixture(TFieldValues para = {}) {
    Para(para);
    AddEmployee("E1");
    Header("E1", "E");
  }
  void Type(int status, platform::rtl::Variant rate, TFieldValues more = {}) {
    TFieldValues row = {{"YEAR", "2024"}, {"SHIFT_STATUS", status}, {"SHIFT_DESC", "SF" + std::to_string(status)},
                        {"RATE", rate}};
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("PPARA_SF", row);
  }
  void Line(const std::string& emp, const char* type, double shifts, TFieldValues more = {},
            const char* period = "202403", const char* cycle = "E") {
    TFieldValues row = {{"PERIOD", period}, {"CYCLE", cycle}, {"EMPCODE", emp}, {"SHIFT_STATUS", type},
                        {"SHIFT_NO", shifts}};
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("P_DTRXSF", row);
  }
  double Sf(const char* type, const char* field) {
    return LineValue("P_DTRXSF", field, {{"SHIFT_STATUS", type}, {"PERIOD", "202403"}, {"CYCLE", "E"}});
  }
};

TEST(ShiftSteps, TransferPricesActiveTypesAndLeavesOthers) {
  TShiftFixture fx;
  fx.Type(1, 12.5);
  fx.Type(2, platform::rtl::Variant());
  fx.Type(3, 0.0);
  fx.Line("E1", "1", 3);
  fx.Line("E1", "2", 1, {{"SHIFT_RATE", 99.0}, {"SHIFTAMT", 99.0}});
  fx.Line("E1", "3", 1, {{"SHIFT_RATE", 5.0}, {"SHIFTAMT", 5.0}});
  TTrxEng& e = fx.Prepare("E1");
  items::TransferShift(e);
  EXPECT_DOUBLE_EQ(fx.Sf("1", "SHIFT_RATE"), 12.5);
  EXPECT_DOUBLE_EQ(fx.Sf("1", "SHIFTAMT"), 37.5);
  EXPECT_DOUBLE_EQ(fx.Sf("2", "SHIFTAMT"), 99);
  EXPECT_DOUBLE_EQ(fx.Sf("3", "SHIFTAMT"), 5);
  EXPECT_NEAR(e.FShiftAmount, 37.5, 1e-9);
}

TEST(ShiftSteps, ShiftLinesFeedTheBasesTheirTypesName) {
  TShiftFixture fx;
  fx.Type(1, 12.5,
          {{"IS_OT", "T"}, {"IS_RD", "T"}, {"IS_NPL", "T"}, {"IS_SOCSO", "T"}, {"IS_FUND", "O"}, {"IS_GRP", "T"}});
  fx.Type(2, 10.0, {{"IS_PCB", "T"}, {"IS_PCB_FREQ", 1}});
  fx.Line("E1", "1", 3);
  fx.Line("E1", "2", 2);
  fx.Line("E1", "2", -1, {}, "202403", "M");  // another cycle
  TTrxEng& e = fx.Prepare("E1");
  items::TransferShift(e);
  items::CollectItemBases(e, "");
  EXPECT_EQ(e.FOtBaseAllowances, Money(37.5));
  EXPECT_EQ(e.FRdBaseAllowances, Money(37.5));
  EXPECT_EQ(e.FNplBase, Money(37.5));
  EXPECT_DOUBLE_EQ(e.FSocsoWage, 37.5);
  EXPECT_EQ(e.FEpfWage, Money(37.5));
  EXPECT_EQ(e.FPcbWage, Money(20));
  EXPECT_EQ(e.FPcbBonusWage, Money(20));
  // IS_GRP selects the averaged shift pay, not the GRP base.
  EXPECT_EQ(e.FGrpBaseAllowances, Money(0));
}

TEST(ShiftSteps, AverageOverThePastMonthsThatPaid) {
  struct TCase {
    int Months;
    double Average;
  };
  for (const TCase c : {TCase{3, 225}, TCase{8, 225}, TCase{0, 40}}) {
    SCOPED_TRACE(c.Months);
    TShiftFixture fx(TFieldValues{{"SHF_AVG_MTH", c.Months}});
    fx.Type(1, 10.0, {{"IS_GRP", "T"}});
    fx.Type(2, 10.0);
    fx.Line("E1", "1", 0, {{"SHIFTAMT", 300.0}}, "202402", "E");
    fx.Line("E1", "2", 0, {{"SHIFTAMT", 500.0}}, "202402", "E");  // not averaged
    fx.Line("E1", "1", 0, {{"SHIFTAMT", 100.0}}, "202312", "M");
    fx.Line("E1", "1", 0, {{"SHIFTAMT", 50.0}}, "202312", "E");
    fx.Line("E1", "1", 0, {{"SHIFTAMT", 900.0}}, "202308", "E");  // the seventh month back
    fx.Line("E1", "1", 4);
    TTrxEng& e = fx.Prepare("E1");
    items::TransferShift(e);
    EXPECT_EQ(items::AverageShiftAmount(e), Money(c.Average));
    if (c.Months == 3) {
      EXPECT_EQ(e.FGrpShiftSlots[0], Money(300));
      EXPECT_EQ(e.FGrpShiftSlots[1], Money(0));
      EXPECT_EQ(e.FGrpShiftSlots[2], Money(150));
    }
  }
}

TEST(ShiftSteps, RestDayWageIsTheEmployeesOwn) {
  TShiftFixture fx;
  fx.AddEmployee("E2");
  fx.Header("E2", "E");
  fx.Type(1, 12.5, {{"IS_RD", "T"}});
  fx.Line("E1", "1", 4);
  fx.Line("E2", "1", 0);
  const double expected[] = {50, 0};
  int i = 0;
  for (const char* emp : {"E1", "E2"}) {
    SCOPED_TRACE(emp);
    TTrxEng& e = fx.Prepare(emp);
    items::TransferShift(e);
    items::CollectItemBases(e, "");
    EXPECT_EQ(e.FRdWage, Money(expected[i]));
    EXPECT_EQ(e.FRdBaseAllowances, Money(expected[i]));
    ++i;
  }
}

}  // namespace

namespace {

TEST(ShiftSteps, NegativeShiftAmountsStayOutOfTheHeaderTotal) {
  TShiftFixture fx;
  fx.Type(1, 12.5);
  fx.Line("E1", "1", 3);
  fx.Line("E1", "9", -2, {{"SHIFT_RATE", 10.0}});  // a type the year does not list
  TTrxEng& e = fx.Prepare("E1");
  items::TransferShift(e);
  items::TotalRateItemLines(e);
  EXPECT_DOUBLE_EQ(fx.Sf("9", "SHIFTAMT"), -20);
  EXPECT_NEAR(e.FShiftAmount, 37.5, 1e-9);
}

}  // namespace
