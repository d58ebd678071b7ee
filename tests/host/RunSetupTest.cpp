#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/Crypto.h"
#include "host/RunModes.h"
#include "host/RunParameters.h"
#include "host/SettingsFile.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun::host;
using payrun::platform::rtl::Currency;
using payrun::platform::rtl::EPayrunError;

TEST(ParamBlock, DecodesTheSlotsOfTheCall) {
  std::intptr_t args[23] = {};
  const char* user = "ADMIN";
  const char* mode = "TRANSFER";
  args[0] = 0x1234;
  args[1] = 0x1FFFF;  // low 16 bits: -1, the default printer
  args[5] = reinterpret_cast<std::intptr_t>("AND EMPLOYEE.PAY_GROUP = 'A'");
  args[10] = reinterpret_cast<std::intptr_t>(user);
  args[11] = 2024;
  args[12] = 0x10003;  // low 16 bits: 3
  args[14] = reinterpret_cast<std::intptr_t>(mode);
  args[17] = 202403;
  args[18] = 2;
  TParamBlock p = TParamBlock::FromArguments(args);
  EXPECT_EQ(p.HostWindow, 0x1234);
  EXPECT_EQ(p.PrinterIndex, -1);
  EXPECT_EQ(p.EmpFilter1, "AND EMPLOYEE.PAY_GROUP = 'A'");
  EXPECT_EQ(p.EmpFilter2, "");  // null pointer reads as empty
  EXPECT_EQ(p.UserId, "ADMIN");
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 3);
  EXPECT_EQ(p.RunMode, "TRANSFER");
  EXPECT_EQ(p.Operation, "");
  EXPECT_EQ(p.PeriodNumber, 202403);
  EXPECT_EQ(p.CycleSelector, 2);
}

TEST(RunModes, WindowCycleCaptionAndStartByMode) {
  struct Case {
    const char* mode;
    const char* operation;
    int selector;
    TRunWindow window;
    const char* recorded;
    const char* cycle;
    bool cycleError;
    const char* caption;
    bool unattended;
    bool switches;
  } cases[] = {
      {"TRANSFER", "BAT", 1, TRunWindow::PayRun, "TRANSFER", "E", false, "Transfer Pay  Transaction for Period of 202403", false, true},
      {"TRANSFER", "", 2, TRunWindow::PayRun, "TRANSFER", "M", false, "Transfer Pay  Transaction for Period of 202403", false, true},
      {"TRANSFER", "YTD_IMPORT", 3, TRunWindow::PayRun, "TRANSFER", "B", false, "Transfer Pay  Transaction for Period of 202403", true, true},
      {"TRANSFER", "TORMEK", 4, TRunWindow::PayRun, "TRANSFER", "S", false, "Transfer Pay  Transaction for Period of 202403", true, true},
      {"TRANSFER", "YUL", 5, TRunWindow::PayRun, "TRANSFER", "X", false, "Transfer Pay  Transaction for Period of 202403", true, true},
      {"TRANSFER", "STD_PAY", 0, TRunWindow::PayRun, "TRANSFER", "", true, "Transfer Pay  Transaction for Period of 202403", true, true},
      {"TRANSFER", "", 6, TRunWindow::PayRun, "TRANSFER", "", true, "Transfer Pay  Transaction for Period of 202403", false, true},
      {"NONCLEAR", "", 1, TRunWindow::PayRun, "NONCLEAR", "E", false, "Transfer Pay Transaction for period : 202403", false, true},
      {"NONCLEAR", "", 0, TRunWindow::PayRun, "NONCLEAR", "M", false, "Transfer Pay Transaction for period : 202403", false, true},
      {"NONCLEAR2", "", 3, TRunWindow::PayRun, "NONCLEAR", "M", false, "Transfer Pay Transaction for period : 202403", true, true},
      {"CUST", "", 1, TRunWindow::PayRun, "CUST", "E", false, "Transfer Pay Transaction for Period of 202403", false, false},
      {"CUST", "YUL", 7, TRunWindow::PayRun, "CUST", "M", false, "Transfer Pay Transaction for Period of 202403", false, false},
      {"WITHHELD", "", 1, TRunWindow::ServicePoint, "", "", false, "", false, false},
      {"transfer", "", 1, TRunWindow::None, "", "", false, "", false, false},
      {"", "", 1, TRunWindow::None, "", "", false, "", false, false},
  };
  for (const Case& c : cases) {
    TParamBlock p;
    p.RunMode = c.mode;
    p.Operation = c.operation;
    p.CycleSelector = c.selector;
    TRunModeRule r = ResolveRunMode(p, "202403");
    SCOPED_TRACE(std::string(c.mode) + "/" + c.operation + "/" + std::to_string(c.selector));
    EXPECT_EQ(r.Window, c.window);
    EXPECT_EQ(r.RecordedMode, c.recorded);
    EXPECT_EQ(r.Cycle, c.cycle);
    EXPECT_EQ(r.CycleError, c.cycleError);
    EXPECT_EQ(r.Caption, c.caption);
    EXPECT_EQ(r.Unattended, c.unattended);
    EXPECT_EQ(r.PassSwitches, c.switches);
    EXPECT_EQ(r.CheckLock, c.window == TRunWindow::PayRun);
  }
}

TEST(RunModes, CycleErrorMessageHasThreeLines) {
  EXPECT_EQ(CycleErrorMessage(0, ""),
            "Error: \r\nEditCycle = \"0\" Pay Cycle not defined.\r\nCycle = \"\" Pay Cycle will be use as default cycle.");
}

class SettingsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/payrun-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    FDir = tmpl;
    for (const char* v : {"PAYRUN_DB_PASSWORD", "PAYRUN_TABLE_PASSWORD", "PAYRUN_ADMIN_PASSWORD"}) unsetenv(v);
  }
  void TearDown() override { (void)!std::system(("rm -rf '" + FDir + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& text, mode_t mode = 0600) {
    std::string path = FDir + "/" + name;
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
    return path;
  }
  std::string FDir;
};

TEST_F(SettingsFolder, SettingsFileKeysAndDefaults) {
  TSettingsFile missing = TSettingsFile::Read(FDir + "/ORVIK.ini");
  EXPECT_EQ(missing.Path, "");
  EXPECT_EQ(missing.TempDir, "/tmp");
  EXPECT_EQ(missing.TempWorkDir, "/tmp/ORVIK8TMP");

  TSettingsFile s = TSettingsFile::Read(Write("ORVIK.ini",
                                              "; other modules' keys live here too\n"
                                              "[Path]\nsharedir = /srv/share\nDir=/opt/pay/\ntempdir=/var/tmp\n"
                                              "TempWorkDir=\n[OTHER]\nDIR=/not/this\n"
                                              "[Security]\nCREDENTIALSFILE=/etc/payrun/credentials\n"));
  EXPECT_EQ(s.ShareDir, "/srv/share");
  EXPECT_EQ(s.Dir, "/opt/pay/");
  EXPECT_EQ(s.TempDir, "/var/tmp");
  EXPECT_EQ(s.TempWorkDir, "/tmp/ORVIK8TMP");
  EXPECT_EQ(s.CredentialsFile, "/etc/payrun/credentials");
}

// The file is shared with the suite's other modules: whatever they put in
// it, the keys of this library are read as those modules read them, and
// nothing stops the call.
TEST_F(SettingsFolder, SharedSettingsFileIsReadLikeTheSuitesOtherPrograms) {
  const std::string longValue(5000, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string dir;
    std::string share;
    std::vector<int> warnedLines;
  } cases[] = {
      {"indented keys are keys", "[PATH]\n  DIR = /opt/pay\n\tSHAREDIR=/srv/share\n", "/opt/pay", "/srv/share", {}},
      {"long line of another module", "[REPORTS]\nLOGO=" + longValue + "\n[PATH]\nDIR=/opt/pay\n", "/opt/pay", "", {}},
      {"long value of a key", "[PATH]\nSHAREDIR=/srv/" + longValue + "\n", "", "/srv/" + longValue, {}},
      {"bare line in another section", "[PATH]\nDIR=/opt/pay\n[OTHER]\nthis line is free text\n[PATH]\nSHAREDIR=/s\n",
       "/opt/pay", "/s", {4}},
      {"duplicate key: the first counts", "[PATH]\nDIR=/first\n[path]\ndir=/second\n", "/first", "", {}},
      {"CR LF line ends", "[PATH]\r\nDIR=/opt/pay\r\nSHAREDIR=/srv/share\r\n", "/opt/pay", "/srv/share", {}},
      {"byte-order mark", "\xEF\xBB\xBF[PATH]\nDIR=/opt/pay\n", "/opt/pay", "", {}},
      {"unclosed section: the one before goes on", "[PATH]\nDIR=/opt/pay\n[REPORTS\nSHAREDIR=/srv/share\n", "/opt/pay",
       "/srv/share", {3}},
      {"unclosed section first", "[PATH\nDIR=/opt/pay\n", "", "", {1}},
      {"comments and blank lines", "; [PATH]\n# DIR=/no\n\n[PATH]\n  ; DIR=/no\nDIR=/opt/pay\n", "/opt/pay", "", {}},
      {"quoted value, no inline comment", "[PATH]\nDIR=\"/opt/my pay\"\nSHAREDIR=/s ; here\n", "/opt/my pay", "/s ; here", {}},
      {"key without name and NUL bytes", std::string("[PATH]\n=/x\nA\0B\nDIR=/opt/pay\n", 27), "/opt/pay", "", {2, 3}},
      {"relative folders from the file's folder", "[PATH]\nDIR=pay/\nSHAREDIR=../share\n", FDir + "/pay/",
       FDir + "/../share", {}},
      {"no final line end", "[PATH]\nDIR=/opt/pay", "/opt/pay", "", {}},
      {"empty file", "", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write("ORVIK.ini", c.text);
    TSettingsFile s = TSettingsFile::Read(path);
    EXPECT_EQ(s.Dir, c.dir);
    EXPECT_EQ(s.ShareDir, c.share);
    EXPECT_EQ(s.TempDir, "/tmp");
    ASSERT_EQ(s.Warnings.size(), c.warnedLines.size());
    for (size_t i = 0; i < c.warnedLines.size(); ++i)
      EXPECT_EQ(s.Warnings[i].rfind(path + ", line " + std::to_string(c.warnedLines[i]) + ": ", 0), 0u)
          << s.Warnings[i];
  }
}

TEST_F(SettingsFolder, UnreadableSettingsFileGivesTheDefaults) {
  std::string locked = Write("ORVIK.ini", "[PATH]\nDIR=/opt/pay\n", 0000);
  mkdir((FDir + "/folder.ini").c_str(), 0700);
  for (const std::string& path : {locked, FDir + "/folder.ini", std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    if (path == locked && access(path.c_str(), R_OK) == 0) continue;  // root reads every file
    TSettingsFile s = TSettingsFile::Read(path);
    EXPECT_EQ(s.Dir, "");
    EXPECT_EQ(s.TempDir, "/tmp");
    EXPECT_EQ(s.TempWorkDir, "/tmp/ORVIK8TMP");
  }
  EXPECT_TRUE(TSettingsFile::Read(FDir + "/none/ORVIK.ini").Warnings.empty());
}

TEST_F(SettingsFolder, CredentialsComeFromTheEnvironmentFirstThenTheOwnersFile) {
  std::string file = Write("credentials", "[credentials]\ndb = s3cret-db\ntable = s3cret-table\nadmin = s3cret-admin\n");
  TCrypto crypto(file);
  EXPECT_EQ(crypto.ConnectionPassword(), "s3cret-db");
  EXPECT_EQ(crypto.TablePassword(), "s3cret-table");
  // Older databases share the table password for administration.
  crypto.SetStructureVersion(Currency::FromInt(20180000));
  EXPECT_EQ(crypto.AdminPassword(), "s3cret-table");
  crypto.SetStructureVersion(Currency::FromInt(20190000));
  EXPECT_EQ(crypto.AdminPassword(), "s3cret-admin");
  setenv("PAYRUN_DB_PASSWORD", "from-env", 1);
  EXPECT_EQ(crypto.ConnectionPassword(), "from-env");
  unsetenv("PAYRUN_DB_PASSWORD");
  EXPECT_EQ(TCrypto("").ConnectionPassword(), "");
}

TEST_F(SettingsFolder, CredentialsFileReadableByOthersIsRefusedWithoutShowingASecret) {
  std::string file = Write("credentials", "[credentials]\ndb = s3cret-db\n", 0644);
  try {
    TCrypto(file).ConnectionPassword();
    FAIL();
  } catch (const EPayrunError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("can be read or written by others than its owner"), std::string::npos) << m;
    EXPECT_NE(m.find(file), std::string::npos);
    EXPECT_EQ(m.find("s3cret"), std::string::npos);
  }
  EXPECT_THROW(TCrypto(FDir + "/none").TablePassword(), EPayrunError);
  std::string broken = Write("broken", "[credentials]\ns3cret-without-key\n");
  try {
    TCrypto(broken).TablePassword();
    FAIL();
  } catch (const EPayrunError& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
  }
}
