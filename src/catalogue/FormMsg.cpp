#include "catalogue/FormMsg.h"

#include <memory>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Toolkit.h"

namespace payrun::catalogue {

namespace ui = platform::ui;

namespace {

constexpr const char* DefaultCaption = "Processing";

std::unique_ptr<TFormMsg>& Window() {
  static std::unique_ptr<TFormMsg> window;
  return window;
}

}  // namespace

TFormMsg::TFormMsg() : TForm("FormMsg") {
  SetCaption("Progress Bar");
  ProgressBar1 = &Add<ui::TProgressBar>("ProgressBar1");
  lblMessage = &Add<ui::TLabel>("lblMessage");
  OnShow = [this] { FormShow(); };
  OnKeyDown = [this](int& key) { FormKeyDown(key); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
}

void TFormMsg::ShowProgress(int count, const std::string& message, const std::string& caption, bool cancellable) {
  FCount = count;
  FCancellable = cancellable;
  SetCaption(caption.empty() ? DefaultCaption : caption);
  ProgressBar1->SetMax(count);
  lblMessage->SetCaption(message);
  Show();
  ui::ProcessMessages();
}

bool TFormMsg::StepProgress(const std::string& message, const std::string& caption) {
  SetCaption(caption.empty() ? DefaultCaption : caption);
  if (!message.empty()) lblMessage->SetCaption(message);
  ProgressBar1->StepIt();
  ui::ProcessMessages();
  return !FCancelled;
}

void TFormMsg::CloseProgress() {
  FCanClose = true;
  Close();
}

// The window comes on the screen: a fresh bar, nothing cancelled.
void TFormMsg::FormShow() {
  FCancelled = false;
  FCanClose = false;
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(FCount);
  ProgressBar1->SetStep(1);
  ProgressBar1->SetPosition(0);
  ProgressBar1->SetSmooth(true);
}

void TFormMsg::FormKeyDown(int& key) {
  if (key != ui::KeyEscape || !FCancellable) return;
  key = 0;
  AskTerminate();
}

void TFormMsg::FormCloseQuery(bool& canClose) {
  if (!FCanClose && FCancellable) AskTerminate();
  canClose = FCanClose;
}

void TFormMsg::AskTerminate() {
  if (ui::MessageDlg("Terminate processing?", ui::TMsgKind::Confirmation, ui::TMsgButtons::YesNo) == ui::mrYes) {
    FCancelled = true;
    FCanClose = true;
  }
}

void ShowProgress(int count, const std::string& message, const std::string& caption, bool cancellable) {
  if (!Window()) Window() = ui::CreateForm<TFormMsg>();
  Window()->ShowProgress(count, message, caption, cancellable);
}

bool StepProgress(const std::string& message, const std::string& caption) {
  return Window() ? Window()->StepProgress(message, caption) : true;
}

void CloseProgress() {
  if (Window()) Window()->CloseProgress();
}

void FreeProgressWindow() { Window().reset(); }

TFormMsg* ProgressWindow() { return Window().get(); }

}  // namespace payrun::catalogue
