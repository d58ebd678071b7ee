#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/DataModule.h"
#include "host/RunParameters.h"
#include "engine/core/TrxEng.h"
#include "payrun/Switches.h"
#include "side/formula/FormFormula.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"

namespace payrun::front {

// The pay run window: the period and cycle of one pay transfer, and its
// Process action. The caller fills in the values below, runs
// CheckPeriodLock, and then shows the window or presses Process directly.
class TFormMain : public platform::ui::TForm {
 public:
  static constexpr const char* Version = "19.0.1";
  static constexpr const char* TaxEdition = "PCB2025";

  explicit TFormMain(host::TDataModule1& context);
  ~TFormMain() override;

  // The user formula window that belongs with this window; the engine
  // reaches it while this window lives. First member: freed last.
  formula::TFormulaWindowScope FormulaWindow;

  // ---- Controls ------------------------------------------------------------
  platform::ui::TPanel* Panel1;          // title panel
  platform::ui::TLabel* Label2;          // "Cycle :"
  platform::ui::TComboBox* cboProcessCycle;
  platform::ui::TEdit* EditPeriod;       // hidden; the period of a run
  platform::ui::TPanel* Panel2;          // bottom bar
  platform::ui::TLabel* Label1;          // version
  platform::ui::TButton* BitBtnProcess;
  platform::ui::TButton* BitBtnCancel;

  // ---- Datasets the run uses -------------------------------------------------
  platform::db::TQuery qryBatchSummary;  // OTSHIFTREST sums of an employee
  platform::db::TQuery qryAllowTrx;      // ALLOW_TRX rows of an employee
  platform::db::TQuery qryLockCheck;     // working query of CheckPeriodLock
  platform::db::TTable tblPass;          // PASS, index ID
  platform::db::TTable tblCustom;        // CUSTOM
  platform::db::TTable tblHtrx;          // P_HTRX, index EMPCODE;PERIOD;CYCLE;PAYDAY

  // ---- Values set by the caller ----------------------------------------------
  std::string Period;     // "YYYYMM"
  std::string Cycle;      // cycle letter; kept in step with the drop-down
  std::string YearText;   // decimal year, key of PAYPARA1
  std::string UserId;     // the run user
  std::string RunMode;    // "TRANSFER", "NONCLEAR", "CUST" or empty
  std::string Operation;
  std::string Switches;
  std::string EmpFilter1;
  std::string EmpFilter2;
  std::string EmpFilterKind;
  // Employees whose rows a run reads and holds at a time.
  size_t EmployeeSlice = 1000;
  host::TParamBlock ParamBlock;  // the caller's copy; its RunMode and Switches are the raw ones

  // ---- What a run leaves behind ------------------------------------------------
  // Every line the last run wrote to its log window (the window itself
  // keeps at most the last 200 and is freed with the run).
  std::vector<std::string> RunLog;
  // The six input switches of the last run.
  TInputSwitches InputSwitches;
  // Called once the run's engine is built and its steps installed; tests
  // put doubles into engine.Steps here.
  std::function<void(engine::TTrxEng&)> OnEngineReady;

  // ---- Handlers and operations --------------------------------------------------
  void FormCreate();
  void FormShow();
  void cboProcessCycleCloseUp();
  void Panel1DblClick();
  // True when the run must not start: no company set-up for the year, or the
  // period is locked; the person is told which.
  bool CheckPeriodLock(const std::string& yearText, const std::string& period);
  // The customer profile code from CUSTOM's "LUM5TRF" rows (the last wins).
  void ReadProfileCode();
  // The text of the batch summary query of the run.
  void BuildBatchQuery();
  // The Process action: runs the pay transfer; an error that escapes it is
  // shown to the person (a warning for an invalid operation) and reported
  // to the host.
  void BitBtnProcessClick();
  void RunPayTransfer();

  // The title panel's caption for a cycle.
  static std::string CycleCaption(const std::string& cycle);

  host::TDataModule1& Context() { return FContext; }

 private:
  host::TDataModule1& FContext;
};

}  // namespace payrun::front
