// payrun call: runs the pay-run library exactly as the payroll suite's host
// does. It loads libpayrun.so with dlopen, builds the 24-argument run
// parameter block from the options, calls DLLInitProc and DLLFmPayForm, and
// reports DLLLastError().

#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "PayLibrary.h"

namespace payrun::app {
namespace {

struct CallOptions : TPayCall {
  CallOptions() { Ui.clear(); }
  std::string Library;
};

int RunCall(const CallOptions& o) {
  if (std::string problem = CheckPayCall(o); !problem.empty()) {
    std::cerr << "payrun: " << problem << "\n";
    return 2;
  }
  try {
    TPayLibrary library(o.Library.empty() ? DefaultPayLibrary() : o.Library);
    const std::string error = library.Call(o);
    if (!error.empty()) {
      std::cerr << "payrun: " << error << "\n";
      return 1;
    }
  } catch (const ELibraryError& e) {
    std::cerr << "payrun: " << e.what() << "\n";
    return 2;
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
                  "messages printed (default: PAYRUN_UI of the environment, else console)")
      ->check(CLI::IsMember({"console", "none"}));
  cmd->add_option("--library", options->Library, "The pay-run library to load (default: libpayrun.so beside payrun)");
  cmd->callback([options] { ExitCode() = RunCall(*options); });
});

}  // namespace
}  // namespace payrun::app
