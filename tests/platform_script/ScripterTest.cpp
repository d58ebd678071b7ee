#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CasesFolder.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"
#include "platform/script/Scripter.h"

using payrun::platform::rtl::Currency;
using payrun::platform::rtl::EInvalidOperation;
using payrun::platform::rtl::EScriptError;
using payrun::platform::rtl::TVarType;
using payrun::platform::rtl::Variant;
using payrun::platform::script::TScripter;

namespace {

// The script a one-expression formula becomes.
void SetFormula(TScripter& scripter, const std::string& expression) {
  scripter.Clear();
  scripter.AddLine("function GetValue: String; ");
  scripter.AddLine("begin ");
  scripter.AddLine("Result := " + expression);
  scripter.AddLine("end;");
}

std::string ErrorOf(TScripter& scripter, const std::string& function = "GetValue") {
  try {
    scripter.CallFunction(function);
  } catch (const EScriptError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(Scripter, ClearSetTextAndCallGiveTheFunctionsValue) {
  TScripter scripter;
  SetFormula(scripter, "2600.00 / 26 * 2");
  EXPECT_EQ(scripter.Script(), "function GetValue: String; \nbegin \nResult := 2600.00 / 26 * 2\nend;\n");
  EXPECT_EQ(scripter.CallFunction("GetValue").AsString(), "200");

  scripter.Clear();
  EXPECT_EQ(scripter.Script(), "");
  scripter.SetScript(
      "function Twice(x: Integer): Integer; begin Result := 2 * x end;\n"
      "function Answer: Variant; begin Result := Twice(21) end;");
  Variant answer = scripter.CallFunction("answer");
  EXPECT_EQ(answer.Type(), TVarType::Integer);
  EXPECT_EQ(answer.AsInteger(), 42);
}

TEST(Scripter, CallingAMissingRoutineOrOneThatTakesArgumentsIsAnError) {
  TScripter scripter;
  scripter.SetScript("function Twice(x: Integer): Integer; begin Result := 2 * x end;");
  EXPECT_EQ(ErrorOf(scripter), "'GetValue' is not a function or procedure of the script");
  EXPECT_EQ(ErrorOf(scripter, "Twice"),
            "Line 1, column 10: 'Twice' takes arguments and so cannot be called from outside the script");
  scripter.Clear();
  EXPECT_EQ(ErrorOf(scripter), "'GetValue' is not a function or procedure of the script");
}

TEST(Scripter, HostValuesAreReadOnlyGlobalsInAnyLetterCaseAndMayChangeBetweenCalls) {
  TScripter scripter;
  scripter.SetValue("a01", Currency::FromDouble(2600.50));
  scripter.SetValue("B01", "E");
  scripter.SetScript("function GetValue: Variant; begin if b01 = 'E' then Result := A01 * 2 + 0.25 end;");
  Variant money = scripter.CallFunction("GetValue");
  EXPECT_EQ(money.Type(), TVarType::Double);  // money with a real gives a real
  EXPECT_EQ(money.AsString(), "5201.25");

  scripter.SetScript("function GetValue: Variant; begin Result := A01 + 1 end;");
  Variant sum = scripter.CallFunction("GetValue");
  EXPECT_EQ(sum.Type(), TVarType::Currency);  // money with an integer stays money
  EXPECT_EQ(sum.AsString(), "2601.5");

  scripter.SetValue("A01", 100);
  EXPECT_EQ(scripter.CallFunction("GetValue").AsInteger(), 101);
  EXPECT_TRUE(scripter.HasValue("a01"));
  scripter.ClearValues();
  EXPECT_EQ(ErrorOf(scripter), "Line 1, column 45: unknown identifier 'A01'");
  EXPECT_THROW(scripter.SetValue("A 01", 1), EInvalidOperation);
}

TEST(Scripter, ParsedScriptsAreCachedByTextInABoundedCache) {
  TScripter scripter;
  scripter.SetCacheCapacity(2);
  for (int i = 0; i < 3; ++i) {
    SetFormula(scripter, "A01 * 2");
    scripter.SetValue("A01", i);
    EXPECT_EQ(scripter.CallFunction("GetValue").AsString(), std::to_string(i * 2));
  }
  EXPECT_EQ(scripter.CachedScripts(), 1u);
  SetFormula(scripter, "1");
  scripter.CallFunction("GetValue");
  SetFormula(scripter, "2");
  scripter.CallFunction("GetValue");
  EXPECT_EQ(scripter.CachedScripts(), 2u);

  // A text that does not parse is remembered too, and reports the same error.
  SetFormula(scripter, "(1");
  std::string first = ErrorOf(scripter);
  EXPECT_EQ(first, "Line 4, column 1: expected ')' but found 'end'");
  EXPECT_EQ(ErrorOf(scripter), first);
  SetFormula(scripter, "(1");
  EXPECT_EQ(ErrorOf(scripter), first);
}

TEST(Scripter, LimitsAreSettings) {
  TScripter scripter;
  scripter.Limits().MaxSteps = 50;
  scripter.SetScript("function GetValue: String; var i: Integer; begin for i := 1 to 100 do ; end;");
  EXPECT_EQ(ErrorOf(scripter), "Line 1, column 71: Formula stopped: more than 50 steps");

  scripter.Limits().MaxCallDepth = 3;
  scripter.SetScript(
      "function F(n: Integer): Integer; begin if n = 0 then Result := 0 else Result := F(n - 1) end;\n"
      "function GetValue: Integer; begin Result := F(1) end;\n"  // GetValue, F(1), F(0)
      "function TooDeep: Integer; begin Result := F(2) end;");
  EXPECT_EQ(scripter.CallFunction("GetValue").AsInteger(), 0);
  EXPECT_EQ(ErrorOf(scripter, "TooDeep"), "Line 1, column 81: Formula stopped: calls nested deeper than 3");

  scripter.Limits().MaxTextLength = 10;
  SetFormula(scripter, "'12345' + '678901'");
  EXPECT_EQ(ErrorOf(scripter), "Line 3, column 19: Formula stopped: text longer than 10 characters");
}

TEST(Scripter, OverlongScriptIsRefusedBeforeItIsParsed) {
  TScripter scripter;
  const std::string head = "function GetValue: Integer; begin Result := 7 end; { ";
  const std::size_t limit = scripter.Limits().MaxSourceLength;
  ASSERT_EQ(limit, 1024u * 1024u);
  scripter.SetScript(head + std::string(limit - head.size() - 1, 'x') + "}");
  EXPECT_EQ(scripter.CallFunction("GetValue").AsInteger(), 7);
  scripter.SetScript(head + std::string(limit - head.size(), 'x') + "}");
  EXPECT_EQ(ErrorOf(scripter), "Formula too long: 1048577 characters, at most 1048576");
  EXPECT_THROW(scripter.Check(), EScriptError);
  // Lines added one by one count the same.
  scripter.Limits().MaxSourceLength = 40;
  SetFormula(scripter, "1 + 2");
  EXPECT_EQ(ErrorOf(scripter).rfind("Formula too long: ", 0), 0u);
}

TEST(Scripter, DeeplyNestedRoutinesStopBeforeTheStackRunsOut) {
  // Each call nests a long chain of if statements, so the machine stack is
  // the limit that is reached first.
  std::string body = "Result := F(n + 1)";
  for (int i = 0; i < 90; ++i) body = "if n >= 0 then " + body;
  TScripter scripter;
  scripter.SetScript("function F(n: Integer): Integer; begin " + body +
                     " end;\n"
                     "function GetValue: Integer; begin Result := F(0) end;");
  std::string error = ErrorOf(scripter);
  EXPECT_NE(error.find("Formula stopped: "), std::string::npos) << error;
}

struct TFunctionCase {
  const char* Expression;
  const char* Expected;  // the text of the value, or the error message
};

TEST(StandardFunctions, GiveTheirValuesOrClearErrors) {
  const TFunctionCase cases[] = {
      {"Abs(-5)", "5"},
      {"Abs(-2.5)", "2.5"},
      {"Round(2.5)", "2"},  // halves go to the even neighbour
      {"Round(3.5)", "4"},
      {"Round(-2.5)", "-2"},
      {"Round(2.51)", "3"},
      {"Trunc(-2.7)", "-2"},
      {"Int(2.7)", "2"},
      {"Frac(2.75)", "0.75"},
      {"Sqr(12)", "144"},
      {"Sqr(1.5)", "2.25"},
      {"Sqrt(16)", "4"},
      {"Sqrt(-1)", "Line 3, column 11: square root of a negative number: -1"},
      {"Min(3, 2.5)", "2.5"},
      {"Max(3, 2.5)", "3"},
      {"Max('7', 10)", "10"},
      {"Power(2, 10)", "1024"},
      {"Ceil(1.2)", "2"},
      {"Floor(-1.2)", "-2"},
      {"IntToStr(42) + '!'", "42!"},
      {"StrToInt(' 42 ') + 1", "43"},
      {"StrToInt('4x')", "Line 3, column 11: '4x' is not a valid integer value"},
      {"FloatToStr(0.1 + 0.2)", "0.3"},
      {"StrToFloat('12.50') * 2", "25"},
      {"StrToFloat('')", "Line 3, column 11: '' is not a valid floating point value"},
      {"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
      {"FormatFloat('0.00', 2.675)", "2.68"},
      {"Copy('PAYROLL', 4, 3)", "ROL"},
      {"Copy('PAYROLL', 4)", "ROLL"},
      {"Copy('PAY', 5, 2)", ""},
      {"Copy('PAY', 0, 2)", "PA"},
      {"Length('PAYROLL')", "7"},
      {"Length('')", "0"},
      {"Pos('ROLL', 'PAYROLL')", "4"},
      {"Pos('X', 'PAY')", "0"},
      {"UpperCase('mixed Case')", "MIXED CASE"},
      {"LowerCase('MIXED Case')", "mixed case"},
      {"Trim('  a b  ')", "a b"},
      {"IfThen(1 > 2, 'yes', 'no')", "no"},
      {"IfThen(True, 5, 6) + 1", "6"},
      {"Chr(65) + Chr(66)", "AB"},
      {"Ord('A')", "65"},
      {"Copy('abc', 1, 2, 3)", "Line 3, column 11: 'Copy' takes 2 to 3 arguments, not 4"},
      {"Abs('x')", "Line 3, column 11: type mismatch: 'x' is not a number"},
  };
  TScripter scripter;
  for (const TFunctionCase& c : cases) {
    SCOPED_TRACE(c.Expression);
    SetFormula(scripter, c.Expression);
    try {
      EXPECT_EQ(scripter.CallFunction("GetValue").AsString(), c.Expected);
    } catch (const EScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.Expected);
    }
  }
}

// Broken scripts of every kind (cut, spliced, with stray tokens) end with a
// value or an EScriptError; nothing else escapes and nothing crashes.
TEST(Scripter, GarbledScriptsEndWithAValueOrAScriptError) {
  namespace fs = std::filesystem;
  fs::path folder = CasesFolder();
  std::vector<std::string> texts;
  if (fs::is_directory(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      texts.push_back(text.str());
    }
  }
  ASSERT_FALSE(texts.empty()) << folder << " not found";
  const char* pieces[] = {"begin",
                          "end",
                          "(",
                          ")",
                          "'",
                          "{",
                          "(*",
                          "*)",
                          ";",
                          ":=",
                          "#",
                          "#$",
                          "..",
                          "case",
                          "of",
                          "if",
                          "then",
                          "else",
                          "while True do",
                          "repeat",
                          "until",
                          "for i := 1 to",
                          "function F: Integer;",
                          "var",
                          "const",
                          "-",
                          "div 0",
                          "mod",
                          "not",
                          "Exit",
                          "Break",
                          "99999999999999999999",
                          "1e999",
                          "$",
                          "Result",
                          "GetValue",
                          "A01",
                          "Copy(",
                          ",",
                          "\n"};
  std::mt19937 random(20240521);
  TScripter scripter;
  scripter.Limits().MaxSteps = 20000;
  scripter.SetValue("A01", 2600);
  scripter.SetValue("A02", 8);
  scripter.SetValue("A03", 26);
  scripter.SetValue("B01", "E");
  for (int round = 0; round < 3000; ++round) {
    std::string text = texts[random() % texts.size()];
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t at = random() % text.size();
      switch (random() % 4) {
        case 0:
          text.erase(at, 1 + random() % 12);
          break;
        case 1:
          text.insert(at, pieces[random() % std::size(pieces)]);
          break;
        case 2:
          text.insert(at, text.substr(random() % text.size(), random() % 40));
          break;
        default:
          text[at] = static_cast<char>(random() % 256);
          break;
      }
    }
    scripter.SetScript(text);
    try {
      scripter.CallFunction("GetValue");
    } catch (const EScriptError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << "escaped: " << e.what() << "\n" << text;
    }
  }
}
