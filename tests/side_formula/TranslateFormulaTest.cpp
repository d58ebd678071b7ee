// Amounts of allowance codes put into formula texts: the bracket scan over
// a table of texts, then the look-up of the amounts in the employee's lines.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FormulaFixture.h"
#include "side/formula/FormulaRules.h"

namespace payrun::formula::testing {
namespace {

struct TScanCase {
  const char* Name;
  const char* Mode;
  const char* Text;
  const char* Expected;
};

// Amounts of a made-up employee: BASIC 2600.00, OT1 150.00, DED -50.00;
// every other code has no line.
std::string Amount(const std::string& code) {
  static const std::map<std::string, std::string> amounts = {
      {"BASIC", "2600.00"}, {"OT1", "150.00"}, {"DED", "-50.00"}};
  auto it = amounts.find(code);
  return it == amounts.end() ? "0.00" : it->second;
}

class TranslateTextTest : public ::testing::TestWithParam<TScanCase> {};

TEST_P(TranslateTextTest, ReplacesBracketedCodes) {
  const TScanCase& c = GetParam();
  EXPECT_EQ(TranslateText(c.Mode, c.Text, Amount), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, TranslateTextTest,
                         ::testing::Values(TScanCase{"CodeInTheMiddle", "F", "<BASIC> / 26", "2600.00 / 26"},
                                           TScanCase{"MissingLineIsZero", "F", "<NOLINE> / 26", "0.00 / 26"},
                                           TScanCase{"ClosedTokenAtTheEnd", "F", "2 * <OT1>", "2 * 150.00"},
                                           TScanCase{"TwoCodes", "F", "<BASIC>+<OT1>", "2600.00+150.00"},
                                           TScanCase{"CodesSideBySide", "F", "<BASIC><OT1>", "2600.00150.00"},
                                           TScanCase{"NegativeAmount", "F", "100 - <DED>", "100 - -50.00"},
                                           TScanCase{"UnclosedTokenIsDropped", "F", "10 + <BASIC / 26", "10 + "},
                                           TScanCase{"EmptyToken", "F", "<> + 1", "0.00 + 1"},
                                           TScanCase{"ModeFCopiesSquareBrackets", "F", "[BASIC]", "[BASIC]"},
                                           TScanCase{"ModeTKeepsComparisons", "T", "if [OT1] > 0 then X := [BASIC] < 5",
                                                     "if 150.00 > 0 then X := 2600.00 < 5"},
                                           TScanCase{"ModeTUnclosed", "T", "X := [OT1", "X := "},
                                           TScanCase{"OtherModeCopies", "X", "<BASIC> [OT1]", "<BASIC> [OT1]"},
                                           TScanCase{"NoCodes", "F", "1 + 2", "1 + 2"},
                                           TScanCase{"EmptyText", "F", "", ""}),
                         [](const ::testing::TestParamInfo<TScanCase>& info) { return std::string(info.param.Name); });

TEST(TranslateFormula, TakesTheFirstLineOfACodeOfTheEmployeesPeriodAndCycle) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  fx.AddLine("BASIC", 2600.0, 1);
  fx.AddLine("BASIC", 999.0, 2);            // a second line of the code: not used
  fx.AddLine("OT1", 77.0, 1, "M");          // another cycle
  fx.AddLine("OT1", 88.0, 1, "E", "E002");  // another employee
  fx.AddLine("DED", -50.5, 1);
  engine::TTrxEng& e = fx.Engine();
  TFormFormula1& w = fx.Window();
  EXPECT_EQ(w.TranslateFormula(e, "F", "<BASIC> / 26"), "2600.00 / 26");
  EXPECT_EQ(w.TranslateFormula(e, "F", "<OT1> + 1"), "0.00 + 1");
  EXPECT_EQ(w.TranslateFormula(e, "T", "[DED]"), "-50.50");
  // A code longer than any code finds no line.
  EXPECT_EQ(w.TranslateFormula(e, "F", "<AVERYLONGCODETHATFITSNOFIELD>"), "0.00");
}

TEST(TranslateFormula, LeavesTheEnginesLineWhereItStands) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  fx.AddLine("A1", 10.0);
  fx.AddLine("B1", 20.0);
  fx.AddLine("C1", 30.0);
  engine::TTrxEng& e = fx.Engine();
  platform::db::TTable& lines = e.Cat().tblDtrxAW;
  ASSERT_TRUE(lines.Locate("ALLW_DED_CODE", {Variant("B1")}));
  EXPECT_EQ(fx.Window().TranslateFormula(e, "F", "<A1> + <C1>"), "10.00 + 30.00");
  EXPECT_EQ(lines.FieldByName("ALLW_DED_CODE").AsString(), "B1");
  lines.Next();
  EXPECT_EQ(lines.FieldByName("ALLW_DED_CODE").AsString(), "C1");
}

}  // namespace
}  // namespace payrun::formula::testing
