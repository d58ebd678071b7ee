#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/script/Ast.h"
#include "platform/script/Lexer.h"

namespace payrun::platform::script {

// Recursive-descent parser of the script language:
//
//   program    = { routine | var-section | const-section }
//   routine    = ("function" name [params] ":" type | "procedure" name [params]) ";"
//                { var-section | const-section } "begin" statements "end" [";" | "."]
//   params     = "(" [ ["const"] names ":" type { ";" ["const"] names ":" type } ] ")"
//   statement  = [ name ":=" expression | name ["(" args ")"] | "begin" statements "end"
//                | "if" expression "then" statement ["else" statement]
//                | "case" expression "of" branch { ";" branch } [";"] ["else" statements] "end"
//                | "for" name ":=" expression ("to" | "downto") expression "do" statement
//                | "while" expression "do" statement | "repeat" statements "until" expression
//                | "Exit" ["(" expression ")"] | "Break" | "Continue" ]
//   expression = simple [("=" | "<>" | "<" | ">" | "<=" | ">=") simple]
//   simple     = ["+" | "-"] term { ("+" | "-" | "or" | "xor") term }
//   term       = factor { ("*" | "/" | "div" | "mod" | "and") factor }
//   factor     = number | text | True | False | name ["(" args ")"] | "(" expression ")"
//                | "not" factor | ("-" | "+") factor
//
// Names resolve in this order: the routine's parameters, variables,
// constants and Result; the script's variables and constants; routines of
// the script (declared anywhere in it); standard functions; values supplied
// by the host (checked when the script is called). Nesting of expressions
// and statements is limited so that no script can exhaust the stack.
class TParser {
 public:
  static constexpr int MaxNesting = 200;

  explicit TParser(std::string_view text);
  // Raises EScriptError "Line L, column C: what" on the first error.
  std::unique_ptr<TProgram> Parse();

 private:
  struct TName {
    int Slot = -1;
    TValueType Type = TValueType::Variant;
    bool ReadOnly = false;
  };
  class TNestingGuard;

  std::vector<TToken> FTokens;
  size_t FIndex = 0;
  std::unique_ptr<TProgram> FProgram;
  std::unordered_map<std::string, TName> FScriptNames;
  std::unordered_map<std::string, TName> FLocals;
  TRoutine* FRoutine = nullptr;
  std::string FRoutineUpper;
  int FNesting = 0;
  int FLoopDepth = 0;
  std::vector<TExpr*> FPending;
  std::unordered_map<std::string, int> FHostIndex;

  const TToken& Current() const { return FTokens[FIndex]; }
  void Next();
  bool Check(TTokenKind kind) const { return Current().Kind == kind; }
  bool Accept(TTokenKind kind);
  void Expect(TTokenKind kind);
  const TToken& ExpectName(const char* what);
  [[noreturn]] void Unexpected(const std::string& expected);

  void ParseRoutine();
  void ParseParameters(TRoutine& routine);
  TValueType ParseType();
  void ParseVarSection();
  void ParseConstSection();
  void Declare(const TToken& name, TValueType type, bool readOnly, std::unique_ptr<TExpr> init);

  std::unique_ptr<TStmt> ParseStatement();
  void ParseStatements(std::vector<std::unique_ptr<TStmt>>& out, TTokenKind terminator);
  std::unique_ptr<TStmt> ParseNameStatement();
  std::unique_ptr<TStmt> ParseCase();
  std::unique_ptr<TStmt> ParseFor();
  rtl::Variant ParseCaseConstant();

  std::unique_ptr<TExpr> ParseExpression();
  std::unique_ptr<TExpr> ParseSimple();
  std::unique_ptr<TExpr> ParseTerm();
  std::unique_ptr<TExpr> ParseFactor();
  std::unique_ptr<TExpr> ParseName();
  std::unique_ptr<TExpr> MakeUnary(TOperator op, TSourcePos pos, std::unique_ptr<TExpr> operand);
  const TName* FindVariable(const std::string& upper) const;

  void ResolvePending();
};

}  // namespace payrun::platform::script
