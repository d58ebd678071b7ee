#include "host/entry/PayFormCall.h"

#include <memory>

#include "host/CallStatus.h"
#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "host/Printers.h"
#include "host/RunModes.h"
#include "host/Utilities.h"
#include "payrun/FormMain.h"
#include "side/servpoint/ServPoint.h"
#include "catalogue/FormMsg.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Form.h"
#include "platform/ui/Toolkit.h"

namespace payrun::host {

namespace ui = platform::ui;

std::intptr_t& ApplicationWindow() {
  static std::intptr_t window = 0;
  return window;
}

namespace {

// The pay run window of a call, filled with the values of its run mode.
void RunPayRunWindow(TDataModule1& context, const TParamBlock& block, const TRunModeRule& rule,
                     const std::string& period) {
  auto form = ui::CreateForm<front::TFormMain>(context);
  // The pay run window brings its user formula window with it.
  form->Period = period;
  form->YearText = std::to_string(block.Year);
  form->Cycle = rule.Cycle;
  form->UserId = block.UserId;
  form->EmpFilter1 = block.EmpFilter1;
  form->EmpFilter2 = block.EmpFilter2;
  form->Operation = block.Operation;
  form->EmpFilterKind = block.EmpFilterKind;
  form->RunMode = rule.RecordedMode;
  if (rule.PassSwitches) form->Switches = block.Switches;
  form->ParamBlock = block;
  if (block.RunMode == "TRANSFER")
    LibraryValues().CustomerProfileCode = platform::rtl::UpperCase(block.CustomerCode);
  form->Panel1->SetCaption(rule.Caption);
  if (rule.CycleError)
    ui::Toolkit().MessageBox(CycleErrorMessage(block.CycleSelector, form->Cycle), "", ui::TMsgKind::Error,
                             ui::TMsgButtons::Ok);
  if (form->CheckPeriodLock(form->YearText, period)) return;
  if (rule.Unattended)
    form->BitBtnProcessClick();
  else
    form->ShowModal();
}

}  // namespace

void RunPayFormCall(const TParamBlock& block, const std::string& connectPath, const std::string& settingsPath) {
  // 1. The host's window owns the library's windows during the call.
  struct WindowScope {
    std::intptr_t Saved;
    explicit WindowScope(std::intptr_t w) : Saved(ApplicationWindow()) { ApplicationWindow() = w; }
    ~WindowScope() { ApplicationWindow() = Saved; }
  } windowScope(block.HostWindow);
  // The progress window is created on first use and freed with the call.
  struct ProgressScope {
    ~ProgressScope() { catalogue::FreeProgressWindow(); }
  } progressScope;

  // 2 to 5. The run context, connected to the host's company database (its
  // creation connects once; the host's path is the one it carries).
  auto context = std::make_unique<TDataModule1>(connectPath, settingsPath);
  context->BuildStatutoryQueries();
  SelectPrinter(block.PrinterIndex);
  TLibraryValues& values = LibraryValues();
  values.Year = block.Year;
  values.PeriodText = std::to_string(block.PeriodNumber);
  values.UserId = block.UserId;

  // 6 to 8. The company parameter tables, the module settings, the date format.
  context->AdsTablePara.Close();
  context->AdsTable1.Close();
  context->AdsTablePara.Open();
  context->AdsTable1.Open();
  context->ReadCustomSettings();
  context->ApplyDateFormat(block.Year);

  // 9. The window of the run mode.
  const std::string period = RunPeriodOf(block).Period;
  TRunModeRule rule = ResolveRunMode(block, period);
  switch (rule.Window) {
    case TRunWindow::ServicePoint: {
      auto form = ui::CreateForm<side::TServPoint>(*context);
      form->ParamBlock = block;
      form->Period = period;
      form->UserId = block.UserId;
      form->ShowModal();
      break;
    }
    case TRunWindow::PayRun:
      RunPayRunWindow(*context, block, rule, period);
      break;
    case TRunWindow::None:
      break;
  }
  // 10. Tear-down: the run context closes its tables and disconnects when
  // freed; the scopes above put back the window and free the progress window.
}

}  // namespace payrun::host
