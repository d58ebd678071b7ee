/*
 * Shows forms, message boxes and report previews on a text console: stdout carries windows and
 * logs, stderr one progress line redrawn in place, and stdin the answers. A modal form is drawn
 * whole and one line is read, which HandleChoice turns into a button press, a field value or an
 * item choice, until the form agrees to close; without a terminal or at end of input the form is
 * cancelled. Forms shown without waiting print only the memo lines added since last time, tracked
 * per form in FViews. Most output goes through WriteOut, which first clears the progress line and
 * flushes log text held back by WriteLog's throttle.
 */
#include "platform/ui/ConsoleToolkit.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <sstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PreviewDocument.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/TabSheet.h"
#include "platform/ui/TerminalRawMode.h"

namespace payrun::platform::ui {

using rtl::EInvalidOperation;

namespace {

// Grids draw at most this many rows and sum up the rest as "... n more rows"; widths taken from
// contents look only at these rows.
constexpr int GridRowsShown = 20;
// Characters of a bar between its brackets, in a window and on the progress line alike.
constexpr int BarWidth = 20;

// Keys in bytes read from a terminal. A lone ESC is the Esc key; ESC "[" or
// ESC "O" starts the sequence of a cursor or function key, which is skipped.
std::vector<int> KeysOf(const std::string& bytes) {
  // Only the Esc key comes out of this, and other bytes, typed letters included, are dropped:
  // "\x1b[A" yields nothing, while a lone "\x1b" yields one KeyEscape.
  std::vector<int> keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    if (i + 1 < bytes.size() && bytes[i + 1] == 'O') {
      // Moves to the byte after "O", which the loop's ++i then skips, so ESC O x takes three
      // bytes.
      i += 2;
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Skips the parameter bytes up to the final byte in 0x40..0x7E, which the loop's ++i then
      // steps over.
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
      continue;
    }
    keys.push_back(KeyEscape);
  }
  return keys;
}

// At most width characters of UTF-8 text (a character being a code point).
std::string Fit(const std::string& text, int width) {
  if (width <= 0) return {};
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) belong to the character before them, so the cut falls before a
    // lead byte: Fit("héllo", 3) gives "hél".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count == width) return text.substr(0, i);
    ++count;
  }
  return text;
}

int Length(const std::string& text) {
  int count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string Pad(const std::string& text, int width) {
  std::string fitted = Fit(text, width);
  // Width is counted in code points, so "é" pads like one character; longer text is cut to the
  // width first.
  return fitted + std::string(static_cast<size_t>(std::max(0, width - Length(fitted))), ' ');
}

// One-line text as it is drawn: control characters (a tab, a line end, an
// escape) are shown visibly as "^I", "^J", "^[" ... and DEL as "^?", so
// that a stray character in a field can neither move the cursor nor go
// unseen.
std::string Visible(const std::string& text) {
  std::string shown;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x00..0x1F become "^" plus the byte + 0x40, so a tab (0x09) shows as "^I" and ESC
    // (0x1B) as "^["; bytes from 0x80 up pass through, so UTF-8 stays whole.
    if (byte < 0x20) {
      shown += '^';
      shown += static_cast<char>(byte + 0x40);
    } else if (byte == 0x7F) {
      shown += "^?";
    } else {
      shown += c;
    }
  }
  return shown;
}

// Message text as lines: "\r\n" and "\r" count as line ends.
std::string Lines(const std::string& text) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      // The "\n" of a "\r\n" is skipped, so the pair gives one line end, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

// The file name a preview proposes for a report's PDF: its title with
// every run of other characters than letters and digits made one "-".
std::string PdfFileNameOf(const std::string& title) {
  std::string name;
  for (char c : title) {
    // A run of other characters adds one "-" and only after some letter or digit, so "Pay Slip /
    // March" gives "Pay-Slip-March" and leading runs add nothing.
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return (name.empty() ? "report" : name) + ".pdf";
}

bool AllDigits(const std::string& text) {
  // At most nine digits, so the std::stoi calls on such text cannot overflow an int.
  if (text.empty() || text.size() > 9) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Where the marked letter of a caption stands in the caption as shown; -1 when none.
int MarkedPosition(const std::string& caption) {
  int shown = 0;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // "&&" shows as one "&": both characters are stepped over and counted as one shown
      // character.
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        ++i;
      } else {
        // A "&" at the very end marks nothing. With "a&&b&c", shown as "a&bc", the result is 3,
        // the "c".
        return i + 1 < caption.size() ? shown : -1;
      }
    }
    ++shown;
  }
  return -1;
}

// "&Process" with its letter P: "[P]rocess"; a letter given by the toolkit
// is bracketed where it first occurs; a button that cannot be used:
// "(Process)".
std::string ButtonText(const TButton& button, char letter) {
  std::string shown = StripAccelerator(button.Caption());
  // A button with no letter is reachable by no key, so it is shown in parentheses like one that
  // cannot be used.
  if (!button.Usable() || letter == 0) return "(" + shown + ")";
  // The marked place is used only when the toolkit kept the caption's own letter. Otherwise the
  // letter's first occurrence in any case is bracketed, so "Process" with R gives "P[r]ocess", and
  // a letter absent from the caption goes in front, as in "[K] Process".
  int position = button.Accelerator() == letter ? MarkedPosition(button.Caption()) : -1;
  for (size_t i = 0; position < 0 && i < shown.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(shown[i])) == letter) position = static_cast<int>(i);
  if (position < 0) return std::string("[") + letter + "] " + shown;
  size_t at = static_cast<size_t>(position);
  return shown.substr(0, at) + "[" + shown[at] + "]" + shown.substr(at + 1);
}

// Message box answers given as one letter are matched against the first character of the result's
// name.
char MessageButtonLetter(TModalResult result) { return ModalResultName(result)[0]; }

}  // namespace

TConsoleOptions TConsoleOptions::Standard() {
  TConsoleOptions options;
  options.In = &std::cin;
  options.Out = &std::cout;
  options.Err = &std::cerr;
  // Each stream is checked on its own, so output can be piped while answers still come from a
  // terminal.
  options.InIsTerminal = isatty(STDIN_FILENO) != 0;
  options.OutIsTerminal = isatty(STDOUT_FILENO) != 0;
  options.ErrIsTerminal = isatty(STDERR_FILENO) != 0;
  options.InFd = STDIN_FILENO;
  options.ErrFd = STDERR_FILENO;
  // Ten updates a second read as live; a line each would cost a large
  // run's terminal thousands of writes.
  options.LogInterval = std::chrono::milliseconds(100);
  return options;
}

TConsoleToolkit::TConsoleToolkit() : TConsoleToolkit(TConsoleOptions::Standard()) {}

TConsoleToolkit::TConsoleToolkit(TConsoleOptions options) : FOptions(std::move(options)) {
  // Null streams fall back to the standard ones, so later reads and writes use the stream pointers
  // without checking them.
  if (FOptions.In == nullptr) FOptions.In = &std::cin;
  if (FOptions.Out == nullptr) FOptions.Out = &std::cout;
  if (FOptions.Err == nullptr) FOptions.Err = &std::cerr;
}

TConsoleToolkit::~TConsoleToolkit() {
  // The progress line is cleared before held log text is written, so the log does not land on that
  // terminal line.
  ClearProgress();
  WritePendingLog();
}

std::chrono::steady_clock::time_point TConsoleToolkit::Now() const {
  return FOptions.Clock ? FOptions.Clock() : std::chrono::steady_clock::now();
}

std::string TConsoleToolkit::Bold(const std::string& text) const {
  return FOptions.OutIsTerminal ? "\x1b[1m" + text + "\x1b[0m" : text;
}

// ---- Modal windows -----------------------------------------------------------

TModalResult TConsoleToolkit::DoShowModal(TForm& form) {
  // The modal window is drawn on stdout, so the progress line is taken off stderr first.
  ClearProgress();
  if (!FOptions.InIsTerminal) return CancelUnattended(form, "no terminal");
  for (;;) {
    Draw(form);
    std::string answer;
    if (!std::getline(*FOptions.In, answer)) return CancelUnattended(form, "end of input");
    // A "\r" left by a CRLF line end is dropped before the answer is handled.
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    try {
      HandleChoice(form, answer);
    } catch (const rtl::EPayrunError& e) {
      WriteOut("  ! " + Lines(e.Message()) + "\n", false);
    }
    // The form decides whether to close: an answer that sets no ModalResult, or a close the form
    // refuses, draws the window again.
    if (form.TryCloseModal()) return form.ModalResult();
  }
}

TModalResult TConsoleToolkit::CancelUnattended(TForm& form, const std::string& why) {
  // With no terminal the window has not been drawn yet, so it is drawn once to show what is
  // cancelled; at end of input the loop already drew it.
  if (why == "no terminal") Draw(form);
  std::string title = form.Caption().empty() ? form.Name() : form.Caption();
  WriteOut("(" + why + ": " + title + " cancelled)\n", false);
  form.SetModalResult(mrCancel);
  // Nobody can answer, so the window closes even when it would rather not.
  form.TryCloseModal();
  return mrCancel;
}

std::vector<TConsoleToolkit::TAccelerator> TConsoleToolkit::Accelerators(const TForm& form) const {
  std::vector<TAccelerator> result;
  std::string taken;
  for (const auto& control : form.Controls()) {
    auto* button = dynamic_cast<TButton*>(control.get());
    // Hidden buttons get no letter, while disabled ones still do and are drawn in parentheses.
    if (button == nullptr || !button->Showing()) continue;
    char letter = button->Accelerator();
    // A marked letter already taken by an earlier button is dropped, so the first button in
    // control order keeps it.
    if (letter != 0 && taken.find(letter) != std::string::npos) letter = 0;
    if (letter != 0) taken += letter;
    result.push_back({button, letter});
  }
  // Buttons whose caption marks no free letter get the first free one of the caption.
  for (TAccelerator& entry : result) {
    // This pass runs after all marked letters are taken, so a marked letter wins over a derived
    // one: "&Save" and "&Skip" give S and K.
    if (entry.Letter != 0) continue;
    for (char c : StripAccelerator(entry.Button->Caption())) {
      char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Only letters and digits qualify; a button whose caption has none free keeps 0 and cannot
      // be chosen by key.
      if (std::isalnum(static_cast<unsigned char>(c)) && taken.find(upper) == std::string::npos) {
        entry.Letter = upper;
        taken += upper;
        break;
      }
    }
  }
  return result;
}

void TConsoleToolkit::Draw(TForm& form) {
  std::ostringstream out;
  std::string title = form.Caption().empty() ? form.Name() : form.Caption();
  // Buttons are skipped in this loop and drawn as one row after all other controls.
  out << "\n" << Bold("=== " + title + " ===") << "\n";
  // Item numbers run on across every usable combo box in control order, the same count
  // HandleChoice uses to find the box.
  int itemNumber = 0;
  bool anyItems = false;
  bool anyFields = false;
  for (const auto& owned : form.Controls()) {
    TControl* control = owned.get();
    if (!control->Showing() || dynamic_cast<TButton*>(control) != nullptr) continue;
    if (auto* label = dynamic_cast<TLabel*>(control)) {
      const std::string caption = Visible(label->Caption());
      if (!caption.empty()) out << (label->Bold() ? Bold(caption) : caption) << "\n";
    } else if (auto* combo = dynamic_cast<TComboBox*>(control)) {
      // A usable box lists its items numbered, with "*" on the selected one; an unusable one shows
      // only its text.
      if (combo->Usable()) {
        anyItems = anyItems || combo->Items().Count() > 0;
        for (int i = 0; i < combo->Items().Count(); ++i)
          out << (i == combo->ItemIndex() ? "  * " : "    ") << ++itemNumber << ") " << Visible(combo->ItemText(i)) << "\n";
      } else {
        out << "  [" << Visible(combo->Text()) << "]\n";
      }
    } else if (auto* check = dynamic_cast<TCheckBox*>(control)) {
      // The braces show the name to type in Name=value.
      anyFields = anyFields || check->Usable();
      out << "  [" << (check->Checked() ? 'x' : ' ') << "] " << Visible(check->Caption()) << "  {" << check->Name() << "}\n";
    } else if (auto* edit = dynamic_cast<TEdit*>(control)) {
      anyFields = anyFields || (edit->Usable() && !edit->ReadOnly());
      out << "  " << edit->Name() << ": [" << Visible(edit->Text()) << "]\n";
    } else if (auto* memo = dynamic_cast<TMemo*>(control)) {
      // What is buffered so far is written first, since PrintNewLines writes the memo lines out
      // directly and they must follow the lines above them.
      WriteOut(out.str(), false);
      out.str("");
      PrintNewLines(form, *memo, "  ");
    } else if (auto* bar = dynamic_cast<TProgressBar*>(control)) {
      // Filled cells are Percent * 20 / 100, rounded down: 37% gives 7 "#" and 13 "-".
      int filled = bar->Percent() * BarWidth / 100;
      out << "  [" << std::string(static_cast<size_t>(filled), '#')
          << std::string(static_cast<size_t>(BarWidth - filled), '-') << "] " << bar->Percent() << "%\n";
    } else if (auto* pages = dynamic_cast<TPageControl*>(control)) {
      anyFields = anyFields || pages->Usable();
      std::vector<TTabSheet*> sheets = pages->Pages();
      out << "  Tabs {" << pages->Name() << "}:";
      for (size_t i = 0; i < sheets.size(); ++i) {
        std::string tab = std::to_string(i + 1) + " " + sheets[i]->Caption();
        // Tabs are numbered from 1, and the active one is bracketed.
        out << "  " << (static_cast<int>(i) == pages->ActivePageIndex() ? "[" + tab + "]" : tab);
      }
      out << "\n";
    } else if (auto* grid = dynamic_cast<TDBGrid*>(control)) {
      anyFields = anyFields || grid->Usable();
      const std::vector<TGridColumn>& columns = grid->Columns();
      int rows = grid->RowCount();
      int shownRows = std::min(rows, GridRowsShown);
      std::vector<int> widths;
      for (size_t c = 0; c < columns.size(); ++c) {
        int width = columns[c].Width;
        // A column with no width set takes the widest of its title and its shown cells, at most 30
        // characters.
        if (width <= 0) {
          width = Length(columns[c].Title);
          for (int r = 0; r < shownRows; ++r) width = std::max(width, Length(Visible(grid->CellText(r, static_cast<int>(c)))));
          width = std::min(width, 30);
        }
        widths.push_back(width);
      }
      out << "  {" << grid->Name() << "}\n      ";
      for (size_t c = 0; c < columns.size(); ++c) out << (c ? " | " : "") << Pad(columns[c].Title, widths[c]);
      out << "\n";
      int current = grid->CurrentRow();
      for (int r = 0; r < shownRows; ++r) {
        std::string number = std::to_string(r + 1);
        // Row numbers count from 1, and ">" marks the current row.
        out << (r == current ? "  > " : "    ") << Pad(number, 2);
        for (size_t c = 0; c < columns.size(); ++c)
          out << (c ? " | " : "") << Pad(Visible(grid->CellText(r, static_cast<int>(c))), widths[c]);
        out << "\n";
      }
      if (rows > shownRows) out << "    ... " << rows - shownRows << " more rows\n";
    }
  }
  std::string buttons;
  bool anyButtons = false;
  for (const TAccelerator& entry : Accelerators(form)) {
    buttons += (buttons.empty() ? "" : "  ") + ButtonText(*entry.Button, entry.Letter);
    // The prompt offers letters only when some usable button has one.
    anyButtons = anyButtons || (entry.Letter != 0 && entry.Button->Usable());
  }
  if (!buttons.empty()) out << buttons << "\n";
  // The prompt is left out when answers come from no terminal, as when CancelUnattended draws the
  // window.
  if (FOptions.InIsTerminal) {
    std::vector<std::string> ways;
    if (anyButtons) ways.push_back("a letter");
    if (anyItems) ways.push_back("an item number");
    if (anyFields) ways.push_back("Name=value");
    std::string prompt = "Choose";
    for (size_t i = 0; i < ways.size(); ++i)
      prompt += (i == 0 ? " " : (i + 1 == ways.size() ? " or " : ", ")) + ways[i];
    TButton* byDefault = form.DefaultButton();
    if (byDefault != nullptr && byDefault->Usable())
      prompt += " (Enter: " + StripAccelerator(byDefault->Caption()) + ")";
    out << prompt << ": ";
  }
  WriteOut(out.str(), false);
}

void TConsoleToolkit::HandleChoice(TForm& form, const std::string& answer) {
  std::string choice = rtl::Trim(answer);
  // A line holding an Esc byte whose trimmed text is empty goes to the form as the Esc key.
  if (answer.find('\x1b') != std::string::npos && choice.empty()) {
    form.KeyDown(KeyEscape);
    return;
  }
  if (choice.empty()) {
    TButton* byDefault = form.DefaultButton();
    // Checked here so that an empty line with no usable default button reports "Nothing chosen"
    // rather than Press's error.
    if (byDefault == nullptr || !byDefault->Usable()) throw EInvalidOperation("Nothing chosen");
    byDefault->Press();
    return;
  }
  // The first "=" splits the answer, so a value may itself hold "="; name and value are both
  // trimmed.
  size_t equals = choice.find('=');
  if (equals != std::string::npos) {
    std::string name = rtl::Trim(choice.substr(0, equals));
    TControl* control = form.FindControl(name);
    // A hidden control, or one that takes no input, is refused as if it did not exist.
    if (control == nullptr || !control->Showing() || !control->AcceptsInput())
      throw EInvalidOperation("There is no field " + name + " to fill in");
    control->UserInput(rtl::Trim(choice.substr(equals + 1)));
    return;
  }
  if (AllDigits(choice)) {
    int wanted = std::stoi(choice);
    int number = 0;
    for (const auto& owned : form.Controls()) {
      auto* combo = dynamic_cast<TComboBox*>(owned.get());
      if (combo == nullptr || !combo->Usable()) continue;
      // wanted counts from 1 across the boxes: with boxes of 3 and 2 items, 5 skips the first
      // (number becomes 3) and selects index 1 of the second, while 0 matches no box.
      if (wanted - number <= combo->Items().Count() && wanted > number) {
        combo->Select(wanted - number - 1);
        return;
      }
      number += combo->Items().Count();
    }
    throw EInvalidOperation("There is no item " + choice);
  }
  // Digits were taken as item numbers above, so only a single letter reaches the buttons, compared
  // in upper case.
  if (choice.size() == 1 && std::isalnum(static_cast<unsigned char>(choice[0]))) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(choice[0])));
    for (const TAccelerator& entry : Accelerators(form)) {
      if (entry.Letter == letter) {
        entry.Button->Press();
        return;
      }
    }
    throw EInvalidOperation(std::string("There is no button ") + letter);
  }
  throw EInvalidOperation("Unknown choice \"" + choice + "\"");
}

// ---- Message boxes ------------------------------------------------------------

TModalResult TConsoleToolkit::MessageBox(const std::string& text, const std::string& caption, TMsgKind kind,
                                         TMsgButtons buttons) {
  // The first choice is the default: it answers an empty line, a missing terminal and end of
  // input.
  std::vector<TModalResult> choices = ButtonsOf(buttons);
  std::string title = caption.empty() ? MsgKindName(kind) : caption;
  // A caption with a kind other than Plain reads "Caption (Kind)"; with no caption, the kind's
  // name is the title.
  if (!caption.empty() && kind != TMsgKind::Plain) title += " (" + MsgKindName(kind) + ")";
  std::string box = "\n";
  if (!title.empty()) box += Bold("=== " + title + " ===") + "\n";
  box += Lines(text) + "\n";
  std::string row;
  for (TModalResult choice : choices) {
    std::string name = ModalResultName(choice);
    // Each choice shows its first letter bracketed, as in "[Y]es  [N]o", the letter that answers
    // it.
    row += (row.empty() ? "" : "  ") + ("[" + name.substr(0, 1) + "]" + name.substr(1));
  }
  box += row;
  if (!FOptions.InIsTerminal) {
    // Written with the progress line kept, since no question waits for an answer.
    WriteOut(box + "\n-> " + ModalResultName(choices.front()) + " (no terminal)\n", true);
    return choices.front();
  }
  WriteOut(box + "\n> ", false);
  for (;;) {
    std::string answer;
    if (!std::getline(*FOptions.In, answer)) {
      WriteOut("\n-> " + ModalResultName(choices.front()) + " (end of input)\n", true);
      return choices.front();
    }
    std::string choice = rtl::Trim(answer);
    if (choice.empty()) return choices.front();
    for (TModalResult candidate : choices) {
      // An answer matches a choice by its whole name in any case or by its one first letter;
      // anything else asks again.
      if (rtl::SameText(choice, ModalResultName(candidate)) ||
          (choice.size() == 1 && std::toupper(static_cast<unsigned char>(choice[0])) == MessageButtonLetter(candidate)))
        return candidate;
    }
    WriteOut("  ! Answer with " + row + "\n> ", false);
  }
}

void TConsoleToolkit::DoPreviewReport(const TPreviewDocument& document, const TPreviewActions& actions) {
  int pages = document.PageCount();
  std::string text = "\n" + Bold("=== " + document.Title() + " ===") + "\n";
  // Pages are numbered from 1, each followed by a line end even when its text lacks one.
  for (int page = 0; page < pages; ++page) {
    text += "--- page " + std::to_string(page + 1) + " of " + std::to_string(pages) + " ---\n";
    text += Lines(document.PageText(page));
    if (text.back() != '\n') text += '\n';
  }
  WriteOut(text);
  // Without a person at the terminal the preview closes at once.
  if (!actions.Any() || !FOptions.InIsTerminal) return;

  // An empty printer name and "Default" both read as the default printer.
  const std::string printer =
      actions.PrinterName.empty() || actions.PrinterName == "Default" ? "default printer" : actions.PrinterName;
  std::string row;
  if (actions.SavePdf) row += "[S]ave as PDF  ";
  if (actions.Print) row += "[P]rint (" + printer + ")  ";
  row += "[C]lose";
  WriteOut(row + "\n> ", false);
  for (std::string answer; std::getline(*FOptions.In, answer);) {
    const std::string choice = rtl::UpperCase(rtl::Trim(answer));
    // Enter, "C" or any line holding an Esc byte closes the preview.
    if (choice.empty() || choice == "C" || answer.find('\x1b') != std::string::npos) return;
    if (choice == "S" && actions.SavePdf) {
      const std::string proposed = PdfFileNameOf(document.Title());
      WriteOut("File name [" + proposed + "]: ", false);
      std::string path;
      // End of input at the file name ends the loop, after which one line end is written.
      if (!std::getline(*FOptions.In, path)) break;
      path = rtl::Trim(path);
      if (path.empty()) path = proposed;
      bool save = true;
      // Replacing an existing file needs "y" or "yes"; anything else, or end of input, keeps the
      // file, with a line end first when the input ended.
      if (WouldReplaceFile(path)) {
        WriteOut(ReplaceFileQuestion(path) + " [y/N]: ", false);
        std::string answer;
        const bool answered = static_cast<bool>(std::getline(*FOptions.In, answer));
        const std::string yes = rtl::UpperCase(rtl::Trim(answer));
        save = answered && (yes == "Y" || yes == "YES");
        if (!save) WriteOut(std::string(answered ? "" : "\n") + "Not saved: " + path + " is kept as it was\n", false);
      }
      // Success is reported only when RunPreviewAction returns true.
      if (save && RunPreviewAction([&] { actions.SavePdf(path); })) WriteOut("Saved as " + path + "\n", false);
    } else if (choice == "P" && actions.Print) {
      if (RunPreviewAction(actions.Print)) WriteOut("Sent to the " + printer + "\n", false);
    } else {
      // An unknown letter, or one whose action is not offered, lists the choices again.
      WriteOut("  ! Answer with " + row + "\n", false);
    }
    WriteOut("> ", false);
  }
  WriteOut("\n");
}

const TPrinterList& TConsoleToolkit::PrinterList() {
  // Built from CUPS on first use and kept for later calls.
  if (!FPrinters) FPrinters = std::make_unique<TPrinterList>(TPrinterList::FromCups(FOptions.CupsLibrary));
  return *FPrinters;
}

// ---- Windows shown without waiting -------------------------------------------------

void TConsoleToolkit::DoShow(TForm& form) {
  // operator[] makes the view on first show with OnScreen false, so the title is printed only when
  // the form appears.
  TFormView& view = FViews[&form];
  bool appearing = !view.OnScreen;
  view.OnScreen = true;
  for (const auto& owned : form.Controls()) {
    auto* memo = dynamic_cast<TMemo*>(owned.get());
    if (memo == nullptr || !memo->Showing()) continue;
    // The title comes just before the first showing memo's lines, and only once; a form with no
    // showing memo prints nothing here.
    if (appearing)
      WriteOut("\n" + Bold("=== " + (form.Caption().empty() ? form.Name() : form.Caption()) + " ===") + "\n");
    appearing = false;
    PrintNewLines(form, *memo, "");
  }
  // Forced, since this form may now own the progress line.
  DrawProgress(true);
}

void TConsoleToolkit::DoHide(TForm& form) {
  auto found = FViews.find(&form);
  if (found != FViews.end()) found->second.OnScreen = false;
  // The line belongs to another window now, or to none.
  ClearProgress();
  WritePendingLog();
  DrawProgress(true);
}

void TConsoleToolkit::DoForget(TForm& form) {
  // Forgetting also drops the memo counts, so a form shown again prints its title and all its
  // lines anew.
  FViews.erase(&form);
  ClearProgress();
  WritePendingLog();
  DrawProgress(true);
}

void TConsoleToolkit::Invalidate(TForm& form, const TControl* control) {
  if (form.Modal()) return;  // drawn again after every answer
  if (auto* memo = dynamic_cast<const TMemo*>(control)) {
    if (memo->Showing()) PrintNewLines(form, *memo, "");
    return;
  }
  WriteLog("");  // lines kept while the log ran fast, once they are due
  // Only the window that owns the progress line redraws it, throttled by ProgressInterval.
  if (&form == ProgressForm()) DrawProgress(false);
}

void TConsoleToolkit::PrintNewLines(TForm& form, const TMemo& memo, const std::string& indent) {
  TMemoView& view = FViews[&form].Memos[&memo];
  const TStrings& lines = memo.Lines();
  // A new ResetCount means the lines were replaced, so printing starts again from the first.
  if (view.ResetCount != lines.ResetCount()) {
    view.ResetCount = lines.ResetCount();
    view.Printed = 0;
  }
  // Kept within Count in case lines were removed, so the loop below does not start past the end.
  view.Printed = std::min(view.Printed, lines.Count());
  // A modal window is drawn again after each answer, so lines printed before are summed up instead
  // of repeated.
  if (form.Modal() && view.Printed > 0)
    WriteOut(indent + "(" + std::to_string(view.Printed) + " lines above)\n", !form.Modal());
  if (view.Printed == lines.Count()) return;
  std::string text;
  for (int i = view.Printed; i < lines.Count(); ++i) text += indent + lines[i] + "\n";
  view.Printed = lines.Count();
  // Modal windows write at once since they wait for an answer; others go through the throttled
  // log.
  if (form.Modal())
    WriteOut(text, false);
  else
    WriteLog(text);
}

// ---- The progress line ----------------------------------------------------------

TForm* TConsoleToolkit::ProgressForm() const {
  const std::vector<TForm*>& shown = ShownForms();
  // Searched from the end of ShownForms, skipping modal forms; the first form with a showing bar
  // owns the line.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if ((*it)->Modal()) continue;
    for (const auto& owned : (*it)->Controls()) {
      auto* bar = dynamic_cast<TProgressBar*>(owned.get());
      if (bar != nullptr && bar->Showing()) return *it;
    }
  }
  return nullptr;
}

int TConsoleToolkit::Columns() const {
  if (FOptions.Columns > 0) return FOptions.Columns;
  winsize size{};
  // The width of the terminal behind ErrFd, where the line is drawn, or 80 when it cannot be told.
  if (FOptions.ErrFd >= 0 && ioctl(FOptions.ErrFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void TConsoleToolkit::DrawProgress(bool force) {
  if (!FOptions.ErrIsTerminal) return;
  TForm* form = ProgressForm();
  if (form == nullptr) {
    ClearProgress();
    return;
  }
  const TProgressBar* bar = nullptr;
  // The text is the caption followed by each showing label's caption, joined by ": ".
  std::string text = form->Caption();
  for (const auto& owned : form->Controls()) {
    if (!owned->Showing()) continue;
    // ProgressForm chose this form for a showing bar, so one is found here; the first one is used.
    if (auto* found = dynamic_cast<const TProgressBar*>(owned.get()); found != nullptr && bar == nullptr) bar = found;
    if (auto* label = dynamic_cast<const TLabel*>(owned.get()); label != nullptr && !label->Caption().empty())
      text += (text.empty() ? "" : ": ") + label->Caption();
  }
  auto now = Now();
  bool atEnd = bar->Position() >= bar->Max();
  // Unforced redraws within ProgressInterval of the last one are put off and marked due for
  // ProcessMessages; the first draw and a full bar are not put off.
  if (!force && !atEnd && FProgressEverDrawn && now - FLastProgressDraw < FOptions.ProgressInterval) {
    FProgressDue = true;
    return;
  }
  int filled = bar->Percent() * BarWidth / 100;
  // With Min 0, Max 20, Position 5 and 25 percent, the tail reads " [#####---------------] 25%
  // 5/20".
  std::string tail = " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(BarWidth - filled), '-') + "] " + std::to_string(bar->Percent()) +
                     "% " + std::to_string(bar->Position() - bar->Min()) + "/" +
                     std::to_string(bar->Max() - bar->Min());
  // One column is kept free so the line does not reach the last column. The caption is cut before
  // the tail so the numbers stay visible, and the whole line is cut when even the tail is too
  // wide.
  int room = Columns() - 1 - Length(tail);
  std::string line = (room > 0 ? Fit(text, room) : std::string()) + tail;
  line = Fit(line, Columns() - 1);
  FProgressDue = false;
  FLastProgressDraw = now;
  FProgressEverDrawn = true;
  // An unchanged line already on screen is not written again.
  if (FProgressOnScreen && line == FProgressLine) return;
  *FOptions.Err << "\r" << line << "\x1b[K" << std::flush;
  FProgressLine = line;
  FProgressOnScreen = true;
  ++FProgressDraws;
}

void TConsoleToolkit::ClearProgress() {
  if (!FProgressOnScreen) return;
  *FOptions.Err << "\r\x1b[K" << std::flush;
  FProgressOnScreen = false;
  FProgressLine.clear();
}

void TConsoleToolkit::WriteOut(const std::string& text, bool keepProgress) {
  // Whether the progress line was on screen is read before ClearProgress removes it.
  bool hadLine = FProgressOnScreen;
  ClearProgress();
  // Held log text goes out before the new text, so lines keep their order.
  WritePendingLog();
  *FOptions.Out << text << std::flush;
  // The line comes back only when it was there before and the caller wants it kept.
  if (hadLine && keepProgress) DrawProgress(true);
}

void TConsoleToolkit::WriteLog(const std::string& text) {
  FPendingLog += text;
  // Text is held while the last write is younger than LogInterval; the first write is not held.
  if (FPendingLog.empty() || (FLogWritten && Now() - FLastLogWrite < FOptions.LogInterval)) return;
  WriteOut("");  // the kept lines, with the progress line out of the way
}

void TConsoleToolkit::WritePendingLog() {
  if (FPendingLog.empty()) return;
  *FOptions.Out << FPendingLog << std::flush;
  FPendingLog.clear();
  FLastLogWrite = Now();
  FLogWritten = true;
}

// ---- Messages --------------------------------------------------------------------

void TConsoleToolkit::ProcessMessages() {
  // Due log text and a put-off progress line are written first, so a run that only calls
  // ProcessMessages still shows them.
  WriteLog("");
  if (FProgressDue) DrawProgress(false);
  // Keys are read only from a terminal with a known descriptor, and only while some form is
  // active.
  if (!FOptions.InIsTerminal || FOptions.InFd < 0 || ActiveForm() == nullptr) return;
  std::string bytes;
  {
    TTerminalRawMode raw(FOptions.InFd);
    bytes = raw.ReadAvailable();
  }
  // Keys go to the window only once the terminal is back to normal: the
  // handler may well ask a question.
  for (int key : KeysOf(bytes)) {
    // The active form is looked up again for each key, since a key may close or change the window.
    TForm* active = ActiveForm();
    if (active != nullptr) active->KeyDown(key);
  }
}

}  // namespace payrun::platform::ui
