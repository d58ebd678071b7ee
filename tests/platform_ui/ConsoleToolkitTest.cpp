/*
 * Runs the console toolkit end to end over string streams. Each test builds a TConsole, which
 * makes a TConsoleToolkit the current toolkit through TToolkitScope, then shows forms, message
 * boxes or report previews and checks what was read from the input and written to standard output
 * and error. Typed lines pick list items by number, buttons by letter and fields by Name=value,
 * and they answer boxes and previews. The clock reads TConsole::Now, so a test moves time by hand
 * and can time progress redraws and held-back log lines exactly. Other cases cover input that is
 * not a terminal, where nothing is read and defaults or cancellations are printed instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SampleForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PreviewDocument.h"
#include "platform/ui/TabSheet.h"
#include "platform/ui/ToolkitScope.h"

using namespace payrun::platform::ui;
using payrun::platform::rtl::EPayrunError;
using payrun::platform::ui::testing::TSampleForm;
using Clock = std::chrono::steady_clock;

namespace {

// A console toolkit over string streams, current for the test's life.
struct TConsole {
  // The options point at this object's streams and the clock lambda captures this, so a TConsole
  // must stay where it was built. Columns is fixed at 60 so the widths in the expected lines hold.
  // The kit is built before the scope that makes it current.
  explicit TConsole(const std::string& input, bool terminal = true, bool errTerminal = false,
                    std::chrono::milliseconds logInterval = {})
      : In(input) {
    TConsoleOptions options;
    options.LogInterval = logInterval;
    options.In = &In;
    options.Out = &Out;
    options.Err = &Err;
    options.InIsTerminal = terminal;
    options.ErrIsTerminal = errTerminal;
    options.Columns = 60;
    // Time moves only when a test changes Now, so every interval check depends on explicit steps.
    options.Clock = [this] { return Now; };
    Kit = std::make_unique<TConsoleToolkit>(options);
    Scope = std::make_unique<TToolkitScope>(*Kit);
  }
  // Searches all output written so far, so it checks neither position nor order; tests that need
  // order compare find positions instead.
  bool Printed(const std::string& text) const { return Out.str().find(text) != std::string::npos; }

  std::istringstream In;
  std::ostringstream Out;
  std::ostringstream Err;
  // Starts at the clock's epoch; only the differences between readings matter to the toolkit
  // checks.
  Clock::time_point Now{};
  std::unique_ptr<TConsoleToolkit> Kit;
  // Declared after Kit so it is destroyed first, ending the scope while the toolkit still exists.
  std::unique_ptr<TToolkitScope> Scope;
};

}  // namespace

// The first line picks item 2 of the cycle list and the second presses Process by its marked
// letter, so the form's Cycle reads E and Process is clicked once.
TEST(ConsoleToolkit, PersonChoosesAListItemByNumberThenAButtonByLetter) {
  TConsole console("2\np\n");
  auto form = CreateForm<TSampleForm>();

  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->Cycle, "E");
  EXPECT_EQ(form->ProcessClicks, 1);
  const std::string& out = console.Out.str();
  EXPECT_NE(out.find("=== Period Initialize ===\nProcess Pay Transaction\nCycle :\n"
                     "    1) Mid Month\n    2) End Month\n    3) Special Run\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(console.Printed("[P]rocess  [C]ancel\n"));
  EXPECT_TRUE(console.Printed("Choose a letter or an item number (Enter: Process): "));
  EXPECT_TRUE(console.Printed("Transfer Pay Transaction for End Month\nCycle :\n    1) Mid Month\n  * 2) End Month\n"))
      << "drawn again after the choice, with the new title and the selection";
}

// Each case gives an answer the window must refuse, then usually "c" to cancel, and checks the
// explanation printed for it.
TEST(ConsoleToolkit, AnswersAWindowDoesNotTakeAreExplainedAndAskedAgain) {
  auto disableProcess = [](TSampleForm& f) { f.BitBtnProcess->SetEnabled(false); };
  struct Case {
    const char* input;
    std::function<void(TSampleForm&)> setUp;
    TModalResult result;
    int processClicks;
    const char* printed;
  } cases[] = {
      {"9\nc\n", nullptr, mrCancel, 0, "  ! There is no item 9"},
      {"x\nc\n", nullptr, mrCancel, 0, "  ! There is no button X"},
      {"maybe\nc\n", nullptr, mrCancel, 0, "  ! Unknown choice \"maybe\""},
      {"Memo1=hello\nc\n", nullptr, mrCancel, 0, "  ! There is no field Memo1 to fill in"},
      {"p\nc\n", disableProcess, mrCancel, 0, "  ! The button Process is not available"},
      {"c\n", disableProcess, mrCancel, 0, "(Process)  [C]ancel"},
      {"1\nc\n", [](TSampleForm& f) { f.cboProcessCycle->SetEnabled(false); }, mrCancel, 0, "  ! There is no item 1"},
      {"\n", nullptr, mrOk, 1, "(Enter: Process)"},  // Enter presses the default button
      {"\x1b\n", nullptr, mrCancel, 0, ""},          // Esc presses the cancel button
      {"cboProcessCycle=Special Run\np\n", nullptr, mrOk, 1, "  * 3) Special Run"},
      {"", nullptr, mrCancel, 0, "(end of input: Period Initialize cancelled)"},
  };
  // A fresh console and form per case keep each case's output and click count separate.
  for (const Case& c : cases) {
    TConsole console(c.input);
    auto form = CreateForm<TSampleForm>();
    // Cases with a set-up disable a control before showing, to check that disabled controls can
    // neither be pressed nor chosen.
    if (c.setUp) c.setUp(*form);
    EXPECT_EQ(form->ShowModal(), c.result) << c.input;
    EXPECT_EQ(form->ProcessClicks, c.processClicks) << c.input;
    EXPECT_TRUE(console.Printed(c.printed)) << c.input << "\n" << console.Out.str();
    // Only the empty input reaches the end-of-input notice; for any other case the trailing answer
    // must have closed the window first.
    if (*c.input != '\0') {
      EXPECT_FALSE(console.Printed("end of input")) << c.input << ": the answer closed it";
    }
  }
}

// With input that is not a terminal, ShowModal returns mrCancel even though OnCloseQuery refuses,
// and the typed "p" is never read.
TEST(ConsoleToolkit, WithoutTerminalModalWindowIsCancelledAndBoxTakesItsDefaultBothPrinted) {
  TConsole console("p\ny\n", false);
  auto form = CreateForm<TSampleForm>();
  bool refused = false;
  form->OnCloseQuery = [&](bool& canClose) {
    refused = true;
    canClose = false;
  };

  EXPECT_EQ(form->ShowModal(), mrCancel) << "closed although OnCloseQuery refused: nobody can answer";
  EXPECT_TRUE(refused);
  EXPECT_EQ(form->ProcessClicks, 0) << "the input was not read";
  EXPECT_TRUE(console.Printed("=== Period Initialize ===\n"));
  EXPECT_TRUE(console.Printed("[P]rocess  [C]ancel\n(no terminal: Period Initialize cancelled)\n"));
  EXPECT_FALSE(console.Printed("Choose")) << "no prompt without a person";

  // The box answers Yes on its own, the same answer an empty line gives to a Yes/No box in the
  // next test; the "\r\n" in the message comes out as a plain line break.
  EXPECT_EQ(Toolkit().MessageBox("Error: \r\nEditCycle = \"0\" Pay Cycle not defined.", "Payroll", TMsgKind::Error,
                                 TMsgButtons::YesNo),
            mrYes);
  EXPECT_TRUE(
      console.Printed("=== Payroll (Error) ===\nError: \nEditCycle = \"0\" Pay Cycle not defined.\n"
                      "[Y]es  [N]o\n-> Yes (no terminal)\n"))
      << console.Out.str();
}

// An empty line takes the first button, end of input takes it too ("" gives Ok), and a wrong
// answer is refused and asked again ("later" then "c" gives Cancel).
TEST(ConsoleToolkit, MessageBoxReadsTheAnswerByLetterOrWord) {
  struct Case {
    const char* input;
    TMsgButtons buttons;
    TModalResult answer;
  } cases[] = {
      {"n\n", TMsgButtons::YesNo, mrNo}, {"YES\n", TMsgButtons::YesNo, mrYes},
      {"\n", TMsgButtons::YesNo, mrYes}, {"later\nc\n", TMsgButtons::OkCancel, mrCancel},
      {"", TMsgButtons::OkCancel, mrOk}, {"q\n\n", TMsgButtons::Ok, mrOk},
  };
  for (const Case& c : cases) {
    TConsole console(c.input);
    EXPECT_EQ(MessageDlg("Terminate processing?", TMsgKind::Confirmation, c.buttons), c.answer) << c.input;
    EXPECT_TRUE(console.Printed("=== Confirm ===\nTerminate processing?\n")) << console.Out.str();
  }
  // The refusal names the buttons in the same form as the button row.
  TConsole console("later\nn\n");
  MessageDlg("Terminate processing?", TMsgKind::Confirmation, TMsgButtons::YesNo);
  EXPECT_TRUE(console.Printed("  ! Answer with [Y]es  [N]o\n"));
}

// A window shown without waiting prints its caption and existing memo lines when shown, then each
// new line as it is added. Clear prints nothing, and lines added while hidden wait until the next
// Show.
TEST(ConsoleToolkit, MemoLinesOfAWindowShownWithoutWaitingArePrintedAsTheyCome) {
  TConsole console("", false);
  TSampleForm log;
  log.SetCaption("Log");
  log.Memo1->Lines().Add("before showing");
  log.Show();
  log.Memo1->Lines().Add("Transfer Employee : E001");
  log.Memo1->Lines().Add("Transfer Employee : E002");
  log.Memo1->Lines().Clear();
  log.Memo1->Lines().Add("Transfer Employee : E003");
  log.Hide();
  log.Memo1->Lines().Add("while hidden");
  EXPECT_EQ(console.Out.str(),
            "\n=== Log ===\nbefore showing\nTransfer Employee : E001\nTransfer Employee : E002\n"
            "Transfer Employee : E003\n");
  log.Show();
  // 13 characters are "while hidden" plus its newline, the last thing printed once the window
  // shows again.
  EXPECT_EQ(console.Out.str().substr(console.Out.str().size() - 13), "while hidden\n");
}

// Each case counts progress redraws for a given clock step. In the 10 ms case, 100 steps cover
// 1000 ms; a redraw every fifth step gives 20, and the draw at Show makes 21.
TEST(ConsoleToolkit, ProgressLineIsDrawnOnStandardErrorAtMostOncePerInterval) {
  struct Case {
    bool errTerminal;
    int stepMs;  // how far the clock moves per step
    int steps;
    int max;
    int draws;
  } cases[] = {
      {true, 0, 10000, 10000, 2},  // first draw and the end: the clock never moved
      {true, 10, 100, 1000, 21},   // every fifth step of 10 ms, and the first
      {true, 60, 5, 1000, 6},      // every step when steps are slower than the interval
      {false, 60, 5, 1000, 0},     // standard error is no terminal: no line at all
  };
  for (const Case& c : cases) {
    TConsole console("", false, c.errTerminal);
    TSampleForm progress;
    progress.SetCaption("Processing");
    progress.Memo1->SetVisible(false);
    progress.ProgressBar1->SetMax(c.max);
    progress.ProgressBar1->SetStep(1);
    progress.Show();
    for (int i = 0; i < c.steps; ++i) {
      console.Now += std::chrono::milliseconds(c.stepMs);
      progress.ProgressBar1->StepIt();
      ProcessMessages();
    }
    // ProgressDrawCount counts redraws whether or not standard error is a terminal, which is why
    // the non-terminal case can expect 0.
    EXPECT_EQ(console.Kit->ProgressDrawCount(), static_cast<unsigned>(c.draws)) << c.stepMs << " ms, " << c.steps;
    EXPECT_EQ(console.Out.str(), "") << "the progress line stays off standard output";
  }
  TConsole console("", false, true);
  TSampleForm progress;
  progress.SetCaption("Processing");
  progress.ProgressBar1->SetMax(4);
  progress.Show();
  progress.ProgressBar1->SetPosition(4);
  // The last carriage return starts the latest redraw of the progress line.
  std::string line = console.Err.str().substr(console.Err.str().rfind('\r'));
  EXPECT_EQ(line, "\rProcessing: Process Pay Tra [####################] 100% 4/4\x1b[K")
      << "the text is cut, the bar kept";
  // The leading "\r" and the trailing three-character erase sequence take no columns, leaving 59
  // visible characters: 12 for the caption, 16 for the cut text, 22 for the bar, 5 for the percent
  // and 4 for the count.
  EXPECT_LE(line.size() - 4, 59u) << "fits the 60 columns";
  progress.Hide();
  // "\r" followed by the erase-to-end-of-line sequence clears the progress line without leaving a
  // blank row.
  EXPECT_EQ(console.Err.str().substr(console.Err.str().size() - 4), "\r\x1b[K") << "the line is wiped when hidden";
}

// A log line written while a progress line is shown needs the line cleared first and drawn again
// after, so the count is 2: the draw at Show and the redraw.
TEST(ConsoleToolkit, OutputMovesTheProgressLineOutOfTheWayAndDrawsItAgain) {
  TConsole console("", false, true);
  TSampleForm window;
  window.SetCaption("Run");
  window.ProgressBar1->SetMax(10);
  window.Show();
  window.Memo1->Lines().Add("Transfer Employee : E001");
  // Cleared, the log line written, then drawn again.
  EXPECT_NE(console.Err.str().find("\r\x1b[K"), std::string::npos);
  EXPECT_EQ(console.Kit->ProgressDrawCount(), 2u);
  EXPECT_TRUE(console.Printed("Transfer Employee : E001\n"));
}

TEST(ConsoleToolkit, LogLinesThatComeFastReachOutputTogetherAndBeforeAnythingElse) {
  // A 100 ms log interval holds back lines that arrive faster than that.
  TConsole console("", false, true, std::chrono::milliseconds(100));
  TSampleForm window;
  window.SetCaption("Run");
  window.ProgressBar1->SetMax(10);
  window.Show();
  auto log = [&](const char* line) { window.Memo1->Lines().Add(line); };
  log("E001");
  EXPECT_TRUE(console.Printed("E001\n")) << "the first line after a quiet spell is written at once";
  console.Now += std::chrono::milliseconds(10);
  log("E002");
  log("E003");
  EXPECT_FALSE(console.Printed("E002"));
  // E002 and E003 were added 10 ms after E001; moving to 110 ms passes the 100 ms interval, and
  // ProcessMessages writes the held lines.
  console.Now += std::chrono::milliseconds(100);
  ProcessMessages();
  EXPECT_TRUE(console.Printed("E001\nE002\nE003\n")) << "kept lines are written once due, in order";
  // Position 1 means the last redraw begins with "\r" and then the caption, so it comes after the
  // flushed lines.
  EXPECT_EQ(console.Err.str().substr(console.Err.str().rfind('\r')).find("Run"), 1u)
      << "the progress line is drawn again below them";
  log("E004");
  EXPECT_FALSE(console.Printed("E004"));
  // A question forces held lines out before it is printed, so E004 appears without waiting for the
  // interval.
  Toolkit().MessageBox("Terminate processing?", "", TMsgKind::Confirmation, TMsgButtons::YesNo);
  const std::string out = console.Out.str();
  ASSERT_NE(out.find("E004\n"), std::string::npos);
  EXPECT_LT(out.find("E004\n"), out.find("Terminate processing?")) << "kept lines come before a question";
  log("E005");
  // Hiding the window also flushes the lines it still holds.
  window.Hide();
  EXPECT_TRUE(console.Printed("E005\n")) << "and before the window goes";
}

// Standard output and error share one stream here, so anything drawn after the prompt would show
// at the end of the screen text.
TEST(ConsoleToolkit, ProgressLineStaysAwayWhileAQuestionWaitsForItsAnswer) {
  // Standard output and error on one screen, as on a terminal.
  std::istringstream in("n\n");
  std::ostringstream screen;
  TConsoleOptions options;
  options.In = &in;
  options.Out = &screen;
  options.Err = &screen;
  options.InIsTerminal = true;
  options.ErrIsTerminal = true;
  options.Columns = 60;
  TConsoleToolkit kit(options);
  TToolkitScope scope(kit);
  TSampleForm progress;
  progress.SetCaption("Processing");
  progress.Memo1->SetVisible(false);
  progress.Show();

  EXPECT_EQ(MessageDlg("Terminate processing?", TMsgKind::Confirmation, TMsgButtons::YesNo), mrNo);
  std::string shown = screen.str();
  // 14 characters are the button row, its newline and the "> " prompt, so no progress line was
  // drawn after the question.
  EXPECT_EQ(shown.substr(shown.size() - 14), "[Y]es  [N]o\n> ") << "nothing drawn over the prompt";
  progress.ProgressBar1->SetPosition(100);
  // Output ends with the erase sequence's final letter, which closes a redraw.
  EXPECT_EQ(screen.str().back(), 'K') << "the line comes back with the next change";
}

namespace {

// Two fixed rows: CODE gives the grade code and any other field gives the percentage, while
// Current records MoveTo so the test can read the row chosen.
class TGradeRows : public TGridSource {
 public:
  int RowCount() override { return 2; }
  std::string CellText(int row, const std::string& fieldName) override {
    if (fieldName == "CODE") return row == 0 ? "G1" : "G2";
    return row == 0 ? "10.00" : "12.50";
  }
  int CurrentRow() override { return Current; }
  void MoveTo(int row) override { Current = row; }
  int Current = 0;
};

}  // namespace

// Tabs=2 brings the second tab to the front, Grades=2 moves the grid to its second row, EditRate
// is typed, and ChkWithheld=1 is refused because its tab is now behind; "c" then closes.
TEST(ConsoleToolkit, FieldsTabsAndGridRowsAreFilledInByName) {
  TConsole console("Tabs=2\nGrades=2\nEditRate=7.5\nChkWithheld=1\nc\n");
  TForm form("ServPoint");
  form.SetCaption("Staff Salary & Service Point");
  TPageControl& tabs = form.Add<TPageControl>("Tabs");
  TTabSheet& refund = form.Add<TTabSheet>("TabRefund", &tabs);
  refund.SetCaption("Refund Transaction");
  form.Add<TCheckBox>("ChkWithheld", &refund).SetCaption("Withheld");
  TTabSheet& grade = form.Add<TTabSheet>("TabGrade", &tabs);
  grade.SetCaption("Grade and Percentage");
  TDBGrid& grid = form.Add<TDBGrid>("Grades", &grade);
  grid.AddColumn("CODE", "Code");
  grid.AddColumn("PERCENTAGE", "Percentage");
  grid.SetSource(std::make_unique<TGradeRows>());
  TEdit& rate = form.Add<TEdit>("EditRate", &grade);
  TButton& close = form.Add<TButton>("BtnClose");
  close.SetCaption("Close");
  close.SetModalResult(mrClose);

  // The check box sits on the first tab, away from the front by then.
  EXPECT_EQ(form.ShowModal(), mrClose);
  // Grid rows are typed from 1 but counted from 0, so "2" lands on row 1.
  EXPECT_EQ(grid.CurrentRow(), 1);
  EXPECT_EQ(rate.Text(), "7.5");
  EXPECT_FALSE(form.Control<TCheckBox>("ChkWithheld").Checked());
  // In the first drawing the first tab is in front, shown in brackets, and its check box is
  // listed.
  EXPECT_TRUE(
      console.Printed("  Tabs {Tabs}:  [1 Refund Transaction]  2 Grade and Percentage\n"
                      "  [ ] Withheld  {ChkWithheld}\n"));
  EXPECT_TRUE(
      console.Printed("  {Grades}\n      Code | Percentage\n  > 1 G1   | 10.00     \n    2 G2   | 12.50     \n"))
      << console.Out.str();
  EXPECT_TRUE(console.Printed("  EditRate: [7.5]\n"));
  EXPECT_TRUE(console.Printed("  ! There is no field ChkWithheld to fill in"));
  EXPECT_TRUE(console.Printed("[C]lose\n")) << "a caption without a marked letter gets its first letter";
  EXPECT_TRUE(console.Printed("Choose a letter or Name=value: "));
}

namespace {
// One page. Per the expected output, the default file name is the title with the ampersand dropped
// and the words joined by single hyphens.
struct TOnePageReport : TPreviewDocument {
  std::string Title() const override { return "Staff Salary & Service Point Withhold Report"; }
  int PageCount() const override { return 1; }
  std::string PageText(int) const override { return "Grand Total 300.00"; }
};
}  // namespace

TEST(ConsoleToolkit, APersonSavesThePreviewedReportAsPdfAndPrintsIt) {
  // Save under the proposed name, save under a typed name that fails,
  // (its message box taking OK), print, a wrong answer, close.
  TConsole console("s\n\ns\n /x/r.pdf \n\np\nq\nc\n");
  // Records each path that saved without throwing.
  std::vector<std::string> saved;
  int printed = 0;
  TPreviewActions actions;
  actions.SavePdf = [&](const std::string& path) {
    // The error shows up as an Error box and is not passed on; nothing is recorded for this path,
    // and the typed name was trimmed to match.
    if (path == "/x/r.pdf") throw EPayrunError("Cannot write the report file /x/r.pdf");
    saved.push_back(path);
  };
  actions.Print = [&] { ++printed; };
  actions.PrinterName = "Laser";
  Toolkit().PreviewReport(TOnePageReport(), actions);
  // Only the first save, under the proposed name, succeeded.
  EXPECT_EQ(saved, (std::vector<std::string>{"Staff-Salary-Service-Point-Withhold-Report.pdf"}));
  EXPECT_EQ(printed, 1);
  const std::string& out = console.Out.str();
  EXPECT_NE(out.find("Grand Total 300.00\n[S]ave as PDF  [P]rint (Laser)  [C]lose\n> "
                     "File name [Staff-Salary-Service-Point-Withhold-Report.pdf]: "
                     "Saved as Staff-Salary-Service-Point-Withhold-Report.pdf\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("=== Error ===\nCannot write the report file /x/r.pdf\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Sent to the Laser\n"), std::string::npos) << out;
  // The wrong answer "q" is refused by listing the preview's buttons, printer name included.
  EXPECT_NE(out.find("! Answer with [S]ave as PDF  [P]rint (Laser)  [C]lose"), std::string::npos) << out;
}

TEST(ConsoleToolkit, SavingOverAFileThatIsThereAsksAndOnlyYesReplacesIt) {
  // mkdtemp replaces the XXXXXX and creates a new folder, so the cases never touch existing files.
  char folder[] = "/tmp/payrun-console-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/report.pdf";
  const std::string question = file + " exists. Replace it? [y/N]: ";
  const std::string kept = "Not saved: " + file + " is kept as it was\n";
  // Only y or Yes, with surrounding spaces ignored, replaces an existing file; an empty line, n,
  // any other word, or the end of input keeps it.
  struct Case {
    bool there;          // the file is there before the save
    std::string answer;  // the lines typed after the file name
    bool replaced;
    std::string printed;  // after the file name prompt
  } cases[] = {
      {true, "y\nc\n", true, question + "Saved as " + file + "\n"},
      {true, " Yes \nc\n", true, question + "Saved as " + file + "\n"},
      {true, "n\nc\n", false, question + kept},
      {true, "\nc\n", false, question + kept},
      {true, "replace\nc\n", false, question + kept},
      {true, "", false, question + "\n" + kept},  // the input ends at the question
      {false, "c\n", true, "Saved as " + file + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.there ? "there, answer [" : "not there, [") + c.answer + "]");
    // Removes what the previous case left so "there" is set up fresh each time.
    std::filesystem::remove(file);
    if (c.there) std::ofstream(file) << "old";
    // "s" starts a save, the file name follows, then the answers of the case.
    TConsole console("s\n" + file + "\n" + c.answer);
    TPreviewActions actions;
    actions.SavePdf = [](const std::string& path) { std::ofstream(path) << "new"; };
    Toolkit().PreviewReport(TOnePageReport(), actions);
    std::stringstream content;
    content << std::ifstream(file).rdbuf();
    EXPECT_EQ(content.str(), c.replaced ? "new" : "old");
    // The file name prompt ends with "]: ", so the check starts right after the name was taken.
    EXPECT_TRUE(console.Printed("]: " + c.printed)) << console.Out.str();
  }
  // Removes the temporary folder and any report left in it.
  std::filesystem::remove_all(folder);
}

// Without a terminal the preview prints its pages only: no menu is offered and the typed save is
// never read.
TEST(ConsoleToolkit, WithoutAPersonThePreviewOnlyPrintsItsPages) {
  TConsole console("s\nr.pdf\n", /*terminal=*/false);
  bool saved = false;
  TPreviewActions actions;
  actions.SavePdf = [&](const std::string&) { saved = true; };
  Toolkit().PreviewReport(TOnePageReport(), actions);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(console.Printed("Grand Total 300.00\n")) << console.Out.str();
  EXPECT_FALSE(console.Printed("Save as PDF")) << console.Out.str();
}
