#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "db/CompanyDatabase.h"

namespace payrun::app {
namespace {

const bool registered = RegisterCommand(10, [](CLI::App& root) {
  auto* cmd = root.add_subcommand("init", "Create a company database, or add what is missing to an existing one");
  auto path = std::make_shared<std::string>();
  cmd->add_option("--connect", *path,
                  "Company database: a database file, or a folder whose database is company.db "
                  "(a new path ending in / is made a folder)")
      ->required();
  cmd->callback([path] { std::cout << db::CreateCompanyDatabase(*path).Summary() << "\n"; });
});

}  // namespace
}  // namespace payrun::app
