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
    if (c.headerAfter) {
      EXPECT_EQ(fx.Company.Value("P_HTRX", "PAYDAY", {{"EMPCODE", "E001"}}).AsDouble(), 21.0);
    }
  }
}

// A header the run creates in a pay cycle carries the month's basic pay of a
// monthly-paid employee (as a new joiner's does); a bonus run's header and
// a daily-paid employee's get none, and a header that exists keeps its own.
TEST(PayRunDriver, AHeaderTheRunCreatesCarriesTheBasicPayOfTheCycle) {
  struct Case {
    const char* cycle;
    const char* payType;
    bool header;
    double basic;
  } cases[] = {
      {"E", "S", false, 4321.5}, {"M", "S", false, 4321.5}, {"B", "S", false, 0},
      {"E", "D", false, 0},      {"E", "S", true, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cycle) + " " + c.payType + (c.header ? " with header" : ""));
    TDriverFixture fx;
    fx.Operation = "STD_PAY";
    fx.Cycle = c.cycle;
    fx.AddEmployee("E001", c.payType);
    if (c.header) fx.AddHeader("E001", c.cycle);
    fx.AddTransferRow("E001", "P_DTRXOT", "1", 2);
    EXPECT_EQ(fx.Run([](engine::TTrxEng& e) {
      e.Steps.ComputeBasic = [](engine::TTrxEng&) { return platform::rtl::Currency::FromDouble(4321.5); };
    }),
              "");
    EXPECT_EQ(fx.Company.Value("P_HTRX", "BASIC", {{"EMPCODE", "E001"}}).AsDouble(), c.basic);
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

TEST(PayRunDriver, OrvikRunsNeedTheirPeriodAndEmptyTheTransferRowsOnlyAfterACompleteLoop) {
  struct Case {
    const char* what;
    const char* operation;
    bool registered;
    bool fails;
    const char* error;
    int rowsLeft;
  } cases[] = {
      {"not processed yet", "", false, false, "Pay period not processed yet.", 3},
      {"complete loop", "", true, false, "", 0},
      {"loop stopped by an error", "", true, true, "Employee# E001 - failed", 3},
      {"batch run", "BAT", true, false, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDriverFixture fx;
    fx.Mode = "TRANSFER";
    fx.Switches = "ORVIK";
    fx.Operation = c.operation;
    fx.AddEmployee("E001");
    fx.AddHeader("E001");
    fx.AddTransferRow("E001", "P_DTRXOT", "1", 2.5, "ORVIK");
    fx.AddTransferRow("E001", "P_DTRXOT", "1", 3.5, "ADMIN");
    fx.AddTransferRow("E002", "P_DTRXOT", "1", 3.5, "ORVIK");
    if (c.registered) fx.Company.Insert("CYCLE", {{"PERIOD", "202403"}, {"CYCLE", "E"}});
    const std::string before = DumpEmployee(fx.Company.Connection(), "E001");
    const std::string error = fx.Run([&](engine::TTrxEng& e) {
      if (c.fails) e.Steps.WriteYtd = [](engine::TTrxEng&) { throw platform::rtl::EPayrunError("Employee# E001 - failed"); };
    });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(fx.Company.Count("TABLE_REF"), c.rowsLeft);
    if (!c.registered) {
      EXPECT_TRUE(fx.Log.empty());
      EXPECT_EQ(DumpEmployee(fx.Company.Connection(), "E001"), before);
      EXPECT_EQ(fx.Company.Count("CYCLE"), 0);
    }
    if (c.rowsLeft == 0) {
      // The run user is ORVIK: its row, not ADMIN's, was transferred.
      EXPECT_EQ(fx.Company.Value("P_DTRXOT", "OTHRS", {{"EMPCODE", "E001"}}).AsDouble(), 2.5);
      EXPECT_EQ(fx.Company.Value("CYCLE", "DEDUCT_FUND").AsString(), "F");
    }
  }
}

// The first pass of the profiles "YUL" and "STD_PAY" resets the copied
// inputs unless the customer or switch 6 forbids it; bonus runs set up
// BOTABLE and have no first pass.
TEST(PayRunDriver, ProfileRunsFirstPassAndBonusSetUp) {
  struct Case {
    const char* cycle;
    const char* switches;
    const char* profile;
    std::vector<bool> resetSeenByShift;  // one entry per shift transfer
  } cases[] = {
      {"E", "", "", {true, false}},
      {"E", "TTTTTF", "", {false, false}},
      {"E", "", "MARLOTT", {false, false}},
      {"B", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cycle) + "/" + c.switches + "/" + c.profile);
    TDriverFixture fx;
    fx.Mode = "TRANSFER";
    fx.Operation = "STD_PAY";
    fx.Cycle = c.cycle;
    fx.Switches = c.switches;
    if (*c.profile) fx.Company.Insert("CUSTOM", {{"PROGRAM", "LUM5TRF"}, {"PARAMETER", c.profile}});
    fx.AddEmployee("E001");
    fx.AddHeader("E001", c.cycle);
    fx.AddTransferRow("E001", "P_DTRXOT", "1", 2.5);
    std::vector<bool> seen;
    EXPECT_EQ(fx.Run([&](engine::TTrxEng& e) {
      e.Steps.TransferShift = [&](engine::TTrxEng& eng) { seen.push_back(eng.FResetInputs); };
    }),
              "");
    EXPECT_EQ(seen, c.resetSeenByShift);
    if (std::string(c.cycle) == "B") {
      EXPECT_EQ(fx.Company.Value("BOTABLE", "CODE").AsString(), "BONU");
      EXPECT_EQ(fx.Company.Value("BOTABLE", "BONUS_PERIOD").AsInteger(), 3);
      EXPECT_EQ(fx.Company.Value("CYCLE", "FLAG").AsString(), "C");
      EXPECT_EQ(fx.Company.Value("CYCLE", "DEDUCT_FUND").AsString(), "T");
    } else {
      EXPECT_EQ(fx.Company.Count("BOTABLE"), 0);
    }
  }
}

TEST(PayRunDriver, QuotedUserIdsAndNonNumericValues) {
  TDriverFixture fx;
  fx.User = "O'NEIL";
  fx.Mode = "TRANSFER";
  fx.AddEmployee("E'01");
  fx.AddHeader("E'01");
  fx.AddTransferRow("E'01", "P_DTRXOT", "1", 2.5);
  EXPECT_EQ(fx.Run(), "");
  EXPECT_EQ(fx.Log[0], "Transfer Employee : E'01");
  EXPECT_EQ(fx.Company.Value("P_DTRXOT", "OTHRS", {{"EMPCODE", "E'01"}}).AsDouble(), 2.5);

  fx.Company.Connection().Execute("UPDATE TABLE_REF SET VALUE = 'abc'");
  fx.Company.Connection().Execute("UPDATE P_DTRXOT SET OTHRS = NULL");
  const std::string before = DumpEmployee(fx.Company.Connection(), "E'01");
  EXPECT_EQ(fx.Run(), "Employee# E'01 - The transfer value \"abc\" of P_DTRXOT 1 is not a number.");
  EXPECT_EQ(DumpEmployee(fx.Company.Connection(), "E'01"), before);
}

// The log window holds at most 200 lines: before the employee that would
// make it 202, it is cleared and receives that employee's line.
// A run reads the employee rows a slice of employee numbers at a time; every
// selected employee is visited once, in order, whatever the host's filter
// says after WHERE (an OR binds looser than the run's own conditions), and
// a filter that names a column of the full select list still selects.
TEST(PayRunDriver, SlicedEmployeeRowsVisitEachSelectedEmployeeOnce) {
  struct TCase {
    std::string Filter;
    std::vector<std::string> Visited;
  };
  const std::vector<TCase> cases = {
      {"", {"E001", "E002", "E003", "E004", "E005", "E006", "E007"}},
      {"AND EMPLOYEE.EMP_NO > 'E004' OR EMPLOYEE.EMP_NO = 'E002'", {"E002", "E005", "E006", "E007"}},
      {"AND (LEN_OF_SVS_MTH_1 IS NULL OR LEN_OF_SVS_MTH_1 IS NOT NULL)",
       {"E001", "E002", "E003", "E004", "E005", "E006", "E007"}},
  };
  TDriverFixture fx;
  for (int n = 1; n <= 7; ++n) {
    const std::string code = "E00" + std::to_string(n);
    fx.AddEmployee(code);
    fx.AddHeader(code, "E", true);  // locked: one log line each
  }
  fx.EmployeeSlice = 3;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    fx.EmpFilter1 = c.Filter;
    EXPECT_EQ(fx.Run(), "");
    std::vector<std::string> expected;
    for (const std::string& code : c.Visited) expected.push_back("Employee pay record locked : " + code);
    expected.push_back("- COMPLETED -");
    EXPECT_EQ(fx.Log, expected);
  }
}

TEST(PayRunDriver, TheLogWindowIsClearedPast200Lines) {
  TDriverFixture fx;
  platform::db::TConnection& db = fx.Company.Connection();
  db.BeginTransaction();
  for (int n = 1; n <= 202; ++n) {
    char code[16];
    std::snprintf(code, sizeof code, "E%03d", n);
    fx.AddEmployee(code);
    fx.AddHeader(code, "E", true);  // locked: one line each, nothing else
  }
  db.Commit();
  EXPECT_EQ(fx.Run(), "");
  EXPECT_EQ(fx.Log.size(), 203u);
  std::string lines;
  for (const platform::ui::TFormRecord& form : fx.Kit.Forms())
    if (form.Name == "FormInit" && form.Modal) lines = form.Property("Memo1", "Lines");
  EXPECT_EQ(lines, "Employee pay record locked : E202\n- COMPLETED -");
}
