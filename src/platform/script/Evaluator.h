#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"
#include "platform/script/Ast.h"
#include "platform/script/ScriptLimits.h"

namespace payrun::platform::script {

// Runs one call of a parsed program. Every statement and every expression
// evaluated is a step; calls, nesting and text length are limited (see
// TScriptLimits), so any script ends, quickly, with its value or with an
// EScriptError that names the line and column.
class TEvaluator {
 public:
  // hostValues[i] is the value of program.HostRefs[i]; they stay read-only.
  TEvaluator(const TProgram& program, const TScriptLimits& limits, std::vector<const rtl::Variant*> hostValues);

  // Sets up the script's variables and constants and calls the routine, which
  // takes no arguments. A procedure gives an unassigned value.
  rtl::Variant Run(const TRoutine& routine);

 private:
  enum class TFlow { Normal, Exit, Break, Continue };

  const TProgram& FProgram;
  const TScriptLimits& FLimits;
  std::vector<const rtl::Variant*> FHostValues;
  std::vector<rtl::Variant> FScriptVars;
  std::int64_t FSteps = 0;
  int FCallDepth = 0;
  std::uintptr_t FStackBase = 0;

  enum class TStopReason { Steps, Calls, Text, Stack };

  void Step(TSourcePos pos);
  void ChargeText(std::size_t length, TSourcePos pos);
  [[noreturn, gnu::noinline, gnu::cold]] void Stop(TSourcePos pos, TStopReason reason) const;
  [[gnu::noinline]] rtl::Variant Read(const rtl::Variant& slot, TSourcePos pos);

  // Arguments, when given, are evaluated in the caller's frame.
  rtl::Variant Call(const TRoutine& routine, const TExpr* call, rtl::Variant* callerFrame, TSourcePos pos);
  [[gnu::noinline]] std::vector<rtl::Variant> NewFrame(const TRoutine& routine, const TExpr* call,
                                                       rtl::Variant* callerFrame);
  [[gnu::noinline]] void RunInits(const TRoutine& routine, rtl::Variant* frame);
  TFlow ExecList(const std::vector<std::unique_ptr<TStmt>>& list, rtl::Variant* frame);
  TFlow Exec(const TStmt& stmt, rtl::Variant* frame);
  [[gnu::noinline]] TFlow ExecCase(const TStmt& stmt, rtl::Variant* frame);
  [[gnu::noinline]] TFlow ExecFor(const TStmt& stmt, rtl::Variant* frame);
  [[gnu::noinline]] void ExecAssign(const TStmt& stmt, rtl::Variant* frame);
  [[gnu::noinline]] void ExecCall(const TStmt& stmt, rtl::Variant* frame);
  [[gnu::noinline]] bool Condition(const TExpr& expr, rtl::Variant* frame);

  rtl::Variant Eval(const TExpr& expr, rtl::Variant* frame);
  [[gnu::noinline]] rtl::Variant EvalUnary(const TExpr& expr, rtl::Variant* frame);
  [[gnu::noinline]] rtl::Variant EvalRelation(const TExpr& expr, rtl::Variant* frame);
  [[gnu::noinline]] rtl::Variant EvalChain(const TExpr& expr, rtl::Variant* frame);
  [[gnu::noinline]] void Combine(TOperator op, rtl::Variant& acc, const rtl::Variant& right, TSourcePos pos);
  [[gnu::noinline]] rtl::Variant EvalBuiltinCall(const TExpr& expr, rtl::Variant* frame);
};

}  // namespace payrun::platform::script
