/*
 * Exercises the main pay-run window TFormMain against a company database and a scripted UI
 * toolkit. The tests cover creation captions, how start-up sets the cycle list's enabled state and
 * caption from run mode, switches and cycle, the period lock check, reading the profile code, the
 * batch summary SQL and the title double-click. Form() creates the data module and form lazily, so
 * a test can insert company rows before the form reads them. Modal windows, message boxes and
 * their answers are scripted on FToolkit before the call that shows them.
 */
#include <gtest/gtest.h>

#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "payrun/FormMain.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"
#include "support/CompanyFixture.h"

using namespace payrun;
using platform::ui::mrCancel;
using platform::ui::mrOk;
using platform::ui::TModalScript;

namespace {

class PayRunWindow : public ::testing::Test {
 protected:
  // LibraryValues() is shared by the whole process, so it is reset before each test; otherwise a
  // profile code set by one test would carry into the next.
  void SetUp() override { host::LibraryValues() = host::TLibraryValues(); }
  front::TFormMain& Form() {
    // Built on the fixture's database path, with an ini path that does not exist.
    if (!FContext) FContext = std::make_unique<host::TDataModule1>(FFixture.Path(), "/nonexistent/ORVIK.ini");
    // Created once per test and reused, so the loop tests overwrite every field they check before
    // each case.
    if (!FForm) FForm = platform::ui::CreateForm<front::TFormMain>(*FContext);
    return *FForm;
  }
  // Members are destroyed in reverse order, so the form and data module go before the toolkit
  // scope, the toolkit and the fixture.
  test::TCompanyFixture FFixture;
  platform::ui::TTestingToolkit FToolkit;
  platform::ui::TToolkitScope FScope{FToolkit};
  std::unique_ptr<host::TDataModule1> FContext;
  std::unique_ptr<front::TFormMain> FForm;
};

}  // namespace

TEST_F(PayRunWindow, CreationSetsTheVersionAndThreeCycles) {
  front::TFormMain& f = Form();
  EXPECT_EQ(f.Caption(), "Period Initialize");
  EXPECT_EQ(f.Label1->Caption(), "version. 19.0.1 (PCB2025)");
  // Each item is a caption, a tab, then the cycle code; the ASSERT stops the indexing below from
  // running on a shorter list.
  ASSERT_EQ(f.cboProcessCycle->Items().Count(), 3);
  EXPECT_EQ(f.cboProcessCycle->Items()[0], "Mid Month\tM");
  EXPECT_EQ(f.cboProcessCycle->Items()[1], "End Month\tE");
  EXPECT_EQ(f.cboProcessCycle->Items()[2], "Special Run\tS");
}

TEST_F(PayRunWindow, StartUpSelectsTheCycleAndEnablesTheListByMode) {
  struct Case {
    const char* rawMode;
    const char* switches;
    const char* cycle;
    bool enabled;
    const char* caption;
  } cases[] = {
      {"TRANSFER", "TTTTTT", "S", false, "Transfer Pay Transaction for Special Period"},
      {"TRANSFER", "ORVIK", "E", true, "Transfer Pay Transaction for End Month"},
      {"NONCLEAR", "", "M", true, "Transfer Pay Transaction for Mid Month"},
      {"NONCLEAR2", "", "E", true, "Transfer Pay Transaction for End Month"},
      {"CUST", "", "M", false, "Transfer Pay Transaction for Mid Month"},
      // Cycles the list does not offer are kept, with their own caption.
      {"TRANSFER", "", "B", false, "Transfer Pay Transaction for Bonus Period"},
      {"TRANSFER", "", "X", false, "Transfer Pay Transaction for Extra Period"},
  };
  // In every case the cycle set before start-up is kept, and the caption follows it. Whether the
  // list is enabled depends on mode and switches: TRANSFER with "TTTTTT" disables it, while CUST
  // is disabled with empty switches.
  for (const Case& c : cases) {
    front::TFormMain& f = Form();
    f.ParamBlock.RunMode = c.rawMode;
    f.ParamBlock.Switches = c.switches;
    f.Cycle = c.cycle;
    // Pressing Cancel closes the window after start-up has run, so ShowModal returns mrCancel.
    FToolkit.ScriptModal("FormMain", TModalScript().Press("BitBtnCancel"));
    EXPECT_EQ(f.ShowModal(), mrCancel);
    SCOPED_TRACE(std::string(c.rawMode) + "/" + c.cycle);
    EXPECT_EQ(f.cboProcessCycle->Enabled(), c.enabled);
    EXPECT_EQ(f.Panel1->Caption(), c.caption);
    EXPECT_EQ(f.Cycle, c.cycle);
  }
}

TEST_F(PayRunWindow, ChoosingACycleSetsCycleAndCaption) {
  front::TFormMain& f = Form();
  f.ParamBlock.RunMode = "NONCLEAR";
  f.Cycle = "E";
  // Selecting "S" changes Cycle from "E" and the caption before Cancel closes the window.
  FToolkit.ScriptModal("FormMain", TModalScript().Select("cboProcessCycle", "S").Press("BitBtnCancel"));
  f.ShowModal();
  EXPECT_EQ(f.Cycle, "S");
  EXPECT_EQ(f.Panel1->Caption(), "Transfer Pay Transaction for Special Period");
  // CycleCaption is static and also names codes the list does not offer.
  EXPECT_EQ(front::TFormMain::CycleCaption("C"), "Transfer Pay Transaction for 1st Claim Run");
  EXPECT_EQ(front::TFormMain::CycleCaption("D"), "Transfer Pay Transaction for 2nd Claim Run");
  EXPECT_EQ(front::TFormMain::CycleCaption("3"), "Transfer Pay Transaction for Week 3 Cycle");
}

// Year 2024 is locked up to 202403, so 202401 and 202403 are refused and 202404 is allowed. Year
// 2025 is unlocked, and 2026 has no row at all.
TEST_F(PayRunWindow, PeriodLockCheck) {
  FFixture.Insert("PAYPARA1", {{"YEAR", "2024"}, {"LOCK", "T"}, {"LOCKPERIOD", "202403"}});
  FFixture.Insert("PAYPARA1", {{"YEAR", "2025"}, {"LOCK", "F"}, {"LOCKPERIOD", "202512"}});
  struct Case {
    const char* year;
    const char* period;
    const char* refusal;  // empty: allowed
  } cases[] = {
      {"2024", "202403", "Operation Aborted! Database Period : 202403 LOCKED!"},
      {"2024", "202401", "Operation Aborted! Database Period : 202401 LOCKED!"},
      {"2024", "202404", ""},
      {"2025", "202501", ""},
      {"2026", "202601", "Operation Aborted! Company Setup for Year: 2026 DID NOT EXIST!"},
  };
  for (const Case& c : cases) {
    // Clears the boxes of the previous case so the count below covers this case only.
    FToolkit.Reset();
    std::string refusal = c.refusal;
    // A refusal must appear as exactly one box with this text, and an allowed period must show
    // none.
    if (!refusal.empty()) FToolkit.AnswerMessageBox(mrOk, refusal);
    // CheckPeriodLock returns true when the period is refused.
    EXPECT_EQ(Form().CheckPeriodLock(c.year, c.period), !refusal.empty()) << c.period;
    EXPECT_EQ(FToolkit.MessageBoxes().size(), refusal.empty() ? 0u : 1u) << c.period;
    // The lock query is closed again after each check.
    EXPECT_FALSE(Form().qryLockCheck.Active());
  }
}

TEST_F(PayRunWindow, ProfileCodeComesFromTheLastLum5trfRow) {
  FFixture.Insert("CUSTOM", {{"PROGRAM", "LUM5TRF"}, {"PARAMETER", "wexo"}});
  // The program names differ only in case; the result is this second row's parameter in upper
  // case, replacing the preset "YUL".
  FFixture.Insert("CUSTOM", {{"PROGRAM", "Lum5Trf"}, {"PARAMETER", "korvale"}});
  host::LibraryValues().CustomerProfileCode = "YUL";
  Form().ReadProfileCode();
  EXPECT_EQ(host::LibraryValues().CustomerProfileCode, "KORVALE");
  EXPECT_FALSE(Form().tblCustom.Active());
}

// The two rows share one key, so OT1 sums to 2.5 + 1.5 = 4.0 and PAYDAY to 20 + 2 = 22 when that
// column is in the query.
TEST_F(PayRunWindow, BatchSummaryQuerySumsPayDaysOnlyInCustAndNonClearRuns) {
  FFixture.Insert("OTSHIFTREST", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"USERID", "CUSTXX"},
                                  {"OT1", 2.5}, {"PAYDAY", 20.0}});
  FFixture.Insert("OTSHIFTREST", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"USERID", "CUSTXX"},
                                  {"OT1", 1.5}, {"PAYDAY", 2.0}});
  for (const char* mode : {"CUST", "NONCLEAR", "TRANSFER", ""}) {
    front::TFormMain& f = Form();
    // Includes an empty mode, which like TRANSFER leaves PAYDAY out of the query.
    f.RunMode = mode;
    f.BuildBatchQuery();
    bool withPayDay = std::string(mode) == "CUST" || std::string(mode) == "NONCLEAR";
    // Checks the query's text for the exact PAYDAY column line, spaces included.
    EXPECT_EQ(f.qryBatchSummary.SQL().Text().find("  SUM( PAYDAY ) AS PAYDAY, ") != std::string::npos, withPayDay)
        << mode;
    f.qryBatchSummary.ParamByName("PERIOD").SetAsString("202403");
    f.qryBatchSummary.ParamByName("EMPCODE").SetAsString("E001");
    f.qryBatchSummary.ParamByName("CYCLE").SetAsString("E");
    f.qryBatchSummary.ParamByName("CUSERID").SetAsString("CUSTXX");
    f.qryBatchSummary.Open();
    EXPECT_DOUBLE_EQ(f.qryBatchSummary.FieldByName("OT1").AsFloat(), 4.0) << mode;
    if (withPayDay) {
      EXPECT_DOUBLE_EQ(f.qryBatchSummary.FieldByName("PAYDAY").AsFloat(), 22.0);
    }
    // Closed so the next mode can rebuild the SQL.
    f.qryBatchSummary.Close();
  }
}

TEST_F(PayRunWindow, DoubleClickOnTheTitleShowsTheOperation) {
  Form().Operation = "BAT";
  FToolkit.AnswerMessageBox(mrOk, "Debug: Operation = BAT");
  Form().Panel1->OnDblClick();
  // Fails if the scripted debug box was not shown.
  FToolkit.VerifyDone();
}
