#pragma once

// The parsed form of a script: a small tree of expressions and statements per
// routine, with every name already resolved to what it stands for (a slot of
// the routine's frame, a variable of the script, a routine, a standard
// function or a value supplied by the host). A parsed program is never
// changed after parsing, so one program can serve many evaluations.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Variant.h"

namespace payrun::platform::script {

struct TSourcePos {
  int Line = 0;
  int Column = 0;
};

// "Line 3, column 12: " + what.
std::string AtPosition(TSourcePos pos, const std::string& what);
[[noreturn]] void ThrowAt(TSourcePos pos, const std::string& what);

// Declared types. Every value is a variant; a declared type only says what a
// value is converted to when it is stored.
enum class TValueType { Integer, Double, Currency, String, Boolean, Variant };

enum class TOperator {
  Add,
  Subtract,
  Multiply,
  Divide,
  IntDivide,
  Modulo,
  And,
  Or,
  Xor,
  Not,
  Negate,
  Plus,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual
};
const char* OperatorText(TOperator op);

enum class TExprKind {
  Literal,      // Value
  Local,        // Slot of the current routine's frame
  ScriptVar,    // Slot among the script's own variables and constants
  HostValue,    // Slot in TProgram::HostRefs
  Unary,        // Op, Args[0]
  Relation,     // Op, Args[0], Args[1]
  Chain,        // Args[0] Ops[0] Args[1] Ops[1] ... (operators of one precedence level, left to right)
  UserCall,     // Slot in TProgram::Routines, Args
  BuiltinCall,  // Slot in the table of standard functions, Args
  Name          // only while parsing: a name resolved when the whole script has been read
};

struct TExpr {
  TExprKind Kind = TExprKind::Literal;
  TSourcePos Pos;
  rtl::Variant Value;
  std::size_t TextLength = 0;  // Literal: the length of a text value
  int Slot = -1;
  TOperator Op = TOperator::Add;
  std::vector<std::unique_ptr<TExpr>> Args;
  std::vector<TOperator> Ops;
  std::vector<TSourcePos> OpPos;
  std::string Name;          // as written, for messages
  bool HasParens = false;    // Name: written with an argument list
  bool IsStatement = false;  // Name: a procedure call statement
};

enum class TStmtKind { Empty, Assign, Call, Compound, If, Case, For, While, Repeat, Exit, Break, Continue };

struct TCaseLabel {
  rtl::Variant Low;
  rtl::Variant High;
  bool IsRange = false;
};

struct TCaseBranch {
  std::vector<TCaseLabel> Labels;
  std::unique_ptr<struct TStmt> Body;
};

struct TStmt {
  TStmtKind Kind = TStmtKind::Empty;
  TSourcePos Pos;
  // Assign and For: the variable written.
  bool TargetIsScriptVar = false;
  int TargetSlot = -1;
  TValueType TargetType = TValueType::Variant;
  // Assign: value; Call: the call; If/While/Repeat: condition; Case: selector;
  // For: first value (Expr) and last value (Expr2); Exit: optional result.
  std::unique_ptr<TExpr> Expr;
  std::unique_ptr<TExpr> Expr2;
  bool Downto = false;
  // Compound and Repeat: the statements; If: then part and optional else
  // part; For and While: the body; Case: the else part.
  std::vector<std::unique_ptr<TStmt>> Body;
  std::vector<TCaseBranch> Branches;
  bool HasElse = false;
};

// A value set once at the start of an evaluation (script constants) or of a
// call (a routine's constants).
struct TInit {
  int Slot = -1;
  TValueType Type = TValueType::Variant;
  std::unique_ptr<TExpr> Value;
};

struct TRoutine {
  std::string Name;  // as written
  TSourcePos Pos;
  bool IsFunction = false;
  TValueType ResultType = TValueType::Variant;
  int ResultSlot = -1;  // slot 0 for functions
  int ParamCount = 0;
  int FirstParam = 0;
  std::vector<TValueType> SlotTypes;  // result, parameters, locals
  std::vector<TInit> Inits;
  std::vector<std::unique_ptr<TStmt>> Body;
};

struct THostRef {
  std::string UpperName;
  std::string Name;  // as first written
  TSourcePos Pos;    // of the first use
};

struct TProgram {
  std::vector<std::unique_ptr<TRoutine>> Routines;
  std::unordered_map<std::string, int> RoutineIndex;  // upper-case name
  std::vector<TValueType> ScriptVarTypes;
  std::vector<TInit> ScriptInits;
  std::vector<THostRef> HostRefs;

  const TRoutine* FindRoutine(const std::string& upperName) const;
};

}  // namespace payrun::platform::script
