/*
 * Drives whole pay runs through TDriverFixture and checks how they fail. The failures covered are
 * an employee that throws part way, a run with no calculation steps, bad transfer rows, a missing
 * database year, a run lock held elsewhere and a user who terminates between employees. Each test
 * builds company rows, snapshots employees with DumpEmployee before the run, and compares
 * afterwards to prove a failed employee left nothing behind. Run can take a callback that replaces
 * engine steps, and it returns the message the run ended with, empty on success; shown message
 * boxes and log lines are read back from fx.Kit and fx.Log.
 */
#include <gtest/gtest.h>

#include "DriverFixture.h"
#include "engine/core/EngineSteps.h"
#include "payrun/RunLock.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun;
using payrun::test::DumpEmployee;
using payrun::test::TDriverFixture;

namespace {

// Thrown only for E002 and expected verbatim as the run's result, once in the error log and as the
// last message box. It already carries the "Employee# E002 - " prefix that EmployeeMessage adds to
// the other logged messages.
const std::string SplitError = "Employee# E002 - Payment split does not equal nett pay.";

// Three employees with headers and inputs, in a batch run or a transfer run.
void ThreeEmployees(TDriverFixture& fx, bool batch) {
  // Gives the three EMP_ALW rows the distinct IDs 1, 2 and 3.
  int id = 0;
  for (const char* code : {"E001", "E002", "E003"}) {
    fx.AddEmployee(code);
    fx.AddHeader(code);
    fx.Company.Insert("EMP_ALW", {{"EMP_NO", code}, {"ALLOW_CODE", "ALW1"}, {"ID", ++id}, {"AMT", 5.0}});
    // Batch inputs are summary rows for user CUSTXX, period 202403, cycle E: OT1 2.5 and a BAT1
    // allowance of 7.0. Transfer inputs are an overtime type 1 of 2.5 and an ALW1 allowance of 20.
    if (batch) {
      fx.Company.Insert("OTSHIFTREST",
                        {{"EMP_NO", code}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"USERID", "CUSTXX"}, {"OT1", 2.5}});
      fx.Company.Insert("ALLOW_TRX", {{"EMP_NO", code}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"ALLW_CODE", "BAT1"},
                                      {"AMOUNT", 7.0}});
    } else {
      fx.AddTransferRow(code, "P_DTRXOT", "1", 2.5);
      fx.AddTransferRow(code, "P_DTRXAW", "ALW1", 20);
    }
  }
}

}  // namespace

// The second of three employees fails after its header, lines and year to
// date were written: it is rolled back to the byte, the first stays paid,
// the third is never reached, and the message reaches the person and the host.
TEST(PayRunFailure, AnEmployeeThatFailsHalfWayIsRolledBackAndStopsTheRun) {
  // The same failure is checked for a batch run and a transfer run; a fresh fixture per operation
  // keeps the two apart.
  for (const char* operation : {"BAT", "DEDUCT"}) {
    SCOPED_TRACE(operation);
    TDriverFixture fx;
    fx.Operation = operation;
    ThreeEmployees(fx, std::string(operation) == "BAT");
    platform::db::TConnection& db = fx.Company.Connection();
    // Taken before the run, so a byte-for-byte match afterwards proves E002 was rolled back and
    // E003 never touched.
    const std::string second = DumpEmployee(db, "E002");
    const std::string third = DumpEmployee(db, "E003");
    // The replacement step runs for every employee it reaches. It logs an error, posts a
    // year-to-date row and leaves the pay header in edit, so E001 completes with all three
    // effects.
    const std::string error = fx.Run([](engine::TTrxEng& e) {
      e.Steps.WriteYtd = [](engine::TTrxEng& eng) {
        eng.LogError(eng.EmployeeMessage("Days Work/Wk is undefined."));
        eng.Cat().tblEmpYTD.Append();
        eng.Cat().tblEmpYTD.FieldByName("EMPCODE").SetAsString(eng.FEmpNo);
        eng.Cat().tblEmpYTD.FieldByName("PERIOD").SetAsString(eng.FPeriod);
        eng.Cat().tblEmpYTD.FieldByName("CYCLE").SetAsString(eng.FCycle);
        eng.Cat().tblEmpYTD.Post();
        // A row left in edit: it must not reach the store after the rollback.
        eng.Cat().tblEmpHtrx.Edit();
        eng.Cat().tblEmpHtrx.FieldByName("BASIC").SetAsFloat(1);
        // The throw comes after a posted row and an open edit, so the rollback must undo the first
        // and discard the second.
        if (eng.FEmpNo == "E002") throw platform::rtl::EPayrunError(SplitError);
      };
    });
    EXPECT_EQ(error, SplitError);
    EXPECT_EQ(DumpEmployee(db, "E002"), second);
    EXPECT_EQ(DumpEmployee(db, "E003"), third);
    // E001's posted year-to-date row survives because that employee finished before E002 failed.
    EXPECT_EQ(fx.Company.Count("YTDEMPL", {{"EMPCODE", "E001"}}), 1);
    EXPECT_EQ(fx.Company.Value("P_DTRXOT", "OTHRS", {{"EMPCODE", "E001"}}).AsDouble(), 2.5);
    // E001's header keeps BASIC 3000, not the 1 written into the edit the step left open.
    EXPECT_EQ(fx.Company.Value("P_HTRX", "BASIC", {{"EMPCODE", "E001"}}).AsDouble(), 3000.0);
    EXPECT_EQ(fx.Company.Count("ERRORLOG", {{"MSG", "Employee# E001 - Days Work/Wk is undefined."}}), 1);
    // E002's own logged error stays although its pay data was rolled back.
    EXPECT_EQ(fx.Company.Count("ERRORLOG", {{"MSG", "Employee# E002 - Days Work/Wk is undefined."}}), 1);
    EXPECT_EQ(fx.Company.Count("ERRORLOG", {{"MSG", SplitError}}), 1);
    ASSERT_FALSE(fx.Kit.MessageBoxes().empty());
    EXPECT_EQ(fx.Kit.MessageBoxes().back().Text, SplitError);
    // No log line names E003, so the run stopped before it.
    for (const std::string& line : fx.Log) EXPECT_EQ(line.find("E003"), std::string::npos) << line;
    EXPECT_FALSE(fx.Company.Connection().InTransaction());
  }
}

// Without the calculation steps every employee fails on the first missing
// step; each is rolled back and logged, and the run goes on to the end.
TEST(PayRunFailure, AMissingCalculationStepFailsEachEmployeeAndTheRunGoesOn) {
  TDriverFixture fx;
  fx.Mode = "NONCLEAR";
  for (const char* code : {"E001", "E002"}) {
    fx.AddEmployee(code);
    fx.AddHeader(code);
    fx.AddTransferRow(code, "P_DTRXOT", "1", 2.5);
  }
  platform::db::TConnection& db = fx.Company.Connection();
  const std::string first = DumpEmployee(db, "E001"), second = DumpEmployee(db, "E002");
  // An empty step set makes every employee fail on LoadPayGroupDates, the step named in the
  // expected messages.
  const std::string error = fx.Run([](engine::TTrxEng& e) { e.Steps = engine::TEngineSteps(); });
  EXPECT_EQ(error,
            "The pay run did not pay 2 employees: the pay step LoadPayGroupDates is not available in this build of "
            "the pay-run library yet (see the error log).");
  EXPECT_EQ(DumpEmployee(db, "E001"), first);
  EXPECT_EQ(DumpEmployee(db, "E002"), second);
  // One entry per employee: 2 employees, 2 entries, and the summary above counts the same 2.
  EXPECT_EQ(fx.Company.Count("ERRORLOG"), 2);
  const std::string stepError = "Employee# E002 - The pay step LoadPayGroupDates is not available in this build of "
                                "the pay-run library yet; the employee was not paid.";
  EXPECT_EQ(fx.Company.Count("ERRORLOG", {{"MSG", stepError}}), 1);
  // The run still ends with "- COMPLETED -". E002's step error appears in the log after E001's
  // lines.
  EXPECT_EQ(fx.Log.back(), "- COMPLETED -");
  EXPECT_EQ(fx.Log[0], "Transfer Employee : E001");
  EXPECT_EQ(fx.Log[3], stepError);
}

// Each case adds one valid overtime row and one bad P_HTRX row. The bad row stops the run with a
// message naming E001, and the unchanged dump shows the valid row was not applied either.
TEST(PayRunFailure, BadTransferRowsStopTheRunWithAClearMessage) {
  struct Case {
    const char* table;
    const char* field;
    const char* error;
  } cases[] = {
      {"P_HTRX", "PERIOD",
       "Employee# E001 - The transfer row for P_HTRX names the key field PERIOD, which a transfer may not change."},
      {"P_HTRX", "NO_SUCH", "Employee# E001 - The transfer row for P_HTRX names the field NO_SUCH, which the pay "
                            "header does not have."},
  };
  for (const Case& c : cases) {
    TDriverFixture fx;
    fx.AddEmployee("E001");
    fx.AddHeader("E001");
    fx.AddTransferRow("E001", "P_DTRXOT", "1", 2.5);
    fx.AddTransferRow("E001", c.table, c.field, 1);
    const std::string before = DumpEmployee(fx.Company.Connection(), "E001");
    EXPECT_EQ(fx.Run(), c.error);
    EXPECT_EQ(DumpEmployee(fx.Company.Connection(), "E001"), before);
  }
}

TEST(PayRunFailure, MissingYearStopsBeforeAnyEmployee) {
  TDriverFixture fx;
  fx.AddEmployee("E001");
  fx.AddHeader("E001");
  fx.AddTransferRow("E001", "P_DTRXOT", "1", 2.5);
  // Removing every PAYPARA1 row leaves no database year.
  fx.Company.Connection().Execute("DELETE FROM PAYPARA1");
  const std::string before = DumpEmployee(fx.Company.Connection(), "E001");
  EXPECT_EQ(fx.Run(), "Database year not defined.");
  EXPECT_EQ(DumpEmployee(fx.Company.Connection(), "E001"), before);
  // The run stops before any employee, so nothing is logged and only a warning box is shown.
  EXPECT_TRUE(fx.Log.empty());
  EXPECT_EQ(fx.Kit.MessageBoxes().back().Kind, platform::ui::TMsgKind::Warning);
}

TEST(PayRunFailure, ASecondRunOnTheSameDatabaseWaitsThenRefuses) {
  TDriverFixture fx;
  fx.AddEmployee("E001");
  fx.AddHeader("E001");
  fx.AddTransferRow("E001", "P_DTRXOT", "1", 2.5);
  // 300 ms of waiting, reported in the message below as "waited 0.3 s".
  fx.BusyTimeout = 300;
  const std::string before = test::DumpPayTables(fx.Company.Connection());
  {
    // Held on the same database file for this block only, so the run inside the block finds it
    // taken.
    front::TRunLock first(fx.Company.DatabaseFile(), 0);
    const std::string error = fx.Run();
    EXPECT_EQ(error, "Another pay run is working on the company database " + fx.Company.DatabaseFile() +
                         " (waited 0.3 s). Run again when it has finished.");
    EXPECT_EQ(test::DumpPayTables(fx.Company.Connection()), before);
  }
  // Once the block ends the lock is released, and the same run succeeds and writes E001's
  // overtime.
  EXPECT_EQ(fx.Run(), "");
  EXPECT_EQ(fx.Company.Value("P_DTRXOT", "OTHRS", {{"EMPCODE", "E001"}}).AsDouble(), 2.5);
}

// Esc during an employee is answered once that employee is complete (no
// window waits for a person inside an employee's transaction); a confirmed
// "Terminate processing?" stops the run before the next employee.
TEST(PayRunFailure, TerminateProcessingStopsTheRunBetweenEmployees) {
  TDriverFixture fx;
  for (const char* code : {"E001", "E002", "E003"}) {
    fx.AddEmployee(code);
    fx.AddHeader(code);
    fx.AddTransferRow(code, "P_DTRXOT", "1", 2.5);
  }
  platform::db::TConnection& db = fx.Company.Connection();
  const std::string second = DumpEmployee(db, "E002"), third = DumpEmployee(db, "E003");
  // fx is captured by reference so the step can drive the fixture's toolkit.
  const std::string error = fx.Run([&](engine::TTrxEng& e) {
    e.Steps.WriteYtd = [&](engine::TTrxEng& eng) {
      // Esc while the first employee is calculated; the person confirms.
      if (eng.FEmpNo == "E001") {
        fx.Kit.InjectKey();
        fx.Kit.AnswerMessageBox(platform::ui::mrYes, "Terminate processing?");
      }
    };
  });
  // E001 stays paid, while E002 and E003 match their earlier snapshots.
  EXPECT_EQ(error, "Processing terminated by the user before employee : E002");
  EXPECT_EQ(fx.Company.Value("P_DTRXOT", "OTHRS", {{"EMPCODE", "E001"}}).AsDouble(), 2.5);
  EXPECT_EQ(DumpEmployee(db, "E002"), second);
  EXPECT_EQ(DumpEmployee(db, "E003"), third);
  EXPECT_EQ(fx.Log, (std::vector<std::string>{"Transfer Employee : E001",
                                              "Processing terminated by the user before employee : E002",
                                              "- COMPLETED -"}));
  EXPECT_EQ(fx.Kit.MessageBoxes().front().Text, "Terminate processing?");
  EXPECT_FALSE(db.InTransaction());
}
