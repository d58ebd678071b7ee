// payrun statutory: loads the statutory tables of a year into a company
// database (see StatutoryData.h).

#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "StatutoryData.h"
#include "platform/db/Connection.h"

namespace payrun::app {
namespace {

struct TStatutoryOptions {
  std::string Connect;
  int Year = 0;
  std::string Data;
};

const bool registered = RegisterCommand(15, [](CLI::App& root) {
  auto o = std::make_shared<TStatutoryOptions>();
  CLI::App* cmd = root.add_subcommand(
      "statutory",
      "Load the statutory tables of a year: SOCSO, EIS, tax bands (PCB_F), EPF categories (CPF),\n"
      "child relief units (EMPCHILDRATE) and the SOCSO and EIS relief code (PCBREF_TBL).\n"
      "Run again, it replaces the year's statutory rows and says what changed.\n"
      "Example: payrun statutory --connect /data/acme/company.db --year 2025");
  cmd->add_option("--connect", o->Connect, "The company database: a database file, or the folder that holds it")
      ->required();
  cmd->add_option("--year", o->Year, "The year, four digits")->required();
  cmd->add_option("--data", o->Data, "A folder with the statutory files to use instead of the built-in ones");
  cmd->callback([o] {
    const TStatutoryFiles files = o->Data.empty() ? BuiltInStatutoryData() : StatutoryDataFrom(o->Data);
    platform::db::TConnection connection;
    connection.Connect(o->Connect);
    for (const TRowChanges& c : LoadStatutoryTables(connection, o->Year, files)) std::cout << c.Summary() << "\n";
  });
});

}  // namespace
}  // namespace payrun::app
