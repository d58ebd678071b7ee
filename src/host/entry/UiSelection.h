#pragma once

#include <memory>
#include <string>

#include "platform/ui/Toolkit.h"

namespace payrun::host {

// The toolkit of one call, chosen by the host through the environment (the
// run parameter block has no slot for it):
//   PAYRUN_UI=console (default)  windows in the terminal; questions are asked
//                                when a person sits at it
//   PAYRUN_UI=none               nothing is asked: modal windows are
//                                cancelled, message boxes take their default
//                                button, and both are printed
//   PAYRUN_UI=testing            a testing toolkit scripted by the file named
//                                in PAYRUN_UI_SCRIPT; what it saw is written
//                                to PAYRUN_UI_RECORD when the call ends
// The toolkit is current from creation until the object goes.
class TUiSelection {
 public:
  TUiSelection(const TUiSelection&) = delete;
  TUiSelection& operator=(const TUiSelection&) = delete;
  TUiSelection(TUiSelection&&) noexcept;
  ~TUiSelection();

  // Writes the testing record, when there is one to write.
  void Finish();

 private:
  friend TUiSelection SelectToolkitFromEnvironment();
  TUiSelection() = default;
  struct TState;
  std::unique_ptr<TState> FState;
};

// Raises EPayrunError for an unknown PAYRUN_UI value or an unreadable script.
TUiSelection SelectToolkitFromEnvironment();

}  // namespace payrun::host
