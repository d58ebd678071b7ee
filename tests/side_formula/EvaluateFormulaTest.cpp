// Formula values: the scripts built for user and advance formulas, and
// every way a formula can fail. A failure gives "0.00", the error box, and
// an entry in the engine's error list naming the employee and the code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaFixture.h"
#include "engine/core/EngineSteps.h"
#include "platform/ui/UiTypes.h"

namespace payrun::formula::testing {
namespace {

namespace ui = platform::ui;

// In a user formula, each <CODE> is replaced by that line's amount with two decimals, so <BASIC>
// becomes 2600.00, and the expression becomes the third of four lines. The header and begin lines
// keep a trailing space, and the scripter gets the lines joined by \n with one at the end. The
// result text 100 carries no decimals.
TEST(EvaluateFormula, UserFormulaScriptIsFourLinesWithAmountsPutIn) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  fx.AddLine("BASIC", 2600.0);
  fx.AddLine("FML1", 0.0);
  fx.AddCode("FML1", "<BASIC> / 26");
  EXPECT_EQ(fx.EvaluateCode("FML1"), "100");
  const std::vector<std::string> expected = {"function GetValue: String; ", "begin ", "Result := 2600.00 / 26", "end;"};
  EXPECT_EQ(fx.Window().MemoScript, expected);
  EXPECT_EQ(fx.Window().DCScripter1.Script(), "function GetValue: String; \nbegin \nResult := 2600.00 / 26\nend;\n");
  EXPECT_TRUE(fx.Run.Kit.MessageBoxes().empty());
  EXPECT_TRUE(fx.Engine().Errors().empty());
}

TEST(EvaluateFormula, NegativeAmountsTakePartInTheArithmetic) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  fx.AddLine("DED", -50.0);
  fx.AddCode("FML1", "100 - <DED> * 2");
  // <DED> becomes -50.00, so the expression is 100 - -50.00 * 2, which is 100 + 100.
  EXPECT_EQ(fx.EvaluateCode("FML1"), "200");
}

// An advance script uses [CODE] instead of <CODE>. Its CRLF lines follow a heading that has no
// trailing space, and spaces inside the lines are kept. With X = 150 the if branch gives 150 + 150
// = 300.
TEST(EvaluateFormula, AdvanceScriptIsItsMemoAfterTheHeadingWithSquareBracketCodes) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  fx.AddLine("OT1", 150.0);
  fx.AddLine("ADV1", 0.0);
  fx.AddAdvance("ADV1",
                "var X: Real;\r\n"
                "begin\r\n"
                "  X := [OT1];  \r\n"
                "  if X > 100 then Result := X + [OT1] else Result := X\r\n"
                "end;\r\n");
  EXPECT_EQ(fx.EvaluateAdvance("ADV1"), "300");
  const std::vector<std::string> expected = {"function GetValue: String;",
                                             "var X: Real;",
                                             "begin",
                                             "  X := 150.00;  ",
                                             "  if X > 100 then Result := X + 150.00 else Result := X",
                                             "end;"};
  EXPECT_EQ(fx.Window().MemoScript, expected);
  EXPECT_TRUE(fx.Engine().Errors().empty());
}

TEST(EvaluateFormula, FormulasReadTheFormulaVariables) {
  TFormulaFixture fx;
  fx.AddHeader("E", {{"BASIC", 3120.0}});
  fx.AddVariable("VA01", "P_HTRX", "BASIC");
  fx.AddVariable("VB02", "OTH", "PERIOD");
  fx.AddCode("FML1", "A01 / 26 + A02");
  fx.AddCode("FML2", "B02");
  engine::TTrxEng& e = fx.Engine();
  e.Steps.FillFormulaVariables(e);
  // A01 is 3120, and 3120 / 26 is exactly 120, so A02, which has no variable row here, adds
  // nothing. B02 comes out as the period 202403.
  EXPECT_EQ(fx.EvaluateCode("FML1"), "120");
  EXPECT_EQ(fx.EvaluateCode("FML2"), "202403");
}

TEST(EvaluateFormula, VariablesOfTheUsersLastRowServeBeforeAnyAreFilled) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  fx.Run.Company.Insert("FORTRX", {{"USERID", "ADMIN"}, {"A05", 12.5}});
  fx.AddCode("FML1", "A05 * 2 + A06");
  // A05 is 12.5 from the inserted FORTRX row, giving 25, and A06, absent from that row, counts as
  // zero.
  EXPECT_EQ(fx.EvaluateCode("FML1"), "25");
}

// The formula steps need a window published through FormFormula1. With none, both steps throw
// EStepNotAvailable; while a TFormulaWindowScope lives, they find its window and run.
TEST(EvaluateFormula, WithoutAWindowTheStepIsNotAvailable) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  engine::TTrxEng& e = fx.Engine();
  InstallFormulaSteps(e);  // the window of the pay run window: there is none
  ASSERT_EQ(FormFormula1(), nullptr);
  EXPECT_THROW(e.Steps.EvaluateFormula(e, ""), engine::EStepNotAvailable);
  EXPECT_THROW(e.Steps.FillFormulaVariables(e), engine::EStepNotAvailable);
  {
    TFormulaWindowScope scope(fx.Run.DataModule().AdsConnection1);
    ASSERT_EQ(FormFormula1(), &scope.Window());
    fx.AddCode("FML1", "");  // not read: the code table was read when the run opened
    EXPECT_NO_THROW(e.Steps.FillFormulaVariables(e));
  }
  EXPECT_EQ(FormFormula1(), nullptr);
}

// Scopes nest like a stack: closing the inner one puts back the outer window, and closing the last
// leaves nullptr.
TEST(FormulaWindowScope, PublishesItsWindowAndRestoresTheOneBefore) {
  TFormulaFixture fx;
  platform::db::TConnection& connection = fx.Run.DataModule().AdsConnection1;
  {
    TFormulaWindowScope outer(connection);
    {
      TFormulaWindowScope inner(connection);
      EXPECT_EQ(FormFormula1(), &inner.Window());
    }
    EXPECT_EQ(FormFormula1(), &outer.Window());
  }
  EXPECT_EQ(FormFormula1(), nullptr);
}

// ---- Failures ----------------------------------------------------------------------------

struct TFailureCase {
  // Name becomes the test name suffix through the instantiation's name generator, so it must use
  // only letters, digits and underscores.
  const char* Name;
  bool Advance;  // the text is an advance script body, else a user formula
  std::string Text;
  const char* Message;  // part of the message
};

class FormulaFailureTest : public ::testing::TestWithParam<TFailureCase> {};

// Every failure, whether from a user formula or an advance script, yields the text 0.00. It also
// gives exactly one box that starts with the advance error heading and contains Message, and
// exactly one error-list entry naming employee E001 and the code.
TEST_P(FormulaFailureTest, GivesZeroTheBoxAndAnErrorListEntry) {
  const TFailureCase& c = GetParam();
  TFormulaFixture fx;
  fx.AddHeader("E");
  fx.AddLine("BASIC", 2600.0);
  fx.AddLine("CODE1", 0.0);
  if (c.Advance)
    fx.AddAdvance("CODE1", c.Text);
  else
    fx.AddCode("CODE1", c.Text);
  // Gives the answer mrOk to a message box with this heading.
  fx.Run.Kit.AnswerMessageBox(ui::mrOk, "Advance Formula Error : \r\n");
  const std::string value = c.Advance ? fx.EvaluateAdvance("CODE1") : fx.EvaluateCode("CODE1");
  EXPECT_EQ(value, "0.00");

  ASSERT_EQ(fx.Run.Kit.MessageBoxes().size(), 1u);
  const std::string& box = fx.Run.Kit.MessageBoxes()[0].Text;
  EXPECT_EQ(box.rfind("Advance Formula Error : \r\n", 0), 0u) << box;
  EXPECT_NE(box.find(c.Message), std::string::npos) << box;
  // Texts of 100 characters or more skip the check below for the script after the message; for
  // them only this size bound is asserted.
  EXPECT_LT(box.size(), 5000u);
  // The script follows the message.
  if (c.Text.size() < 100) {
    EXPECT_NE(box.find("\r\nfunction GetValue: String;"), std::string::npos) << box;
  }

  const engine::TErrorList& errors = fx.Engine().Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Message.rfind("Employee# E001 - Formula error in CODE1: ", 0), 0u) << errors[0].Message;
  EXPECT_NE(errors[0].Message.find(c.Message), std::string::npos) << errors[0].Message;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FormulaFailureTest,
    ::testing::Values(TFailureCase{"Syntax", false, "<BASIC> / ", "Line 4"},
                      TFailureCase{"UnclosedCodeLeavesNothing", false, "<BASIC / 26", "Line"},
                      TFailureCase{"DivisionByZero", false, "<BASIC> / 0", "division by zero"},
                      TFailureCase{"IntegerDivisionByZero", false, "10 div 0", "division by zero"},
                      TFailureCase{"UnknownName", false, "FileExists('/etc/passwd')", "FileExists"},
                      TFailureCase{"NotANumber", false, "'abc'", "not a number"},
                      TFailureCase{"OutOfMoneyRange", false, "1E300", "outside the range of an amount"},
                      TFailureCase{"EndlessLoop", true, "begin\r\n  while True do ;\r\nend;", "Formula stopped"},
                      TFailureCase{"NoResult", true, "begin\r\nend;", "no value"},
                      TFailureCase{"AdvanceSyntax", true, "begin\r\n  Result := [BASIC] +\r\nend;", "Line"},
                      TFailureCase{"LongScriptIsShortenedInTheBox", true,
                                   [] {
                                     // A thousand one-line assignments before the div 0 make a
                                     // script far longer than the 5000-character box bound. The
                                     // box must still name the division by zero.
                                     std::string body = "begin\r\n";
                                     for (int i = 0; i < 1000; ++i) body += "  Result := '1';\r\n";
                                     return body + "  Result := 1 div 0\r\nend;";
                                   }(),
                                   "division by zero"},
                      TFailureCase{"FiftyMegabytes", true,
                                   "begin Result := 1" + std::string(50 * 1024 * 1024, ' ') + " end;",
                                   "Formula too long"}),
    [](const ::testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.Name); });

// ADV9 has an amount line but no advance script row, and this still counts as a formula failure
// with 0.00 and one error entry.
TEST(EvaluateFormula, AdvanceCodeWithoutAnAdvanceRowFails) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  fx.AddLine("ADV9", 0.0);
  fx.Run.Kit.AnswerMessageBox(ui::mrOk, "Advance Formula Error : ");
  EXPECT_EQ(fx.EvaluateAdvance("ADV9"), "0.00");
  ASSERT_EQ(fx.Engine().Errors().size(), 1u);
  EXPECT_NE(fx.Engine().Errors()[0].Message.find("Formula error in ADV9"), std::string::npos);
}

// Pins the step limit that every script run by the scripter is held to.
TEST(EvaluateFormula, StepBudgetIsAHundredThousandSteps) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  EXPECT_EQ(fx.Window().DCScripter1.Limits().MaxSteps, 100000);
}

}  // namespace
}  // namespace payrun::formula::testing
