#include <gtest/gtest.h>

#include "DriverFixture.h"
#include "engine/core/EngineSteps.h"
#include "payrun/Driver.h"
#include "payrun/RunLock.h"
#include "payrun/Switches.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun;
using payrun::test::DumpEmployee;
using payrun::test::TDriverFixture;
using platform::rtl::Variant;

namespace {

bool Logged(const TDriverFixture& fx, const std::string& line) {
  for (const std::string& l : fx.Log)
    if (l == line) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace



TEST(PayRunSwitches, RunModeSwitchesUserAndPassRowGiveTheSixSwitches) {
  struct Case {
    const char* mode;
    const char* switches;
    const char* user;
    bool passFound;
    const char* pass;  // ENABLED_ALLOW, _OT, _SHIFT, _RESTDAY as four characters
    front::TInputSwitches expected;
  } cases[] = {
      {"NONCLEAR", "TF", "ADMIN", false, "", {"T", "F", "", "", "", "T"}},
      {"TRANSFER", "", "ADMIN", false, "", {"T", "T", "T", "T", "T", "T"}},
      {"TRANSFER", "TTTTTF", "ADMIN", false, "", {"T", "T", "T", "T", "T", "F"}},
      {"CUST", "FFFF", "ADMIN", false, "", {"T", "T", "T", "T", "", ""}},
      {"", "", "MASTER", false, "", {"T", "T", "T", "T", "", ""}},
      {"", "", "GLENBARD", false, "", {"T", "T", "T", "", "", ""}},
      {"", "", "ORVIK", false, "", {"T", "T", "T", "", "", ""}},
      {"", "", "CLERK", true, "tftf", {"T", "F", "T", "F", "", ""}},
      {"", "", "CLERK", false, "", {"F", "F", "F", "", "", ""}},
  };
  for (const Case& c : cases) {
    bool asked = false;
    const front::TInputSwitches s = front::DecideSwitches(c.mode, c.switches, c.user, [&] {
      asked = true;
      front::TPassRights rights;
      rights.Found = c.passFound;
      if (c.passFound) {
        rights.EnabledAllow = std::string(1, c.pass[0]);
        rights.EnabledOt = std::string(1, c.pass[1]);
        rights.EnabledShift = std::string(1, c.pass[2]);
        rights.EnabledRestDay = std::string(1, c.pass[3]);
      }
      return rights;
    });
    EXPECT_EQ(s, c.expected) << c.mode << "/" << c.switches << "/" << c.user;
    EXPECT_EQ(asked, std::string(c.user) == "CLERK") << c.user;
  }
}

TEST(PayRunSwitches, OrvikSwitchesMakeTheRunUserOrvik) {
  EXPECT_EQ(front::TPayRunDriver::RunUserOf("ADMIN", "ORVIK"), "ORVIK");
  EXPECT_EQ(front::TPayRunDriver::RunUserOf("ADMIN", "TTTTTT"), "ADMIN");
}

TEST(PayRunDriver, PassRowsAreReadForOtherUsersInUpperCase) {
  TDriverFixture fx;
  fx.Mode = "";
  fx.User = "CLERK";
  fx.Company.Insert("PASS", {{"ID", "CLERK"}, {"ENABLED_ALLOW", "t"}, {"ENABLED_OT", "f"}, {"ENABLED_SHIFT", "t"},
                             {"ENABLED_RESTDAY", "t"}});
  EXPECT_EQ(fx.Run(), "");
  EXPECT_EQ(fx.InputSwitches, (front::TInputSwitches{"T", "F", "T", "T", "", ""}));
  EXPECT_EQ(fx.Log, std::vector<std::string>{"- COMPLETED -"});
}

TEST(PayRunDriver, HeaderPresentOrMissingByOperation) {
  struct Case {
    const char* operation;
    bool header;
    const char* line;  // empty: no line for the employee
    bool headerAfter;
    bool calculated;
  } cases[] = {
      {"", true, "Transfer Employee : E001", true, true},
      {"", false, "Skip Employee : E001", false, false},
      {"DEDUCT", true, "Transfer Employee : E001", true, true},
      {"TORMEK", false, "Transfer Employee : E001", true, true},
      {"YUL", false, "Transfer Employee : E001", true, true},
      {"YTD_IMPORT", false, "Transfer Employee : E001", true, false},
      {"YTD_IMPORT", true, "Transfer Employee : E001", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + (c.header ? " with header" : " without header"));
    TDriverFixture fx;
    fx.Operation = c.operation;
    fx.AddEmployee("E001");
    if (c.header) fx.AddHeader("E001");
    fx.AddTransferRow("E001", "P_HTRX", "PAYDAY", 21);
    fx.AddTransferRow("E001", "NO_SUCH_TABLE", "X", 1);
    int calculated = 0;
    EXPECT_EQ(fx.Run([&](engine::TTrxEng& e) { e.Steps.WriteYtd = [&](engine::TTrxEng&) { ++calculated; }; }), "");
    EXPECT_EQ(fx.Log, (std::vector<std::string>{c.line, "- COMPLETED -"}));
    EXPECT_EQ(fx.Company.Count("P_HTRX", {{"EMPCODE", "E001"}}), c.headerAfter ? 1 : 0);
    EXPECT_EQ(calculated, c.calculated ? 1 : 0);
    if (c.headerAfter) EXPECT_EQ(fx.Company.Value("P_HTRX", "PAYDAY", {{"EMPCODE", "E001"}}).AsDouble(), 21.0);
  }
}

TEST(PayRunDriver, EmployeesWithoutTransferRowsAndLockedRecordsArePassedOver) {
  TDriverFixture fx;
  fx.AddEmployee("E001");
  fx.AddHeader("E001", "E", true);
  fx.AddTransferRow("E001", "P_DTRXOT", "1", 2.5);
  fx.AddEmployee("E002");
  fx.AddHeader("E002");
  fx.AddTransferRow("E002", "P_DTRXOT", "1", 2.5, "OTHER");
  const std::string first = DumpEmployee(fx.Company.Connection(), "E001");
  const std::string second = DumpEmployee(fx.Company.Connection(), "E002");
  EXPECT_EQ(fx.Run(), "");
  EXPECT_EQ(fx.Log, (std::vector<std::string>{"Employee pay record locked : E001", "- COMPLETED -"}));
  // Only the run's CYCLE record is new.
  EXPECT_EQ(DumpEmployee(fx.Company.Connection(), "E001"), first);
  EXPECT_EQ(DumpEmployee(fx.Company.Connection(), "E002"), second);
  EXPECT_EQ(fx.Company.Count("CYCLE", {{"PERIOD", "202403"}, {"CYCLE", "E"}}), 1);
}
