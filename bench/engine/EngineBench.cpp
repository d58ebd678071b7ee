// The engine's own cost per employee on a synthetic company of 10,000
// employees: the employee set-up (PrepareEmployee) and a whole
// CalculateEmployee pass with every step seam reached but doing no work,
// one transaction per employee as the driver runs it. What remains is the
// flow itself: the header, the parameter look-ups, the previous period's
// figures, the statutory refresh and the commit. Figures are employees per
// second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/EmployeeQuery.h"
#include "catalogue/FormMsg.h"
#include "catalogue/PayMod.h"
#include "company/SyntheticCompany.h"
#include "engine/Flow.h"
#include "engine/core/TransactionScope.h"
#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "platform/db/Field.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/ToolkitScope.h"

namespace {

using namespace payrun;

constexpr int Employees = 10000;
constexpr int Month = 3;

struct TWorld {
  TWorld()
      : Company([] {
          bench::TSyntheticCompanyOptions options;
          options.Employees = Employees;
          return options;
        }()),
        Console([this] {
          platform::ui::TConsoleOptions options;
          options.In = &In;
          options.Out = &Out;
          options.Err = &Err;
          return options;
        }()),
        Scope(Console) {
    std::fprintf(stderr, "Synthetic company: %d employees, %lld rows, built in %.2f s\n", Employees, Company.Rows(),
                 Company.BuildSeconds());
    host::LibraryValues().UserId = Company.Options().UserId;
    host::LibraryValues().Year = Company.Options().Year;
    Params.UserId = Company.Options().UserId;
    Params.Year = Company.Options().Year;
    Params.Month = Month;
    Params.PeriodNumber = Company.Options().Year * 100 + Month;
    DataModule = std::make_unique<host::TDataModule1>(Company.Path(), "/nonexistent/ORVIK.ini");
    PayMod = std::make_unique<catalogue::TPayMod>(*DataModule);
    PayMod->BindRunParameters(Params);
    PayMod->BuildEmployeeQuery();
    catalogue::AddEmployeeFilters(PayMod->qryEmp, "", "");
    PayMod->qryEmp.Open();
  }
  ~TWorld() {
    PayMod.reset();
    catalogue::FreeProgressWindow();
    DataModule.reset();
  }

  bench::TSyntheticCompany Company;
  std::istringstream In;
  std::ostringstream Out, Err;
  platform::ui::TConsoleToolkit Console;
  platform::ui::TToolkitScope Scope;
  host::TParamBlock Params;
  std::unique_ptr<host::TDataModule1> DataModule;
  std::unique_ptr<catalogue::TPayMod> PayMod;
};

TWorld& World() {
  static TWorld world;
  return world;
}

// An engine for the period whose steps do nothing but set the pay group's
// dates, so that the flow runs to its end for every employee.
std::unique_ptr<engine::TTrxEng> EmptyEngine(TWorld& w, const std::string& cycle) {
  auto e = std::make_unique<engine::TTrxEng>(*w.DataModule, *w.PayMod, w.Params.Year);
  e->SetRunPeriod(w.PayMod->RunPeriod());
  e->FCycle = cycle;
  engine::InstallSteps(*e);
  for (engine::TStep* step : e->Steps.VoidSteps()) *step = [](engine::TTrxEng&) {};
  e->Steps.ComputeBasic = [](engine::TTrxEng&) { return platform::rtl::Currency(); };
  e->Steps.HasFormulaLines = [](engine::TTrxEng&) { return false; };
  return e;
}

// `perEmployee`: one transaction per employee, as the driver commits;
// otherwise one for the whole walk, which leaves the engine's own work.
template <typename Pass>
void EveryEmployee(benchmark::State& state, const std::string& cycle, Pass pass, bool perEmployee) {
  TWorld& w = World();
  auto e = EmptyEngine(w, cycle);
  catalogue::TPayMod& cat = *w.PayMod;
  std::int64_t employees = 0;
  for (auto _ : state) {
    std::unique_ptr<engine::TTransactionScope> walk;
    if (!perEmployee) walk = std::make_unique<engine::TTransactionScope>(w.DataModule->AdsConnection1, cat.DataSets());
    for (cat.qryEmp.First(); !cat.qryEmp.Eof(); cat.qryEmp.Next()) {
      e->FEmpNo = e->Employee().EMP_NO().AsString();
      std::unique_ptr<engine::TTransactionScope> scope;
      if (perEmployee) scope = std::make_unique<engine::TTransactionScope>(w.DataModule->AdsConnection1, cat.DataSets());
      pass(*e);
      if (scope) scope->Commit();
      ++employees;
    }
    if (walk) walk->Commit();
  }
  state.SetItemsProcessed(employees);
  state.counters["employees/s"] = benchmark::Counter(static_cast<double>(employees), benchmark::Counter::kIsRate);
}

void BM_PrepareEmployee(benchmark::State& state) { EveryEmployee(state, "E", engine::PrepareEmployee, false); }
BENCHMARK(BM_PrepareEmployee)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_EmptyCalculation(benchmark::State& state) { EveryEmployee(state, "E", engine::CalculateEmployee, false); }
BENCHMARK(BM_EmptyCalculation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_EmptyCalculationCommitEach(benchmark::State& state) {
  EveryEmployee(state, "E", engine::CalculateEmployee, true);
}
BENCHMARK(BM_EmptyCalculationCommitEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
