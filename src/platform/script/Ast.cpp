/*
 * Formats the position prefix used in script error messages, gives the written symbol of each
 * operator, and looks routines up by name. ThrowAt builds on AtPosition, so every script error
 * carries the same "Line L, column C: " prefix.
 */
#include "platform/script/Ast.h"

#include "platform/rtl/Exceptions.h"

namespace payrun::platform::script {

std::string AtPosition(TSourcePos pos, const std::string& what) {
  return "Line " + std::to_string(pos.Line) + ", column " + std::to_string(pos.Column) + ": " + what;
}

void ThrowAt(TSourcePos pos, const std::string& what) { throw rtl::EScriptError(AtPosition(pos, what)); }

// Negate and Plus print as "-" and "+", the same text as Subtract and Add.
const char* OperatorText(TOperator op) {
  switch (op) {
    case TOperator::Add:
      return "+";
    case TOperator::Subtract:
      return "-";
    case TOperator::Multiply:
      return "*";
    case TOperator::Divide:
      return "/";
    case TOperator::IntDivide:
      return "div";
    case TOperator::Modulo:
      return "mod";
    case TOperator::And:
      return "and";
    case TOperator::Or:
      return "or";
    case TOperator::Xor:
      return "xor";
    case TOperator::Not:
      return "not";
    case TOperator::Negate:
      return "-";
    case TOperator::Plus:
      return "+";
    case TOperator::Equal:
      return "=";
    case TOperator::NotEqual:
      return "<>";
    case TOperator::Less:
      return "<";
    case TOperator::Greater:
      return ">";
    case TOperator::LessEqual:
      return "<=";
    case TOperator::GreaterEqual:
      return ">=";
  }
  // Reached only for a value outside the listed operators.
  return "?";
}

const TRoutine* TProgram::FindRoutine(const std::string& upperName) const {
  auto it = RoutineIndex.find(upperName);
  // The key must already be upper-case; the map gives the routine's index into Routines, and an
  // unknown name gives nullptr.
  return it == RoutineIndex.end() ? nullptr : Routines[static_cast<size_t>(it->second)].get();
}

}  // namespace payrun::platform::script
