#include <gtest/gtest.h>

#include <string>

#include "DemoCompany.h"
#include "TableRows.h"
#include "support/CompanyFixture.h"

namespace payrun::app {
namespace {

using test::TCompanyFixture;

TEST(DemoCompany, EveryDemoFileFitsItsTableAndEachEmployeeGetsSalaryServiceAndCalendar) {
  TCompanyFixture fx;
  BuildDemoCompany(fx.Connection(), "DEMO");
  EXPECT_EQ(fx.Count("EMPLOYEE"), 25);
  EXPECT_EQ(fx.Count("EMPSERV", {{"USERID", "DEMO"}}), 25);
  EXPECT_EQ(fx.Count("EMP_PROS"), 26);  // hiring of each, and one increase
  EXPECT_EQ(fx.Count("EMP_CLD", {{"EMP_NO", "E001"}}), 365);
  EXPECT_EQ(fx.Value("EMP_CLD", "WORKCODE", {{"EMP_NO", "E001"}, {"DATE", "2025-03-01"}}).AsString(), "H");  // Saturday
  EXPECT_EQ(fx.Value("EMP_CLD", "WORKCODE", {{"EMP_NO", "E001"}, {"DATE", "2025-03-02"}}).AsString(), "O");  // Sunday
  EXPECT_EQ(fx.Value("EMP_CLD", "WORKCODE", {{"EMP_NO", "E001"}, {"DATE", "2025-03-03"}}).AsString(), "F");
}

// Each run has transfer rows for the employees it should process; a
// monthly-paid employee's header gets the basic pay of the cycle, prorated
// by calendar days for a leaver, a joiner and a salary change.
TEST(DemoCompany, EachRunHasTransferRowsForTheEmployeesItShouldProcess) {
  TCompanyFixture fx;
  BuildDemoCompany(fx.Connection(), "DEMO");
  auto basic = [&](const char* emp) {
    return fx.Value("TABLE_REF", "VALUE", {{"USERID", "DEMO"}, {"EMP_NO", emp}, {"FIELD", "BASIC"}}).AsDouble();
  };
  SetDemoInputs(fx.Connection(), "DEMO", "202501", "E");
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"EMP_NO", "E013"}}), 0);  // hired in February
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"EMP_NO", "E025"}}), 0);  // hired in March
  SetDemoInputs(fx.Connection(), "DEMO", "202503", "E");
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"EMP_NO", "E010"}, {"FIELD", "BONUS"}}), 1);
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"FIELD", "BASIC"}}), 23);  // all but the daily and hourly
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"FIELD", "ISLOCK"}}), 0);
  EXPECT_DOUBLE_EQ(basic("E001"), 4800);
  EXPECT_DOUBLE_EQ(basic("E014"), 1896.77);  // left on 14 March: 4,200 x 14 / 31
  EXPECT_DOUBLE_EQ(basic("E025"), 645.16);   // joined on 24 March: 2,500 x 8 / 31
  EXPECT_DOUBLE_EQ(basic("E009"), 3654.84);  // 3,500 to the 15th, 3,800 from the 16th
  EXPECT_DOUBLE_EQ(basic("E005"), 1600);     // the semi-monthly rest of 3,200
  SetDemoInputs(fx.Connection(), "DEMO", "202503", "M");
  const auto mid = ReadRows(fx.Connection(), TableDefinition("TABLE_REF"), {{"USERID", "DEMO"}});
  ASSERT_EQ(mid.Rows.size(), 2u);  // the semi-monthly employee only, replacing the end-month rows
  EXPECT_DOUBLE_EQ(basic("E005"), 1600);  // 50 % in the mid-month cycle
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"EMP_NO", "E005"}, {"FIELD", "MEAL"}}), 1);
}

}  // namespace
}  // namespace payrun::app
