#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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

namespace {

// Whatever was written to standard output reached it. A result that could
// not be written (a full disk, a reader that went away) is an error.
bool OutputWritten() {
  errno = 0;
  std::cout.flush();
  bool ok = static_cast<bool>(std::cout) && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!ok) {
    int error = errno;
    std::cerr << "payrun: cannot write the output" << (error != 0 ? std::string(": ") + std::strerror(error) : "")
              << "\n";
  }
  return ok;
}

int Finish(int code) { return OutputWritten() || code != 0 ? code : 1; }

}  // namespace

int main(int argc, char** argv) {
  using namespace payrun::app;
  // A closed pipe on standard output is reported as a failed write, not a
  // silent end.
  std::signal(SIGPIPE, SIG_IGN);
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
    return Finish(app.exit(e));
  } catch (const std::exception& e) {
    std::cerr << "payrun: " << e.what() << "\n";
    return Finish(1);
  }
  if (app.get_subcommands().empty()) {
    std::cout << app.help();
    return Finish(0);
  }
  return Finish(ExitCode());
}
