/*
 * Holds a script text plus the host values it may read, parses it on demand, and runs one routine.
 * Program reuses FProgram until SetScript, AddLine or Clear resets it. It consults the
 * per-scripter cache, which also stores parse failures. CallFunction binds each host reference of
 * the program to FValues by uppercase name before evaluating, and turns non-script exceptions into
 * EScriptError.
 */
#include "platform/script/Scripter.h"

#include <new>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "platform/script/Ast.h"
#include "platform/script/Evaluator.h"
#include "platform/script/Parser.h"
#include "platform/script/ProgramCache.h"

namespace payrun::platform::script {

using rtl::EScriptError;
using rtl::Variant;

namespace {

// Accepts an ASCII letter or '_' first, then letters, digits or '_'. "_x1" passes, while "1x" and
// "" fail.
bool IsIdentifier(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

}  // namespace

TScripter::TScripter() : FCache(std::make_unique<TProgramCache>(DefaultCacheCapacity)) {}

TScripter::~TScripter() = default;

void TScripter::Clear() {
  FScript.clear();
  FProgram.reset();
}

void TScripter::SetScript(std::string text) {
  FScript = std::move(text);
  FProgram.reset();
}

// Each line is ended with '\n' before the parsed program is dropped.
void TScripter::AddLine(std::string_view line) {
  FScript.append(line);
  FScript.push_back('\n');
  FProgram.reset();
}

std::shared_ptr<const TProgram> TScripter::Program() {
  if (FProgram) return FProgram;
  // Checked before both the cache and the parser, so an over-long text is never parsed or stored.
  if (FScript.size() > FLimits.MaxSourceLength)
    throw EScriptError("Formula too long: " + std::to_string(FScript.size()) + " characters, at most " +
                       std::to_string(FLimits.MaxSourceLength));
  // A cached failure is raised again with its stored message, without parsing again.
  if (const TParsedScript* cached = FCache->Find(FScript)) {
    if (!cached->Program) throw EScriptError(cached->Error);
    FProgram = cached->Program;
    return FProgram;
  }
  try {
    FProgram = TParser(FScript).Parse();
  } catch (const EScriptError& e) {
    // The failure is stored first; then the original error is rethrown unchanged.
    FCache->Add(FScript, TParsedScript{nullptr, e.what()});
    throw;
  }
  FCache->Add(FScript, TParsedScript{FProgram, {}});
  return FProgram;
}

void TScripter::Check() { Program(); }

Variant TScripter::CallFunction(std::string_view name) {
  std::shared_ptr<const TProgram> program = Program();
  const TRoutine* routine = program->FindRoutine(rtl::UpperCase(name));
  if (!routine) throw EScriptError("'" + std::string(name) + "' is not a function or procedure of the script");
  // Only routines without parameters can be called from the host.
  if (routine->ParamCount > 0)
    ThrowAt(routine->Pos, "'" + routine->Name + "' takes arguments and so cannot be called from outside the script");
  std::vector<const Variant*> hostValues;
  hostValues.reserve(program->HostRefs.size());
  // Every host name the program reads must be set, even ones on paths that are not taken.
  // hostValues[i] matches HostRefs[i], the index held in HostValue nodes.
  for (const THostRef& ref : program->HostRefs) {
    auto it = FValues.find(ref.UpperName);
    if (it == FValues.end()) ThrowAt(ref.Pos, "unknown identifier '" + ref.Name + "'");
    hostValues.push_back(&it->second);
  }
  TEvaluator evaluator(*program, FLimits, std::move(hostValues));
  try {
    return evaluator.Run(*routine);
  } catch (const EScriptError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw EScriptError("Formula stopped: out of memory");
  } catch (const std::exception& e) {
    throw EScriptError(std::string("Formula failed: ") + e.what());
  }
}

void TScripter::SetValue(std::string_view name, Variant value) {
  if (!IsIdentifier(name))
    throw rtl::EInvalidOperation("'" + std::string(name) + "' is not a valid name for a script value");
  // Names are stored in uppercase, matching the UpperName that the parser records in each host
  // reference.
  FValues.insert_or_assign(rtl::UpperCase(name), std::move(value));
}

bool TScripter::HasValue(std::string_view name) const { return FValues.count(rtl::UpperCase(name)) > 0; }

void TScripter::ClearValues() { FValues.clear(); }

void TScripter::SetCacheCapacity(std::size_t capacity) { FCache->SetCapacity(capacity); }

std::size_t TScripter::CachedScripts() const { return FCache->Count(); }

}  // namespace payrun::platform::script
