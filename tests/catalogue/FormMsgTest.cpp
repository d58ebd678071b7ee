/*
 * Tests the shared progress window (ShowProgress, StepProgress, CloseProgress, FreeProgressWindow,
 * ProgressWindow) and the run-log form TFormInit. Most tests use a testing toolkit that records
 * forms and message boxes and plays queued answers; one uses a console toolkit that writes to
 * string streams. The progress window is a single TFormMsg kept across calls until
 * FreeProgressWindow; Close only hides it. A StepProgress result, once cancelled, stays false
 * until the window is shown again.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "catalogue/FormInit.h"
#include "catalogue/FormMsg.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"

using namespace payrun::catalogue;
using namespace payrun::platform::ui;

namespace {

class ProgressWindowTest : public ::testing::Test {
 protected:
  // Frees the shared window so the next test starts with none. The body runs before Kit and Scope
  // are destroyed, so the toolkit is still in place.
  ~ProgressWindowTest() override { FreeProgressWindow(); }
  TTestingToolkit Kit;
  // Declared after Kit, so it is built after the toolkit and destroyed before it.
  TToolkitScope Scope{Kit};
};

}  // namespace

TEST_F(ProgressWindowTest, ShowingPreparesTheBarAndTheTextLine) {
  EXPECT_EQ(ProgressWindow(), nullptr);
  // With no window, a step does nothing and reports not cancelled.
  EXPECT_TRUE(StepProgress("no window yet"));
  // An empty caption falls back to "Processing"; the bar runs from 0 to the given count in steps
  // of 1.
  ShowProgress(62, "Opening files, please wait...", "", true);
  TFormMsg* form = ProgressWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Caption(), "Processing");
  EXPECT_EQ(form->lblMessage->Caption(), "Opening files, please wait...");
  EXPECT_EQ(form->ProgressBar1->Min(), 0);
  EXPECT_EQ(form->ProgressBar1->Max(), 62);
  EXPECT_EQ(form->ProgressBar1->Step(), 1);
  EXPECT_EQ(form->ProgressBar1->Position(), 0);
  EXPECT_TRUE(form->ProgressBar1->Smooth());
  ASSERT_EQ(Kit.Forms().size(), 1u);
  EXPECT_EQ(Kit.Forms()[0].Name, "FormMsg");

  EXPECT_TRUE(StepProgress());
  // The caption applies to this step only: the next plain step goes back to "Processing" but keeps
  // the message.
  EXPECT_TRUE(StepProgress("Employee E001", "Transfer"));
  EXPECT_EQ(form->ProgressBar1->Position(), 2);
  EXPECT_EQ(form->Caption(), "Transfer");
  EXPECT_EQ(form->lblMessage->Caption(), "Employee E001");
  EXPECT_TRUE(StepProgress());
  EXPECT_EQ(form->Caption(), "Processing");
  EXPECT_EQ(form->lblMessage->Caption(), "Employee E001");  // kept without a new message

  // Shown again while visible: a new count, the position stays.
  ShowProgress(10, "Next", "Caption", false);
  EXPECT_EQ(form->ProgressBar1->Max(), 10);
  EXPECT_EQ(form->ProgressBar1->Position(), 3);
  EXPECT_EQ(form->Caption(), "Caption");

  // Closed and shown again: a fresh bar, the same window.
  CloseProgress();
  EXPECT_FALSE(form->Visible());
  ShowProgress(5, "Again", "", false);
  EXPECT_EQ(ProgressWindow(), form);
  EXPECT_EQ(form->ProgressBar1->Position(), 0);
  EXPECT_EQ(form->ProgressBar1->Max(), 5);

  FreeProgressWindow();
  EXPECT_EQ(ProgressWindow(), nullptr);
  CloseProgress();  // nothing to close
}

// On a cancellable window, Esc or the close box asks "Terminate processing?". Yes makes
// StepProgress return false and No lets it go on; a window that cannot be cancelled asks nothing.
// Only the close box with Yes hides the window; Esc with Yes leaves it shown.
TEST_F(ProgressWindowTest, EscAndCloseAskWhetherToTerminate) {
  enum TAction { Esc, CloseBox };
  struct TCase {
    const char* name;
    TAction action;
    bool cancellable;
    TModalResult answer;  // mrNone: no question expected
    bool stepResult;
    bool visibleAfter;
  } cases[] = {
      {"Esc, Yes", Esc, true, mrYes, false, true},
      {"Esc, No", Esc, true, mrNo, true, true},
      {"Esc, not cancellable", Esc, false, mrNone, true, true},
      {"close box, Yes", CloseBox, true, mrYes, false, false},
      {"close box, No", CloseBox, true, mrNo, true, true},
      {"close box, not cancellable", CloseBox, false, mrNone, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the recorded message boxes so each case counts only its own.
    Kit.Reset();
    ShowProgress(3, "Working", "", c.cancellable);
    // The answer is queued before the action; VerifyDone below fails if it was not used.
    if (c.answer != mrNone) Kit.AnswerMessageBox(c.answer, "Terminate processing?");
    if (c.action == Esc) {
      Kit.InjectKey(KeyEscape);
      // Esc is picked up during a step; its own result is not checked, only the steps after it.
      StepProgress();
    } else {
      ProgressWindow()->Close();
    }
    ASSERT_EQ(Kit.MessageBoxes().size(), c.answer == mrNone ? 0u : 1u);
    if (c.answer != mrNone) {
      EXPECT_EQ(Kit.MessageBoxes()[0].Text, "Terminate processing?");
      EXPECT_EQ(Kit.MessageBoxes()[0].Kind, TMsgKind::Confirmation);
      EXPECT_EQ(Kit.MessageBoxes()[0].Buttons, TMsgButtons::YesNo);
    }
    EXPECT_EQ(ProgressWindow()->Visible(), c.visibleAfter);
    // The cancelled state lasts for every later step.
    EXPECT_EQ(StepProgress(), c.stepResult);
    EXPECT_EQ(StepProgress("more"), c.stepResult);
    EXPECT_NO_THROW(Kit.VerifyDone());
    CloseProgress();
    EXPECT_FALSE(ProgressWindow()->Visible());
  }
  // Shown again after a cancel: not cancelled any more.
  ShowProgress(3, "Working", "", true);
  EXPECT_TRUE(StepProgress());
}

// CloseProgress hides even a cancellable window without asking anything.
TEST_F(ProgressWindowTest, CloseProgressClosesWithoutAsking) {
  ShowProgress(3, "Working", "", true);
  CloseProgress();
  EXPECT_FALSE(ProgressWindow()->Visible());
  EXPECT_TRUE(Kit.MessageBoxes().empty());
}

// The log form's Close button hides it when shown normally; in a scripted modal run, pressing it
// returns mrCancel.
TEST(RunLogWindow, ReadOnlyMemoHiddenBarAndCloseButton) {
  TTestingToolkit kit;
  TToolkitScope scope(kit);
  auto form = CreateForm<TFormInit>();
  EXPECT_TRUE(form->Memo1->ReadOnly());
  EXPECT_FALSE(form->ProgressBar1->Visible());
  EXPECT_EQ(form->BitBtnClose->Caption(), "Close");

  form->Show();
  form->Memo1->Lines().Add("Transfer Employee : E001");
  form->BitBtnClose->Press();
  EXPECT_FALSE(form->Visible());

  kit.ScriptModal("FormInit", TModalScript().Press("BitBtnClose"));
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_NO_THROW(kit.VerifyDone());
}

// With standard error marked as a terminal, progress text and the step count ("2/4" after two of
// four steps) go to standard error, and memo lines go to standard output with nothing of the
// progress text.
TEST(ConsoleBackend, ProgressOnStandardErrorAndLogLinesOnStandardOutput) {
  std::istringstream in;
  std::ostringstream out, err;
  TConsoleOptions options;
  options.In = &in;
  options.Out = &out;
  options.Err = &err;
  options.ErrIsTerminal = true;
  options.Columns = 100;
  TConsoleToolkit console(options);
  TToolkitScope scope(console);
  {
    auto log = CreateForm<TFormInit>();
    log->Show();
    ShowProgress(4, "Opening files, please wait...", "", true);
    StepProgress();
    StepProgress();
    log->Memo1->Lines().Add("Transfer Employee : E001");
    log->Memo1->Lines().Add("- COMPLETED -");
    CloseProgress();
    log->Close();
    FreeProgressWindow();
  }
  EXPECT_NE(err.str().find("Processing: Opening files, please wait..."), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("2/4"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("Transfer Employee : E001\n- COMPLETED -\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("Opening files"), std::string::npos) << out.str();
}
