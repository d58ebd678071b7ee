/*
 * Forwards the common message boxes and message processing to the current toolkit, always with an
 * empty caption.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Toolkit.h"

namespace payrun::platform::ui {

void ShowMessage(const std::string& text) { Toolkit().MessageBox(text, "", TMsgKind::Plain, TMsgButtons::Ok); }

TModalResult MessageDlg(const std::string& text, TMsgKind kind, TMsgButtons buttons) {
  return Toolkit().MessageBox(text, "", kind, buttons);
}

void ProcessMessages() { Toolkit().ProcessMessages(); }

}  // namespace payrun::platform::ui
