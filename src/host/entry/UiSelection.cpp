/*
 * Installs the toolkit a call uses, chosen from PAYRUN_UI, and puts back the one it replaced.
 * SelectToolkitFromEnvironment builds the toolkit, makes it current and keeps the previous one in
 * the shared state. The destructor restores that previous toolkit, and Finish, called before it,
 * writes what a testing toolkit saw.
 */
#include "host/entry/UiSelection.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/ScriptFile.h"
#include "platform/ui/TestingToolkit.h"

namespace payrun::host {

namespace ui = platform::ui;

// Owns the toolkit; Testing points into that same object when it is a testing toolkit, so Finish
// can reach it without a cast.
struct TUiSelection::TState {
  std::unique_ptr<ui::TToolkit> Toolkit;
  ui::TTestingToolkit* Testing = nullptr;
  std::string RecordPath;
  ui::TToolkit* Previous = nullptr;
};

// A moved-from selection has no state, so its destructor leaves the current toolkit alone.
TUiSelection::TUiSelection(TUiSelection&&) noexcept = default;

TUiSelection::~TUiSelection() {
  if (FState) ui::SetToolkit(FState->Previous);
}

void TUiSelection::Finish() {
  if (!FState || !FState->Testing || FState->RecordPath.empty()) return;
  std::ofstream out(FState->RecordPath);
  if (!out) throw platform::rtl::EPayrunError("Cannot write the testing record " + FState->RecordPath);
  ui::WriteTestingRecord(*FState->Testing, out);
}

TUiSelection SelectToolkitFromEnvironment() {
  const char* env = std::getenv("PAYRUN_UI");
  // An unset or empty PAYRUN_UI means console.
  std::string kind = env && *env ? env : "console";
  TUiSelection selection;
  selection.FState = std::make_unique<TUiSelection::TState>();
  auto& state = *selection.FState;
  if (kind == "console" || kind == "none") {
    ui::TConsoleOptions options = ui::TConsoleOptions::Standard();
    if (kind == "none") {
      options.InIsTerminal = false;
      options.InFd = -1;
    }
    state.Toolkit = std::make_unique<ui::TConsoleToolkit>(options);
  } else if (kind == "testing") {
    auto testing = std::make_unique<ui::TTestingToolkit>();
    if (const char* script = std::getenv("PAYRUN_UI_SCRIPT"); script && *script) {
      std::ifstream in(script);
      if (!in) throw platform::rtl::EPayrunError(std::string("Cannot read the testing script ") + script);
      ui::LoadTestingScript(*testing, in);
    }
    if (const char* record = std::getenv("PAYRUN_UI_RECORD")) state.RecordPath = record;
    state.Testing = testing.get();
    state.Toolkit = std::move(testing);
  } else {
    throw platform::rtl::EPayrunError("PAYRUN_UI must be console, none or testing, not '" + kind + "'");
  }
  // SetToolkit hands back the toolkit it replaces, and the destructor puts that one back.
  state.Previous = ui::SetToolkit(state.Toolkit.get());
  return selection;
}

}  // namespace payrun::host
