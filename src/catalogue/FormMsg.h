#pragma once

#include <string>

#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"

namespace payrun::catalogue {

// The progress window: a bar and a line of text, shown without waiting
// while a long step runs. One window serves a whole call of the library
// (see ShowProgress below); it is created on first use and freed when the
// call ends.
//
// A cancellable window asks "Terminate processing?" when the person presses
// Esc or tries to close it; Yes marks the work as cancelled (StepProgress
// then returns false) and lets the window close. The mark stays until the
// window is shown again after it was hidden.
class TFormMsg : public platform::ui::TForm {
 public:
  TFormMsg();

  platform::ui::TProgressBar* ProgressBar1;
  platform::ui::TLabel* lblMessage;

  // count steps, a text line, a caption ("Processing" when empty).
  void ShowProgress(int count, const std::string& message, const std::string& caption, bool cancellable);
  // One step; the text line changes only when a message is given. False
  // once the work has been cancelled.
  bool StepProgress(const std::string& message, const std::string& caption);
  // Lets the window close and closes it.
  void CloseProgress();

  bool Cancelled() const { return FCancelled; }
  bool Cancellable() const { return FCancellable; }

  // Event handlers.
  void FormShow();
  void FormKeyDown(int& key);
  void FormCloseQuery(bool& canClose);

 private:
  // Asks whether to stop; Yes cancels and allows closing.
  void AskTerminate();

  int FCount = 0;
  bool FCancellable = false;
  bool FCancelled = false;
  bool FCanClose = false;
};

// The progress window of the current call, for every step that shows
// progress. ShowProgress creates the window when there is none.
void ShowProgress(int count, const std::string& message, const std::string& caption = "", bool cancellable = false);
// True unless the person cancelled; true as well when no window exists.
bool StepProgress(const std::string& message = "", const std::string& caption = "");
// Hides the window when there is one.
void CloseProgress();
// Frees the window (the end of a call); called while the toolkit the window
// was shown on still exists.
void FreeProgressWindow();
// The window; null before the first ShowProgress of the call.
TFormMsg* ProgressWindow();

}  // namespace payrun::catalogue
