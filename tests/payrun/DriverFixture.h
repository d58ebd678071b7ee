#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/FormMsg.h"
#include "engine/core/TrxEng.h"
#include "host/CallStatus.h"
#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "payrun/FormMain.h"
#include "platform/ui/Form.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"
#include "support/CompanyFixture.h"

namespace payrun::test {

// Every step of the calculation replaced by one that does nothing, so that
// CalculateEmployee runs its own order of work (header, totals, post) over
// a company that has none of the rates and tables a real calculation reads.
void InstallIdleSteps(engine::TTrxEng& engine);

// The pay tables a run writes, as text, one line per row in the order the
// rows were written (ERRORLOG apart: its rows carry the time they were made).
std::string DumpPayTables(platform::db::TConnection& connection);
// The rows of one employee in those tables.
std::string DumpEmployee(platform::db::TConnection& connection, const std::string& employee);

// A company with the year 2024's parameters, and a pay run window of user
// ADMIN for March 2024, cycle "E", as the host sets it up. Rows go in
// before Run (the run context reads a snapshot when it is made).
class TDriverFixture {
 public:
  TDriverFixture();
  ~TDriverFixture();

  // An employee with its EMPLOYMT row and the run user's EMPSERV row.
  void AddEmployee(const std::string& code, const std::string& payType = "M");
  // The employee's header of the period and cycle, with an "Absent-C" and an
  // overtime type "1" line, and an allowance line "ALW1" (NO -777).
  void AddHeader(const std::string& code, const std::string& cycle = "E", bool locked = false);
  void AddTransferRow(const std::string& code, const std::string& table, const std::string& field, double value,
                      const std::string& user = "");  // empty: the run user

  // Runs Process; the steps are idle unless `steps` replaces some of them.
  // Returns DLLLastError's text (empty after a run that ended normally).
  std::string Run(const std::function<void(engine::TTrxEng&)>& steps = {});

  TCompanyFixture Company;
  platform::ui::TTestingToolkit Kit;
  platform::ui::TToolkitScope KitScope{Kit};
  // What the host sets on the window.
  std::string Mode = "NONCLEAR";
  std::string Operation;
  std::string Switches;
  std::string User = "ADMIN";
  std::string Cycle = "E";
  std::string EmpFilter1;
  size_t EmployeeSlice = 1000;  // employee rows the run holds at a time
  int BusyTimeout = 0;  // milliseconds; 0 keeps the connection's default
  // What the last run left: its log lines and input switches.
  std::vector<std::string> Log;
  front::TInputSwitches InputSwitches;
};

}  // namespace payrun::test
