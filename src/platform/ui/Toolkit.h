#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace payrun::platform::ui {

class TControl;
class TForm;
class TPreviewDocument;
class TPrinterList;
struct TPreviewActions;

// What the windows of the system ask of the window system. One toolkit is
// current for the whole process (Toolkit()); the console toolkit is used
// until another is installed with SetToolkit or a TToolkitScope.
//
// Windows reach ShowModal, Show and Hide through TForm (form.ShowModal()
// ...), which keeps the window's own state and events; the toolkit keeps
// the list of windows on the screen, the last shown one being active (it
// receives the keys).
class TToolkit {
 public:
  TToolkit() = default;
  TToolkit(const TToolkit&) = delete;
  TToolkit& operator=(const TToolkit&) = delete;
  virtual ~TToolkit();

  // ---- Windows (called by TForm) -----------------------------------------
  // Runs a modal window until it closes (see TForm::TryCloseModal) and gives its modal result.
  TModalResult ShowModal(TForm& form);
  void Show(TForm& form);
  void Hide(TForm& form);
  // The window is being destroyed: forget everything about it.
  void Forget(TForm& form);
  // A window changed what it shows: a control (or, with null, the window
  // itself, e.g. its caption). Called for visible windows only.
  virtual void Invalidate(TForm& form, const TControl* control) = 0;

  // The window that receives keys: the last shown of those on the screen.
  TForm* ActiveForm() const { return FShown.empty() ? nullptr : FShown.back(); }
  const std::vector<TForm*>& ShownForms() const { return FShown; }

  // ---- Messages ------------------------------------------------------------
  // Shows a message box and returns the button pressed (one of the set). An
  // empty caption shows the kind's name ("Warning" ...).
  virtual TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgKind kind,
                                  TMsgButtons buttons) = 0;
  // Lets the windows on the screen repaint and delivers a pending Esc key
  // to the active window. Long loops call it regularly.
  virtual void ProcessMessages() = 0;

  // ---- Printing --------------------------------------------------------------
  virtual const TPrinterList& PrinterList() = 0;
  std::vector<std::string> Printers();
  // The default printer's name; empty when there is none.
  std::string DefaultPrinter();
  // Shows a report to the person, who may save it as a PDF file or print
  // it from there when the actions offer it.
  void PreviewReport(const TPreviewDocument& document);
  void PreviewReport(const TPreviewDocument& document, const TPreviewActions& actions);

 protected:
  virtual TModalResult DoShowModal(TForm& form) = 0;
  virtual void DoShow(TForm& form) = 0;
  virtual void DoHide(TForm& form) = 0;
  virtual void DoForget(TForm& form) {}
  virtual void DoPreviewReport(const TPreviewDocument& document, const TPreviewActions& actions) = 0;
  // Runs an action of a preview; an error of the system's own kind is shown
  // in an error message box. False when it failed.
  bool RunPreviewAction(const std::function<void()>& action);
  // Saving a preview under this name would replace a file that is there:
  // the preview asks first (ReplaceFileQuestion), and anything but yes
  // keeps the file as it was.
  static bool WouldReplaceFile(const std::string& path);
  static std::string ReplaceFileQuestion(const std::string& path) { return path + " exists. Replace it?"; }

 private:
  std::vector<TForm*> FShown;
  std::set<TForm*> FKnown;
};

// The current toolkit.
TToolkit& Toolkit();
// Makes a toolkit current (not owned; it must outlive its use) and returns
// the one that was; null goes back to the console toolkit.
TToolkit* SetToolkit(TToolkit* toolkit);

}  // namespace payrun::platform::ui
