// payrun bench: a synthetic company of N employees through one end-month pay
// run of the library; prints employees per second, the cost per employee and
// the peak memory of the process.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "DemoCompany.h"
#include "PayLibrary.h"
#include "RunOutput.h"
#include "StatutoryData.h"
#include "TableRows.h"
#include "SyntheticCompany.h"  // bench/company
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace payrun::app {
namespace {

// The process's anonymous resident memory (heap and stacks, not pages of
// files such as the program and its libraries), in KiB.
long AnonymousKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "RssAnon:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// The largest AnonymousKiB while it lives, sampled every 20 ms.
class TPeakAnonymous {
 public:
  TPeakAnonymous() : FThread([this] {
      while (!FStop) {
        Sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }) {}
  ~TPeakAnonymous() { Stop(); }
  long Stop() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    Sample();
    return FPeak;
  }

 private:
  void Sample() {
    const long now = AnonymousKiB();
    if (now > FPeak) FPeak = now;
  }
  std::atomic<bool> FStop{false};
  std::atomic<long> FPeak{0};
  std::thread FThread;
};

struct TBenchOptions {
  int Employees = 10000;
  std::string Library;
};

constexpr int BenchYear = 2025;
constexpr const char* BenchUser = "BENCH";

long long Count(platform::db::TConnection& connection, const std::string& sql) {
  platform::db::TQuery q(&connection);
  q.SQL().Add(sql);
  q.Open();
  const long long n = q.Fields()[0]->AsInteger();
  q.Close();
  return n;
}

int RunBench(const TBenchOptions& o) {
  if (o.Employees < 1) {
    std::cerr << "payrun: --employees " << o.Employees << ": a benchmark needs at least one employee\n";
    return 2;
  }
  bench::TSyntheticCompanyOptions options;
  options.Employees = o.Employees;
  options.UserId = BenchUser;
  options.Year = BenchYear;
  options.Months = 0;  // the run writes the pay headers
  options.LinesPerTable = 0;
  std::cerr << "bench: building a company of " << o.Employees << " employees\n";
  bench::TSyntheticCompany company(options);
  {
    platform::db::TConnection connection;
    connection.Connect(company.Path());
    connection.BeginTransaction();
    // What a pay run needs besides the generated company: monthly-rated
    // citizens with a date of birth, the company's rate formulas, daily hours,
    // the pay groups' mid dates and hours.
    connection.Execute(
        "UPDATE EMPLOYEE SET \"PAY_TYPE\" = 'S', \"FUND_LEVY\" = 'CLASS1', \"DAYRATE_FMLR_CODE\" = '3', "
        "\"NPLRATE_FMLR_CODE\" = '3', \"DOB\" = date(\"HIRED_DATE\", '-25 years')");
    connection.Execute(
        "UPDATE PAYPARA1 SET \"DAYRATE_FMLR_CODE\" = '3', \"OTRATE_FMLR_CODE\" = '3', \"NPLRATE_FMLR_CODE\" = '3', "
        "\"HIRE_TERMINATE_PRORATE\" = '5', \"IS_HIRE_TRMT_PRORATE\" = 'T', \"PCB_BY_FORMULA\" = 'T', "
        "\"IS_SOCSO_PCB\" = 'T'");
    connection.Execute("INSERT INTO PPARA_DR (\"YEAR\", \"DAY_DESC\", \"DAILY_HOUR\") VALUES ('2025', 'S', 8)");
    connection.Execute("UPDATE PGRP_TRX SET \"MID_DATE\" = substr(\"START_DATE\", 1, 8) || '15'");
    connection.Execute(
        "INSERT INTO PGRP_HDR (\"PAY_GROUP\", \"YEAR\", \"HOURWORK\") "
        "SELECT DISTINCT \"PAY_GROUP\", \"YEAR\", 8 FROM PGRP_TRX");
    // The salary on hiring, and a transfer row per employee: a run processes
    // the employees that have one.
    connection.Execute(
        "INSERT INTO EMP_PROS (\"EMP_CODE\", \"ID\", \"PAY_EFFECTIVE_DATE\", \"PROGRESSION_DATE\", "
        "\"OLD_SALARY\", \"NEW_SALARY\", \"INCREMENT_AMT\", \"PERCENT\") "
        "SELECT \"EMP_NO\", 1, \"HIRED_DATE\", \"HIRED_DATE\", 0, \"BASE_WAGE\", \"BASE_WAGE\", 100 FROM EMPLOYEE");
    connection.Execute(
        "INSERT INTO TABLE_REF (\"USERID\", \"EMP_NO\", \"TABLE_NAME\", \"FIELD\", \"VALUE\") "
        "SELECT 'BENCH', \"EMP_NO\", 'P_HTRX', 'ISLOCK', 0 FROM EMPLOYEE");
    connection.Commit();
    std::vector<std::string> employees;
    for (int n = 1; n <= o.Employees; ++n) employees.push_back(bench::TSyntheticCompany::EmployeeCode(n));
    AddWorkingCalendars(connection, employees, BenchYear, 1, 1);
    LoadStatutoryTables(connection, BenchYear, BuiltInStatutoryData());
  }
  std::cerr << "bench: company built in " << company.BuildSeconds() << " s; end-month run of 202501\n";

  TPayLibrary library(o.Library.empty() ? DefaultPayLibrary() : o.Library);
  TPayCall call;
  call.Connect = company.Path();
  call.User = BenchUser;
  call.Year = BenchYear;
  call.Month = 1;
  call.Mode = "NONCLEAR2";
  call.Operation = "STD_PAY";
  call.Cycle = 1;
  call.Ui = "none";
  std::string error;
  TPeakAnonymous heap;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  {
    TLibraryOutputToStderr quiet;
    error = library.Call(call);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // The processor time of the run, of every thread (the copy of the log
  // back into the database runs beside the run): steadier than the wall
  // time on a machine that is busy with other work.
  auto cpuSeconds = [](const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double cpu = cpuSeconds(after) - cpuSeconds(before);
  const long peakHeapKiB = heap.Stop();
  platform::db::TConnection connection;
  connection.Connect(company.Path());
  const long long selected = o.Employees - company.RejectedEmployees();
  const long long paid = Count(connection, "SELECT COUNT(*) FROM P_HTRX WHERE \"PERIOD\" = '202501' AND \"CYCLE\" = 'E'");
  const long long errors = Count(connection, "SELECT COUNT(*) FROM ERRORLOG WHERE \"USERID\" = 'BENCH'");
  std::string firstError;
  {
    platform::db::TQuery q(&connection);
    q.SQL().Add("SELECT \"MSG\" FROM ERRORLOG WHERE \"USERID\" = 'BENCH' ORDER BY rowid");
    q.Open();
    if (!q.Eof()) firstError = q.FieldByName("MSG").AsString();
    q.Close();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  char line[256];
  std::printf("employees          %d (%lld selected by the run, %lld pay headers written, %lld error lines)\n",
                      o.Employees, selected, paid, errors);
  std::snprintf(line, sizeof line, "%.3f s", seconds);
  std::printf("run time           %s\n", line);
  std::printf("employees/second   %.1f\n", seconds > 0 ? static_cast<double>(selected) / seconds : 0.0);
  std::printf("per employee       %.3f ms\n", selected > 0 ? seconds * 1000.0 / static_cast<double>(selected) : 0.0);
  std::printf("processor time     %.3f s (%.1f employees per processor second)\n", cpu,
              cpu > 0 ? static_cast<double>(selected) / cpu : 0.0);
  std::printf("peak memory        %.1f MiB (resident, the whole process)\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("peak heap          %.1f MiB (anonymous memory during the run)\n",
              static_cast<double>(peakHeapKiB) / 1024.0);
  if (!firstError.empty()) std::printf("first error line   %s\n", firstError.c_str());
  if (!error.empty()) {
    std::cout.flush();
    std::fflush(stdout);
    std::cerr << "payrun: the pay run reported: " << error << "\n";
    return 1;
  }
  return 0;
}

const bool registered = RegisterCommand(60, [](CLI::App& root) {
  auto o = std::make_shared<TBenchOptions>();
  CLI::App* cmd = root.add_subcommand(
      "bench",
      "Build a synthetic company of N employees and time one end-month pay run of the library on it:\n"
      "employees per second, cost per employee and peak memory.\n"
      "Example: payrun bench --employees 10000");
  cmd->add_option("--employees", o->Employees, "Employees of the synthetic company (default 10000)");
  cmd->add_option("--library", o->Library, "The pay-run library to load (default: libpayrun.so beside payrun)");
  cmd->callback([o] { ExitCode() = RunBench(*o); });
});

}  // namespace
}  // namespace payrun::app
