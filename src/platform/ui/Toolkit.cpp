#include "platform/ui/Toolkit.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/Form.h"
#include "platform/ui/PreviewDocument.h"
#include "platform/ui/PrinterList.h"

namespace payrun::platform::ui {

namespace {

TToolkit* current = nullptr;

TToolkit& ConsoleDefault() {
  static std::unique_ptr<TConsoleToolkit> console = std::make_unique<TConsoleToolkit>();
  return *console;
}

}  // namespace

TToolkit::~TToolkit() {
  for (TForm* form : FKnown)
    if (form->FShownOn == this) form->FShownOn = nullptr;
  if (current == this) current = nullptr;
}

TModalResult TToolkit::ShowModal(TForm& form) {
  FKnown.insert(&form);
  FShown.erase(std::remove(FShown.begin(), FShown.end(), &form), FShown.end());
  FShown.push_back(&form);
  return DoShowModal(form);
}

void TToolkit::Show(TForm& form) {
  FKnown.insert(&form);
  FShown.erase(std::remove(FShown.begin(), FShown.end(), &form), FShown.end());
  FShown.push_back(&form);
  DoShow(form);
}

void TToolkit::Hide(TForm& form) {
  FShown.erase(std::remove(FShown.begin(), FShown.end(), &form), FShown.end());
  DoHide(form);
}

void TToolkit::Forget(TForm& form) {
  FShown.erase(std::remove(FShown.begin(), FShown.end(), &form), FShown.end());
  FKnown.erase(&form);
  DoForget(form);
}

void TToolkit::PreviewReport(const TPreviewDocument& document) { DoPreviewReport(document, TPreviewActions()); }

void TToolkit::PreviewReport(const TPreviewDocument& document, const TPreviewActions& actions) {
  DoPreviewReport(document, actions);
}

bool TToolkit::RunPreviewAction(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const rtl::EPayrunError& e) {
    MessageBox(e.what(), "", TMsgKind::Error, TMsgButtons::Ok);
    return false;
  }
}

bool TToolkit::WouldReplaceFile(const std::string& path) {
  std::error_code ec;
  // A folder is never replaced: saving there fails with its own message.
  return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

std::vector<std::string> TToolkit::Printers() { return PrinterList().Names(); }

std::string TToolkit::DefaultPrinter() { return PrinterList().DefaultName(); }

TToolkit& Toolkit() { return current != nullptr ? *current : ConsoleDefault(); }

TToolkit* SetToolkit(TToolkit* toolkit) {
  TToolkit* previous = current;
  current = toolkit;
  return previous;
}

}  // namespace payrun::platform::ui
