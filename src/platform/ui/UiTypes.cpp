/*
 * Turns the UI enumerations into display text and button lists, and reads the "&" accelerator
 * marks of captions.
 */
#include "platform/ui/UiTypes.h"

#include <cctype>

namespace payrun::platform::ui {

std::string ModalResultName(TModalResult result) {
  switch (result) {
    case mrNone:
      return "None";
    case mrOk:
      return "OK";
    case mrCancel:
      return "Cancel";
    case mrAbort:
      return "Abort";
    case mrRetry:
      return "Retry";
    case mrIgnore:
      return "Ignore";
    case mrYes:
      return "Yes";
    case mrNo:
      return "No";
    case mrClose:
      return "Close";
  }
  // Any value outside the named ones, such as 9, gives "Result 9".
  return "Result " + std::to_string(static_cast<int>(result));
}

std::string MsgKindName(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Plain:
      return "";
    case TMsgKind::Information:
      return "Information";
    case TMsgKind::Warning:
      return "Warning";
    case TMsgKind::Error:
      return "Error";
    case TMsgKind::Confirmation:
      return "Confirm";
  }
  return "";
}

std::vector<TModalResult> ButtonsOf(TMsgButtons buttons) {
  switch (buttons) {
    case TMsgButtons::Ok:
      return {mrOk};
    case TMsgButtons::YesNo:
      return {mrYes, mrNo};
    case TMsgButtons::OkCancel:
      return {mrOk, mrCancel};
  }
  // A value outside the enumeration falls back to the single OK button.
  return {mrOk};
}

char AcceleratorOf(std::string_view caption) {
  // The loop stops one character short of the end, so a trailing "&" marks nothing; "E&xit" gives
  // 'X'.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;  // literal "&"
      continue;
    }
    unsigned char c = static_cast<unsigned char>(caption[i + 1]);
    // Only the first mark counts: "&-&A" gives 0, not 'A'.
    return std::isalnum(c) ? static_cast<char>(std::toupper(c)) : 0;
  }
  return 0;
}

std::string StripAccelerator(std::string_view caption) {
  std::string shown;
  shown.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        ++i;
      } else {
        // A lone "&", including one at the end, is dropped, while "&&" keeps one: "A&&B" shows
        // "A&B".
        continue;
      }
    }
    shown += caption[i];
  }
  return shown;
}

}  // namespace payrun::platform::ui
