// payrun script FILE [--set NAME=VALUE ...] [--function NAME]
//
// Evaluates a formula script the way a pay run does and prints its value,
// so that a payroll officer can try a formula before it goes into a run.

#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"
#include "platform/script/Scripter.h"

namespace payrun::app {
namespace {

using platform::rtl::Variant;

struct TScriptOptions {
  std::string File;
  std::vector<std::string> Values;
  std::string Function = "GetValue";
};

// Reads at most one character more than a script may have, so that a huge
// file is refused without being read into memory.
std::string ReadScriptFile(const std::string& path, std::size_t maxLength) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw platform::rtl::EOSError("Cannot read script file " + path, errno);
  std::string text(maxLength + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw platform::rtl::EOSError("Cannot read script file " + path, errno);
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > maxLength)
    throw platform::rtl::EScriptError(path + ": Formula too long: more than " + std::to_string(maxLength) +
                                      " characters");
  return text;
}

// "A01=2600" gives the number 2600; "B01=E" the text "E".
Variant ParseValue(const std::string& text) {
  if (auto i = platform::rtl::TryStrToInt(text)) return Variant(*i);
  if (auto d = platform::rtl::TryStrToFloat(text)) return Variant(*d);
  return Variant(text);
}

void RunScript(const TScriptOptions& options) {
  platform::script::TScripter scripter;
  for (const std::string& assignment : options.Values) {
    auto equals = assignment.find('=');
    if (equals == std::string::npos)
      throw platform::rtl::EInvalidOperation("--set " + assignment + ": expected NAME=VALUE");
    scripter.SetValue(assignment.substr(0, equals), ParseValue(assignment.substr(equals + 1)));
  }
  scripter.SetScript(ReadScriptFile(options.File, scripter.Limits().MaxSourceLength));
  try {
    std::cout << scripter.CallFunction(options.Function).AsString() << "\n";
  } catch (const platform::rtl::EScriptError& e) {
    throw platform::rtl::EScriptError(options.File + ": " + e.what());
  }
}

const bool registered = RegisterCommand(90, [](CLI::App& root) {
  auto options = std::make_shared<TScriptOptions>();
  auto* cmd = root.add_subcommand("script", "Evaluate a formula script file and print its value");
  cmd->add_option("FILE", options->File, "Script file (Pascal syntax)")->required();
  cmd->add_option("--set", options->Values,
                  "NAME=VALUE: a read-only value the script can read, a number when VALUE is one (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  cmd->add_option("--function", options->Function, "Function to call")->capture_default_str();
  cmd->callback([options] { RunScript(*options); });
});

}  // namespace
}  // namespace payrun::app
