/*
 * Checks the overtime and rest-day allowance bases that the item steps collect. TBasesFixture
 * inserts the allowance codes, the allowance lines of several cycles and the year-to-date records
 * before Prepare() runs. CollectItemBases or EarlierCycleItemAllowances is then called directly.
 * The base fixture replaces the current cycle's base and each code's full recurring amount with
 * maps that the tests fill.
 */
#include <gtest/gtest.h>

#include <string>

#include "ItemBasesFixture.h"
#include "host/LibraryValues.h"

using namespace payrun;
using engine::TTrxEng;
using test::Money;
using test::TFieldValues;
using test::TItemBasesFixture;

namespace {

class TBasesFixture : public TItemBasesFixture {
 public:
  explicit TBasesFixture(TFieldValues para = {}, const std::string& emp = "E1") : Emp(emp) {
    Para(para);
    AddEmployee(emp);
    Header(emp, "E");
  }
  void Code(const char* code, TFieldValues more) {
    TFieldValues row = {{"ALLOW_CODE", code}, {"YEAR", "2024"}};
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("ALLOWNCE", row);
  }
  // An empty emp falls back to the fixture's employee.
  void Line(const char* code, int no, double amount, const char* cycle, const std::string& emp = "") {
    Run.Company.Insert("P_DTRXAW", {{"PERIOD", "202403"},
                                    {"CYCLE", cycle},
                                    {"EMPCODE", emp.empty() ? Emp : emp},
                                    {"ALLW_DED_CODE", code},
                                    {"NO", no},
                                    {"AMOUNT", amount}});
  }
  // EarlierCycleItemAllowances counts a cycle only when that cycle has such a year-to-date record.
  void Ytd(const char* cycle) {
    Run.Company.Insert("YTDEMPL", {{"EMPCODE", Emp}, {"PERIOD", "202403"}, {"CYCLE", cycle}});
  }
  std::string Emp;
};

TEST(ItemBases, OtherCyclesCountEachFixedCodeOnce) {
  for (const char* fixed : {"T", "F"}) {
    SCOPED_TRACE(fixed);
    TBasesFixture fx(TFieldValues{{"ON_OTRDForAllCycle", "T"}, {"IS_FIX_OT", fixed}});
    fx.Code("PRO", {{"IS_OT", "T"}});
    fx.Code("ABS", {{"IS_OT", "T"}, {"IS_ABSENT", "X"}});
    fx.Line("PRO", 1, 150, "S");
    fx.Line("PRO", 2, 150, "S");
    fx.Line("ABS", 1, 80, "S");
    fx.Line("PRO", 3, 70, "M");  // cycle "M" is left out
    fx.Line("PRO", 4, 60, "E");  // the current cycle comes from the allowance lines
    fx.FullAmount["PRO"] = Money(400);
    fx.AllowanceBase["E1"] = Money(25);
    TTrxEng& e = fx.Prepare("E1");
    items::CollectItemBases(e, "");
    // With fixed overtime, PRO counts once at its full amount of 400, plus the current-cycle base
    // of 25, giving 425. Otherwise the two "S" lines give 150 + 150 plus 25, giving 325. The ABS
    // 80, the "M" 70 and the "E" 60 reach neither total.
    EXPECT_EQ(e.FOtBaseAllowances, Money(std::string(fixed) == "T" ? 425 : 325));
  }
}

TEST(ItemBases, EarlierCycleAllowancesOfTheMidMonth) {
  TBasesFixture fx;
  fx.Code("OTA", {{"IS_OT", "T"}});
  fx.Code("RDA", {{"IS_RD", "T"}});
  fx.Line("OTA", 1, 120, "M");
  fx.Line("RDA", 1, 30, "M");
  fx.Line("OTA", 2, 45, "S");
  TTrxEng& e = fx.Prepare("E1");
  // Without a year-to-date record of cycle "M" nothing counts.
  EXPECT_EQ(items::EarlierCycleItemAllowances(e, "M", "202403", "IS_OT"), Money(0));
  EXPECT_EQ(items::EarlierCycleItemAllowances(e, "", "202403", "IS_OT"), Money(0));
}

TEST(ItemBases, EarlierCycleAllowancesWithYearToDateRecords) {
  TBasesFixture fx;
  fx.Code("OTA", {{"IS_OT", "T"}});
  fx.Code("RDA", {{"IS_RD", "T"}});
  fx.Line("OTA", 1, 120, "M");
  fx.Line("RDA", 1, 30, "M");
  fx.Line("OTA", 2, 45, "S");
  fx.Line("OTA", 3, 500, "1");  // a cycle without a record
  fx.Ytd("M");
  fx.Ytd("S");
  TTrxEng& e = fx.Prepare("E1");
  EXPECT_EQ(items::EarlierCycleItemAllowances(e, "M", "202403", "IS_OT"), Money(120));
  EXPECT_EQ(items::EarlierCycleItemAllowances(e, "M", "202403", "IS_RD"), Money(30));
  // An empty cycle sums every cycle that has a record: 120 from "M" plus 45 from "S" gives 165.
  // The 500 of cycle "1" is left out because that cycle has no record.
  EXPECT_EQ(items::EarlierCycleItemAllowances(e, "", "202403", "IS_OT"), Money(165));
  // Only the end-month and special cycles look at the mid-month.
  e.FCycle = "M";
  EXPECT_EQ(items::EarlierCycleItemAllowances(e, "M", "202403", "IS_OT"), Money(0));
}

// The customer's own overtime base: the employee's miscellaneous figure and,
// outside the end-month cycle, the "TSRA" allowance in force; a quote in the
// employee code selects that employee's records and no one else's.
TEST(ItemBases, CustomerOvertimeBaseReadsOnlyTheEmployeesRecords) {
  TBasesFixture fx({}, "E'1");
  fx.AddEmployee("E2");
  fx.Header("E'1", "M");
  fx.Header("E2", "M");
  fx.Run.Company.Insert("EMPMISC", {{"EMP_NO", "E'1"}, {"NUMERIC1", 10.0}});
  fx.Run.Company.Insert("EMP_ALW", {{"EMP_NO", "E'1"}, {"ALLOW_CODE", "TSRA"}, {"ID", 1}, {"AMT", 200.0},
                                    {"START_MTH", 1}, {"START_YEAR", 2024}, {"END_MTH", 12}, {"END_YEAR", 2024}});
  fx.Run.Company.Insert("EMP_ALW", {{"EMP_NO", "E'1"}, {"ALLOW_CODE", "TSRA"}, {"ID", 2}, {"AMT", 999.0},
                                    {"START_MTH", 1}, {"START_YEAR", 2023}, {"END_MTH", 12}, {"END_YEAR", 2023}});
  fx.Run.Company.Insert("EMP_ALW", {{"EMP_NO", "E2"}, {"ALLOW_CODE", "TSRA"}, {"ID", 3}, {"AMT", 5000.0},
                                    {"START_MTH", 1}, {"START_YEAR", 2024}, {"END_MTH", 12}, {"END_YEAR", 2024}});
  // LibraryValues is shared between tests, so the profile code set here is cleared again at the
  // end. The failing EXPECTs before that point do not stop the test.
  host::LibraryValues().CustomerProfileCode = "PENTRIS";
  TTrxEng& e = fx.Prepare("E'1", "M");
  items::CollectItemBases(e, "");
  // The misc figure of 10 plus the 2024 TSRA of 200 gives 210. The 2023 record of 999 is not in
  // force and is left out.
  EXPECT_EQ(e.FOtBaseAllowances, Money(210));
  TTrxEng& other = fx.Prepare("E2", "M");
  items::CollectItemBases(other, "");
  // E2 has no misc record, so only its own TSRA of 5,000 counts, and E'1's figures do not leak in.
  EXPECT_EQ(other.FOtBaseAllowances, Money(5000));
  host::LibraryValues().CustomerProfileCode.clear();
}

}  // namespace
