#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/FormInit.h"
#include "catalogue/PayMod.h"
#include "engine/core/TrxEng.h"
#include "engine/core/TransactionScope.h"
#include "payrun/TransferInputs.h"

namespace payrun::front {

class TFormMain;

// One pay transfer of the pay run window (its Process action after the
// window's own set-up): the catalogue and the engine of the run, the six
// input switches, and the walk over the selected employees.
//
// Every employee is one transaction, begun after the pay record lock test
// and ended (committed or rolled back) in the same pass of the loop; no
// window waits for a person while one is open. A step of the calculation
// that this build does not have (EStepNotAvailable) fails that employee
// only: it is rolled back, logged, and the run goes on; the run then ends
// with an error that counts those employees. Any other error rolls the
// employee back and stops the run with the error's message. The engine's
// error list and the ORVIK clean-up are written after the loop, each in
// its own transaction.
class TPayRunDriver {
 public:
  explicit TPayRunDriver(TFormMain& form);
  ~TPayRunDriver();
  TPayRunDriver(const TPayRunDriver&) = delete;
  TPayRunDriver& operator=(const TPayRunDriver&) = delete;

  // Steps 2 to 14 of the transfer; raises the error that ended the run.
  void Run();

  // The run user: "ORVIK" when the switches are "ORVIK", else the user id.
  static std::string RunUserOf(const std::string& userId, const std::string& switches);

 private:
  void SetUp();
  // The selected employees' numbers (FEmployeeKeys), and the employee
  // query set up to read them a slice at a time.
  void SelectEmployees();
  // Steps 8 to 11; false when the run ends before any employee.
  bool PrepareRun();
  void EmployeeLoop();
  // The employees of the employee query as opened.
  void EmployeeRows();
  void Employee();
  void BatchEmployee();
  void TransferEmployee();
  // The header's profile pass of "YUL" and "STD_PAY".
  void ProfilePass();
  // The transfers the driver runs on a header it has just created, and in
  // the profile pass: shift, rest day, overtime, no-pay days and hours, absence.
  void TransferEngineInputs();
  bool Locked();
  bool FindHeader();
  void BeginEmployee();
  void FlushErrors();
  void OrvikCleanUp();
  // Step 13 and the end of 14; the log window waits for the person only
  // after a run that did not stop with an error.
  void Finish(bool failed);
  void Log(const std::string& line);
  void ShowNotices(const std::vector<std::string>& notices);

  TFormMain& FForm;
  std::string FRunUser;
  TTransferRun FRun;
  std::unique_ptr<catalogue::TFormInit> FLogWindow;
  std::unique_ptr<catalogue::TPayMod> FPayMod;
  std::unique_ptr<engine::TTrxEng> FEngine;
  std::unique_ptr<TTransferInputs> FTransfer;
  std::optional<engine::TTransactionScope> FEmployeeScope;
  int FNotPaid = 0;
  std::string FFirstMissingStep;
  // The employee numbers of the run in order, each once, when the employee
  // query reads slices of them; empty when it reads every row at once.
  std::vector<std::string> FEmployeeKeys;
  bool FSliced = false;
};

}  // namespace payrun::front
