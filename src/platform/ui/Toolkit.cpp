#include "platform/ui/Toolkit.h"

#include <algorithm>
#include <memory>

#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/Form.h"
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

std::vector<std::string> TToolkit::Printers() { return PrinterList().Names(); }

std::string TToolkit::DefaultPrinter() { return PrinterList().DefaultName(); }

TToolkit& Toolkit() { return current != nullptr ? *current : ConsoleDefault(); }

TToolkit* SetToolkit(TToolkit* toolkit) {
  TToolkit* previous = current;
  current = toolkit;
  return previous;
}

}  // namespace payrun::platform::ui
