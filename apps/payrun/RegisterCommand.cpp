// payrun register and payrun errors: what a pay run left in the company
// database, for the person who ran it.

#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "Register.h"
#include "platform/db/Connection.h"

namespace payrun::app {
namespace {

struct TRegisterOptions {
  std::string Connect;
  std::string Period;
  std::string Cycle;
  std::string Format = "text";
};

struct TErrorsOptions {
  std::string Connect;
  std::string User;
};

const bool registered = RegisterCommand(40, [](CLI::App& root) {
  auto r = std::make_shared<TRegisterOptions>();
  CLI::App* reg = root.add_subcommand(
      "register",
      "Print the payroll register of a period and cycle: one line per employee and the totals.\n"
      "Example: payrun register --connect /data/acme/company.db --period 202503 --cycle E");
  reg->add_option("--connect", r->Connect, "The company database: a database file, or the folder that holds it")
      ->required();
  reg->add_option("--period", r->Period, "Pay period YYYYMM, e.g. 202503")->required();
  reg->add_option("--cycle", r->Cycle, "Pay cycle: E end month, M mid month, B bonus, S special, ...")->required();
  reg->add_option("--format", r->Format, "text (default), csv or json")->check(CLI::IsMember({"text", "csv", "json"}));
  reg->callback([r] {
    platform::db::TConnection connection;
    connection.Connect(r->Connect);
    std::cout << FormatRegister(ReadRegister(connection, r->Period, r->Cycle), r->Format);
  });

  auto e = std::make_shared<TErrorsOptions>();
  CLI::App* err = root.add_subcommand(
      "errors",
      "Show the error log of the last pay run (each user's log is cleared when that user starts a run).\n"
      "Example: payrun errors --connect /data/acme/company.db --user ADMIN");
  err->add_option("--connect", e->Connect, "The company database: a database file, or the folder that holds it")
      ->required();
  err->add_option("--user", e->User, "Only this user's log");
  err->callback([e] {
    platform::db::TConnection connection;
    connection.Connect(e->Connect);
    std::cout << FormatErrorLog(ReadErrorLog(connection, e->User), e->User);
  });
});

}  // namespace
}  // namespace payrun::app
