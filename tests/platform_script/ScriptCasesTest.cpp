// Runs every script under cases/. Each file says at its top, in comments,
// what it must give:
//   // set: NAME=VALUE     a value supplied by the host (a number when it reads as one)
//   // expect: TEXT        the text GetValue returns
//   // error: MESSAGE      the whole message of the EScriptError it raises
// The comment lines are part of the script, so line numbers in expected
// messages are those of the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CasesFolder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/script/Scripter.h"

namespace fs = std::filesystem;
using payrun::platform::rtl::EScriptError;
using payrun::platform::rtl::Variant;
using payrun::platform::script::TScripter;

namespace {

struct TScriptCase {
  std::string Text;
  std::vector<std::pair<std::string, std::string>> Values;
  std::optional<std::string> Expect;
  std::optional<std::string> Error;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TScriptCase ReadCase(const fs::path& path) {
  TScriptCase c;
  c.Text = ReadFile(path);
  std::istringstream lines(c.Text);
  std::string line;
  auto after = [&](const std::string& prefix) -> std::optional<std::string> {
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    return line.substr(prefix.size());
  };
  while (std::getline(lines, line) && line.rfind("//", 0) == 0) {
    if (auto v = after("// set: ")) {
      auto equals = v->find('=');
      c.Values.emplace_back(v->substr(0, equals), v->substr(equals + 1));
    } else if (auto e = after("// expect: ")) {
      c.Expect = *e;
    } else if (auto e = after("// error: ")) {
      c.Error = *e;
    }
  }
  return c;
}

Variant HostValue(const std::string& text) {
  using namespace payrun::platform::rtl;
  if (auto i = TryStrToInt(text)) return Variant(*i);
  if (auto d = TryStrToFloat(text)) return Variant(*d);
  return Variant(text);
}

}  // namespace

TEST(ScriptCases, EachScriptGivesTheValueOrErrorWrittenAtItsTop) {
  fs::path folder = CasesFolder();
  ASSERT_TRUE(fs::is_directory(folder)) << folder << " not found";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".pas") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TScriptCase c = ReadCase(file);
    ASSERT_TRUE(c.Expect.has_value() != c.Error.has_value()) << "needs one '// expect:' or '// error:' line";
    TScripter scripter;
    for (const auto& [name, value] : c.Values) scripter.SetValue(name, HostValue(value));
    scripter.SetScript(c.Text);
    try {
      std::string value = scripter.CallFunction("GetValue").AsString();
      if (c.Expect) {
        EXPECT_EQ(value, *c.Expect);
      } else {
        ADD_FAILURE() << "gave '" << value << "' instead of the error: " << *c.Error;
      }
    } catch (const EScriptError& e) {
      if (c.Error) {
        EXPECT_EQ(std::string(e.what()), *c.Error);
      } else {
        ADD_FAILURE() << "raised '" << e.what() << "' instead of giving " << *c.Expect;
      }
    }
  }
}
