/*
 * Walks a parsed program's statement and expression trees recursively, keeping the script's
 * variables in FScriptVars and each routine's slots in a frame vector passed down as a pointer.
 * Run resets the counters and script variables, evaluates the script constants, then enters the
 * routine through Call, which builds the frame, runs its constants and body, and returns the
 * result slot. Every Exec and Eval passes through Step, which counts steps and measures stack
 * depth, and text copies are charged through ChargeText. AtPos turns faults of value rules into
 * EScriptError at the current position, and exceeded limits end evaluation through Stop.
 */
#include "platform/script/Evaluator.h"

#include <array>
#include <span>

#include "platform/rtl/Exceptions.h"
#include "platform/script/Builtins.h"
#include "platform/script/Operations.h"

namespace payrun::platform::script {

using rtl::TVarType;
using rtl::Variant;

namespace {

// Text is charged one step for every this many characters copied.
constexpr std::size_t CharsPerStep = 256;
// Matches the largest MaxArgs in the standard function table, so the arguments fit a fixed array.
constexpr size_t MaxBuiltinArgs = 3;

// Runs a value rule and turns its fault into an error at the position.
template <typename F>
auto AtPos(TSourcePos pos, F&& rule) -> decltype(rule()) {
  // Only EValueFault and EConvertError are rewritten, prefixed with "Line L, column C: "; other
  // exceptions pass through unchanged.
  try {
    return rule();
  } catch (const EValueFault& fault) {
    ThrowAt(pos, fault.what());
  } catch (const rtl::EConvertError& fault) {
    ThrowAt(pos, fault.what());
  }
}

// Null matches only Variant, so storing null in any other declared type goes through Convert.
bool HasType(TVarType actual, TValueType declared) {
  switch (declared) {
    case TValueType::Variant:
      return true;
    case TValueType::Integer:
      return actual == TVarType::Integer;
    case TValueType::Double:
      return actual == TVarType::Double;
    case TValueType::Currency:
      return actual == TVarType::Currency;
    case TValueType::String:
      return actual == TVarType::String;
    case TValueType::Boolean:
      return actual == TVarType::Boolean;
  }
  return false;
}

Variant StoredAs(Variant&& value, TValueType type, TSourcePos pos) {
  // When the kind already matches, the value is moved without conversion.
  if (HasType(value.Type(), type)) return std::move(value);
  return AtPos(pos, [&] { return Convert(value, type); });
}

bool IsText(TVarType t) { return t == TVarType::String || t == TVarType::Null; }

// Address of the current stack frame; Step compares it with the one taken in Run, treating a lower
// address as deeper.
std::uintptr_t StackAddress() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

}  // namespace

TEvaluator::TEvaluator(const TProgram& program, const TScriptLimits& limits, std::vector<const Variant*> hostValues)
    : FProgram(program), FLimits(limits), FHostValues(std::move(hostValues)) {}

void TEvaluator::Stop(TSourcePos pos, TStopReason reason) const {
  switch (reason) {
    case TStopReason::Steps:
      ThrowAt(pos, "Formula stopped: more than " + std::to_string(FLimits.MaxSteps) + " steps");
    case TStopReason::Calls:
      ThrowAt(pos, "Formula stopped: calls nested deeper than " + std::to_string(FLimits.MaxCallDepth));
    case TStopReason::Text:
      ThrowAt(pos, "Formula stopped: text longer than " + std::to_string(FLimits.MaxTextLength) + " characters");
    case TStopReason::Stack:
      ThrowAt(pos, "Formula stopped: nested too deeply");
  }
  ThrowAt(pos, "Formula stopped");
}

inline void TEvaluator::Step(TSourcePos pos) {
  if (++FSteps > FLimits.MaxSteps) Stop(pos, TStopReason::Steps);
  std::uintptr_t here = StackAddress();
  // Depth is the byte distance below the frame recorded in Run; an address above the base counts
  // as no depth.
  if (here < FStackBase && FStackBase - here > FLimits.MaxStackBytes) Stop(pos, TStopReason::Stack);
}

void TEvaluator::ChargeText(std::size_t length, TSourcePos pos) {
  if (length > FLimits.MaxTextLength) Stop(pos, TStopReason::Text);
  // A length over MaxTextLength stops first; text under 256 characters is then free, and 1000
  // characters cost 1000 / 256 = 3 steps.
  if (length < CharsPerStep) return;
  FSteps += static_cast<std::int64_t>(length / CharsPerStep);
  if (FSteps > FLimits.MaxSteps) Stop(pos, TStopReason::Steps);
}

Variant TEvaluator::Read(const Variant& slot, TSourcePos pos) {
  if (slot.Type() != TVarType::String) return slot;
  std::string text = slot.AsString();
  ChargeText(text.size(), pos);
  return Variant(std::move(text));
}

Variant TEvaluator::Run(const TRoutine& routine) {
  // All counters and script variables start afresh on each Run.
  FStackBase = StackAddress();
  FSteps = 0;
  FCallDepth = 0;
  FScriptVars.clear();
  for (TValueType type : FProgram.ScriptVarTypes) FScriptVars.push_back(DefaultValue(type));
  for (const TInit& init : FProgram.ScriptInits)
    FScriptVars[static_cast<size_t>(init.Slot)] = StoredAs(Eval(*init.Value, nullptr), init.Type, init.Value->Pos);
  return Call(routine, nullptr, nullptr, routine.Pos);
}

Variant TEvaluator::Call(const TRoutine& routine, const TExpr* call, Variant* callerFrame, TSourcePos pos) {
  // The depth check comes before the step, and the frame cost is added without a check; the next
  // Step catches an overrun.
  if (FCallDepth >= FLimits.MaxCallDepth) Stop(pos, TStopReason::Calls);
  Step(pos);
  // Setting up the frame costs a step for every variable in it.
  FSteps += static_cast<std::int64_t>(routine.SlotTypes.size());
  std::vector<Variant> frame = NewFrame(routine, call, callerFrame);
  ++FCallDepth;
  if (!routine.Inits.empty()) RunInits(routine, frame.data());
  // The flow result is discarded, so Exit simply ends the body.
  ExecList(routine.Body, frame.data());
  --FCallDepth;
  // A procedure returns null; a function returns what its result slot holds, its default when
  // never assigned.
  if (!routine.IsFunction) return Variant();
  return std::move(frame[static_cast<size_t>(routine.ResultSlot)]);
}

std::vector<Variant> TEvaluator::NewFrame(const TRoutine& routine, const TExpr* call, Variant* callerFrame) {
  std::vector<Variant> frame;
  frame.reserve(routine.SlotTypes.size());
  // Every slot starts at the default of its declared type; arguments are then evaluated in the
  // caller's frame and stored, argument i at slot FirstParam + i, converted to that parameter's
  // type.
  for (TValueType type : routine.SlotTypes) frame.push_back(DefaultValue(type));
  if (call) {
    for (size_t i = 0; i < call->Args.size(); ++i) {
      auto slot = static_cast<size_t>(routine.FirstParam) + i;
      frame[slot] = StoredAs(Eval(*call->Args[i], callerFrame), routine.SlotTypes[slot], call->Args[i]->Pos);
    }
  }
  return frame;
}

void TEvaluator::RunInits(const TRoutine& routine, Variant* frame) {
  for (const TInit& init : routine.Inits)
    frame[init.Slot] = StoredAs(Eval(*init.Value, frame), init.Type, init.Value->Pos);
}

TEvaluator::TFlow TEvaluator::ExecList(const std::vector<std::unique_ptr<TStmt>>& list, Variant* frame) {
  for (const auto& stmt : list) {
    TFlow flow = Exec(*stmt, frame);
    // Any flow other than Normal, Continue included, leaves the list at once and is handed to the
    // enclosing statement.
    if (flow != TFlow::Normal) return flow;
  }
  return TFlow::Normal;
}

// Exec and Eval recurse for every level of nesting, so they keep their own
// frames small and leave the work of each kind to a function of its own.
TEvaluator::TFlow TEvaluator::Exec(const TStmt& stmt, Variant* frame) {
  Step(stmt.Pos);
  switch (stmt.Kind) {
    case TStmtKind::Empty:
      return TFlow::Normal;
    case TStmtKind::Assign:
      ExecAssign(stmt, frame);
      return TFlow::Normal;
    case TStmtKind::Call:
      ExecCall(stmt, frame);
      return TFlow::Normal;
    case TStmtKind::Compound:
      return ExecList(stmt.Body, frame);
    case TStmtKind::If:
      if (Condition(*stmt.Expr, frame)) return Exec(*stmt.Body[0], frame);
      if (stmt.HasElse) return Exec(*stmt.Body[1], frame);
      return TFlow::Normal;
    case TStmtKind::Case:
      return ExecCase(stmt, frame);
    case TStmtKind::For:
      return ExecFor(stmt, frame);
    case TStmtKind::While:
      while (Condition(*stmt.Expr, frame)) {
        // Continue returns to the condition; Break leaves the loop and Exit propagates to the
        // routine.
        TFlow flow = Exec(*stmt.Body[0], frame);
        if (flow == TFlow::Break) break;
        if (flow == TFlow::Exit) return flow;
      }
      return TFlow::Normal;
    case TStmtKind::Repeat:
      do {
        TFlow flow = ExecList(stmt.Body, frame);
        if (flow == TFlow::Break) break;
        if (flow == TFlow::Exit) return flow;
      } while (!Condition(*stmt.Expr, frame));
      return TFlow::Normal;
    case TStmtKind::Exit:
      if (stmt.Expr) ExecAssign(stmt, frame);
      return TFlow::Exit;
    case TStmtKind::Break:
      return TFlow::Break;
    case TStmtKind::Continue:
      return TFlow::Continue;
  }
  return TFlow::Normal;
}

void TEvaluator::ExecAssign(const TStmt& stmt, Variant* frame) {
  // The value is evaluated before the target is chosen and written, so a call inside it that
  // writes the same variable is overwritten.
  Variant value = Eval(*stmt.Expr, frame);
  Variant& target = stmt.TargetIsScriptVar ? FScriptVars[static_cast<size_t>(stmt.TargetSlot)] : frame[stmt.TargetSlot];
  target = StoredAs(std::move(value), stmt.TargetType, stmt.Kind == TStmtKind::Exit ? stmt.Expr->Pos : stmt.Pos);
}

void TEvaluator::ExecCall(const TStmt& stmt, Variant* frame) { Eval(*stmt.Expr, frame); }

TEvaluator::TFlow TEvaluator::ExecCase(const TStmt& stmt, Variant* frame) {
  Variant selector = Eval(*stmt.Expr, frame);
  // A text selector is charged its length once for every label tried.
  std::size_t selectorLength = selector.Type() == TVarType::String ? selector.AsString().size() : 0;
  for (const TCaseBranch& branch : stmt.Branches) {
    for (const TCaseLabel& label : branch.Labels) {
      ChargeText(selectorLength, stmt.Pos);
      bool match = AtPos(stmt.Pos, [&] {
        // Ranges are inclusive at both ends; labels are tried in order and the first match runs
        // its branch alone.
        if (label.IsRange) return Compare(label.Low, selector) <= 0 && Compare(selector, label.High) <= 0;
        return Compare(selector, label.Low) == 0;
      });
      if (match) return Exec(*branch.Body, frame);
    }
  }
  if (stmt.HasElse) return ExecList(stmt.Body, frame);
  return TFlow::Normal;
}

TEvaluator::TFlow TEvaluator::ExecFor(const TStmt& stmt, Variant* frame) {
  Variant firstValue = Eval(*stmt.Expr, frame);
  Variant lastValue = Eval(*stmt.Expr2, frame);
  std::int64_t first = AtPos(stmt.Expr->Pos, [&] { return ToInteger(firstValue); });
  std::int64_t last = AtPos(stmt.Expr2->Pos, [&] { return ToInteger(lastValue); });
  Variant& counter =
      stmt.TargetIsScriptVar ? FScriptVars[static_cast<size_t>(stmt.TargetSlot)] : frame[stmt.TargetSlot];
  // An empty range runs nothing and leaves the counter untouched.
  if (stmt.Downto ? first < last : first > last) return TFlow::Normal;
  // The loop runs over the bounds taken at the start; the body cannot
  // change how often it runs.
  for (std::int64_t i = first;; i += stmt.Downto ? -1 : 1) {
    counter = Variant(i);
    TFlow flow = Exec(*stmt.Body[0], frame);
    if (flow == TFlow::Break) break;
    if (flow == TFlow::Exit) return flow;
    // Stopping on i == last before stepping keeps i from passing the last value, so a loop ending
    // at the largest integer does not overflow. For 1 to 3 the body runs with 1, 2 and 3.
    if (i == last) break;
  }
  return TFlow::Normal;
}

bool TEvaluator::Condition(const TExpr& expr, Variant* frame) {
  Variant value = Eval(expr, frame);
  return AtPos(expr.Pos, [&] { return IsTrue(value); });
}

Variant TEvaluator::Eval(const TExpr& expr, Variant* frame) {
  Step(expr.Pos);
  switch (expr.Kind) {
    case TExprKind::Literal:
      if (expr.TextLength > 0) ChargeText(expr.TextLength, expr.Pos);
      return expr.Value;
    case TExprKind::Local:
      return Read(frame[expr.Slot], expr.Pos);
    case TExprKind::ScriptVar:
      return Read(FScriptVars[static_cast<size_t>(expr.Slot)], expr.Pos);
    case TExprKind::HostValue:
      return Read(*FHostValues[static_cast<size_t>(expr.Slot)], expr.Pos);
    case TExprKind::Unary:
      return EvalUnary(expr, frame);
    case TExprKind::Relation:
      return EvalRelation(expr, frame);
    case TExprKind::Chain:
      return EvalChain(expr, frame);
    case TExprKind::UserCall:
      return Call(*FProgram.Routines[static_cast<size_t>(expr.Slot)], &expr, frame, expr.Pos);
    case TExprKind::BuiltinCall:
      return EvalBuiltinCall(expr, frame);
    case TExprKind::Name:
      break;
  }
  // Only names left unresolved after parsing reach here.
  ThrowAt(expr.Pos, "unknown identifier '" + expr.Name + "'");
}

Variant TEvaluator::EvalUnary(const TExpr& expr, Variant* frame) {
  Variant operand = Eval(*expr.Args[0], frame);
  return AtPos(expr.Pos, [&] { return Unary(expr.Op, operand); });
}

Variant TEvaluator::EvalRelation(const TExpr& expr, Variant* frame) {
  Variant left = Eval(*expr.Args[0], frame);
  Variant right = Eval(*expr.Args[1], frame);
  return AtPos(expr.Pos, [&] { return Variant(Relation(expr.Op, left, right)); });
}

Variant TEvaluator::EvalChain(const TExpr& expr, Variant* frame) {
  // For 1 + 2 - 3, Args hold 1, 2, 3 and Ops Add, Subtract, so acc goes 1, 3, 0. A skipped operand
  // is never evaluated, so acc keeps its boolean.
  Variant acc = Eval(*expr.Args[0], frame);
  for (size_t i = 0; i < expr.Ops.size(); ++i) {
    TOperator op = expr.Ops[i];
    // Booleans short-circuit: False and ..., True or ... are decided.
    if ((op == TOperator::And || op == TOperator::Or) && acc.Type() == TVarType::Boolean &&
        acc.AsBoolean() == (op == TOperator::Or))
      continue;
    Variant right = Eval(*expr.Args[i + 1], frame);
    Combine(op, acc, right, expr.OpPos[i]);
  }
  return acc;
}

void TEvaluator::Combine(TOperator op, Variant& acc, const Variant& right, TSourcePos pos) {
  if (op == TOperator::And || op == TOperator::Or || op == TOperator::Xor) {
    acc = AtPos(pos, [&] { return Logical(op, acc, right); });
    return;
  }
  TVarType lt = acc.Type();
  TVarType rt = right.Type();
  // Concatenation needs both sides text or null and at least one a string; null + null and text
  // with a number go to Arithmetic.
  if (op == TOperator::Add && IsText(lt) && IsText(rt) && (lt == TVarType::String || rt == TVarType::String)) {
    std::string text = acc.AsString();
    std::string tail = right.AsString();
    // The combined length is checked and charged before the text is built.
    ChargeText(text.size() + tail.size(), pos);
    text += tail;
    acc = Variant(std::move(text));
    return;
  }
  acc = AtPos(pos, [&] { return Arithmetic(op, acc, right); });
}

Variant TEvaluator::EvalBuiltinCall(const TExpr& expr, Variant* frame) {
  const TBuiltin& builtin = Builtin(expr.Slot);
  std::array<Variant, MaxBuiltinArgs> args;
  size_t count = std::min(expr.Args.size(), MaxBuiltinArgs);
  for (size_t i = 0; i < count; ++i) args[i] = Eval(*expr.Args[i], frame);
  Variant result = AtPos(expr.Pos, [&] { return builtin.Call(std::span<const Variant>(args.data(), count)); });
  // The result goes through Read so a text result is charged for its length.
  return Read(result, expr.Pos);
}

}  // namespace payrun::platform::script
