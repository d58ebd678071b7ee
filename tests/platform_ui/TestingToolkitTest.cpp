#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "SampleForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PreviewDocument.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"

using namespace payrun::platform::ui;
using payrun::platform::rtl::EInvalidOperation;
using payrun::platform::rtl::EPayrunError;
using payrun::platform::ui::testing::TSampleForm;

namespace {

class TestingToolkitTest : public ::testing::Test {
 protected:
  TTestingToolkit kit;
  TToolkitScope scope{kit};
};

}  // namespace

TEST_F(TestingToolkitTest, ScriptedModalRunRecordsTheWindowAsShownAndItsResult) {
  auto form = CreateForm<TSampleForm>();
  form->OnShow = [&] { form->cboProcessCycle->SetItemIndex(form->cboProcessCycle->IndexOfValue("M")); };
  kit.ScriptModal("FormSample", TModalScript().Select("cboProcessCycle", 2).Press("BitBtnProcess"));

  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->Cycle, "S");
  EXPECT_EQ(form->Panel1->Caption(), "Transfer Pay Transaction for Special Run");
  EXPECT_EQ(form->ProcessClicks, 1);

  ASSERT_EQ(kit.Forms().size(), 1u);
  const TFormRecord& shown = kit.Forms()[0];
  EXPECT_TRUE(shown.Modal);
  EXPECT_EQ(shown.Caption, "Period Initialize");
  EXPECT_EQ(shown.Result, mrOk);
  EXPECT_EQ(shown.Property("cboProcessCycle", "Text"), "Mid Month") << "the state after OnShow, before the script";
  EXPECT_EQ(shown.Property("Panel1", "Caption"), "Process Pay Transaction");
  EXPECT_EQ(shown.Property("BitBtnProcess", "Caption"), "&Process");
  EXPECT_EQ(shown.Property("BitBtnProcess", "Enabled"), "true");
  EXPECT_THROW(shown.Property("Nothing", "Caption"), EUnscriptedUi);
  kit.VerifyDone();
}

TEST_F(TestingToolkitTest, MessageBoxesAreAnsweredInOrderAndRecorded) {
  kit.AnswerMessageBox(mrOk);
  kit.AnswerMessageBox(mrNo, "Terminate");
  ShowMessage("Operation Aborted! Database Period : 202403 LOCKED!");
  EXPECT_EQ(Toolkit().MessageBox("Terminate processing?", "Progress", TMsgKind::Confirmation, TMsgButtons::YesNo),
            mrNo);

  ASSERT_EQ(kit.MessageBoxes().size(), 2u);
  const TMessageBoxRecord& locked = kit.MessageBoxes()[0];
  EXPECT_EQ(locked.Text, "Operation Aborted! Database Period : 202403 LOCKED!");
  EXPECT_EQ(locked.Kind, TMsgKind::Plain);
  EXPECT_EQ(locked.Buttons, TMsgButtons::Ok);
  EXPECT_EQ(locked.Answer, mrOk);
  EXPECT_EQ(kit.MessageBoxes()[1].Caption, "Progress");
  kit.VerifyDone();
}

TEST_F(TestingToolkitTest, WhatTheScriptDidNotForeseeThrowsAtOnce) {
  struct Case {
    const char* what;
    std::function<void(TTestingToolkit&)> script;
    std::function<void()> run;
  } cases[] = {
      {"unscripted message box", [](TTestingToolkit&) {},
       [] { MessageDlg("Database year not defined.", TMsgKind::Warning, TMsgButtons::Ok); }},
      {"answer that is not a button of the box", [](TTestingToolkit& k) { k.AnswerMessageBox(mrYes); },
       [] { ShowMessage("Debug: Operation = BAT"); }},
      {"box other than the one scripted", [](TTestingToolkit& k) { k.AnswerMessageBox(mrOk, "LOCKED"); },
       [] { ShowMessage("Pay period not processed yet."); }},
      {"unscripted modal window", [](TTestingToolkit&) {}, [] { CreateForm<TSampleForm>()->ShowModal(); }},
      {"script that leaves the window open",
       [](TTestingToolkit& k) { k.ScriptModal("FormSample", TModalScript().Select("cboProcessCycle", "E")); },
       [] { CreateForm<TSampleForm>()->ShowModal(); }},
      {"steps left after the window closed",
       [](TTestingToolkit& k) {
         k.ScriptModal("FormSample", TModalScript().Press("BitBtnCancel").Press("BitBtnProcess"));
       },
       [] { CreateForm<TSampleForm>()->ShowModal(); }},
      {"key injected with no window on the screen", [](TTestingToolkit& k) { k.InjectKey(); },
       [] { ProcessMessages(); }},
  };
  for (const Case& c : cases) {
    TTestingToolkit fresh;
    TToolkitScope inner(fresh);
    c.script(fresh);
    EXPECT_THROW(c.run(), EUnscriptedUi) << c.what;
    EXPECT_EQ(fresh.Failures().size(), 1u) << c.what;
    EXPECT_THROW(fresh.VerifyDone(), EUnscriptedUi) << c.what;
  }
}

TEST_F(TestingToolkitTest, AFailureCaughtByTheSystemStillFailsEveryLaterBox) {
  // A handler that shows any error in a box and carries on does not hide the failure.
  auto guarded = [] {
    try {
      MessageDlg("Database year not defined.", TMsgKind::Warning, TMsgButtons::Ok);
    } catch (const std::exception& e) {
      ShowMessage(e.what());
    }
  };
  kit.AcceptDefaultMessageBoxes(false);
  EXPECT_THROW(guarded(), EUnscriptedUi);
  kit.AnswerMessageBox(mrOk);
  EXPECT_THROW(ShowMessage("later"), EUnscriptedUi);
  static_assert(!std::is_base_of_v<EPayrunError, EUnscriptedUi>, "the system's handlers must not catch it");
}

TEST_F(TestingToolkitTest, UnusedScriptsAndDefaultAnswersAreReported) {
  kit.AcceptDefaultMessageBoxes();
  EXPECT_EQ(MessageDlg("Terminate processing?", TMsgKind::Confirmation, TMsgButtons::YesNo), mrYes);
  EXPECT_EQ(MessageDlg("Continue?", TMsgKind::Confirmation, TMsgButtons::OkCancel), mrOk);
  kit.VerifyDone();

  kit.AnswerMessageBox(mrOk, "LOCKED");
  EXPECT_THROW(kit.VerifyDone(), EUnscriptedUi);
  kit.Reset();
  kit.ScriptModal("FormSample", TModalScript().Press("BitBtnCancel"));
  EXPECT_THROW(kit.VerifyDone(), EUnscriptedUi);
}

TEST_F(TestingToolkitTest, PressingADisabledButtonFailsTheScript) {
  auto form = CreateForm<TSampleForm>();
  form->BitBtnProcess->SetEnabled(false);
  kit.ScriptModal("FormSample", TModalScript().Press("BitBtnProcess"));
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
  EXPECT_EQ(form->ProcessClicks, 0);
}

TEST_F(TestingToolkitTest, PreviewsAndPrintersComeFromTheTest) {
  struct TDoc : TPreviewDocument {
    std::string Title() const override { return "Service Point Report"; }
    int PageCount() const override { return 2; }
    std::string PageText(int page) const override { return "page " + std::to_string(page + 1); }
  } doc;
  Toolkit().PreviewReport(doc);
  ASSERT_EQ(kit.Previews().size(), 1u);
  EXPECT_EQ(kit.Previews()[0].Pages, (std::vector<std::string>{"page 1", "page 2"}));

  EXPECT_TRUE(Toolkit().Printers().empty());
  kit.SetPrinters(TPrinterList({{"Office", false, ""}, {"Laser", true, "A4"}}));
  EXPECT_EQ(Toolkit().Printers(), (std::vector<std::string>{"Office", "Laser"}));
  EXPECT_EQ(Toolkit().DefaultPrinter(), "Laser");
}

TEST_F(TestingToolkitTest, APreviewScriptMustFitWhatThePreviewOffersAndBeUsed) {
  struct TDoc : TPreviewDocument {
    std::string Title() const override { return "Report"; }
    int PageCount() const override { return 1; }
    std::string PageText(int) const override { return "text"; }
  } doc;
  TPreviewActions saveOnly;
  saveOnly.SavePdf = [](const std::string&) {};
  kit.ScriptPreview(TPreviewScript().Print());
  EXPECT_THROW(Toolkit().PreviewReport(doc, saveOnly), EUnscriptedUi);
  EXPECT_EQ(kit.Failures(), (std::vector<std::string>{"Preview \"Report\" offers no Print"}));

  kit.Reset();
  kit.ScriptPreview(TPreviewScript().SavePdf("r.pdf"));
  EXPECT_THROW(kit.VerifyDone(), EUnscriptedUi);
  Toolkit().PreviewReport(doc, saveOnly);
  EXPECT_EQ(kit.Previews().back().Actions, (std::vector<std::string>{"save r.pdf"}));
  kit.VerifyDone();
}
