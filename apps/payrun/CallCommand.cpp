// payrun call: runs the pay-run library exactly as the payroll suite's host
// does. It loads libpayrun.so with dlopen, builds the 24-argument run
// parameter block from the options, calls DLLInitProc and DLLFmPayForm, and
// reports DLLLastError().

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "Commands.h"

namespace payrun::app {
namespace {

using InitProc = void (*)(std::intptr_t, std::intptr_t);
using PayFormProc = void (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
using LastErrorProc = const char* (*)();

struct CallOptions {
  std::string Connect;
  std::string User;
  int Year = 0;
  int Month = 0;
  int Period = 0;
  std::string Mode;
  std::string Operation;
  std::string Switches;
  int Cycle = 0;
  std::string Customer;
  std::string Filter1;
  std::string Filter2;
  std::string FilterKind;
  int Printer = -1;
  std::string Ui = "console";
  std::string Library;
};

std::string ProgramFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

std::intptr_t Text(const std::string& s) { return reinterpret_cast<std::intptr_t>(s.c_str()); }

// What the library would take in a way the caller did not mean (the low
// 16 bits of a month, a mode that opens nothing, a period of another month)
// is refused here with the option named. Empty when all is well.
std::string CheckCall(const CallOptions& o) {
  if (o.Year < 1000 || o.Year > 9999) return "--year " + std::to_string(o.Year) + ": the pay year has four digits";
  if (o.Month < 1 || o.Month > 12) return "--month " + std::to_string(o.Month) + ": the pay month is 1 to 12";
  static const char* const modes[] = {"TRANSFER", "NONCLEAR", "NONCLEAR2", "CUST", "WITHHELD"};
  if (std::find(std::begin(modes), std::end(modes), o.Mode) == std::end(modes))
    return "--mode " + o.Mode + ": not a run mode; use TRANSFER, NONCLEAR, NONCLEAR2, CUST or WITHHELD";
  const int period = o.Year * 100 + o.Month;
  if (o.Period != 0 && o.Period != period)
    return "--period " + std::to_string(o.Period) + " is not the month of --year " + std::to_string(o.Year) +
           " --month " + std::to_string(o.Month) + " (" + std::to_string(period) + ")";
  if (o.Printer < -32768 || o.Printer > 32767)
    return "--printer " + std::to_string(o.Printer) + ": not a printer number";
  return "";
}

int RunCall(const CallOptions& o) {
  if (std::string problem = CheckCall(o); !problem.empty()) {
    std::cerr << "payrun: " << problem << "\n";
    return 2;
  }
  std::string library = o.Library.empty() ? ProgramFolder() + "libpayrun.so" : o.Library;
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::cerr << "payrun: cannot load the pay-run library " << library << ": " << dlerror() << "\n";
    return 2;
  }
  auto init = reinterpret_cast<InitProc>(dlsym(handle, "DLLInitProc"));
  auto payForm = reinterpret_cast<PayFormProc>(dlsym(handle, "DLLFmPayForm"));
  auto lastError = reinterpret_cast<LastErrorProc>(dlsym(handle, "DLLLastError"));
  if (!init || !payForm || !lastError) {
    std::cerr << "payrun: " << library << " does not export DLLInitProc, DLLFmPayForm and DLLLastError\n";
    dlclose(handle);
    return 2;
  }
  // The library reads the toolkit backend from the environment: the block has
  // no slot for it.
  setenv("PAYRUN_UI", o.Ui.c_str(), 1);
  int period = o.Period != 0 ? o.Period : o.Year * 100 + o.Month;
  static const std::string empty;
  init(0, 0);
  payForm(/*1 HostWindow*/ 0, /*2 PrinterIndex*/ o.Printer, /*3*/ 0, /*4*/ Text(empty), /*5*/ Text(empty),
          /*6*/ Text(o.Filter1), /*7*/ Text(o.Filter2), /*8*/ Text(o.FilterKind), /*9*/ Text(empty), /*10*/ 0,
          /*11*/ Text(o.User), /*12*/ o.Year, /*13*/ o.Month, /*14*/ 0, /*15*/ Text(o.Mode),
          /*16*/ Text(o.Operation), /*17*/ Text(o.Switches), /*18*/ period, /*19*/ o.Cycle,
          /*20*/ Text(o.Customer), /*21*/ Text(empty), /*22*/ Text(empty), /*23*/ Text(empty),
          /*24 ConnectPath*/ Text(o.Connect));
  std::string error = lastError() ? lastError() : "";
  dlclose(handle);
  if (!error.empty()) {
    std::cerr << "payrun: " << error << "\n";
    return 1;
  }
  return 0;
}

const bool registered = RegisterCommand(30, [](CLI::App& root) {
  auto options = std::make_shared<CallOptions>();
  CLI::App* cmd = root.add_subcommand(
      "call",
      "Run the pay-run library on a company database, as the payroll suite does.\n"
      "Example: payrun call --connect /data/acme/company.db --user ADMIN --year 2025 --month 3 --mode NONCLEAR --cycle 1");
  cmd->add_option("--connect", options->Connect,
                  "The company database: a database file, or the folder that holds it")
      ->required();
  cmd->add_option("--user", options->User,
                  "Your user id: whose employees are processed and who owns the error log");
  cmd->add_option("--year", options->Year, "Pay year, four digits (e.g. 2025)")->required();
  cmd->add_option("--month", options->Month, "Pay month, 1 to 12")->required();
  cmd->add_option("--period", options->Period,
                  "Pay period as YYYYMM for the statutory tables and terminated-employee runs; "
                  "must be the year and month (default: year and month)");
  cmd->add_option("--mode", options->Mode,
                  "What to open: TRANSFER, NONCLEAR, NONCLEAR2 (run at once), CUST (pay run window), "
                  "or WITHHELD (staff salary and service point window)")
      ->required();
  cmd->add_option("--operation", options->Operation,
                  "Kind of run: BAT (batch summaries), DEDUCT, STD_PAY, YTD_IMPORT, or a customer profile code");
  cmd->add_option("--switches", options->Switches,
                  "Up to six T/F letters switching input groups on or off: allowances, overtime, shift, "
                  "rest day, no-pay and absence, reset of copied inputs");
  cmd->add_option("--cycle", options->Cycle,
                  "Pay cycle number. TRANSFER: 1 end month, 2 mid month, 3 bonus, 4 special, 5 extra period; "
                  "other modes: 1 end month, anything else mid month");
  cmd->add_option("--customer", options->Customer, "Customer profile code (mode TRANSFER only)");
  cmd->add_option("--filter1", options->Filter1,
                  "Extra condition for choosing employees, as SQL (e.g. \"AND EMPLOYEE.PAY_GROUP = 'A'\")");
  cmd->add_option("--filter2", options->Filter2, "A second extra condition, added after --filter1");
  cmd->add_option("--filter-kind", options->FilterKind,
                  "TERM: only employees terminated within the pay group's period");
  cmd->add_option("--printer", options->Printer,
                  "Printer number in the printer list for reports; negative for the default printer");
  cmd->add_option("--ui", options->Ui,
                  "console: windows in this terminal; none: no questions asked, windows are cancelled and "
                  "messages printed")
      ->check(CLI::IsMember({"console", "none"}));
  cmd->add_option("--library", options->Library, "The pay-run library to load (default: libpayrun.so beside payrun)");
  cmd->callback([options] { ExitCode() = RunCall(*options); });
});

}  // namespace
}  // namespace payrun::app
