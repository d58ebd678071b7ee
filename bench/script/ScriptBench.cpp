// Speed of formula evaluation: the four-line script of a one-expression
// formula and a 30-line advance formula with a loop, each parsed and
// evaluated every time (no cache) and evaluated from the cache of parsed
// scripts; and how long a script that never ends takes to be stopped.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/script/Scripter.h"

using payrun::platform::rtl::EScriptError;
using payrun::platform::script::TScripter;

namespace {

void SetFormula(TScripter& scripter, const std::string& expression) {
  scripter.Clear();
  scripter.AddLine("function GetValue: String; ");
  scripter.AddLine("begin ");
  scripter.AddLine("Result := " + expression);
  scripter.AddLine("end;");
}

const std::vector<std::string> AdvanceFormula = {
    "function GetValue: String;",
    "var",
    "  DayRate, Amount, Cap: Real;",
    "  Day, Worked, Absent: Integer;",
    "begin",
    "  DayRate := A01 / A03;",
    "  Amount := 0;",
    "  Worked := 0;",
    "  Absent := A04;",
    "  for Day := 1 to A03 do",
    "  begin",
    "    if Day mod 7 = 0 then Continue;        { rest days earn nothing }",
    "    if Absent > 0 then",
    "    begin",
    "      Absent := Absent - 1;",
    "      Continue",
    "    end;",
    "    Worked := Worked + 1;",
    "    if Worked <= A02 then",
    "      Amount := Amount + DayRate",
    "    else",
    "      Amount := Amount + DayRate * 0.2",
    "  end;",
    "  Cap := A01 * 0.5;",
    "  if Amount > Cap then Amount := Cap;",
    "  case Worked of",
    "    0: Amount := 0;",
    "    1..5: Amount := Amount * 0.9",
    "  end;",
    "  Result := FormatFloat('0.00', Amount)",
    "end;",
};

void SetAdvanceFormula(TScripter& scripter) {
  scripter.Clear();
  for (const std::string& line : AdvanceFormula) scripter.AddLine(line);
}

void SetVariables(TScripter& scripter) {
  scripter.SetValue("A01", 3250.0);
  scripter.SetValue("A02", 8);
  scripter.SetValue("A03", 26);
  scripter.SetValue("A04", 2);
}

void BM_OneExpressionFormula_ParseAndEvaluate(benchmark::State& state) {
  TScripter scripter;
  scripter.SetCacheCapacity(0);
  for (auto _ : state) {
    SetFormula(scripter, "2600.00 / 26 * 2");
    benchmark::DoNotOptimize(scripter.CallFunction("GetValue").AsString());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneExpressionFormula_ParseAndEvaluate);

// A pay run gives every employee a text of its own, with the employee's
// amounts written into the formula: every text is new to the cache.
void BM_OneExpressionFormula_NewTextEachTime(benchmark::State& state) {
  TScripter scripter;
  std::int64_t amount = 0;
  for (auto _ : state) {
    SetFormula(scripter, std::to_string(1000 + amount++ % 100000) + ".00 / 26 * 2");
    benchmark::DoNotOptimize(scripter.CallFunction("GetValue").AsString());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneExpressionFormula_NewTextEachTime);

void BM_OneExpressionFormula_Cached(benchmark::State& state) {
  TScripter scripter;
  for (auto _ : state) {
    SetFormula(scripter, "2600.00 / 26 * 2");
    benchmark::DoNotOptimize(scripter.CallFunction("GetValue").AsString());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneExpressionFormula_Cached);

void BM_AdvanceFormula_ParseAndEvaluate(benchmark::State& state) {
  TScripter scripter;
  scripter.SetCacheCapacity(0);
  SetVariables(scripter);
  for (auto _ : state) {
    SetAdvanceFormula(scripter);
    benchmark::DoNotOptimize(scripter.CallFunction("GetValue").AsString());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdvanceFormula_ParseAndEvaluate);

void BM_AdvanceFormula_Cached(benchmark::State& state) {
  TScripter scripter;
  SetVariables(scripter);
  for (auto _ : state) {
    SetAdvanceFormula(scripter);
    benchmark::DoNotOptimize(scripter.CallFunction("GetValue").AsString());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdvanceFormula_Cached);

// "while True do ;" runs into the step budget of 1,000,000 steps.
void BM_EndlessLoop_StoppedByStepBudget(benchmark::State& state) {
  TScripter scripter;
  scripter.SetScript("function GetValue: String;\nbegin\n  while True do ;\nend;\n");
  for (auto _ : state) {
    try {
      scripter.CallFunction("GetValue");
    } catch (const EScriptError& e) {
      benchmark::DoNotOptimize(e.what());
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EndlessLoop_StoppedByStepBudget)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
