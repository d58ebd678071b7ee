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

// Each run has transfer rows for the employees employed in its month: every
// one at the end of the month, the semi-monthly ones in mid-month.
TEST(DemoCompany, EachRunHasTransferRowsForTheEmployeesItShouldProcess) {
  TCompanyFixture fx;
  BuildDemoCompany(fx.Connection(), "DEMO");
  SetDemoInputs(fx.Connection(), "DEMO", "202501", "E");
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"EMP_NO", "E013"}}), 0);  // hired in February
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"EMP_NO", "E025"}}), 0);  // hired in March
  SetDemoInputs(fx.Connection(), "DEMO", "202503", "E");
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"EMP_NO", "E010"}, {"FIELD", "BONUS"}}), 1);
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"EMP_NO", "E014"}}), 1);  // leaves on 14 March
  EXPECT_EQ(fx.Count("TABLE_REF", {{"USERID", "DEMO"}, {"FIELD", "ISLOCK"}}), 25 - 12);  // those without inputs
  SetDemoInputs(fx.Connection(), "DEMO", "202503", "M");
  const auto mid = ReadRows(fx.Connection(), TableDefinition("TABLE_REF"), {{"USERID", "DEMO"}});
  ASSERT_EQ(mid.Rows.size(), 1u);  // the semi-monthly employee only, replacing the end-month rows
  EXPECT_EQ(mid.Rows[0][1], "P_DTRXAW");
}

}  // namespace
}  // namespace payrun::app
