/*
 * Tests of the host data module on a company database fixture. They cover what its construction
 * reads into the shared LibraryValues, the date format taken from the year's PAYPARA1 row, the
 * CUSTOM and GLPARA lookups, the error log and the statutory queries. SetUp writes the PAYPARA row
 * the module needs, resets LibraryValues to defaults and sets the user to ADMIN. The module is
 * built lazily on first use, so a test can write the ini file or its rows first. Lookups are
 * expected to leave their tables and queries closed afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

using namespace payrun::host;
using payrun::platform::db::TQuery;
using payrun::platform::db::TTable;
using payrun::platform::rtl::EDatabaseError;
using payrun::platform::rtl::EncodeDate;
using payrun::test::TCompanyFixture;

namespace {

// A company database with its PAYPARA row, and the run context on it.
class RunContext : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a PAYPARA table the constructor throws, as tested below; VERSION and DBVERSION come
    // back as the two database versions.
    FFixture.Insert("PAYPARA", {{"VERSION", 19.5}, {"DBVERSION", 20190101.0}});
    // LibraryValues is shared across tests, so each test starts from a default-constructed value.
    LibraryValues() = TLibraryValues();
    LibraryValues().UserId = "ADMIN";
  }
  TDataModule1& Module() {
    // The ini path lies in the fixture's folder, so settings a test writes there before the first
    // call are read.
    if (!FModule) FModule = std::make_unique<TDataModule1>(FFixture.Path(), FFixture.Path() + "/ORVIK.ini");
    return *FModule;
  }
  TCompanyFixture FFixture;
  std::unique_ptr<TDataModule1> FModule;
};

}  // namespace

TEST_F(RunContext, CreationReadsTheDatabaseVersionsAndSettings) {
  // The ini is written before Module() builds the module.
  std::ofstream(FFixture.Path() + "/ORVIK.ini") << "[PATH]\nTempDir=" << FFixture.Path() << "/tmp\nDIR=/opt/payroll\n";
  Module();
  EXPECT_EQ(LibraryValues().DbVersion.ToDouble(), 19.5);
  EXPECT_EQ(LibraryValues().DbStructureVersion.ToDouble(), 20190101.0);
  // Folders come back with a trailing slash, and the share folder is the DIR folder plus
  // SHARE_FOLDER.
  EXPECT_EQ(LibraryValues().TempFolder, FFixture.Path() + "/tmp/");
  EXPECT_EQ(LibraryValues().AppFolder, "/opt/payroll/");
  EXPECT_EQ(LibraryValues().ShareFolder, "/opt/payroll/SHARE_FOLDER/");
  // With no PAYPARA1 row the connection's date format is "dd/mm/yyyy".
  EXPECT_EQ(Module().AdsConnection1.DateFormat(), "dd/mm/yyyy");
}

TEST(RunContextErrors, PathThatIsNotACompanyDatabaseIsNamed) {
  // Empty gives a database without the PAYPARA table.
  TCompanyFixture empty(TCompanyFixture::Empty);
  try {
    TDataModule1 module(empty.Path(), "/nonexistent/ORVIK.ini");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "Not a company database: " + empty.Path() + " has no table PAYPARA");
  }
  // A missing folder fails with the same exception type.
  EXPECT_THROW(TDataModule1("/nonexistent/company", "/nonexistent/ORVIK.ini"), EDatabaseError);
}

TEST_F(RunContext, DateFormatFollowsTheYearsCompanyParameters) {
  FFixture.Insert("PAYPARA1", {{"YEAR", "2024"}, {"G_DATEFORMAT", "MM/DD/YYYY"}});
  FFixture.Insert("PAYPARA1", {{"YEAR", "2025"}, {"G_DATEFORMAT", "DD/MM/YYYY"}});
  struct Case {
    int year;
    const char* format;
  } cases[] = {{2024, "MM/DD/CCYY"}, {2025, "dd/mm/yyyy"}, {2026, "DD/MM/CCYY"}};
  // 2024's "MM/DD/YYYY" becomes "MM/DD/CCYY", 2025's "DD/MM/YYYY" becomes "dd/mm/yyyy", and 2026,
  // which has no row, gets "DD/MM/CCYY"; a fresh module per case means no format carries over.
  for (const Case& c : cases) {
    TDataModule1 module(FFixture.Path(), "/nonexistent/ORVIK.ini");
    module.ApplyDateFormat(c.year);
    EXPECT_EQ(module.AdsConnection1.DateFormat(), c.format) << c.year;
  }
}

TEST_F(RunContext, CustomSettingsLetterCaseRules) {
  // The LUM5TRF program is matched in any letter case, and its parameter is stored in upper case.
  FFixture.Insert("CUSTOM", {{"PROGRAM", "LUM5TRF"}, {"PARAMETER", "wexo"}});
  FFixture.Insert("CUSTOM", {{"PROGRAM", "lum5trf"}, {"PARAMETER", "Marlott"}});
  FFixture.Insert("CUSTOM", {{"PROGRAM", "CUSTOMID1"}, {"PARAMETER", "PRORATE_SP_RUN"}, {"PARAMETER_VALUE", "T"}});
  FFixture.Insert("CUSTOM", {{"PROGRAM", "customid6"}, {"PARAMETER", "OFFSHORE"}});
  FFixture.Insert("CUSTOM", {{"PROGRAM", "CUSTOMID"}, {"PARAMETER", "FIRST"}});
  FFixture.Insert("CUSTOM", {{"PROGRAM", "CUSTOMID9"}, {"PARAMETER", "TENTH"}});
  FFixture.Insert("CUSTOM", {{"PROGRAM", "SPOINT"}, {"PARAMETER", "OTHER MODULE"}});
  Module().ReadCustomSettings();
  const TLibraryValues& v = LibraryValues();
  EXPECT_EQ(v.CustomerProfileCode, "MARLOTT");  // both rows match, the later wins
  // A bare CUSTOMID fills slot 0 and CUSTOMID1 to CUSTOMID9 fill the slot of their digit; rows of
  // other programs such as SPOINT are skipped.
  EXPECT_EQ(v.CustomIds[0], "FIRST");
  EXPECT_EQ(v.CustomIds[1], "PRORATE_SP_RUN");
  EXPECT_EQ(v.CustomIdValues[1], "T");
  EXPECT_EQ(v.CustomIds[6], "");  // "customid6" in lower case is not a custom id row
  EXPECT_EQ(v.CustomIds[9], "TENTH");
}

TEST_F(RunContext, CustomLookups) {
  FFixture.Insert("CUSTOM", {{"PROGRAM", "ECLAIM"}, {"MODULE", "ECLAIM"}, {"PARAMETER", "ECLAIM"},
                             {"PARAMETER_VALUE", "  T  "}, {"DESC", " claims "}});
  FFixture.Insert("CUSTOM", {{"PROGRAM", "X"}, {"MODULE", "PAYROLL"}, {"PARAMETER", "O'NEIL"}, {"PARAMETER_VALUE", "Q"}});
  // CustomSetting looks a value up by module and parameter and trims it; a missing pair gives "".
  EXPECT_EQ(Module().CustomSetting("ECLAIM", "ECLAIM"), "T");
  EXPECT_EQ(Module().CustomSetting("PAYROLL", "STAFF_PURCHASE"), "");
  // Names are values, not SQL: a quote is just a character.
  EXPECT_EQ(Module().CustomSetting("PAYROLL", "O'NEIL"), "Q");
  // A quote in the module name does not widen the match.
  EXPECT_EQ(Module().CustomSetting("PAYROLL' OR '1'='1", "X"), "");
  TCustomId record = Module().CustomRecord("ECLAIM");
  // CustomRecord trims DESC and PARAMETER_VALUE; the bare program gets Id 0, and an unknown
  // program gives an empty record.
  EXPECT_EQ(record.Id, 0);
  EXPECT_EQ(record.DESC, "claims");
  EXPECT_EQ(record.PARAMETER_VALUE, "T");
  EXPECT_EQ(Module().CustomRecord("NONE").PROGRAM, "");
  // The setting query is closed after the lookups.
  EXPECT_FALSE(Module().adsqrySetting.Active());
  EXPECT_TRUE(Module().HasCustomProgram(Module().TableCustom, "ECLAIM"));
  // Program names are matched case-sensitively here.
  EXPECT_FALSE(Module().HasCustomProgram(Module().TableCustom, "eclaim"));
}

TEST_F(RunContext, GlParameterIsTrimmedAndTheTableClosedAfterwards) {
  FFixture.Insert("GLPARA", {{"CODE", "INTERFAC"}, {"KEY", "COMPID"}, {"PARAMETER", "  ACME01 "}});
  // The parameter comes back trimmed, and AdsTblPara is closed after both a hit and a miss.
  EXPECT_EQ(Module().GlParameter("INTERFAC", "COMPID"), "ACME01");
  EXPECT_FALSE(Module().AdsTblPara.Active());
  EXPECT_EQ(Module().GlParameter("INTERFAC", "NONE"), "");
  EXPECT_FALSE(Module().AdsTblPara.Active());
}

TEST_F(RunContext, ErrorLogKeepsOneRowPerMessageAndIsClearedPerUser) {
  FFixture.Insert("ERRORLOG", {{"USERID", "OTHER"}, {"MSG", "kept"}});
  TQuery log(&Module().AdsConnection1);
  log.SQL().Add("SELECT * FROM ERRORLOG WHERE USERID=:USERID");
  // Writing the same message twice leaves one row; a file name is appended as " Filename : X.DBF",
  // which makes a separate message.
  Module().WriteErrorLog(log, "Employee# E001 - no pay group", 0);
  Module().WriteErrorLog(log, "Employee# E001 - no pay group", 0);
  Module().WriteErrorLog(log, "Employee# E001 - no pay group", 0, "X.DBF");
  EXPECT_EQ(FFixture.Count("ERRORLOG", {{"USERID", "ADMIN"}}), 2);
  EXPECT_EQ(FFixture.Count("ERRORLOG", {{"MSG", "Employee# E001 - no pay group Filename : X.DBF"}}), 1);
  // Each written row gets a creation date.
  EXPECT_FALSE(FFixture.Value("ERRORLOG", "CreateDate", {{"USERID", "ADMIN"}}).IsNull());
  // Clearing removes only the current user's rows, so the OTHER row stays.
  Module().ClearErrorLog(log);
  EXPECT_EQ(FFixture.Count("ERRORLOG", {{"USERID", "ADMIN"}}), 0);
  EXPECT_EQ(FFixture.Count("ERRORLOG"), 1);
}

TEST_F(RunContext, RefundCodesAndLeaveYears) {
  FFixture.Insert("PCBREF_TBL", {{"YEAR", "2024"}, {"REFUND_CODE", "SOC24"}, {"GROUP_CODE", "SOCSO"}});
  FFixture.Insert("PCBREF_TBL", {{"YEAR", "2025"}, {"REFUND_CODE", "SP25"}, {"GROUP_CODE", "SPOUSE"}});
  FFixture.Insert("LEAVESET", {{"PERIOD", "2023"}, {"START_DATE", EncodeDate(2023, 4, 1)}, {"END_DATE", EncodeDate(2024, 3, 31)}});
  FFixture.Insert("LEAVESET", {{"PERIOD", "2024"}, {"START_DATE", EncodeDate(2024, 4, 1)}, {"END_DATE", EncodeDate(2025, 3, 31)}});
  TTable refunds(&Module().AdsConnection1);
  refunds.SetTableName("PCBREF_TBL");
  refunds.Open();
  // Refund codes are looked up by year and group: 2024 has a SOCSO code, while 2025 has only a
  // SPOUSE one.
  EXPECT_EQ(Module().SocsoRefundCode(2024, refunds), "SOC24");
  EXPECT_EQ(Module().SocsoRefundCode(2025, refunds), "");
  EXPECT_EQ(Module().SpouseRefundCode(2025, refunds), "SP25");

  TTable leave(&Module().AdsConnection1);
  leave.SetTableName("LEAVESET");
  leave.Open();
  struct Case {
    const char* period;
    const char* year;
  } cases[] = {{"202403", "2023"}, {"202404", "2024"}, {"202503", "2024"}, {"202504", "unchanged"}};
  // A YYYYMM period maps to the LEAVESET period whose dates contain it, e.g. 202403 falls in 1
  // April 2023 to 31 March 2024 and gives "2023"; a month outside every range leaves the result as
  // it was.
  for (const Case& c : cases) {
    std::string result = "unchanged";
    Module().LeavePeriodOf(leave, c.period, result);
    EXPECT_EQ(result, c.year) << c.period;
  }
}

TEST_F(RunContext, StatutoryQueriesRunOnACompanyDatabase) {
  FFixture.Insert("EMPLOYEE", {{"EMP_NO", "E001"}, {"SOCSO_CLASS", 1.0}, {"FUND_LEVY", "F1"}});
  TDataModule1& m = Module();
  m.BuildStatutoryQueries();
  // Building a second time must neither fail nor break the queries.
  m.BuildStatutoryQueries();  // idempotent
  TQuery* queries[] = {&m.qEmpTP1,         &m.qEmpTP3,         &m.qEmpChild,       &m.qChildRate,
                       &m.qTaxExemMax,     &m.qTP2MonthlyAmt,  &m.qTaxExemAccum,   &m.qAccumRelief,
                       &m.qAccumTaxwage,   &m.qAccumELP,       &m.qAccumZakat,     &m.qAccumPCB,
                       &m.qTaxRefundCurrent, &m.qTaxRefundMax, &m.qTaxRefundAccum, &m.qTP1Relief,
                       &m.qTP1Zakat,       &m.qXPCB,           &m.qEmpStatutory};
  for (TQuery* q : queries) {
    // Every parameter gets E001 whatever its name, so each query's SQL is checked against the
    // company tables.
    for (const auto& p : q->Params()) p->SetAsString("E001");
    EXPECT_NO_THROW(q->Open()) << q->SQL().Text();
    q->Close();
  }
  m.qEmpStatutory.ParamByName("EMP_NO").SetAsString("E001");
  m.qEmpStatutory.Open();
  // The statutory employee query returns the employee's FUND_LEVY.
  EXPECT_EQ(m.qEmpStatutory.FieldByName("FUND_LEVY").AsString(), "F1");
}
