#include <gtest/gtest.h>

#include <set>

#include "RecurringFixture.h"
#include "items/NegativeNett.h"

using namespace payrun;
using platform::rtl::Currency;
using test::TRecurringFixture;
using Lines = std::vector<std::string>;

namespace {

Currency M(double value) { return Currency::FromDouble(value); }

TEST(NegativeNettRules, TheLineAndTheTotalsItMovesBetween) {
  struct TCase {
    const char* Name;
    double Nett, Before, Line, Allowance, Deduction;
  };
  const TCase cases[] = {
      // No carried amount: the shortfall is an allowance.
      {"first month", -300, 0, 300, 300, 0},
      // A carried -300 with a nett of -100: the deduction shrinks by 100.
      {"carried, still a deduction", -100, -300, -200, 0, 100},
      // A carried -300 with a nett of -400: the deduction goes, an allowance comes.
      {"carried, turns into an allowance", -400, -300, 100, 100, 300},
      {"rounded to cents", -10.005, 0, 10.01, 10.01, 0},
  };
  for (const TCase& c : cases) {
    const items::TCarryChange change = items::CarryChangeOf(M(c.Nett), M(c.Before));
    EXPECT_EQ(change.NewLineAmount, M(c.Line)) << c.Name;
    EXPECT_EQ(change.AllowanceChange, M(c.Allowance)) << c.Name;
    EXPECT_EQ(change.DeductionChange, M(c.Deduction)) << c.Name;
  }
}

TEST(NegativeNettRules, DecemberRollsOverToJanuary) {
  int year = 0, month = 0;
  items::NextMonth(2024, 12, year, month);
  EXPECT_EQ(year, 2025);
  EXPECT_EQ(month, 1);
  items::NextMonth(2024, 3, year, month);
  EXPECT_EQ(year, 2024);
  EXPECT_EQ(month, 4);
}

class NegativeNett : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.AddEmployee("E001");
    for (const char* period : {"202403", "202404", "202412"})
      for (const char* cycle : {"E", "M", "1", "2", "S", "C"})
        fx.Run.Company.Insert("P_HTRX", {{"PERIOD", period}, {"CYCLE", cycle}, {"EMPCODE", "E001"}});
    fx.SetYearOptions({{"AUDIT", "T"}});
    fx.AddRecord("E001", "TRAN", 50, {{"ID", 900}});
  }
  // The header as the totals left it, then the carry; returns the
  // header's TOTAL_ALLOWANCE, TOTAL_DEDUCTION, GROSS_WAGE and NETT_WAGE.
  std::vector<double> Carry(const std::string& cycle, double nett, double allowance, double deduction, double gross,
                            const std::string& period = "202403") {
    engine::TTrxEng& e = fx.Prepare("E001", cycle, period);
    platform::db::TTable& header = e.Cat().tblEmpHtrx;
    header.Edit();
    header.FieldByName("NETT_WAGE").SetAsCurrency(M(nett));
    header.FieldByName("TOTAL_ALLOWANCE").SetAsCurrency(M(allowance));
    header.FieldByName("TOTAL_DEDUCTION").SetAsCurrency(M(deduction));
    header.FieldByName("GROSS_WAGE").SetAsCurrency(M(gross));
    e.FGross = M(gross);
    e.Steps.CarryNegativeNett(e);
    std::vector<double> totals = {
        header.FieldByName("TOTAL_ALLOWANCE").AsFloat(), header.FieldByName("TOTAL_DEDUCTION").AsFloat(),
        header.FieldByName("GROSS_WAGE").AsFloat(), header.FieldByName("NETT_WAGE").AsFloat()};
    EXPECT_EQ(e.FGross, M(totals[2])) << "the engine's gross follows the header";
    header.Post();
    return totals;
  }
  // The employee's "ADJU" records as "MM/YYYY flag=AMT".
  Lines CarriedRecords() {
    Lines records;
    for (const test::TRecord& r :
         fx.Run.Company.Rows("EMP_ALW", {{"ALLOW_CODE", "ADJU"}}, "START_YEAR;START_MTH;IS_PAY_MONTHLY")) {
      EXPECT_EQ(r["START_MTH"].AsInteger(), r["END_MTH"].AsInteger());
      EXPECT_EQ(r["START_YEAR"].AsInteger(), r["END_YEAR"].AsInteger());
      EXPECT_DOUBLE_EQ(r["TAMT"].AsDouble(), r["AMT"].AsDouble());
      records.push_back(std::to_string(r["START_MTH"].AsInteger()) + "/" + std::to_string(r["START_YEAR"].AsInteger()) +
                        " " + r["IS_PAY_MONTHLY"].AsString() + "=" + TRecurringFixture::Money(r["AMT"].AsDouble()));
    }
    return records;
  }
  TRecurringFixture fx;
};

TEST_F(NegativeNett, ANegativeNettIsPaidNowAndDeductedNextMonthOnce) {
  // Nett -300, nothing carried: an "ADJU" allowance of 300.
  EXPECT_EQ(Carry("E", -300, 500, -3800, 3000), (std::vector<double>{800, -3800, 3300, 0}));
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"ADJU/0=300.00"});
  EXPECT_EQ(CarriedRecords(), Lines{"4/2024 T=-300.00"});
  // The new record has an ID of its own.
  EXPECT_EQ(fx.Run.Company.Value("EMP_ALW", "ID", {{"ALLOW_CODE", "ADJU"}}).AsInteger(), 901);

  // A re-run of March (the allowance lines bring the line back to 0 first)
  // leaves the same rows.
  fx.Run.Company.Connection().Execute("UPDATE P_DTRXAW SET AMOUNT = 0 WHERE ALLW_DED_CODE = 'ADJU'");
  Carry("E", -300, 500, -3800, 3000);
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"ADJU/0=300.00"});
  EXPECT_EQ(CarriedRecords(), Lines{"4/2024 T=-300.00"});

  // April brings the record in as a line of -300; the nett is -100: the
  // line becomes -200, the deduction total moves, and -100 goes to May.
  fx.AddLine("E001", "E", "ADJU", 0, -300, "202404");
  EXPECT_EQ(Carry("E", -100, 500, -3900, 3500, "202404"), (std::vector<double>{500, -3800, 3500, 0}));
  EXPECT_EQ(fx.Lines("E001", "E", "202404"), Lines{"ADJU/0=-200.00"});
  EXPECT_EQ(CarriedRecords(), (Lines{"4/2024 T=-300.00", "5/2024 T=-100.00"}));

  // April again, now with a nett of 200 after the -300: nothing is carried
  // further and May's record goes.
  fx.Run.Company.Connection().Execute(
      "UPDATE P_DTRXAW SET AMOUNT = -300 WHERE ALLW_DED_CODE = 'ADJU' AND PERIOD = '202404'");
  Carry("E", 200, 800, -600, 3500, "202404");
  EXPECT_EQ(CarriedRecords(), Lines{"4/2024 T=-300.00"});
}

TEST_F(NegativeNett, ACarriedAmountLargerThanTheNewShortfallTurnsIntoAnAllowance) {
  fx.AddLine("E001", "E", "ADJU", 0, -300, "202404");
  EXPECT_EQ(Carry("E", -400, 500, -3900, 3000, "202404"), (std::vector<double>{600, -3600, 3100, 0}));
  EXPECT_EQ(fx.Lines("E001", "E", "202404"), Lines{"ADJU/0=100.00"});
}

TEST_F(NegativeNett, DecemberCarriesIntoJanuaryOfTheNextYear) {
  Carry("E", -120, 0, -120, 0, "202412");
  EXPECT_EQ(CarriedRecords(), Lines{"1/2025 T=-120.00"});
}

TEST_F(NegativeNett, EachCycleCarriesUnderItsOwnFlag) {
  Carry("M", -10, 0, -10, 0);
  Carry("1", -20, 0, -20, 0);
  Carry("2", -30, 0, -30, 0);
  Carry("E", -40, 0, -40, 0);
  EXPECT_EQ(CarriedRecords(), (Lines{"4/2024 1=-20.00", "4/2024 2=-30.00", "4/2024 F=-10.00", "4/2024 T=-40.00"}));
  // Each new record has its own ID.
  std::set<std::int64_t> ids;
  for (const test::TRecord& r : fx.Run.Company.Rows("EMP_ALW", {{"ALLOW_CODE", "ADJU"}}))
    ids.insert(r["ID"].AsInteger());
  EXPECT_EQ(ids.size(), 4u);
}

TEST_F(NegativeNett, NoCarryInSpecialClaimOrAnyCycleWithoutStandingRecords) {
  EXPECT_EQ(Carry("S", -50, 0, -50, 0), (std::vector<double>{0, -50, 0, -50}));
  EXPECT_EQ(Carry("C", -50, 0, -50, 0), (std::vector<double>{0, -50, 0, -50}));
  EXPECT_TRUE(CarriedRecords().empty());
  EXPECT_TRUE(fx.Lines("E001", "S").empty());
}

TEST(NegativeNettOptions, NoCarryWithoutTheAuditOptionOrTheYearsParameters) {
  for (bool withYear : {true, false}) {
    TRecurringFixture fx;
    fx.AddEmployee("E001");
    fx.AddHeader("E001", "E");
    if (!withYear) fx.Run.Company.Connection().Execute("DELETE FROM PAYPARA1");
    fx.Run.Kit.AcceptDefaultMessageBoxes();
    engine::TTrxEng& e = fx.Prepare("E001", "E");
    e.Cat().tblEmpHtrx.Edit();
    e.Cat().tblEmpHtrx.FieldByName("NETT_WAGE").SetAsCurrency(M(-50));
    e.Steps.CarryNegativeNett(e);
    e.Cat().tblEmpHtrx.Post();
    EXPECT_EQ(fx.Run.Company.Count("EMP_ALW"), 0) << withYear;
    EXPECT_TRUE(fx.Lines("E001", "E").empty()) << withYear;
  }
}

TEST(NegativeNettFlow, TheCarryRunsOnceWhenASecondPassFollows) {
  test::TEngineFixture fx;
  fx.AddEmployee("E001");
  fx.AddHeader("E001", "E");
  fx.FormulaLines = true;
  fx.Engine().FBatchMode = true;
  const std::string trace = fx.Calculate("E001", "E");
  size_t count = 0;
  for (size_t at = trace.find("CarryNegativeNett"); at != std::string::npos;
       at = trace.find("CarryNegativeNett", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << trace;
  // And after the totals of the last pass, before the split.
  EXPECT_LT(trace.rfind("WriteFinalTotals"), trace.find("CarryNegativeNett"));
  EXPECT_LT(trace.find("CarryNegativeNett"), trace.rfind("SplitPayment"));
}

}  // namespace
