#pragma once

#include <string>

#include "platform/ui/UiTypes.h"

namespace payrun::platform::ui {

// Shortcuts to the current toolkit for the boxes the windows show most.

// A plain box with the text and an OK button.
void ShowMessage(const std::string& text);
// A box of a kind with its kind's caption; returns the button pressed.
TModalResult MessageDlg(const std::string& text, TMsgKind kind, TMsgButtons buttons);
// Lets the windows repaint and the Esc key through (Toolkit().ProcessMessages()).
void ProcessMessages();

}  // namespace payrun::platform::ui
