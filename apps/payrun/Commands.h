#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace payrun::app {

// Each command of the host program lives in its own source file and adds
// its subcommand to the program when the program starts:
//
//   static const bool registered = RegisterCommand(20, [](CLI::App& root) {
//     auto* cmd = root.add_subcommand("init", "...");
//     cmd->callback([] { ... });
//   });
//
// The order decides where the command appears in --help. A command reports
// failure by throwing (the message is printed, the exit status is 1) or by
// setting ExitCode().
using CommandSetup = std::function<void(CLI::App& root)>;

bool RegisterCommand(int order, CommandSetup setup);
int& ExitCode();

}  // namespace payrun::app
