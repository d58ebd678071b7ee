#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SampleForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"

using namespace payrun::platform::ui;
using payrun::platform::rtl::EInvalidOperation;
using payrun::platform::ui::testing::TSampleForm;

namespace {

class FormTest : public ::testing::Test {
 protected:
  TTestingToolkit kit;
  TToolkitScope scope{kit};
};

// A progress window as the pay run uses it: shown without waiting, Esc asks
// whether to stop, and it refuses to close until closing is allowed.
class TProgressForm : public TForm {
 public:
  TProgressForm() : TForm("FormMsg") {
    SetCaption("Processing");
    Bar = &Add<TProgressBar>("ProgressBar1");
    OnKeyDown = [this](int& key) {
      if (key != KeyEscape) return;
      key = 0;
      if (MessageDlg("Terminate processing?", TMsgKind::Confirmation, TMsgButtons::YesNo) == mrYes) {
        Cancelled = true;
        CanClose = true;
      }
    };
    OnCloseQuery = [this](bool& canClose) { canClose = CanClose; };
    OnClose = [this] { ++Closes; };
  }
  TProgressBar* Bar;
  bool Cancelled = false;
  bool CanClose = false;
  int Closes = 0;
};

}  // namespace

TEST_F(FormTest, CreateFormRunsOnCreateAndShowRunsOnShowOnceVisible) {
  std::vector<std::string> events;
  auto form = CreateForm<TSampleForm>();
  EXPECT_EQ(form->cboProcessCycle->Items().Count(), 3) << "OnCreate filled the list";
  form->OnShow = [&] { events.push_back("show"); };
  form->Show();
  form->Show();
  EXPECT_EQ(events, std::vector<std::string>{"show"}) << "showing a visible window again is no new show";
  EXPECT_EQ(kit.ActiveForm(), form.get());
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
  form->Hide();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(kit.ActiveForm(), nullptr);
}

TEST_F(FormTest, EscDeliveredByProcessMessagesReachesTheActiveWindowsOnKeyDown) {
  TSampleForm log;
  log.Show();
  TProgressForm progress;
  progress.Show();
  kit.AnswerMessageBox(mrYes, "Terminate processing?");
  kit.InjectKey(KeyEscape);

  ProcessMessages();
  EXPECT_TRUE(progress.Cancelled);
  ASSERT_EQ(kit.MessageBoxes().size(), 1u);
  EXPECT_EQ(kit.MessageBoxes()[0].Kind, TMsgKind::Confirmation);
  EXPECT_EQ(kit.MessageBoxes()[0].Buttons, TMsgButtons::YesNo);
  EXPECT_TRUE(log.Visible()) << "the window underneath got nothing";
  ProcessMessages();  // nothing pending: nothing happens
  EXPECT_EQ(kit.MessageBoxes().size(), 1u);
  kit.VerifyDone();
}

TEST_F(FormTest, CloseQueryRefusesTheCloseOfAWindowShownWithoutWaiting) {
  TProgressForm progress;
  progress.Show();
  progress.Close();
  EXPECT_TRUE(progress.Visible());
  EXPECT_EQ(progress.Closes, 0);
  progress.CanClose = true;
  progress.Close();
  EXPECT_FALSE(progress.Visible());
  EXPECT_EQ(progress.Closes, 1);
}

TEST_F(FormTest, CloseQueryKeepsAModalWindowOpenUntilItAgrees) {
  auto form = CreateForm<TSampleForm>();
  bool allow = false;
  int closes = 0;
  form->OnCloseQuery = [&](bool& canClose) { canClose = allow; };
  form->OnClose = [&] { ++closes; };
  kit.ScriptModal("FormSample", TModalScript()
                                    .Press("BitBtnCancel")
                                    .Do([](TForm& f) { EXPECT_EQ(f.ModalResult(), mrNone); }, "still open")
                                    .Do([&](TForm&) { allow = true; }, "allow closing")
                                    .Press("BitBtnCancel"));
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->Modal());
}

TEST_F(FormTest, EscAndEnterPressTheCancelAndDefaultButtonsUnlessOnKeyDownTakesThem) {
  struct Case {
    int key;
    bool handlerTakesKey;
    TModalResult result;  // mrNone: the window stays open
  } cases[] = {
      {KeyEscape, false, mrCancel},
      {KeyReturn, false, mrOk},
      {KeyEscape, true, mrNone},
  };
  for (const Case& c : cases) {
    TSampleForm form;
    form.OnKeyDown = [&](int& key) {
      if (c.handlerTakesKey) key = 0;
    };
    form.KeyDown(c.key);
    EXPECT_EQ(form.ModalResult(), c.result) << c.key;
  }
}

TEST_F(FormTest, ClickHandlerCanKeepTheModalWindowOpen) {
  auto form = CreateForm<TSampleForm>();
  int attempts = 0;
  form->BitBtnProcess->OnClick = [&] {
    if (++attempts == 1) form->SetModalResult(mrNone);  // not yet
  };
  kit.ScriptModal("formsample", TModalScript().Press("BitBtnProcess").Press("BitBtnProcess"));
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(attempts, 2);
}

TEST_F(FormTest, ModalWindowLeavesTheScreenWhenItsHandlerThrows) {
  auto form = CreateForm<TSampleForm>();
  form->BitBtnProcess->OnClick = [] { throw EInvalidOperation("Database year not defined."); };
  kit.ScriptModal("FormSample", TModalScript().Press("BitBtnProcess"));
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->Modal());
  EXPECT_EQ(kit.ActiveForm(), nullptr);
}

TEST(FormLifetime, WindowsAndToolkitsMayEndInEitherOrder) {
  auto form = std::make_unique<TSampleForm>();
  {
    TTestingToolkit kit;
    TToolkitScope scope(kit);
    form->Show();
    EXPECT_EQ(form->ShownOn(), &kit);
  }
  EXPECT_EQ(form->ShownOn(), nullptr) << "the toolkit let go of the window when it ended";
  form.reset();

  TTestingToolkit kit;
  TToolkitScope scope(kit);
  auto shown = std::make_unique<TSampleForm>();
  shown->Show();
  shown.reset();
  EXPECT_EQ(kit.ActiveForm(), nullptr) << "a window destroyed while shown leaves the screen";
}
