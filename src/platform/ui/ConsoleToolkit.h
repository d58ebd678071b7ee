#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PrinterList.h"
#include "platform/ui/Toolkit.h"

namespace payrun::platform::ui {

class TButton;
class TMemo;

// Where the console toolkit reads and writes, and what it may assume about
// the terminal. Standard() is the process's own terminal; tests give string
// streams and say what is a terminal.
struct TConsoleOptions {
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  std::istream* In = nullptr;   // the person's answers, line by line
  std::ostream* Out = nullptr;  // windows, message boxes, log lines
  std::ostream* Err = nullptr;  // the progress line
  // A person sits at In: modal windows and message boxes wait for answers.
  // Without one, a modal window is cancelled and a message box takes its
  // default button, both printed, so that unattended runs never wait.
  bool InIsTerminal = false;
  bool OutIsTerminal = false;  // bold text is drawn with terminal codes
  bool ErrIsTerminal = false;  // the progress line is drawn at all
  // The terminal polled for Esc by ProcessMessages (only when InIsTerminal);
  // -1 never polls.
  int InFd = -1;
  // The terminal whose width bounds the progress line; Columns, when not 0,
  // gives the width instead (80 when neither tells).
  int ErrFd = -1;
  int Columns = 0;
  // The progress line is redrawn at most once per ProgressInterval of Clock
  // (and always when a bar reaches its end).
  TClock Clock;
  std::chrono::milliseconds ProgressInterval{50};
  // Log lines of a window shown without waiting reach Out together, at
  // most LogInterval apart (a run logs a line per employee), and at once
  // before anything else is written, drawn or asked; 0 writes each line
  // as it comes.
  std::chrono::milliseconds LogInterval{0};
  std::string CupsLibrary = "libcups.so.2";

  // Standard input, output and error; terminal flags from isatty.
  static TConsoleOptions Standard();
};

// Draws windows as text and reads the person's choices:
// - a modal window is printed (caption, labels, numbered list items,
//   fields, buttons with their accelerator letters like "[P]rocess") and
//   answered by a line: a button's letter, an item number of the lists, or
//   Name=value for a field (edit, check box, tab, grid row); Enter presses
//   the default button, Esc (then Enter) is the Esc key;
// - a window shown without waiting prints the lines added to its memo as
//   they come, and draws its progress bar on one updating line of standard
//   error when that is a terminal;
// - a report preview prints its pages; with a person at the terminal it
//   then offers what its actions allow: [S]ave as PDF (asking for the file
//   name, and before replacing a file that is there "<file> exists.
//   Replace it? [y/N]", where only y or yes replaces it), [P]rint, [C]lose;
// - ProcessMessages redraws a progress line that is due and polls the
//   terminal, without waiting, for the Esc key.
// A mistake in an answer, or an error of the system's own kind raised by the
// window's handlers, is printed and the window asks again.
class TConsoleToolkit : public TToolkit {
 public:
  TConsoleToolkit();
  explicit TConsoleToolkit(TConsoleOptions options);
  ~TConsoleToolkit() override;

  TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgKind kind,
                          TMsgButtons buttons) override;
  void ProcessMessages() override;
  void Invalidate(TForm& form, const TControl* control) override;
  const TPrinterList& PrinterList() override;

  // How many times the progress line was drawn (for tests of the throttle).
  std::uint64_t ProgressDrawCount() const { return FProgressDraws; }

 protected:
  TModalResult DoShowModal(TForm& form) override;
  void DoShow(TForm& form) override;
  void DoHide(TForm& form) override;
  void DoForget(TForm& form) override;
  void DoPreviewReport(const TPreviewDocument& document, const TPreviewActions& actions) override;

 private:
  struct TMemoView {
    std::uint64_t ResetCount = 0;
    int Printed = 0;
  };
  struct TFormView {
    bool OnScreen = false;
    std::map<const TMemo*, TMemoView> Memos;
  };
  struct TAccelerator {
    TButton* Button;
    char Letter;  // 0 when none could be given
  };

  void Draw(TForm& form);
  void HandleChoice(TForm& form, const std::string& answer);
  TModalResult CancelUnattended(TForm& form, const std::string& why);
  std::vector<TAccelerator> Accelerators(const TForm& form) const;
  std::string Bold(const std::string& text) const;

  // Memo lines not printed yet, printed now.
  void PrintNewLines(TForm& form, const TMemo& memo, const std::string& indent);

  // The progress line.
  TForm* ProgressForm() const;
  void DrawProgress(bool force);
  void ClearProgress();
  int Columns() const;
  // Writes to Out with the progress line out of the way; it comes back
  // afterwards unless the text asks the person something.
  void WriteOut(const std::string& text, bool keepProgress = true);
  // Log lines: kept until LogInterval has passed since Out was last
  // written, then written with the progress line out of the way.
  void WriteLog(const std::string& text);
  // The log lines kept, written now (the progress line already cleared).
  void WritePendingLog();

  std::chrono::steady_clock::time_point Now() const;

  TConsoleOptions FOptions;
  std::map<const TForm*, TFormView> FViews;
  std::unique_ptr<TPrinterList> FPrinters;

  bool FProgressOnScreen = false;
  bool FProgressDue = false;
  bool FProgressEverDrawn = false;
  std::chrono::steady_clock::time_point FLastProgressDraw{};
  std::string FProgressLine;
  std::uint64_t FProgressDraws = 0;
  std::string FPendingLog;
  std::chrono::steady_clock::time_point FLastLogWrite{};
  bool FLogWritten = false;
};

}  // namespace payrun::platform::ui
