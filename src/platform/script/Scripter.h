#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/rtl/Variant.h"
#include "platform/script/ScriptLimits.h"

namespace payrun::platform::script {

struct TProgram;
class TProgramCache;

// The script component: holds a script text in a Pascal-like language and
// calls its routines. Scripts see the values the host sets as read-only
// globals, and nothing else of the world: there are no functions for files,
// processes, the network or the clock. An evaluation is bounded by
// Limits(); anything that goes wrong (syntax, run time, a limit) raises
// rtl::EScriptError whose message names the line and column:
//
//   TScripter scripter;
//   scripter.SetValue("A01", 2600.0);
//   scripter.SetScript("function GetValue: String;\nbegin\n  Result := A01 / 26\nend;");
//   scripter.CallFunction("GetValue").AsString();  // "100"
//
// Parsed texts are kept in a bounded cache, so evaluating the same text
// again (with other values) costs no parsing. One instance serves one thread
// at a time.
class TScripter {
 public:
  static constexpr std::size_t DefaultCacheCapacity = 64;

  TScripter();
  ~TScripter();
  TScripter(const TScripter&) = delete;
  TScripter& operator=(const TScripter&) = delete;

  // The script text. AddLine appends the line and a line break.
  void Clear();
  void SetScript(std::string text);
  void AddLine(std::string_view line);
  const std::string& Script() const { return FScript; }

  // Parses the script without running anything; raises EScriptError on a
  // syntax error.
  void Check();
  // Calls the routine of that name (any letter case), which must take no
  // arguments, and returns the function's value (a procedure gives an
  // unassigned value). Every name the script reads must be declared in it,
  // be a standard function or a value set with SetValue.
  rtl::Variant CallFunction(std::string_view name);

  // Values supplied by the host. Names are identifiers in any letter case;
  // setting a name again replaces its value.
  void SetValue(std::string_view name, rtl::Variant value);
  bool HasValue(std::string_view name) const;
  void ClearValues();

  TScriptLimits& Limits() { return FLimits; }
  const TScriptLimits& Limits() const { return FLimits; }

  void SetCacheCapacity(std::size_t capacity);
  std::size_t CachedScripts() const;

 private:
  std::string FScript;
  std::shared_ptr<const TProgram> FProgram;  // FScript parsed, once asked for
  std::unordered_map<std::string, rtl::Variant> FValues;
  TScriptLimits FLimits;
  std::unique_ptr<TProgramCache> FCache;

  std::shared_ptr<const TProgram> Program();
};

}  // namespace payrun::platform::script
