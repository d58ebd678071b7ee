#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace payrun::platform::ui {

// How a modal window or a message box was closed. The values follow the
// classic numbering so that a result read back from a log means the same.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
};

// Kinds of message box. Plain is the box without an icon (the "show a
// message" box); the others carry their kind's icon and default caption.
enum class TMsgKind { Plain, Information, Warning, Error, Confirmation };

// Button sets of a message box. The first button of a set is its default.
enum class TMsgButtons { Ok, YesNo, OkCancel };

// Key codes delivered to a form's OnKeyDown.
constexpr int KeyReturn = 13;
constexpr int KeyEscape = 27;

// "OK", "Cancel", "Yes" ... ("None" for mrNone).
std::string ModalResultName(TModalResult result);
// "Information", "Warning", "Error", "Confirm"; empty for Plain.
std::string MsgKindName(TMsgKind kind);
// The buttons of a set in the order they are shown; the first is the default.
std::vector<TModalResult> ButtonsOf(TMsgButtons buttons);

// A caption marks its accelerator with "&" ("&Process", "E&xit"); "&&" is a
// literal "&". AcceleratorOf gives the marked letter in upper case, or 0 when
// there is none; StripAccelerator gives the caption as displayed.
char AcceleratorOf(std::string_view caption);
std::string StripAccelerator(std::string_view caption);

}  // namespace payrun::platform::ui
