// Whole-run scenarios: each file in this folder holds the rows of a small
// company, the run, and the rows and outcomes expected afterwards. New
// cases are new files; the runner stays as it is.
//
// A scenario file, line by line ("#" starts a comment):
//   row TABLE FIELD=value FIELD="value with spaces" ...     a row before the run
//   run period=YYYYMM cycle=C [batch]                         the run (one per file)
//   doubles [except Step ...]                                 steps not built yet record their
//                                                             names instead of failing the employee
//   without Step ...                                          a build without these steps
//   expect outcome EMP paid | not paid: Step | error: text    what became of an employee
//   expect rows TABLE FIELD=value ... = N                     how many rows match
//   expect TABLE FIELD=value ... : FIELD=value ...            fields of the one matching row
//   expect trace EMP Step Step ...                            the steps called (with doubles)
//   expect errorlog "message"                                 a row of the run's error log
//   expect message "text"                                     a message box the run showed
// Message boxes take their default button.
// Values: YYYY-MM-DD is a date, a number is a number, <null> is empty,
// anything else is text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/EmployeeQuery.h"
#include "catalogue/RunFixture.h"
#include "engine/Flow.h"
#include "engine/core/TransactionScope.h"
#include "side/formula/FormFormula.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace fs = std::filesystem;
using namespace payrun;
using platform::rtl::Variant;
using test::TFieldValues;

namespace {

struct TLine {
  int Number = 0;
  std::vector<std::string> Words;
};

// Words of a line; "..." keeps spaces, and a word's quotes are dropped.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

Variant ValueOf(const std::string& text) {
  if (text == "<null>") return Variant();
  int y, m, d;
  char tail;
  if (text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3)
    return Variant::FromDate(platform::rtl::EncodeDate(y, m, d));
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size() && text.find_first_not_of("0123456789.-") == std::string::npos)
    return Variant(number);
  return Variant(text);
}

// FIELD=value words into field values. In a condition a number is
// compared as the text it is written as (keys such as periods are text).
TFieldValues FieldsOf(const std::vector<std::string>& words, size_t from, size_t to, bool condition = false) {
  TFieldValues values;
  for (size_t i = from; i < to; ++i) {
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos) throw std::runtime_error("expected FIELD=value, found " + words[i]);
    const std::string text = words[i].substr(eq + 1);
    Variant value = ValueOf(text);
    if (condition && value.Type() == platform::rtl::TVarType::Double) value = Variant(text);
    values.emplace_back(words[i].substr(0, eq), value);
  }
  return values;
}

bool SameValue(const Variant& expected, const Variant& actual) {
  if (expected.IsNull()) return actual.IsNull() || actual.AsString().empty();
  if (actual.IsNull()) return false;
  if (expected.Type() == platform::rtl::TVarType::Double)
    return std::fabs(expected.AsDouble() - actual.AsDouble()) < 0.00005;
  return expected.AsString() == actual.AsString();
}

std::string Text(const Variant& value) { return value.IsNull() ? "<null>" : value.AsString(); }

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, RunsAsWritten) {
  std::ifstream in(GetParam());
  std::vector<TLine> lines;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (const size_t first = line.find_first_not_of(" \t"); first != std::string::npos && line[first] == '#')
      continue;
    std::vector<std::string> words = Split(line);
    if (!words.empty()) lines.push_back({number, words});
  }

  test::TRunFixture fx;
  fx.Kit.AcceptDefaultMessageBoxes();
  std::string period = "202403", cycle = "E";
  bool batch = false, doubles = false;
  std::vector<std::string> unbuilt, without;
  for (const TLine& line : lines) {
    const auto& w = line.Words;
    SCOPED_TRACE("line " + std::to_string(line.Number));
    if (w[0] == "row") {
      ASSERT_GE(w.size(), 3u);
      fx.Company.Insert(w[1], FieldsOf(w, 2, w.size()));
    } else if (w[0] == "run") {
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "batch") batch = true;
        if (w[i].rfind("period=", 0) == 0) period = w[i].substr(7);
        if (w[i].rfind("cycle=", 0) == 0) cycle = w[i].substr(6);
      }
    } else if (w[0] == "doubles") {
      doubles = true;
      for (size_t i = 2; i < w.size(); ++i) unbuilt.push_back(w[i]);
    } else if (w[0] == "without") {
      without.insert(without.end(), w.begin() + 1, w.end());
    }
  }
  fx.Params.Year = std::stoi(period.substr(0, 4));
  fx.Params.Month = std::stoi(period.substr(4, 2));
  fx.Params.PeriodNumber = std::stoi(period);
  host::LibraryValues().Year = fx.Params.Year;

  // The run: every selected employee in its own transaction; an employee
  // that fails is rolled back and named in the error log, and the run goes on.
  catalogue::TPayMod& cat = fx.BoundPayMod();
  // The formula window comes with every pay run window.
  formula::TFormulaWindowScope formulaWindow(fx.DataModule().AdsConnection1);
  engine::TTrxEng e(fx.DataModule(), cat, fx.Params.Year);
  e.SetRunPeriod(cat.RunPeriod());
  e.FCycle = cycle;
  e.FBatchMode = batch;
  engine::InstallSteps(e);
  for (const std::string& name : without) {
    if (name == "HasFormulaLines") {
      e.Steps.HasFormulaLines = decltype(e.Steps.HasFormulaLines)::Function();
      continue;
    }
    if (name == "ComputeBasic") {
      e.Steps.ComputeBasic = decltype(e.Steps.ComputeBasic)::Function();
      continue;
    }
    bool found = false;
    for (engine::TStep* step : e.Steps.VoidSteps()) {
      if (step->Name() != name) continue;
      *step = engine::TStep::Function();
      found = true;
    }
    ASSERT_TRUE(found) << "no step " << name;
  }
  std::map<std::string, std::vector<std::string>> traces;
  if (doubles) {
    for (engine::TStep* step : e.Steps.VoidSteps()) {
      const std::string name = step->Name();
      if (step->Installed() || std::find(unbuilt.begin(), unbuilt.end(), name) != unbuilt.end()) continue;
      *step = [&traces, name](engine::TTrxEng& eng) { traces[eng.FEmpNo].push_back(name); };
    }
    if (!e.Steps.ComputeBasic.Installed())
      e.Steps.ComputeBasic = [](engine::TTrxEng&) { return platform::rtl::Currency(); };
    if (!e.Steps.HasFormulaLines.Installed()) e.Steps.HasFormulaLines = [](engine::TTrxEng&) { return false; };
  }
  cat.BuildEmployeeQuery();
  catalogue::AddEmployeeFilters(cat.qryEmp, "", "");
  cat.qryEmp.Open();
  std::vector<std::string> employees;
  for (cat.qryEmp.First(); !cat.qryEmp.Eof(); cat.qryEmp.Next())
    employees.push_back(cat.qryEmp.FieldByName("EMP_NO").AsString());
  std::map<std::string, std::string> outcomes;
  {
    engine::TTransactionScope cycleScope(fx.DataModule().AdsConnection1, cat.DataSets());
    engine::RegisterCycle(e, "APPEND");
    cycleScope.Commit();
  }
  for (const std::string& emp : employees) {
    ASSERT_TRUE(cat.qryEmp.Locate("EMP_NO", {Variant(emp)}));
    e.FEmpNo = emp;
    engine::TTransactionScope scope(fx.DataModule().AdsConnection1, cat.DataSets());
    try {
      engine::CalculateEmployee(e);
      scope.Commit();
      outcomes[emp] = "paid";
    } catch (const engine::EStepNotAvailable& error) {
      scope.Rollback();
      e.LogError(error.what());
      outcomes[emp] = "not paid: " + error.Step();
    } catch (const platform::rtl::EPayrunError& error) {
      scope.Rollback();
      e.LogError(error.what());
      outcomes[emp] = std::string("error: ") + error.what();
    }
  }
  {
    engine::TTransactionScope logScope(fx.DataModule().AdsConnection1, cat.DataSets());
    e.FlushErrors();
    logScope.Commit();
  }

  std::string summary;
  for (const auto& [emp, outcome] : outcomes) summary += emp + ": " + outcome + "\n";
  for (const auto& box : fx.Kit.MessageBoxes()) summary += "message: " + box.Text + "\n";
  for (const auto& row : fx.Company.Rows("ERRORLOG")) summary += "errorlog: " + row["MSG"].AsString() + "\n";
  SCOPED_TRACE("the run:\n" + summary);
  for (const TLine& line : lines) {
    const auto& w = line.Words;
    if (w[0] != "expect") continue;
    SCOPED_TRACE(GetParam() + ":" + std::to_string(line.Number));
    ASSERT_GE(w.size(), 3u);
    if (w[1] == "outcome") {
      std::string expected;
      for (size_t i = 3; i < w.size(); ++i) expected += (i > 3 ? " " : "") + w[i];
      EXPECT_EQ(outcomes.count(w[2]) ? outcomes[w[2]] : "not selected", expected);
    } else if (w[1] == "trace") {
      std::string expected, actual;
      for (size_t i = 3; i < w.size(); ++i) expected += (i > 3 ? " " : "") + w[i];
      for (const std::string& step : traces[w[2]]) actual += (actual.empty() ? "" : " ") + step;
      EXPECT_EQ(actual, expected);
    } else if (w[1] == "message") {
      const auto& boxes = fx.Kit.MessageBoxes();
      EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) { return box.Text == w[2]; }))
          << "no message box \"" << w[2] << "\"";
    } else if (w[1] == "errorlog") {
      EXPECT_EQ(fx.Company.Count("ERRORLOG", {{"MSG", w[2]}}), 1) << w[2];
    } else if (w[1] == "rows") {
      ASSERT_GE(w.size(), 5u);
      ASSERT_EQ(w[w.size() - 2], "=");
      EXPECT_EQ(fx.Company.Count(w[2], FieldsOf(w, 3, w.size() - 2, true)), std::stoll(w.back()));
    } else {
      size_t colon = 2;
      while (colon < w.size() && w[colon] != ":") ++colon;
      ASSERT_LT(colon, w.size()) << "expect TABLE where... : field=value...";
      const auto rows = fx.Company.Rows(w[1], FieldsOf(w, 2, colon, true));
      ASSERT_EQ(rows.size(), 1u) << "rows of " << w[1] << " matching the condition";
      for (const auto& [field, value] : FieldsOf(w, colon + 1, w.size()))
        EXPECT_TRUE(SameValue(value, rows[0][field]))
            << w[1] << "." << field << " is " << Text(rows[0][field]) << ", expected " << Text(value);
    }
  }
}

std::vector<std::string> ScenarioFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::path(PAYRUN_SOURCE_DIR) / "tests" / "scenarios"))
    if (entry.path().extension() == ".scenario") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ScenarioName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Scenario, ::testing::ValuesIn(ScenarioFiles()), ScenarioName);

}  // namespace
