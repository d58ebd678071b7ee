// Calls of the exported library, loaded with dlopen as the host does, with
// its windows answered by a scripted testing toolkit.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/CompanyFixture.h"

namespace {

using PayFormProc = void (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);

struct Call {
  std::string Mode = "NONCLEAR";
  std::string Operation;
  std::string Switches;
  std::string User = "ADMIN";
  int Year = 2024;
  int Month = 3;
  int Cycle = 1;
  std::string Customer;
  std::string Connect;
};

class ExportedLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Handle = dlopen(PAYRUN_BUILD_DIR "/bin/libpayrun.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(Handle, nullptr) << dlerror();
    PayForm = reinterpret_cast<PayFormProc>(dlsym(Handle, "DLLFmPayForm"));
    LastError = reinterpret_cast<const char* (*)()>(dlsym(Handle, "DLLLastError"));
    Init = reinterpret_cast<void (*)(std::intptr_t, std::intptr_t)>(dlsym(Handle, "DLLInitProc"));
    ASSERT_TRUE(PayForm && LastError && Init);
    Init(0, 0);
  }
  static void TearDownTestSuite() {
    if (Handle) dlclose(Handle);
  }

  void SetUp() override {
    FScript = FFixture.Path() + "/ui-script.txt";
    FRecord = FFixture.Path() + "/ui-record.txt";
    setenv("PAYRUN_UI", "testing", 1);
    setenv("PAYRUN_UI_SCRIPT", FScript.c_str(), 1);
    setenv("PAYRUN_UI_RECORD", FRecord.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PAYRUN_UI");
    unsetenv("PAYRUN_UI_SCRIPT");
    unsetenv("PAYRUN_UI_RECORD");
  }

  // Runs one call with the given script; returns DLLLastError().
  std::string Run(const Call& c, const std::string& script) {
    std::ofstream(FScript) << script;
    std::remove(FRecord.c_str());
    const std::string connect = c.Connect.empty() ? FFixture.Path() : c.Connect;
    auto t = [](const std::string& s) { return reinterpret_cast<std::intptr_t>(s.c_str()); };
    const std::string empty;
    PayForm(0, -1, 0, t(empty), t(empty), t(empty), t(empty), t(empty), t(empty), 0, t(c.User), c.Year, c.Month, 0,
            t(c.Mode), t(c.Operation), t(c.Switches), c.Year * 100 + c.Month, c.Cycle, t(c.Customer), t(empty),
            t(empty), t(empty), t(connect));
    return LastError();
  }
  std::string Record() {
    std::stringstream s;
    s << std::ifstream(FRecord).rdbuf();
    return s.str();
  }
  void CompanySetup(const char* year, const char* lock, const char* lockPeriod) {
    FFixture.Insert("PAYPARA1", {{"YEAR", year}, {"LOCK", lock}, {"LOCKPERIOD", lockPeriod}});
  }

  static inline void* Handle = nullptr;
  static inline PayFormProc PayForm = nullptr;
  static inline const char* (*LastError)() = nullptr;
  static inline void (*Init)(std::intptr_t, std::intptr_t) = nullptr;
  payrun::test::TCompanyFixture FFixture;
  std::string FScript, FRecord;
};

// The PDF drawing comes in its own plugin, loaded when a report is saved or
// printed: the exported library alone brings no font or drawing library.
TEST_F(ExportedLibrary, BringsNoFontOrDrawingLibrary) {
  for (const char* library : {"libfontconfig.so.1", "libcairo.so.2", "libpangocairo-1.0.so.0"})
    EXPECT_EQ(dlopen(library, RTLD_LAZY | RTLD_NOLOAD), nullptr) << library;
}

TEST_F(ExportedLibrary, MissingCompanySetupRefusesTheRunAndTellsTheHost) {
  std::string error = Run({.Mode = "TRANSFER", .Year = 2025}, "box OK Company Setup\n");
  EXPECT_EQ(error, "Operation Aborted! Company Setup for Year: 2025 DID NOT EXIST!");
  EXPECT_NE(Record().find("box Plain OK |Operation Aborted! Company Setup for Year: 2025 DID NOT EXIST!"),
            std::string::npos)
      << Record();
  EXPECT_EQ(Record().find("form "), std::string::npos);
}

TEST_F(ExportedLibrary, LockedPeriodIsRefusedUpToTheLockPeriod) {
  CompanySetup("2024", "T", "202403");
  EXPECT_EQ(Run({.Month = 3}, "box OK LOCKED\n"), "Operation Aborted! Database Period : 202403 LOCKED!");
  EXPECT_EQ(Run({.Month = 4}, "modal FormMain press BitBtnCancel\n"), "");
  EXPECT_NE(Record().find("form FormMain modal Cancel Period Initialize"), std::string::npos) << Record();
}

TEST_F(ExportedLibrary, NonClearShowsThePayRunWindowWithItsCycleCaption) {
  CompanySetup("2024", "F", "");
  EXPECT_EQ(Run({.Mode = "NONCLEAR", .Cycle = 1}, "modal FormMain select cboProcessCycle S; press BitBtnCancel\n"), "");
  std::string record = Record();
  EXPECT_NE(record.find("control FormMain.Panel1 Caption=Transfer Pay Transaction for End Month"), std::string::npos)
      << record;
  EXPECT_NE(record.find("control FormMain.cboProcessCycle Enabled=true"), std::string::npos) << record;
}

TEST_F(ExportedLibrary, UnknownTransferCycleShowsTheThreeLineErrorThenTheWindow) {
  CompanySetup("2024", "F", "");
  EXPECT_EQ(Run({.Mode = "TRANSFER", .Cycle = 0}, "box OK EditCycle\nmodal FormMain press BitBtnCancel\n"), "");
  EXPECT_NE(Record().find("box Error OK |Error: \\nEditCycle = \"0\" Pay Cycle not defined.\\nCycle = \"\" Pay Cycle "
                          "will be use as default cycle."),
            std::string::npos)
      << Record();
}

TEST_F(ExportedLibrary, UnattendedRunsNeverShowTheWindow) {
  CompanySetup("2024", "F", "");
  // A company without employees: the run ends at once; the run log waits
  // for the person except in the unattended profiles.
  EXPECT_EQ(Run({.Mode = "NONCLEAR2"}, "modal FormInit press BitBtnClose\n"), "");
  EXPECT_EQ(Record().find("form FormMain"), std::string::npos) << Record();
  EXPECT_EQ(Run({.Mode = "TRANSFER", .Operation = "YTD_IMPORT", .Cycle = 3}, ""), "");
  EXPECT_EQ(Record().find("form FormMain"), std::string::npos) << Record();
}

TEST_F(ExportedLibrary, BadCallsEndWithAClearMessage) {
  CompanySetup("2024", "F", "");
  struct Case {
    Call call;
    std::string error;
  } cases[] = {
      {{.Connect = "/nonexistent/acme.db"}, "Company database not found: /nonexistent/acme.db"},
      {{.Month = 13}, "Invalid argument to date encode: year 2024, month 13, day 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.call, "box OK\n"), c.error);
    EXPECT_NE(Record().find("box Error OK |" + c.error), std::string::npos) << Record();
  }
  // Any other run mode connects, opens nothing and ends normally.
  EXPECT_EQ(Run({.Mode = "REPORT"}, ""), "");
  EXPECT_EQ(Record(), "");
  setenv("PAYRUN_UI", "fancy", 1);
  EXPECT_EQ(Run({}, ""), "PAYRUN_UI must be console, none or testing, not 'fancy'");
}

TEST_F(ExportedLibrary, WithheldOpensTheServicePointWindowWhichRefusesUnsetCodes) {
  // A company whose PAYPARA names none of the four withholding codes.
  CompanySetup("2024", "F", "");
  FFixture.Insert("PAYPARA", {{"VERSION", 19.0}});
  EXPECT_EQ(Run({.Mode = "WITHHELD"},
                "modal ServPoint press Button2; input PageControl1 1; press Button1; "
                "press BitBtnClose\nbox OK\nbox OK\n"),
            "");
  const std::string record = Record();
  EXPECT_NE(record.find("form ServPoint modal Cancel Staff Salary & Service Point"), std::string::npos) << record;
  EXPECT_NE(record.find("box Error OK |Invalid  Deduction Code\n"), std::string::npos) << record;
  EXPECT_NE(record.find("box Error OK |INVALID DEDUCTION CODE \n"), std::string::npos) << record;
  EXPECT_NE(record.find("control ServPoint.EditRefundPeriod Text=202403"), std::string::npos) << record;
  EXPECT_EQ(record.find("form FormMain"), std::string::npos) << record;
  EXPECT_EQ(record.find("failure"), std::string::npos) << record;
}

TEST_F(ExportedLibrary, WithheldWithholdsOpensTheDeductionRunAndPreviewsItsReport) {
  CompanySetup("2024", "F", "");
  FFixture.Insert("PAYPARA", {{"VERSION", 19.0}, {"SERV_DEC_CODE1", "SALWH"}});
  FFixture.Insert("ALLOWNCE", {{"ALLOW_CODE", "SALWH"}, {"YEAR", "2024"}, {"DESC", "Salary withheld"}});
  FFixture.Insert("CODE", {{"CODE", "G10"}, {"CATEGORY", "JOB"}, {"DAY", 10.0}});
  FFixture.Insert("EMPLOYEE", {{"EMP_NO", "E001"}, {"EMP_NAME", "Aminah"}, {"JOB_GRADE_CODE", "G10"}});
  FFixture.Insert("EMPSERV", {{"EMP_NO", "E001"}, {"USERID", "ADMIN"}, {"NEW_SALARY", 3000.0}});
  FFixture.Insert("P_HTRX", {{"EMPCODE", "E001"}, {"PERIOD", "202403"}, {"CYCLE", "E"}});
  EXPECT_EQ(Run({.Mode = "WITHHELD"},
                "modal ServPoint input PageControl1 1; press Button1; press BitBtnClose\n"
                "modal FormMain press BitBtnCancel\n"),
            "");
  const std::string record = Record();
  EXPECT_NE(record.find("form FormMain modal Cancel"), std::string::npos) << record;
  // The window's own start-up names the cycle: the end-month run.
  EXPECT_NE(record.find("control FormMain.Panel1 Caption=Transfer Pay Transaction for End Month"), std::string::npos)
      << record;
  EXPECT_NE(record.find("preview Staff Salary & Service Point Deduction Report"), std::string::npos) << record;
  EXPECT_NE(record.find("Salary withheld"), std::string::npos) << record;
  EXPECT_DOUBLE_EQ(FFixture.Value("S_WITHHOLD", "AMOUNT", {{"EMP_NO", "E001"}}).AsDouble(), 300.0);
  EXPECT_DOUBLE_EQ(FFixture.Value("TABLE_REF", "VALUE", {{"EMP_NO", "E001"}}).AsDouble(), -300.0);
}

}  // namespace
