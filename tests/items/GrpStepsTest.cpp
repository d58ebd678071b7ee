/*
 * Checks how the GRP figures are built and how an allowance line with leave days and hours is
 * priced from them. TGrpFixture inserts the company rows first. Ready() then prepares the engine
 * and sets the salary. Each test then calls one step and reads the rows back. The daily rate
 * divides salary plus GRP allowances by 26. The hourly rate multiplies the same sum by the 12
 * months of NO_MTH_SALARY and divides by HRS_WORK_PERYEAR.
 */
#include <gtest/gtest.h>

#include <string>

#include "ItemBasesFixture.h"
#include "engine/YearToDate.h"

using namespace payrun;
using engine::TTrxEng;
using platform::rtl::Variant;
using test::Money;
using test::TFieldValues;
using test::TItemBasesFixture;

namespace {

// The error text that tests look for in the engine's log when PAYPARA1 has no GRP_ROUND; only
// LeaveLineOfAnotherAllowanceLineIsNeverTaken leaves it unset.
constexpr const char* RoundingNotSet =
    "GRP formula rounding method is not set. Please check Company -> Misc Parameter.";

// A monthly employee with a salary of 2,600 (or 3,000), 2,496 hours a year
// and formula "3" (26 days) for the GRP daily rate.
class TGrpFixture : public TItemBasesFixture {
 public:
  explicit TGrpFixture(TFieldValues para = {}, const std::string& emp = "E1") : Emp(emp) {
    // The 12 months go first, so fields the test passes are written after them by Para().
    TFieldValues p = {{"NO_MTH_SALARY", 12.0}};
    p.insert(p.end(), para.begin(), para.end());
    Para(p);
    AddEmployee(emp, {{"HRS_WORK_PERYEAR", 2496.0}, {"NPLRATE_FMLR_CODE", "3"}});
    Header(emp, "E");
    // Both the GRPA allowance and overtime type 5 carry IS_GRP "T", which is how an allowance line
    // of 200 and an overtime amount of 50 add up to the 250 of GRP allowances in
    // YearToDateFigures.
    Run.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", "GRPA"}, {"YEAR", "2024"}, {"IS_GRP", "T"}});
    OtType(5, 1.0, {{"OT_STATUS", "C"}, {"IS_GRP", "T"}});
  }
  void Code(const std::string& code, const char* grossRatePay) {
    Run.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", code}, {"YEAR", "2024"}, {"IS_GROSS_RATEPAY", grossRatePay}});
  }
  void AwLine(const std::string& code, int no, double amount = 0) {
    Run.Company.Insert("P_DTRXAW", {{"PERIOD", "202403"},
                                    {"CYCLE", "E"},
                                    {"EMPCODE", Emp},
                                    {"ALLW_DED_CODE", code},
                                    {"NO", no},
                                    {"AMOUNT", amount}});
  }
  // owner becomes PDtrxAwNo, the number of the allowance line that the leave line belongs to; an
  // empty owner leaves the leave line unlinked.
  void LeaveLine(const std::string& code, const char* owner, double days, double hours, const char* type = "") {
    Run.Company.Insert("P_DTRXLV", {{"PERIOD", "202403"},
                                    {"CYCLE", "E"},
                                    {"EMPCODE", Emp},
                                    {"ALLW_DED_CODE", code},
                                    {"DAY", days},
                                    {"HOUR", hours},
                                    {"type", type},
                                    {"PDtrxAwNo", owner}});
  }
  TTrxEng& Ready(double salary) {
    // The salary and the 8 hours a day are set only after Prepare(), which sets the employee up
    // the way the calculation does.
    TTrxEng& e = Prepare(Emp);
    e.FSalaryNew = Money(salary);
    e.FHoursPerDay = 8;
    return e;
  }
  // Prices the allowance line (code, no).
  platform::rtl::Currency Price(TTrxEng& e, const std::string& code, int no) {
    // PriceLeaveLine gets no code or number, so it relies on tblDtrxAW being positioned on the
    // line; a missing line throws instead of pricing whatever record is current.
    if (!e.Cat().tblDtrxAW.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(Emp), Variant(code), Variant(no)}))
      throw std::runtime_error("no allowance line");
    return e.Steps.PriceLeaveLine(e);
  }
  std::vector<test::TRecord> Leave(const std::string& code) {
    // Ordered by ID, so the rows come back in the order the test inserted them.
    return Run.Company.Rows("P_DTRXLV", {{"EMPCODE", Emp}, {"ALLW_DED_CODE", code}}, "ID");
  }
  std::string Emp;
};

// Salary 3,000 plus GRP allowances of 200 + 50 gives 3,250. The daily rate is 3,250 / 26 = 125.
// The hourly rate is 3,250 x 12 / 2,496 = 15.625, written as 15.63.
TEST(GrpSteps, YearToDateFigures) {
  TGrpFixture fx;
  fx.AwLine("GRPA", 1, 200);
  fx.OtLine("E1", "5", 5, {{"OTRATE", 10.0}, {"OTAMT", 50.0}});
  TTrxEng& e = fx.Ready(3000);
  engine::OpenYearToDate(e);
  items::WriteGrpFigures(e);
  e.Cat().tblEmpYTD.Post();
  auto ytd = [&](const char* field) { return fx.LineValue("YTDEMPL", field, {{"EMPCODE", "E1"}}); };
  EXPECT_DOUBLE_EQ(ytd("GRP_BASIC"), 3000);
  EXPECT_DOUBLE_EQ(ytd("GRP_ALLOWANCE"), 250);
  EXPECT_DOUBLE_EQ(ytd("GRP_AVG_SHIFT"), 0);
  EXPECT_DOUBLE_EQ(ytd("GRP_TOTAL"), 3250);
  EXPECT_DOUBLE_EQ(ytd("GRP_D_RATE"), 125);
  EXPECT_DOUBLE_EQ(ytd("GRP_H_RATE"), 15.63);
  EXPECT_EQ(e.FDailyRate, Money(125));
  EXPECT_EQ(e.FGrpBaseAllowances, Money(250));
}

TEST(GrpSteps, OrdinaryLeaveLineTakesAnUnlinkedLine) {
  // A quote in the employee and the code does not disturb the selection.
  TGrpFixture fx(TFieldValues{{"GRP_ROUND", "2"}}, "E'1");
  fx.Code("%A'L", "3");
  fx.AwLine("%A'L", 1);
  fx.AwLine("%A'L", 2);
  fx.LeaveLine("%A'L", "1", 5, 0);
  fx.LeaveLine("%A'L", "", 2, 4);
  TTrxEng& e = fx.Ready(2600);
  EXPECT_EQ(fx.Price(e, "%A'L", 2), Money(250));
  const auto rows = fx.Leave("%A'L");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["PDtrxAwNo"].AsString(), "1");
  EXPECT_DOUBLE_EQ(rows[0]["AMOUNT"].AsDouble(), 0);
  EXPECT_EQ(rows[1]["PDtrxAwNo"].AsString(), "2");
  EXPECT_DOUBLE_EQ(rows[1]["DAILYRATE"].AsDouble(), 100);
  EXPECT_DOUBLE_EQ(rows[1]["HOURLYRATE"].AsDouble(), 12.5);
  EXPECT_DOUBLE_EQ(rows[1]["DAILYAMT"].AsDouble(), 200);
  EXPECT_DOUBLE_EQ(rows[1]["HOURLYAMT"].AsDouble(), 50);
  // Priced again, the line keeps its own leave line.
  EXPECT_EQ(fx.Price(e, "%A'L", 2), Money(250));
  // Still two rows, so the second pricing created no new leave line.
  EXPECT_EQ(fx.Leave("%A'L").size(), 2u);
  EXPECT_FALSE(fx.Logged(RoundingNotSet));
}

TEST(GrpSteps, LeaveLineOfAnotherAllowanceLineIsNeverTaken) {
  TGrpFixture fx;
  fx.Code("%AL", "3");
  fx.Code("%OTHER", "3");
  fx.AwLine("%AL", 1);
  fx.AwLine("%AL", 2);
  fx.LeaveLine("%AL", "1", 5, 0);
  fx.LeaveLine("%OTHER", "", 1, 0);
  TTrxEng& e = fx.Ready(2600);
  EXPECT_EQ(fx.Price(e, "%AL", 2), Money(0));
  const auto rows = fx.Leave("%AL");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["PDtrxAwNo"].AsString(), "1");
  EXPECT_DOUBLE_EQ(rows[0]["DAY"].AsDouble(), 5);
  EXPECT_EQ(rows[1]["PDtrxAwNo"].AsString(), "2");
  EXPECT_EQ(fx.Leave("%OTHER")[0]["PDtrxAwNo"].AsString(), "");
  // The empty rounding method is reported and 2 decimals are used.
  EXPECT_TRUE(fx.Logged(RoundingNotSet));
}

// A second employee's unlinked leave line of 9 days must stay unlinked and unchanged, even though
// the employee code under test holds quotes and a comparison.
TEST(GrpSteps, ACraftedEmployeeCodeSelectsOnlyItsOwnLeaveLines) {
  TGrpFixture fx(TFieldValues{{"GRP_ROUND", "2"}}, "X' OR 'a'<'b");
  fx.AddEmployee("E2");
  fx.Code("%AL", "3");
  fx.AwLine("%AL", 1);
  fx.Run.Company.Insert("P_DTRXLV", {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E2"},
                                     {"ALLW_DED_CODE", "%AL"}, {"DAY", 9.0}, {"PDtrxAwNo", ""}});
  TTrxEng& e = fx.Ready(2600);
  EXPECT_EQ(fx.Price(e, "%AL", 1), Money(0));
  EXPECT_EQ(fx.Leave("%AL").size(), 1u);
  const auto other = fx.Run.Company.Rows("P_DTRXLV", {{"EMPCODE", "E2"}});
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0]["PDtrxAwNo"].AsString(), "");
  EXPECT_DOUBLE_EQ(other[0]["DAY"].AsDouble(), 9);
}

TEST(GrpSteps, GrossLeaveLineAddsTheGrpBase) {
  TGrpFixture fx(TFieldValues{{"GRP_ROUND", "2"}});
  fx.Code("&AL", "3");
  fx.AwLine("&AL", 1);
  fx.AwLine("GRPA", 1, 200);
  fx.LeaveLine("&AL", "1", 1, 1);
  TTrxEng& e = fx.Ready(3000);
  // (3,000 + 200) / 26 = 123.08; (3,000 + 200) x 12 / 2,496 = 15.38.
  EXPECT_EQ(fx.Price(e, "&AL", 1), Money(123.08 + 15.38));
  // Unlike YearToDateFigures, there is no overtime line here, so the GRP base holds only the GRPA
  // line's 200.
  EXPECT_EQ(e.FGrpBaseAllowances, Money(200));
}

TEST(GrpSteps, SixGrpDecimals) {
  TGrpFixture fx(TFieldValues{{"GRP_ROUND", "6"}});
  fx.Code("%AL", "3");
  fx.AwLine("%AL", 1);
  fx.LeaveLine("%AL", "1", 3, 0);
  TTrxEng& e = fx.Ready(2601);
  // 2,601 / 26 = 100.038462 (six decimals); 3 days 300.115385.
  EXPECT_EQ(fx.Price(e, "%AL", 1), Money(300.1154));
}

}  // namespace
