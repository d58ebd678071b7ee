// The pay run front end on a synthetic company of 10,000 employees with a
// year of pay headers and lines: opening the dataset catalogue, selecting
// and walking the employees through the record filter, and positioning the
// pay header on each employee and reading its lines in the seven line
// tables. Figures are milliseconds per open and employees per second.
//
// The company is built once per run in a temporary folder and removed at
// the end; its build time is printed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "company/SyntheticCompany.h"
#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "host/RunParameters.h"
#include "catalogue/EmployeeQuery.h"
#include "catalogue/FormMsg.h"
#include "catalogue/PayMod.h"
#include "platform/db/Field.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/ToolkitScope.h"

namespace {

using payrun::bench::TSyntheticCompany;
using payrun::catalogue::TPayMod;
using payrun::platform::db::TTable;
using payrun::platform::rtl::Variant;

constexpr int Employees = 10000;
constexpr int Month = 3;

// The company, the run context on it, and a console toolkit that draws
// nothing (no terminal), as in an unattended run.
struct TWorld {
  TWorld()
      : Company([] {
          payrun::bench::TSyntheticCompanyOptions options;
          options.Employees = Employees;
          return options;
        }()),
        Console([this] {
          payrun::platform::ui::TConsoleOptions options;
          options.In = &In;
          options.Out = &Out;
          options.Err = &Err;
          return options;
        }()),
        Scope(Console) {
    std::fprintf(stderr, "Synthetic company: %d employees, %lld rows, built in %.2f s\n", Employees, Company.Rows(),
                 Company.BuildSeconds());
    payrun::host::LibraryValues().UserId = Company.Options().UserId;
    payrun::host::LibraryValues().Year = Company.Options().Year;
    Params.UserId = Company.Options().UserId;
    Params.Year = Company.Options().Year;
    Params.Month = Month;
    Params.PeriodNumber = Company.Options().Year * 100 + Month;
    DataModule = std::make_unique<payrun::host::TDataModule1>(Company.Path(), "/nonexistent/ORVIK.ini");
  }
  ~TWorld() { DataModule.reset(); }

  TSyntheticCompany Company;
  std::istringstream In;
  std::ostringstream Out, Err;
  payrun::platform::ui::TConsoleToolkit Console;
  payrun::platform::ui::TToolkitScope Scope;
  payrun::host::TParamBlock Params;
  std::unique_ptr<payrun::host::TDataModule1> DataModule;
};

TWorld& World() {
  static TWorld world;
  return world;
}

// Each benchmark is one call of the library: the progress window it made is
// freed when it ends, while the toolkit is still there (a static window
// would outlive it).
struct TCallScope {
  ~TCallScope() { payrun::catalogue::FreeProgressWindow(); }
};

// A fresh catalogue bound to the run: every dataset opened, the user's
// error log cleared. Creating and freeing the catalogue are not timed.
void BM_OpenCatalogue(benchmark::State& state) {
  TWorld& w = World();
  TCallScope call;
  for (auto _ : state) {
    state.PauseTiming();
    auto payMod = std::make_unique<TPayMod>(*w.DataModule);
    state.ResumeTiming();
    payMod->BindRunParameters(w.Params);
    state.PauseTiming();
    payMod.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

// The driver's second open of a catalogue that is open already.
void BM_ReopenCatalogue(benchmark::State& state) {
  TWorld& w = World();
  TCallScope call;
  TPayMod payMod(*w.DataModule);
  payMod.BindRunParameters(w.Params);
  for (auto _ : state) payMod.OpenCatalogue(true);
}
BENCHMARK(BM_ReopenCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

// Build the employee query, open it and walk every selected employee,
// reading its number as the driver does.
void BM_SelectEmployees(benchmark::State& state) {
  TWorld& w = World();
  TCallScope call;
  TPayMod payMod(*w.DataModule);
  payMod.BindRunParameters(w.Params);
  std::int64_t walked = 0, selected = 0;
  for (auto _ : state) {
    payMod.BuildEmployeeQuery();
    payrun::catalogue::AddEmployeeFilters(payMod.qryEmp, w.Params.EmpFilter1, w.Params.EmpFilter2);
    payMod.qryEmp.Open();
    selected = 0;
    for (payMod.qryEmp.First(); !payMod.qryEmp.Eof(); payMod.qryEmp.Next()) {
      benchmark::DoNotOptimize(payMod.qryEmp.FieldByName("EMP_NO").AsString());
      ++selected;
    }
    payMod.qryEmp.Close();
    walked += Employees;
  }
  if (selected != Employees - w.Company.RejectedEmployees()) state.SkipWithError("wrong selection");
  state.counters["selected"] = static_cast<double>(selected);
  state.SetItemsProcessed(walked);
}
BENCHMARK(BM_SelectEmployees)->Unit(benchmark::kMillisecond)->UseRealTime();

// Position the pay header of March on each employee and read its lines in
// the seven line tables that follow it.
void BM_HeaderAndLines(benchmark::State& state) {
  TWorld& w = World();
  TCallScope call;
  TPayMod payMod(*w.DataModule);
  payMod.BindRunParameters(w.Params);
  TTable* lineTables[] = {&payMod.tblDtrxAW, &payMod.tblDtrxND,  &payMod.tblDtrxNH, &payMod.tblDtrxAS,
                          &payMod.tblDtrxOT, &payMod.tblDtrxSHF, &payMod.tblDtrxRD};
  const char* amountFields[] = {"AMOUNT", "AMOUNT", "AMOUNT", "AMOUNT", "OTAMT", "SHIFTAMT", "AMOUNT"};
  std::vector<std::string> codes;
  for (int n = 1; n <= Employees; ++n) codes.push_back(TSyntheticCompany::EmployeeCode(n));
  const Variant period(w.Company.Period(Month)), cycle(std::string("E"));
  std::int64_t employees = 0, lines = 0;
  double total = 0;
  for (auto _ : state) {
    for (const std::string& code : codes) {
      if (!payMod.tblEmpHtrx.FindKey({period, cycle, Variant(code)})) {
        state.SkipWithError("pay header missing");
        return;
      }
      for (int t = 0; t < 7; ++t) {
        TTable& table = *lineTables[t];
        for (table.First(); !table.Eof(); table.Next()) {
          total += table.FieldByName(amountFields[t]).AsFloat();
          ++lines;
        }
      }
      ++employees;
    }
  }
  benchmark::DoNotOptimize(total);
  state.counters["lines_per_employee"] = static_cast<double>(lines) / static_cast<double>(employees);
  state.SetItemsProcessed(employees);
}
BENCHMARK(BM_HeaderAndLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
