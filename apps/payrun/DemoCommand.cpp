// payrun demo: a demo company through three months of pay runs of the real
// library, then its March register and the error log of the last run.

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "DemoCompany.h"
#include "PayLibrary.h"
#include "Register.h"
#include "RunOutput.h"
#include "StatutoryData.h"
#include "TableRows.h"
#include "db/CompanyDatabase.h"
#include "platform/db/Connection.h"

namespace payrun::app {
namespace {

namespace fs = std::filesystem;

struct TDemoOptions {
  std::string Connect;
  std::string Library;
  std::string User = "DEMO";
  bool Keep = false;
};

int RunDemo(const TDemoOptions& o) {
  std::string path = o.Connect;
  std::string folder;
  if (path.empty()) {
    std::string pattern = (fs::temp_directory_path() / "payrun-demo-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw ETableDataError("Cannot create a temporary folder " + pattern);
    folder = pattern;
    path = folder + "/demo.db";
  } else if (fs::exists(path)) {
    throw ETableDataError("--connect " + path + ": the demo makes a new company database; give a path that does not exist");
  }
  struct TCleanUp {
    std::string Folder;
    bool Keep;
    ~TCleanUp() {
      std::error_code ec;
      if (!Folder.empty() && !Keep) fs::remove_all(Folder, ec);
    }
  } cleanUp{folder, o.Keep || !o.Connect.empty()};

  std::cerr << "demo: " << db::CreateCompanyDatabase(path).Summary() << "\n";
  {
    platform::db::TConnection connection;
    connection.Connect(path);
    BuildDemoCompany(connection, o.User);
    std::cerr << "demo: the demo company, 25 employees\n";
    for (const TRowChanges& c : LoadStatutoryTables(connection, DemoYear, BuiltInStatutoryData()))
      std::cerr << "demo: statutory " << c.Summary() << "\n";
  }

  TPayLibrary library(o.Library.empty() ? DefaultPayLibrary() : o.Library);
  int failed = 0;
  for (int month = 1; month <= 3; ++month) {
    const std::string period = std::to_string(DemoYear * 100 + month);
    for (const char* cycle : {"M", "E"}) {
      {
        platform::db::TConnection connection;
        connection.Connect(path);
        SetDemoInputs(connection, o.User, period, cycle);
      }
      std::cerr << "demo: pay run " << period << " cycle " << cycle << "\n";
      TPayCall call;
      call.Connect = path;
      call.User = o.User;
      call.Year = DemoYear;
      call.Month = month;
      call.Mode = "NONCLEAR2";
      call.Operation = "STD_PAY";  // pay headers are made for employees who have none yet
      call.Cycle = cycle[0] == 'E' ? 1 : 2;
      call.Ui = "none";
      std::string error;
      {
        TLibraryOutputToStderr quiet;
        error = library.Call(call);
      }
      if (!error.empty()) {
        std::cerr << "demo: pay run " << period << " cycle " << cycle << " failed: " << error << "\n";
        ++failed;
      }
    }
  }

  platform::db::TConnection connection;
  connection.Connect(path);
  std::cout << "Demo Trading Sdn Bhd: pay runs of January to March 2025, mid month and end month\n\n";
  try {
    std::cout << FormatRegister(ReadRegister(connection, "202503", "E"), "text");
  } catch (const ETableDataError& e) {
    std::cout << e.what() << "\n";
  }
  std::cout << "\nError log of the last run (user " << o.User << "):\n"
            << FormatErrorLog(ReadErrorLog(connection, o.User), o.User);
  if (!folder.empty() && o.Keep) std::cerr << "demo: the company database is kept at " << path << "\n";
  return failed == 0 ? 0 : 1;
}

const bool registered = RegisterCommand(50, [](CLI::App& root) {
  auto o = std::make_shared<TDemoOptions>();
  CLI::App* cmd = root.add_subcommand(
      "demo",
      "Create a demo company of 25 employees, load the 2025 statutory tables, run the mid-month and\n"
      "end-month pay runs of January to March 2025 through the pay-run library, and print the March\n"
      "register and the error log. Progress goes to standard error.");
  cmd->add_option("--connect", o->Connect, "Make the demo company here and keep it (default: a temporary folder)");
  cmd->add_flag("--keep", o->Keep, "Keep the temporary company database and say where it is");
  cmd->add_option("--library", o->Library, "The pay-run library to load (default: libpayrun.so beside payrun)");
  cmd->callback([o] { ExitCode() = RunDemo(*o); });
});

}  // namespace
}  // namespace payrun::app
