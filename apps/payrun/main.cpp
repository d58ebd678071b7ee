#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>
#include <vector>

#include "Commands.h"

namespace payrun::app {
namespace {

std::vector<std::pair<int, CommandSetup>>& Registry() {
  static std::vector<std::pair<int, CommandSetup>> registry;
  return registry;
}

}  // namespace

bool RegisterCommand(int order, CommandSetup setup) {
  Registry().emplace_back(order, std::move(setup));
  return true;
}

int& ExitCode() {
  static int code = 0;
  return code;
}

}  // namespace payrun::app

int main(int argc, char** argv) {
  using namespace payrun::app;
  CLI::App app{
      "payrun - Malaysian pay-run engine.\n"
      "Runs the pay-run library on a company database the way the payroll suite does,\n"
      "and offers the commands a payroll officer needs around a run."};
  app.name("payrun");
  app.require_subcommand(0, 1);
  std::stable_sort(Registry().begin(), Registry().end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [order, setup] : Registry()) setup(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "payrun: " << e.what() << "\n";
    return 1;
  }
  if (app.get_subcommands().empty()) {
    std::cout << app.help();
    return 0;
  }
  return ExitCode();
}
