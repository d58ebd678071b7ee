#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/PreviewDocument.h"
#include "platform/ui/ScriptFile.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"

using namespace payrun::platform::ui;

TEST(TestingScriptFile, ScriptsBoxesAndWindowsAndRecordsWhatHappened) {
  TTestingToolkit toolkit;
  TToolkitScope scope(toolkit);
  std::istringstream script(
      "# a comment\n"
      "box Yes Terminate\n"
      "modal FormAsk press BitBtnOk\n");
  LoadTestingScript(toolkit, script);
  EXPECT_EQ(MessageDlg("Terminate processing?", TMsgKind::Confirmation, TMsgButtons::YesNo), mrYes);
  TForm form("FormAsk");
  form.SetCaption("Ask");
  TButton& ok = form.Add<TButton>("BitBtnOk");
  ok.SetCaption("&OK");
  ok.SetModalResult(mrOk);
  EXPECT_EQ(form.ShowModal(), mrOk);
  std::ostringstream record;
  WriteTestingRecord(toolkit, record);
  EXPECT_NE(record.str().find("box Confirm Yes |Terminate processing?\n"), std::string::npos) << record.str();
  EXPECT_NE(record.str().find("form FormAsk modal OK Ask\n"), std::string::npos) << record.str();
  EXPECT_NE(record.str().find("control FormAsk.BitBtnOk Caption=&OK\n"), std::string::npos) << record.str();
}

TEST(TestingScriptFile, BadLinesAreNamedByNumber) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"box OK\nshout loudly\n", "Testing script, line 2: unknown instruction 'shout'"},
      {"box Perhaps\n", "Testing script, line 1: 'Perhaps' is not a button"},
      {"modal F press A; wiggle B\n", "Testing script, line 1: unknown step 'wiggle B'"},
      {"key f1\n", "Testing script, line 1: unknown key 'f1'"},
      {"box OK\npreview save a.pdf; fax\n", "Testing script, line 2: unknown preview step 'fax'"},
      {"preview save\n", "Testing script, line 1: unknown preview step 'save'"},
  };
  for (const Case& c : cases) {
    TTestingToolkit toolkit;
    std::istringstream script(c.script);
    try {
      LoadTestingScript(toolkit, script);
      ADD_FAILURE() << c.script;
    } catch (const payrun::platform::rtl::EPayrunError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

TEST(TestingScriptFile, APreviewScriptSavesAndPrintsAndTheRecordSaysWhatFailed) {
  TTestingToolkit toolkit;
  TToolkitScope scope(toolkit);
  std::istringstream script(
      "preview save /tmp/my reports/r.pdf; print\n"
      "box OK printer stopped\n");
  LoadTestingScript(toolkit, script);
  struct TDoc : TPreviewDocument {
    std::string Title() const override { return "Withhold Report"; }
    int PageCount() const override { return 1; }
    std::string PageText(int) const override { return "Grand Total"; }
  } doc;
  std::string saved;
  TPreviewActions actions;
  actions.SavePdf = [&](const std::string& path) { saved = path; };
  actions.Print = [] { throw payrun::platform::rtl::EPayrunError("printer stopped"); };
  Toolkit().PreviewReport(doc, actions);
  EXPECT_EQ(saved, "/tmp/my reports/r.pdf");
  std::ostringstream record;
  WriteTestingRecord(toolkit, record);
  EXPECT_NE(record.str().find("box Error OK |printer stopped\n"), std::string::npos) << record.str();
  EXPECT_NE(record.str().find("page 1 Grand Total\naction save /tmp/my reports/r.pdf\naction print (failed)\n"),
            std::string::npos)
      << record.str();
  toolkit.VerifyDone();
}

// A script saving onto a file that is there answers whether to replace it
// (replace, keep) or leaves the question unanswered (save), which keeps it;
// an answer to a question that never came is a script that does not fit.
TEST(TestingScriptFile, APreviewScriptAnswersWhetherToReplaceAFileThatIsThere) {
  char folder[] = "/tmp/payrun-script-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/r.pdf";
  struct Case {
    const char* step;
    bool there;
    const char* content;  // of the file afterwards
    std::string action;   // recorded ("" when the script failed)
  } cases[] = {
      {"replace", true, "new", "save " + file + " (replaced)"},
      {"keep", true, "old", "save " + file + " (kept)"},
      {"save", true, "old", "save " + file + " (kept)"},
      {"save", false, "new", "save " + file},
      {"replace", false, "", ""},
      {"keep", false, "", ""},
  };
  struct TDoc : TPreviewDocument {
    std::string Title() const override { return "Withhold Report"; }
    int PageCount() const override { return 1; }
    std::string PageText(int) const override { return "Grand Total"; }
  } doc;
  TPreviewActions actions;
  actions.SavePdf = [](const std::string& path) { std::ofstream(path) << "new"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.there ? " (there)" : " (not there)"));
    std::filesystem::remove(file);
    if (c.there) std::ofstream(file) << "old";
    TTestingToolkit toolkit;
    TToolkitScope scope(toolkit);
    std::istringstream script("preview " + std::string(c.step) + " " + file + "\n");
    LoadTestingScript(toolkit, script);
    if (c.action.empty()) {
      EXPECT_THROW(Toolkit().PreviewReport(doc, actions), EUnscriptedUi);
      EXPECT_EQ(toolkit.Failures(),
                std::vector<std::string>{"Preview \"Withhold Report\" did not ask whether to replace " + file +
                                         ": there is no such file"});
      EXPECT_FALSE(std::filesystem::exists(file));
      continue;
    }
    Toolkit().PreviewReport(doc, actions);
    EXPECT_EQ(toolkit.Previews().back().Actions, std::vector<std::string>{c.action});
    std::stringstream content;
    content << std::ifstream(file).rdbuf();
    EXPECT_EQ(content.str(), c.content);
    toolkit.VerifyDone();
  }
  std::filesystem::remove_all(folder);
}
