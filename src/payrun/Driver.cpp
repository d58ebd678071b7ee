#include "payrun/Driver.h"

#include <algorithm>

#include "catalogue/EmployeeQuery.h"
#include "catalogue/FormMsg.h"
#include "engine/Flow.h"
#include "host/CallStatus.h"
#include "host/LibraryValues.h"
#include "payrun/FormMain.h"
#include "payrun/RunLock.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Toolkit.h"

namespace payrun::front {

namespace db = platform::db;
namespace rtl = platform::rtl;
namespace ui = platform::ui;
using rtl::Currency;
using rtl::Variant;

namespace {

bool Begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool CreatesHeader(const std::string& operation) {
  return operation == "TORMEK" || operation == "YUL" || operation == "STD_PAY" || operation == "YTD_IMPORT";
}

bool IsProfileRun(const std::string& operation) { return operation == "YUL" || operation == "STD_PAY"; }

constexpr int MemoLineLimit = 200;

}  // namespace

TPayRunDriver::TPayRunDriver(TFormMain& form) : FForm(form) {}

// Engine before catalogue: the engine holds references into it.
TPayRunDriver::~TPayRunDriver() {
  FEmployeeScope.reset();
  FTransfer.reset();
  FEngine.reset();
  FPayMod.reset();
  FLogWindow.reset();
}

std::string TPayRunDriver::RunUserOf(const std::string& userId, const std::string& switches) {
  return switches == "ORVIK" ? "ORVIK" : userId;
}

void TPayRunDriver::Log(const std::string& line) {
  if (FLogWindow) FLogWindow->Memo1->Lines().Add(line);
  FForm.RunLog.push_back(line);
}

void TPayRunDriver::ShowNotices(const std::vector<std::string>& notices) {
  for (const std::string& notice : notices)
    ui::Toolkit().MessageBox(notice, "", ui::TMsgKind::Information, ui::TMsgButtons::Ok);
}

void TPayRunDriver::Run() {
  db::TConnection& connection = FForm.Context().AdsConnection1;
  // One run at a time on the database; a second one waits, then refuses.
  TRunLock runLock(connection.DatabaseFile(), connection.BusyTimeout());
  FForm.RunLog.clear();
  SetUp();
  if (!PrepareRun()) {
    FForm.tblHtrx.Close();
    return;
  }
  try {
    EmployeeLoop();
  } catch (const ERunCancelled& e) {
    FEmployeeScope.reset();
    Log(e.what());
    host::ReportCallError(e.what());
    Finish(false);
    return;
  } catch (...) {
    FEmployeeScope.reset();
    try {
      FlushErrors();
    } catch (...) {
      // The error that stopped the run is the one the person must see.
    }
    Finish(true);
    throw;
  }
  FlushErrors();
  if (FForm.Switches == "ORVIK" && FForm.Operation != "BAT") OrvikCleanUp();
  Finish(false);
  if (FNotPaid > 0)
    throw rtl::EPayrunError("The pay run did not pay " + std::to_string(FNotPaid) +
                            (FNotPaid == 1 ? " employee" : " employees") + ": the pay step " + FFirstMissingStep +
                            " is not available in this build of the pay-run library yet (see the error log).");
}

void TPayRunDriver::SetUp() {
  host::TDataModule1& context = FForm.Context();
  FRunUser = RunUserOf(FForm.UserId, FForm.Switches);
  FRun.RunUser = FRunUser;
  FRun.RunMode = FForm.RunMode;
  FRun.Operation = FForm.Operation;

  // 2. Log window, catalogue, engine (BindEngine: the engine is built on the catalogue).
  FLogWindow = ui::CreateForm<catalogue::TFormInit>();
  FPayMod = std::make_unique<catalogue::TPayMod>(context);
  FPayMod->BindRunParameters(FForm.ParamBlock);
  const int year = std::stoi(FForm.YearText);
  FEngine = std::make_unique<engine::TTrxEng>(context, *FPayMod, year);
  FEngine->FRecurringPass = true;
  FEngine->FYear = year;
  engine::InstallSteps(*FEngine);
  if (FForm.OnEngineReady) FForm.OnEngineReady(*FEngine);
  FTransfer = std::make_unique<TTransferInputs>(*FEngine, FRun, FForm.qryBatchSummary, FForm.qryAllowTrx);

  // 3. The employee query.
  SelectEmployees();

  // 4. The transfer detail rows of every run but the batch run.
  if (FForm.Operation != "BAT") {
    FRun.Marker = FForm.Operation == "DEDUCT" ? -888 : -777;
    db::TTable& details = FPayMod->tblTclDtl;
    details.Close();
    details.SetTableName("TABLE_REF.ADT");
    details.SetIndexFieldNames("USERID;EMP_NO");
    details.Open();
    FTransfer->FindNonNumericValues(context.AdsConnection1);
  } else {
    FRun.Marker = -999;
  }

  // 5, 6. The window's header table (lock test) and the user's rights.
  FForm.tblHtrx.Open();
  FForm.tblPass.Open();
  FRun.Switches = DecideSwitches(FForm.RunMode, FForm.Switches, FRunUser, [this] {
    TPassRights rights;
    db::TTable& pass = FForm.tblPass;
    rights.Found = pass.FindKey({Variant(FRunUser)});
    if (rights.Found) {
      rights.EnabledAllow = pass.FieldByName("ENABLED_ALLOW").AsString();
      rights.EnabledOt = pass.FieldByName("ENABLED_OT").AsString();
      rights.EnabledShift = pass.FieldByName("ENABLED_SHIFT").AsString();
      rights.EnabledRestDay = pass.FieldByName("ENABLED_RESTDAY").AsString();
    }
    return rights;
  });
  FForm.tblPass.Close();
  FForm.InputSwitches = FRun.Switches;

  // 7. The catalogue once more, and the run context of the engine.
  FPayMod->OpenCatalogue(true);
  FEngine->FCallerTag = "0";
  FEngine->FPeriod = FForm.Period;
  FEngine->FCycle = FForm.Cycle;
}

bool TPayRunDriver::PrepareRun() {
  engine::TTrxEng& e = *FEngine;
  // 8. The year's company parameters; a run without them would calculate
  // with empty options, so it stops before any employee.
  if (!FPayMod->tblPayPara1.FindKey({Variant(FForm.YearText)}))
    throw rtl::EInvalidOperation("Database year not defined.");

  // 9. "ORVIK" runs need a period and cycle that were processed before.
  if (FForm.Switches == "ORVIK" && !engine::RegisterCycle(e, "")) {
    const std::string message = "Pay period not processed yet.";
    host::ReportCallError(message);
    ui::Toolkit().MessageBox(message, "", ui::TMsgKind::Warning, ui::TMsgButtons::Ok);
    return false;
  }

  // 10. The log window, and the bonus and special-run set-up.
  FLogWindow->Memo1->Lines().Clear();
  FLogWindow->BitBtnClose->SetEnabled(false);
  FLogWindow->Show();
  e.FDeductFund = false;
  const std::string& op = FForm.Operation;
  const bool bonusProfile = op == "TORMEK" || IsProfileRun(op);
  engine::TTransactionScope setUp(FForm.Context().AdsConnection1, FPayMod->DataSets());
  if (FForm.Cycle == "B" && bonusProfile) {
    e.FDeductFund = true;
    e.FCycleFlag = "C";
    db::TTable& bonus = FPayMod->tblBonusPara;
    if (!bonus.Active()) bonus.Open();
    bonus.First();
    if (bonus.IsEmpty())
      bonus.Append();
    else
      bonus.Edit();
    bonus.FieldByName("CODE").SetAsString("BONU");
    bonus.FieldByName("BONUS_PERIOD").SetAsInteger(3);
    bonus.Post();
  } else if (FForm.Cycle == "S") {
    if (IsProfileRun(op) || FForm.Switches == "ORVIK") e.FDeductFund = true;
  }
  // 11. The period and cycle are recorded.
  engine::RegisterCycle(e, "APPEND");
  setUp.Commit();
  return true;
}

void TPayRunDriver::SelectEmployees() {
  // A company's employee rows are wide: a run reads the selected numbers
  // first and then the rows a slice of numbers at a time, so that what it
  // holds does not grow with the company.
  db::TQuery keys(&FForm.Context().AdsConnection1);
  FPayMod->BuildEmployeeQuery(keys, catalogue::TEmployeeSelect::Keys);
  catalogue::AddEmployeeFilters(keys, FForm.EmpFilter1, FForm.EmpFilter2);
  db::TQuery& employees = FPayMod->qryEmp;
  bool keysRead = false;
  try {
    keys.Open();
    keysRead = true;
  } catch (const rtl::EDatabaseError&) {
    // A filter that names a column of the full select list (one of its
    // names given with AS) selects only there: the rows are read at once,
    // and an error of the filter itself is raised by that query.
  }
  if (keysRead) {
    db::TField& code = keys.FieldByName("EMP_NO");
    for (keys.First(); !keys.Eof(); keys.Next()) {
      std::string key = code.AsString();
      if (FEmployeeKeys.empty() || FEmployeeKeys.back() != key) FEmployeeKeys.push_back(std::move(key));
    }
    keys.Close();
    FSliced = true;
    FPayMod->BuildEmployeeQuery(catalogue::TEmployeeSelect::Slice);
    catalogue::AddEmployeeFilters(employees, FForm.EmpFilter1, FForm.EmpFilter2);
    return;
  }
  FPayMod->BuildEmployeeQuery();
  catalogue::AddEmployeeFilters(employees, FForm.EmpFilter1, FForm.EmpFilter2);
  employees.Open();
}

void TPayRunDriver::EmployeeLoop() {
  if (!FSliced) {
    EmployeeRows();
    return;
  }
  db::TQuery& employees = FPayMod->qryEmp;
  const size_t slice = std::max<size_t>(FForm.EmployeeSlice, 1);
  for (size_t first = 0; first < FEmployeeKeys.size(); first += slice) {
    const size_t last = std::min(first + slice, FEmployeeKeys.size()) - 1;
    employees.Close();
    employees.ParamByName("FIRST_EMP_NO").SetAsString(FEmployeeKeys[first]);
    employees.ParamByName("LAST_EMP_NO").SetAsString(FEmployeeKeys[last]);
    employees.Open();
    EmployeeRows();
  }
}

void TPayRunDriver::EmployeeRows() {
  db::TQuery& employees = FPayMod->qryEmp;
  db::TField& code = employees.FieldByName("EMP_NO");
  for (employees.First(); !employees.Eof(); employees.Next()) {
    if (FLogWindow->Memo1->Lines().Count() > MemoLineLimit) FLogWindow->Memo1->Lines().Clear();
    FEngine->FEmpNo = code.AsString();
    Employee();
    ui::Toolkit().ProcessMessages();
  }
}

void TPayRunDriver::Employee() {
  engine::TTrxEng& e = *FEngine;
  // The person's keys are taken between employees, never inside one.
  if (TTransferInputs::Cancelled())
    throw ERunCancelled("Processing terminated by the user before employee : " + e.FEmpNo);
  if (Locked()) {
    Log("Employee pay record locked : " + e.FEmpNo);
    return;
  }
  try {
    if (FForm.Operation == "BAT")
      BatchEmployee();
    else
      TransferEmployee();
  } catch (const engine::EStepNotAvailable& error) {
    // A step this build does not have: the employee is not paid, the others are.
    FEmployeeScope.reset();
    FTransfer->TakeNotices();
    e.LogError(error.what());
    Log(error.what());
    if (FNotPaid++ == 0) FFirstMissingStep = error.Step();
    return;
  } catch (const ERunCancelled&) {
    FEmployeeScope.reset();
    throw;
  } catch (const std::exception& error) {
    FEmployeeScope.reset();
    FTransfer->TakeNotices();
    e.LogError(error.what());
    throw;
  }
  // A transaction still open here is a fault of this loop, never carried on.
  if (FEmployeeScope) {
    FEmployeeScope.reset();
    throw rtl::EPayrunError("Employee# " + e.FEmpNo + " - the employee's transaction was left open; rolled back.");
  }
  ShowNotices(FTransfer->TakeNotices());
}

bool TPayRunDriver::Locked() {
  db::TTable& headers = FForm.tblHtrx;
  db::TField* lock = headers.FindField("ISLOCK");
  if (!lock) return false;
  return headers.FindKey({Variant(FEngine->FEmpNo), Variant(FEngine->FPeriod), Variant(FEngine->FCycle)}) &&
         lock->AsBoolean();
}

bool TPayRunDriver::FindHeader() {
  return FPayMod->tblEmpHtrx.FindKey({Variant(FEngine->FPeriod), Variant(FEngine->FCycle), Variant(FEngine->FEmpNo)});
}

void TPayRunDriver::BeginEmployee() {
  if (!FEmployeeScope) FEmployeeScope.emplace(FForm.Context().AdsConnection1, FPayMod->DataSets());
}

void TPayRunDriver::TransferEngineInputs() {
  engine::TTrxEng& e = *FEngine;
  engine::TEngineSteps& s = e.Steps;
  s.TransferShift(e);
  s.TransferRestDay(e);
  s.TransferOvertime(e);
  s.TransferNplDays(e);
  s.TransferNplHours(e);
  s.TransferAbsence(e);
}

void TPayRunDriver::BatchEmployee() {
  engine::TTrxEng& e = *FEngine;
  FRun.Marker = -999;
  if (!FTransfer->OpenBatchInputs()) return;
  if (!FindHeader()) {
    Log("Skip Batch Employee : " + e.FEmpNo);
    return;
  }
  Log("Transfer Batch Employee : " + e.FEmpNo);
  BeginEmployee();
  const std::string payType = e.Employee().PAY_TYPE().AsString();
  if ((FForm.RunMode == "CUST" || FForm.RunMode == "NONCLEAR") && (Begins(payType, "HR") || Begins(payType, "D"))) {
    db::TTable& header = FPayMod->tblEmpHtrx;
    db::TQuery& summary = FForm.qryBatchSummary;
    const Currency payDay =
        summary.IsEmpty() ? Currency() : Currency::FromDouble(summary.FieldByName("PAYDAY").AsFloat());
    header.Edit();
    header.FieldByName("PAYDAY").SetAsCurrency(payDay);
    const Currency rate = header.FieldByName(Begins(payType, "D") ? "DAILY_RATE" : "HOURLY_RATE").AsCurrency();
    header.FieldByName("BASIC").SetAsCurrency(payDay * rate);
    header.Post();
  }
  FTransfer->TransferBatchInputs();
  e.FCallerTag = "LUM5TFR";
  e.FBatchMode = true;
  engine::CalculateEmployee(e);
  FEmployeeScope->Commit();
  FEmployeeScope.reset();
}

void TPayRunDriver::TransferEmployee() {
  engine::TTrxEng& e = *FEngine;
  const std::string& op = FForm.Operation;
  if (!FPayMod->tblTclDtl.FindKey({Variant(FRunUser), Variant(e.FEmpNo)})) return;
  if (!FindHeader()) {
    if (!CreatesHeader(op)) {
      Log("Skip Employee : " + e.FEmpNo);
      return;
    }
    FTransfer->ShowRowsProgress();
    BeginEmployee();
    // The employee's rates first: the new header carries them.
    engine::PrepareEmployee(e);
    engine::EnsureHeader(e);
    // A header the run creates in a pay cycle carries the month's basic
    // pay, as a new joiner's does; otherwise a monthly-paid employee would
    // be paid no basic without a word.
    if (engine::PaysBasic(FForm.Cycle)) engine::WriteNewHeaderBasic(e);
    if (FForm.Cycle != "B") TransferEngineInputs();
    if (!FindHeader()) {
      Log("Transfer Employee : " + e.FEmpNo + " - Failed");
      FEmployeeScope.reset();
      return;
    }
  }
  Log("Transfer Employee : " + e.FEmpNo);
  if (!FEmployeeScope) FTransfer->ShowRowsProgress();
  BeginEmployee();
  if (IsProfileRun(op) && FForm.Cycle != "B") {
    ProfilePass();
    FindHeader();
  }
  FTransfer->ApplyTransferRows();
  e.FCallerTag = "LUM5TFR";
  if (op != "YTD_IMPORT") {
    e.FTransferPass = true;
    engine::CalculateEmployee(e);
  }
  FEmployeeScope->Commit();
  FEmployeeScope.reset();
}

void TPayRunDriver::ProfilePass() {
  engine::TTrxEng& e = *FEngine;
  struct TRestore {
    engine::TTrxEng& E;
    bool Saved;
    ~TRestore() { E.FResetInputs = Saved; }
  } restore{e, e.FResetInputs};
  const std::string& profile = host::LibraryValues().CustomerProfileCode;
  e.FResetInputs = !(profile == "WEXO" || profile == "MARLOTT" || profile == "KORVALE" || FRun.Switches[5] == "F");
  engine::PrepareEmployee(e);
  TransferEngineInputs();
}

void TPayRunDriver::FlushErrors() {
  engine::TTransactionScope scope(FForm.Context().AdsConnection1, FPayMod->DataSets());
  FEngine->FlushErrors();
  scope.Commit();
}

void TPayRunDriver::OrvikCleanUp() {
  db::TTable& details = FPayMod->tblTclDtl;
  details.CancelRange();
  engine::TTransactionScope scope(FForm.Context().AdsConnection1, FPayMod->DataSets());
  FForm.Context().AdsConnection1.Execute("DELETE FROM TABLE_REF");
  scope.Commit();
  details.Refresh();
}

void TPayRunDriver::Finish(bool failed) {
  // 13. The log window; shown until the person closes it after a run that
  // did not stop with an error, unless the run is one of the unattended profiles.
  catalogue::CloseProgress();
  if (!FLogWindow) return;
  Log("- COMPLETED -");
  FLogWindow->BitBtnClose->SetEnabled(true);
  if (FLogWindow->Visible()) FLogWindow->Close();
  const std::string& op = FForm.Operation;
  if (!failed && !(op == "TORMEK" || IsProfileRun(op) || op == "YTD_IMPORT")) FLogWindow->ShowModal();
  // 14. The window's header table.
  FForm.tblHtrx.Close();
}

}  // namespace payrun::front
