#pragma once

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/PreviewDocument.h"
#include "platform/ui/PrinterList.h"
#include "platform/ui/Toolkit.h"

namespace payrun::platform::ui {

// A window or message box appeared that the test did not script, or a
// script did not fit what appeared. Deliberately not an EPayrunError, so
// that the system's own error handlers do not take it for a run-time error
// and carry on.
class EUnscriptedUi : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct TMessageBoxRecord {
  std::string Text;
  std::string Caption;
  TMsgKind Kind = TMsgKind::Plain;
  TMsgButtons Buttons = TMsgButtons::Ok;
  TModalResult Answer = mrNone;  // mrNone when the box was not answered
};

struct TFormRecord {
  std::string Name;
  std::string Caption;
  bool Modal = false;
  // Every control's state when the window was shown (after its OnShow).
  std::vector<TPropertyMap> Controls;
  TModalResult Result = mrNone;  // modal windows: how they closed

  // A property of a control as it was; EUnscriptedUi when there is no such control or property.
  std::string Property(const std::string& controlName, const std::string& property) const;
};

struct TPreviewRecord {
  std::string Title;
  std::vector<std::string> Pages;
  // What the person did there, in order: "save PATH" or "print", with
  // " (failed)" when the action raised its error, and for a file that was
  // there " (replaced)" or " (kept)" (then nothing was saved).
  std::vector<std::string> Actions;
};

// How the person answers when saving would replace a file that is there.
enum class TReplaceAnswer {
  None,  // the question is not answered: the file is kept (a file that is not there saves as usual)
  Yes,   // replace it; the file must be there
  No,    // keep it; the file must be there
};

// What a person does in a report preview before closing it, for the
// testing toolkit: TPreviewScript().SavePdf("/tmp/r.pdf").Print()
class TPreviewScript {
 public:
  struct TStep {
    enum class TKind { SavePdf, Print } Kind;
    std::string Path;  // SavePdf: the file name typed
    TReplaceAnswer Replace = TReplaceAnswer::None;
  };
  TPreviewScript& SavePdf(const std::string& path, TReplaceAnswer replace = TReplaceAnswer::None) {
    FSteps.push_back({TStep::TKind::SavePdf, path, replace});
    return *this;
  }
  TPreviewScript& Print() {
    FSteps.push_back({TStep::TKind::Print, ""});
    return *this;
  }
  const std::vector<TStep>& Steps() const { return FSteps; }

 private:
  std::vector<TStep> FSteps;
};

// The toolkit of the tests: records every message box and every window
// shown, answers from a script, and throws EUnscriptedUi as soon as
// something appears that the test did not expect, so that a test never
// waits for a person. After the first such failure every later box or modal
// window throws again, so that a handler that catches the first cannot
// carry on quietly.
class TTestingToolkit : public TToolkit {
 public:
  // ---- The script -------------------------------------------------------------
  // The next message box is answered with this button. With an expected
  // text, the box's text must contain it.
  void AnswerMessageBox(TModalResult answer, const std::string& expectedText = "");
  // Unscripted message boxes take their default (first) button instead of throwing.
  void AcceptDefaultMessageBoxes(bool accept = true) { FAcceptDefaults = accept; }
  // The next modal run of the window of that name (any letter case) follows the script.
  void ScriptModal(const std::string& formName, TModalScript script);
  // A key press that the next ProcessMessages delivers to the active window.
  void InjectKey(int key = KeyEscape) { FPendingKeys.push_back(key); }
  // The next report preview follows the script. A preview without a script
  // is recorded and closed.
  void ScriptPreview(TPreviewScript script) { FPreviewScripts.push_back(std::move(script)); }
  void SetPrinters(TPrinterList printers) { FPrinters = std::move(printers); }

  // ---- What happened ------------------------------------------------------------
  const std::vector<TMessageBoxRecord>& MessageBoxes() const { return FMessageBoxes; }
  const std::vector<TFormRecord>& Forms() const { return FForms; }
  const std::vector<TPreviewRecord>& Previews() const { return FPreviews; }
  int ProcessMessagesCount() const { return FProcessMessagesCount; }
  int InvalidateCount() const { return FInvalidateCount; }
  // The failures raised so far.
  const std::vector<std::string>& Failures() const { return FFailures; }
  // Throws EUnscriptedUi when a failure was raised or a scripted answer,
  // script or key was not used.
  void VerifyDone() const;
  // Forgets the records, scripts and failures.
  void Reset();

  // ---- The toolkit ----------------------------------------------------------------
  TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgKind kind,
                          TMsgButtons buttons) override;
  void ProcessMessages() override;
  void Invalidate(TForm& /*form*/, const TControl* /*control*/) override { ++FInvalidateCount; }
  const TPrinterList& PrinterList() override { return FPrinters; }

 protected:
  void DoPreviewReport(const TPreviewDocument& document, const TPreviewActions& actions) override;
  TModalResult DoShowModal(TForm& form) override;
  void DoShow(TForm& form) override;
  void DoHide(TForm& form) override {}

 private:
  struct TBoxAnswer {
    TModalResult Answer;
    std::string ExpectedText;
  };

  size_t Record(const TForm& form, bool modal);
  [[noreturn]] void Fail(const std::string& message);
  void ThrowIfFailed() const;

  std::deque<TBoxAnswer> FBoxAnswers;
  std::map<std::string, std::deque<TModalScript>> FScripts;  // by upper-cased window name
  std::deque<int> FPendingKeys;
  std::deque<TPreviewScript> FPreviewScripts;
  bool FAcceptDefaults = false;
  TPrinterList FPrinters;

  std::vector<TMessageBoxRecord> FMessageBoxes;
  std::vector<TFormRecord> FForms;
  std::vector<TPreviewRecord> FPreviews;
  std::vector<std::string> FFailures;
  int FProcessMessagesCount = 0;
  int FInvalidateCount = 0;
};

}  // namespace payrun::platform::ui
