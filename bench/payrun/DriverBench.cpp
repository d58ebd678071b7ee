// The pay run driver's own work per employee on the synthetic company of
// 10,000 employees (or as many as the first argument says): employee
// selection, pay record lock test, transfer detail rows (an overtime
// quantity, an allowance line and the header's PAYDAY per employee), the
// employee's transaction and the calculation's frame, with every
// calculation step replaced by one that does nothing.
// Prints employees per second of the employee loop and of the whole
// Process action (which also opens the catalogue twice).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "catalogue/FormMsg.h"
#include "company/SyntheticCompany.h"
#include "host/CallStatus.h"
#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "payrun/FormMain.h"
#include "platform/db/Connection.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/ToolkitScope.h"

namespace {

using Clock = std::chrono::steady_clock;
using payrun::bench::TSyntheticCompany;
using payrun::platform::rtl::Variant;

int Employees = 10000;
constexpr int Month = 3;

void AddTransferRows(const TSyntheticCompany& company) {
  payrun::platform::db::TConnection db;
  db.Connect(company.Path());
  db.BeginTransaction();
  for (int n = 1; n <= Employees; ++n) {
    const std::string code = TSyntheticCompany::EmployeeCode(n);
    for (const auto& [table, field, value] :
         {std::tuple{"P_DTRXOT", "1", 2.5}, std::tuple{"P_DTRXAW", "ALW1", 100.0}, std::tuple{"P_HTRX", "PAYDAY", 24.0}})
      db.Execute("INSERT INTO TABLE_REF (USERID, EMP_NO, TABLE_NAME, FIELD, VALUE) VALUES (:U, :E, :T, :F, :V)",
                 {Variant(company.Options().UserId), Variant(code), Variant(table), Variant(field), Variant(value)});
  }
  db.Commit();
  db.Disconnect();
}

}  // namespace

int main(int argc, char** argv) {
  // Options of the benchmark runner (--...) are not a number of employees.
  if (argc > 1 && argv[1][0] != '-') Employees = std::atoi(argv[1]);
  if (Employees < 1) {
    std::fprintf(stderr, "usage: payrun_driver_bench [EMPLOYEES]\n");
    return 2;
  }
  TSyntheticCompany company([] {
    payrun::bench::TSyntheticCompanyOptions options;
    options.Employees = Employees;
    return options;
  }());
  AddTransferRows(company);
  std::fprintf(stderr, "Synthetic company: %d employees, %lld rows, built in %.2f s\n", Employees, company.Rows(),
               company.BuildSeconds());

  std::istringstream in;
  std::ostringstream out, err;
  payrun::platform::ui::TConsoleOptions consoleOptions;
  consoleOptions.In = &in;
  consoleOptions.Out = &out;
  consoleOptions.Err = &err;
  payrun::platform::ui::TConsoleToolkit console(consoleOptions);
  payrun::platform::ui::TToolkitScope scope(console);

  const std::string user = company.Options().UserId;
  const int year = company.Options().Year;
  payrun::host::LibraryValues().UserId = user;
  payrun::host::LibraryValues().Year = year;
  // Rounds 1 and 2 calculate each employee (CalculateEmployee's own frame
  // with every step idle); rounds 3 and 4 import year-to-date lines, which
  // the engine does not calculate: the driver alone.
  for (int round = 1; round <= 4; ++round) {
    const std::string operation = round <= 2 ? "STD_TEST" : "YTD_IMPORT";
    payrun::host::ResetCallError();
    payrun::host::TDataModule1 context(company.Path(), "/nonexistent/ORVIK.ini");
    context.BuildStatutoryQueries();
    context.AdsTablePara.Open();
    context.AdsTable1.Open();
    context.ReadCustomSettings();
    auto form = payrun::platform::ui::CreateForm<payrun::front::TFormMain>(context);
    form->Period = company.Period(Month);
    form->Cycle = "E";
    form->YearText = std::to_string(year);
    form->UserId = user;
    form->RunMode = "NONCLEAR";
    form->Operation = operation;
    form->ParamBlock.UserId = user;
    form->ParamBlock.Year = year;
    form->ParamBlock.Month = Month;
    form->ParamBlock.PeriodNumber = year * 100 + Month;
    form->ParamBlock.RunMode = "NONCLEAR2";
    Clock::time_point loopStart, calcStart;
    double calcSeconds = 0;
    form->OnEngineReady = [&](payrun::engine::TTrxEng& engine) {
      for (payrun::engine::TStep* step : engine.Steps.VoidSteps()) *step = [](payrun::engine::TTrxEng&) {};
      engine.Steps.ComputeBasic = [](payrun::engine::TTrxEng&) { return payrun::platform::rtl::Currency(); };
      engine.Steps.HasFormulaLines = [](payrun::engine::TTrxEng&) { return false; };
      // The calculation's frame: from its first step to its last.
      engine.Steps.LoadPayGroupDates = [&](payrun::engine::TTrxEng&) { calcStart = Clock::now(); };
      engine.Steps.WriteYtd = [&](payrun::engine::TTrxEng&) {
        calcSeconds += std::chrono::duration<double>(Clock::now() - calcStart).count();
      };
      loopStart = Clock::now();
    };
    const Clock::time_point start = Clock::now();
    form->BitBtnProcessClick();
    const Clock::time_point end = Clock::now();
    const std::string& error = payrun::host::CallError();
    int transferred = 0;
    for (const std::string& line : form->RunLog) transferred += line.rfind("Transfer Employee : ", 0) == 0;
    form.reset();
    payrun::catalogue::FreeProgressWindow();
    if (!error.empty()) {
      std::fprintf(stderr, "run failed: %s\n", error.c_str());
      return 1;
    }
    const double loopSeconds = std::chrono::duration<double>(end - loopStart).count();
    const double allSeconds = std::chrono::duration<double>(end - start).count();
    std::printf("round %d (%s): %d employees transferred; after the engine is ready %.3f s = %.0f employees/s; "
                "whole Process %.3f s = %.0f employees/s; of which in CalculateEmployee %.3f s\n",
                round, operation == "YTD_IMPORT" ? "driver only" : "with the calculation's frame", transferred,
                loopSeconds, transferred / loopSeconds, allSeconds, transferred / allSeconds, calcSeconds);
  }
  return 0;
}
