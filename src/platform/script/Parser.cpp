/*
 * Turns a script text into a TProgram by recursive descent over the tokens that the constructor
 * reads all at once. Parse loops over top-level routines and var/const sections. While
 * ParseRoutine runs, FRoutine, FRoutineUpper and FLocals are set, so Declare places names in the
 * routine's slots instead of the script's; they are cleared again when the routine ends. Variables
 * resolve to slots at once, but every other name is queued in FPending and resolved by
 * ResolvePending after the whole text is read, so a routine can be called above its declaration.
 * TNestingGuard counts open statement, expression and factor levels and raises an error past
 * MaxNesting.
 */
#include "platform/script/Parser.h"

#include <array>

#include "platform/rtl/Text.h"
#include "platform/script/Builtins.h"
#include "platform/script/Operations.h"

namespace payrun::platform::script {

using rtl::Variant;

namespace {

// Pairs an uppercase type spelling with the value type that ParseType returns for it.
struct TTypeName {
  const char* Name;
  TValueType Type;
};

// Many spellings collapse to one value type: "BYTE" and "CARDINAL" give Integer, "TDATETIME" gives
// Double, and "CHAR" gives String. The array size must equal the number of entries listed.
constexpr std::array<TTypeName, 27> TypeNames{{
    {"INTEGER", TValueType::Integer},   {"INT64", TValueType::Integer},        {"LONGINT", TValueType::Integer},
    {"SMALLINT", TValueType::Integer},  {"SHORTINT", TValueType::Integer},     {"BYTE", TValueType::Integer},
    {"WORD", TValueType::Integer},      {"CARDINAL", TValueType::Integer},     {"LONGWORD", TValueType::Integer},
    {"REAL", TValueType::Double},       {"DOUBLE", TValueType::Double},        {"EXTENDED", TValueType::Double},
    {"SINGLE", TValueType::Double},     {"COMP", TValueType::Double},          {"TDATETIME", TValueType::Double},
    {"CURRENCY", TValueType::Currency}, {"STRING", TValueType::String},        {"ANSISTRING", TValueType::String},
    {"WIDESTRING", TValueType::String}, {"UNICODESTRING", TValueType::String}, {"SHORTSTRING", TValueType::String},
    {"CHAR", TValueType::String},       {"ANSICHAR", TValueType::String},      {"WIDECHAR", TValueType::String},
    {"BOOLEAN", TValueType::Boolean},   {"VARIANT", TValueType::Variant},      {"OLEVARIANT", TValueType::Variant},
}};

// Writes to op only when the token is relational; false tells ParseExpression that the expression
// ends after its first simple part.
bool RelationalOperator(TTokenKind kind, TOperator& op) {
  switch (kind) {
    case TTokenKind::Equal:
      op = TOperator::Equal;
      return true;
    case TTokenKind::NotEqual:
      op = TOperator::NotEqual;
      return true;
    case TTokenKind::Less:
      op = TOperator::Less;
      return true;
    case TTokenKind::Greater:
      op = TOperator::Greater;
      return true;
    case TTokenKind::LessEqual:
      op = TOperator::LessEqual;
      return true;
    case TTokenKind::GreaterEqual:
      op = TOperator::GreaterEqual;
      return true;
    default:
      return false;
  }
}

// "or" and "xor" sit at the adding level, so they bind more loosely than "and".
bool AddingOperator(TTokenKind kind, TOperator& op) {
  switch (kind) {
    case TTokenKind::Plus:
      op = TOperator::Add;
      return true;
    case TTokenKind::Minus:
      op = TOperator::Subtract;
      return true;
    case TTokenKind::Or:
      op = TOperator::Or;
      return true;
    case TTokenKind::Xor:
      op = TOperator::Xor;
      return true;
    default:
      return false;
  }
}

// "and" sits at the multiplying level, so "a or b and c" groups as "a or (b and c)".
bool MultiplyingOperator(TTokenKind kind, TOperator& op) {
  switch (kind) {
    case TTokenKind::Star:
      op = TOperator::Multiply;
      return true;
    case TTokenKind::Slash:
      op = TOperator::Divide;
      return true;
    case TTokenKind::Div:
      op = TOperator::IntDivide;
      return true;
    case TTokenKind::Mod:
      op = TOperator::Modulo;
      return true;
    case TTokenKind::And:
      op = TOperator::And;
      return true;
    default:
      return false;
  }
}

// Used for literal tokens, and MakeUnary reuses such nodes when it folds a sign into a number.
std::unique_ptr<TExpr> MakeLiteral(TSourcePos pos, Variant value) {
  auto e = std::make_unique<TExpr>();
  e->Kind = TExprKind::Literal;
  e->Pos = pos;
  e->Value = std::move(value);
  return e;
}

// Used in arity errors. (2, 2) gives "2 arguments" and (1, 3) gives "1 to 3 arguments". The
// singular depends only on max, so (1, 1) gives "1 argument".
std::string ArgumentCount(int min, int max) {
  std::string count = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
  return count + (max == 1 ? " argument" : " arguments");
}

}  // namespace

// Counts open nesting levels across ParseStatement, ParseExpression and ParseFactor, so deeply
// nested input fails with a script error before recursion grows further.
class TParser::TNestingGuard {
 public:
  explicit TNestingGuard(TParser& parser) : FParser(parser) {
    // The count is raised before the test, so with MaxNesting 200 the 201st open level throws.
    if (++FParser.FNesting > MaxNesting)
      ThrowAt(FParser.Current().Pos,
              "expressions or statements nested too deeply (more than " + std::to_string(MaxNesting) + " levels)");
  }
  // Each finished level lowers the count again, so siblings do not add up; only the depth of the
  // current chain counts.
  ~TNestingGuard() { --FParser.FNesting; }
  // Copying is deleted so each guard lowers the count exactly once.
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  TParser& FParser;
};

// FProgram starts empty and is filled by the declarations as they are read.
TParser::TParser(std::string_view text) : FTokens(Tokenize(text)), FProgram(std::make_unique<TProgram>()) {}

// Never moves past the last token, so calling Next at the end leaves Current on that token.
void TParser::Next() {
  if (FIndex + 1 < FTokens.size()) ++FIndex;
}

// Consumes the token only when it matches.
bool TParser::Accept(TTokenKind kind) {
  if (!Check(kind)) return false;
  Next();
  return true;
}

// Builds a message such as "expected ';' but found ..." at the current token and does not return.
void TParser::Unexpected(const std::string& expected) {
  ThrowAt(Current().Pos, "expected " + expected + " but found " + DescribeToken(Current()));
}

void TParser::Expect(TTokenKind kind) {
  if (!Accept(kind)) Unexpected(std::string("'") + TokenKindText(kind) + "'");
}

// Returns a reference into FTokens, which is not changed after construction, so the token stays
// usable after Next.
const TToken& TParser::ExpectName(const char* what) {
  if (!Check(TTokenKind::Identifier)) Unexpected(what);
  const TToken& token = Current();
  Next();
  return token;
}

// Only routines and var/const sections may appear at the top level. Any other token is an error
// that names the routine keywords.
std::unique_ptr<TProgram> TParser::Parse() {
  while (!Check(TTokenKind::EndOfText)) {
    switch (Current().Kind) {
      case TTokenKind::Function:
      case TTokenKind::Procedure:
        ParseRoutine();
        break;
      case TTokenKind::Var:
        ParseVarSection();
        break;
      case TTokenKind::Const:
        ParseConstSection();
        break;
      default:
        Unexpected("'function' or 'procedure'");
    }
  }
  // Calls are resolved only now, after every routine is registered, so forward calls need no
  // separate declaration.
  ResolvePending();
  return std::move(FProgram);
}

// Sets FRoutine and FLocals for the duration of one routine, from its header to its final 'end'.
void TParser::ParseRoutine() {
  bool isFunction = Check(TTokenKind::Function);
  Next();
  const TToken& name = ExpectName(isFunction ? "the name of the function" : "the name of the procedure");
  // A clash with a script-level name declared earlier is caught here. A script variable declared
  // later is caught by Declare, which checks RoutineIndex.
  if (FProgram->RoutineIndex.count(name.Upper) || FScriptNames.count(name.Upper))
    ThrowAt(name.Pos, "'" + name.Text + "' is declared twice");
  auto routine = std::make_unique<TRoutine>();
  routine->Name = name.Text;
  routine->Pos = name.Pos;
  routine->IsFunction = isFunction;
  FRoutine = routine.get();
  FRoutineUpper = name.Upper;
  // The index is the routine's position in Routines, taken before the push.
  FProgram->RoutineIndex[name.Upper] = static_cast<int>(FProgram->Routines.size());
  FProgram->Routines.push_back(std::move(routine));
  FLocals.clear();
  // Slot 0 holds Result. It is typed Variant until the return type, written after the parameters,
  // is known.
  if (isFunction) {
    FRoutine->ResultSlot = 0;
    FRoutine->SlotTypes.push_back(TValueType::Variant);
    FLocals["RESULT"] = TName{0, TValueType::Variant, false};
  }
  // Parameters take the next slots, so FirstParam is 1 for a function and 0 for a procedure.
  FRoutine->FirstParam = static_cast<int>(FRoutine->SlotTypes.size());
  ParseParameters(*FRoutine);
  // Slot 0 and the Result name are both retyped so that assignments and reads agree on the
  // declared result type.
  if (isFunction) {
    Expect(TTokenKind::Colon);
    FRoutine->ResultType = ParseType();
    FRoutine->SlotTypes[0] = FRoutine->ResultType;
    FLocals["RESULT"].Type = FRoutine->ResultType;
  }
  Expect(TTokenKind::Semicolon);
  // Any number of var and const sections may come before 'begin', in any order.
  for (;;) {
    if (Check(TTokenKind::Var)) {
      ParseVarSection();
    } else if (Check(TTokenKind::Const)) {
      ParseConstSection();
    } else {
      break;
    }
  }
  Expect(TTokenKind::Begin);
  ParseStatements(FRoutine->Body, TTokenKind::End);
  // The final 'end' may be followed by ';', by '.', or by the end of the text.
  if (!Accept(TTokenKind::Semicolon) && !Accept(TTokenKind::Dot) && !Check(TTokenKind::EndOfText)) Unexpected("';'");
  // Cleared so that later top-level sections are declared as script names.
  FRoutine = nullptr;
  FRoutineUpper.clear();
  FLocals.clear();
}

// Both a missing list and "()" give zero parameters.
void TParser::ParseParameters(TRoutine& routine) {
  if (!Accept(TTokenKind::LeftParen) || Accept(TTokenKind::RightParen)) return;
  do {
    if (Check(TTokenKind::Var)) ThrowAt(Current().Pos, "var parameters are not supported; return a value instead");
    // 'const' is accepted and has no effect on the declaration.
    Accept(TTokenKind::Const);
    std::vector<const TToken*> names;
    do {
      // Pointers into FTokens stay valid, because the token vector is not modified during parsing.
      names.push_back(&ExpectName("a parameter name"));
    } while (Accept(TTokenKind::Comma));
    Expect(TTokenKind::Colon);
    TValueType type = ParseType();
    for (const TToken* name : names) {
      // Parameters become locals in order. In "function F(a, b: Integer)", a gets slot 1 and b
      // gets slot 2, after Result.
      Declare(*name, type, false, nullptr);
      ++routine.ParamCount;
    }
  } while (Accept(TTokenKind::Semicolon));
  Expect(TTokenKind::RightParen);
}

// Matching is on the uppercase spelling, so "integer" and "Integer" are the same type.
TValueType TParser::ParseType() {
  const TToken& name = ExpectName("a type name");
  for (const TTypeName& t : TypeNames)
    if (name.Upper == t.Name) return t.Type;
  ThrowAt(name.Pos, "unknown type '" + name.Text + "'");
}

// Next skips 'var'. The section keeps reading declarations while an identifier follows.
void TParser::ParseVarSection() {
  Next();
  do {
    std::vector<const TToken*> names;
    do {
      names.push_back(&ExpectName("a variable name"));
    } while (Accept(TTokenKind::Comma));
    Expect(TTokenKind::Colon);
    TValueType type = ParseType();
    Expect(TTokenKind::Semicolon);
    // Names are declared only after the shared type is read, so every name in "a, b: Integer" gets
    // Integer.
    for (const TToken* name : names) Declare(*name, type, false, nullptr);
  } while (Check(TTokenKind::Identifier));
}

// Without ": type" a constant is Variant. Its value expression is kept as the slot's initializer.
void TParser::ParseConstSection() {
  Next();
  do {
    const TToken& name = ExpectName("a constant name");
    TValueType type = TValueType::Variant;
    if (Accept(TTokenKind::Colon)) type = ParseType();
    Expect(TTokenKind::Equal);
    auto value = ParseExpression();
    Expect(TTokenKind::Semicolon);
    // Declare runs after the value is parsed, so the constant's own name inside its value does not
    // resolve to the constant.
    Declare(name, type, true, std::move(value));
  } while (Check(TTokenKind::Identifier));
}

// Gives the name the next free slot, in the current routine or in the script, and records an
// initializer if one is given.
void TParser::Declare(const TToken& name, TValueType type, bool readOnly, std::unique_ptr<TExpr> init) {
  bool local = FRoutine != nullptr;
  auto& names = local ? FLocals : FScriptNames;
  // Locals clash with other locals and with the enclosing routine's name. Script names clash with
  // script names and with routines declared so far. A local may reuse a script-level name and then
  // hides it.
  if (names.count(name.Upper) || (local && name.Upper == FRoutineUpper) ||
      (!local && FProgram->RoutineIndex.count(name.Upper)))
    ThrowAt(name.Pos, "'" + name.Text + "' is declared twice");
  int slot = 0;
  if (local) {
    // Slots are positions in SlotTypes for routines and in ScriptVarTypes for the script.
    slot = static_cast<int>(FRoutine->SlotTypes.size());
    FRoutine->SlotTypes.push_back(type);
  } else {
    slot = static_cast<int>(FProgram->ScriptVarTypes.size());
    FProgram->ScriptVarTypes.push_back(type);
  }
  names[name.Upper] = TName{slot, type, readOnly};
  // Only constants pass an initializer. Variables get a slot and a type but no TInit.
  if (init) (local ? FRoutine->Inits : FProgram->ScriptInits).push_back(TInit{slot, type, std::move(init)});
}

// Locals are searched first, so a local hides a script-level name of the same spelling.
const TParser::TName* TParser::FindVariable(const std::string& upper) const {
  if (auto it = FLocals.find(upper); it != FLocals.end()) return &it->second;
  if (auto it = FScriptNames.find(upper); it != FScriptNames.end()) return &it->second;
  return nullptr;
}

// Statements

void TParser::ParseStatements(std::vector<std::unique_ptr<TStmt>>& out, TTokenKind terminator) {
  // ParseStatement accepts an empty statement, so "begin end" and a ';' just before 'end' both
  // yield an Empty entry.
  out.push_back(ParseStatement());
  while (Accept(TTokenKind::Semicolon)) {
    // Rejects "if c then x; else y", where the ';' would otherwise end the if.
    if (Check(TTokenKind::Else)) ThrowAt(Current().Pos, "';' is not allowed before 'else'");
    out.push_back(ParseStatement());
  }
  if (Accept(terminator)) return;
  // At the end of the text the message names the missing terminator instead of ';'.
  if (Check(TTokenKind::EndOfText)) Unexpected(std::string("'") + TokenKindText(terminator) + "'");
  Unexpected("';'");
}

// Always returns a statement or throws; tokens that can follow a statement give an Empty one
// without being consumed.
std::unique_ptr<TStmt> TParser::ParseStatement() {
  TNestingGuard guard(*this);
  auto stmt = std::make_unique<TStmt>();
  stmt->Pos = Current().Pos;
  switch (Current().Kind) {
    case TTokenKind::Begin:
      Next();
      stmt->Kind = TStmtKind::Compound;
      ParseStatements(stmt->Body, TTokenKind::End);
      return stmt;
    case TTokenKind::If:
      Next();
      stmt->Kind = TStmtKind::If;
      stmt->Expr = ParseExpression();
      Expect(TTokenKind::Then);
      // Body[0] is the then-branch and Body[1], present only when HasElse is set, is the
      // else-branch.
      stmt->Body.push_back(ParseStatement());
      if (Accept(TTokenKind::Else)) {
        stmt->HasElse = true;
        stmt->Body.push_back(ParseStatement());
      }
      return stmt;
    case TTokenKind::Case:
      return ParseCase();
    case TTokenKind::For:
      return ParseFor();
    case TTokenKind::While:
      Next();
      stmt->Kind = TStmtKind::While;
      stmt->Expr = ParseExpression();
      Expect(TTokenKind::Do);
      // FLoopDepth is raised only around loop bodies, which is what lets Break and Continue be
      // checked.
      ++FLoopDepth;
      stmt->Body.push_back(ParseStatement());
      --FLoopDepth;
      return stmt;
    case TTokenKind::Repeat:
      Next();
      stmt->Kind = TStmtKind::Repeat;
      ++FLoopDepth;
      // The body runs up to 'until'. The condition is parsed after the depth is lowered, outside
      // the loop.
      ParseStatements(stmt->Body, TTokenKind::Until);
      --FLoopDepth;
      stmt->Expr = ParseExpression();
      return stmt;
    case TTokenKind::Identifier:
      return ParseNameStatement();
    // Tokens that can follow a statement yield an Empty statement without being consumed.
    case TTokenKind::Semicolon:
    case TTokenKind::End:
    case TTokenKind::Else:
    case TTokenKind::Until:
    case TTokenKind::EndOfText:
      stmt->Kind = TStmtKind::Empty;
      return stmt;
    default:
      Unexpected("a statement");
  }
}

// Handles every statement that starts with a name: an assignment, Exit, Break, Continue or a call.
std::unique_ptr<TStmt> TParser::ParseNameStatement() {
  const TToken& name = Current();
  auto stmt = std::make_unique<TStmt>();
  stmt->Pos = name.Pos;
  Next();
  const TName* variable = FindVariable(name.Upper);
  // The function's own name on the left of ':=' assigns Result. This needs a match on the current
  // routine's name and no variable of that name.
  bool isResult =
      !variable && FRoutine && FRoutine->IsFunction && name.Upper == FRoutineUpper && Check(TTokenKind::Assign);
  if (variable || isResult) {
    // A known variable at the start of a statement must be followed by ':='.
    if (!Check(TTokenKind::Assign)) Unexpected("':='");
    Next();
    if (variable && variable->ReadOnly) ThrowAt(name.Pos, "cannot assign to the constant '" + name.Text + "'");
    stmt->Kind = TStmtKind::Assign;
    // The target is a script variable only when no local of that name exists.
    stmt->TargetIsScriptVar = variable && !FLocals.count(name.Upper);
    stmt->TargetSlot = variable ? variable->Slot : FRoutine->ResultSlot;
    stmt->TargetType = variable ? variable->Type : FRoutine->ResultType;
    stmt->Expr = ParseExpression();
    return stmt;
  }
  // Covers host values, routines and unknown names written on the left of ':='.
  if (Check(TTokenKind::Assign))
    ThrowAt(name.Pos, "cannot assign to '" + name.Text + "': only variables declared in the script can be assigned");
  // Exit, Break and Continue are recognised by spelling after the variable lookup, so a variable
  // with one of these names takes precedence.
  if (name.Upper == "EXIT") {
    stmt->Kind = TStmtKind::Exit;
    // Exit is allowed in any routine. Only a value in parentheses needs a function, and it is
    // stored into the Result slot.
    if (FRoutine == nullptr) ThrowAt(name.Pos, "'Exit' outside a function");
    if (Accept(TTokenKind::LeftParen)) {
      if (!FRoutine->IsFunction) ThrowAt(name.Pos, "'Exit' with a value is only allowed in a function");
      stmt->Expr = ParseExpression();
      stmt->TargetSlot = FRoutine->ResultSlot;
      stmt->TargetType = FRoutine->ResultType;
      Expect(TTokenKind::RightParen);
    }
    return stmt;
  }
  if (name.Upper == "BREAK" || name.Upper == "CONTINUE") {
    if (FLoopDepth == 0) ThrowAt(name.Pos, "'" + name.Text + "' outside a loop");
    stmt->Kind = name.Upper == "BREAK" ? TStmtKind::Break : TStmtKind::Continue;
    return stmt;
  }
  // Next moved exactly one token, so stepping back lets ParseName reread the name and its argument
  // list.
  --FIndex;  // read the call as an expression
  stmt->Kind = TStmtKind::Call;
  stmt->Expr = ParseName();
  // Lets ResolvePending accept a procedure here, where no value is needed.
  stmt->Expr->IsStatement = true;
  return stmt;
}

// Each branch holds a list of labels and one statement; the optional else part is a statement
// list.
std::unique_ptr<TStmt> TParser::ParseCase() {
  auto stmt = std::make_unique<TStmt>();
  stmt->Kind = TStmtKind::Case;
  stmt->Pos = Current().Pos;
  Next();
  stmt->Expr = ParseExpression();
  Expect(TTokenKind::Of);
  // Also stops when else or end follows a trailing ';', so "a: x; end" is accepted.
  while (!Check(TTokenKind::Else) && !Check(TTokenKind::End)) {
    TCaseBranch branch;
    do {
      TCaseLabel label;
      label.Low = ParseCaseConstant();
      if (Accept(TTokenKind::DotDot)) {
        label.IsRange = true;
        label.High = ParseCaseConstant();
      }
      branch.Labels.push_back(std::move(label));
    } while (Accept(TTokenKind::Comma));
    Expect(TTokenKind::Colon);
    branch.Body = ParseStatement();
    stmt->Branches.push_back(std::move(branch));
    // A branch without a following ';' must be the last one.
    if (!Accept(TTokenKind::Semicolon)) break;
  }
  // The else part runs to 'end', which closes the whole case.
  if (Accept(TTokenKind::Else)) {
    stmt->HasElse = true;
    ParseStatements(stmt->Body, TTokenKind::End);
  } else {
    Expect(TTokenKind::End);
  }
  return stmt;
}

// Labels must be literals; names and expressions are not accepted. A sign is allowed only before a
// number: "-3" gives -3, while "-'a'" and "+True" are refused.
Variant TParser::ParseCaseConstant() {
  bool negative = false;
  bool hasSign = false;
  if (Check(TTokenKind::Minus) || Check(TTokenKind::Plus)) {
    negative = Check(TTokenKind::Minus);
    hasSign = true;
    Next();
  }
  const TToken& t = Current();
  Variant value;
  switch (t.Kind) {
    case TTokenKind::IntegerLiteral:
      value = Variant(negative ? -t.IntValue : t.IntValue);
      break;
    case TTokenKind::RealLiteral:
      value = Variant(negative ? -t.RealValue : t.RealValue);
      break;
    case TTokenKind::StringLiteral:
      if (hasSign) Unexpected("a number");
      value = Variant(t.Text);
      break;
    case TTokenKind::True:
    case TTokenKind::False:
      if (hasSign) Unexpected("a number");
      value = Variant(t.Kind == TTokenKind::True);
      break;
    default:
      Unexpected("a constant (a number or a text)");
  }
  Next();
  return value;
}

// The loop variable must already be declared, assignable, and Integer or Variant.
std::unique_ptr<TStmt> TParser::ParseFor() {
  auto stmt = std::make_unique<TStmt>();
  stmt->Kind = TStmtKind::For;
  stmt->Pos = Current().Pos;
  Next();
  const TToken& name = ExpectName("the loop variable");
  const TName* variable = FindVariable(name.Upper);
  if (!variable) ThrowAt(name.Pos, "unknown identifier '" + name.Text + "'");
  if (variable->ReadOnly) ThrowAt(name.Pos, "cannot assign to the constant '" + name.Text + "'");
  if (variable->Type != TValueType::Integer && variable->Type != TValueType::Variant)
    ThrowAt(name.Pos, "the loop variable '" + name.Text + "' must be an Integer");
  stmt->TargetIsScriptVar = !FLocals.count(name.Upper);
  stmt->TargetSlot = variable->Slot;
  stmt->TargetType = variable->Type;
  Expect(TTokenKind::Assign);
  stmt->Expr = ParseExpression();
  if (Accept(TTokenKind::Downto)) {
    stmt->Downto = true;
  } else if (!Accept(TTokenKind::To)) {
    Unexpected("'to' or 'downto'");
  }
  // Expr holds the start value and Expr2 the bound; Downto records the direction.
  stmt->Expr2 = ParseExpression();
  Expect(TTokenKind::Do);
  ++FLoopDepth;
  stmt->Body.push_back(ParseStatement());
  --FLoopDepth;
  return stmt;
}

// Expressions

std::unique_ptr<TExpr> TParser::ParseExpression() {
  TNestingGuard guard(*this);
  auto left = ParseSimple();
  TOperator op{};
  // Takes at most one relational operator. A second one, as in "a < b < c", is left for the caller
  // to reject.
  if (!RelationalOperator(Current().Kind, op)) return left;
  auto e = std::make_unique<TExpr>();
  e->Kind = TExprKind::Relation;
  e->Pos = Current().Pos;
  e->Op = op;
  Next();
  e->Args.push_back(std::move(left));
  // Both operands are simple expressions, so "a = b or c" compares a with (b or c).
  e->Args.push_back(ParseSimple());
  return e;
}

// A leading sign applies to the whole first term. In "-2 * 3" the term is a chain, so no folding
// happens and a Negate node wraps 2 * 3.
std::unique_ptr<TExpr> TParser::ParseSimple() {
  std::unique_ptr<TExpr> first;
  if (Check(TTokenKind::Minus) || Check(TTokenKind::Plus)) {
    TSourcePos pos = Current().Pos;
    TOperator op = Check(TTokenKind::Minus) ? TOperator::Negate : TOperator::Plus;
    Next();
    first = MakeUnary(op, pos, ParseTerm());
  } else {
    first = ParseTerm();
  }
  TOperator op{};
  if (!AddingOperator(Current().Kind, op)) return first;
  // Keeps a run of same-level operators flat. "a - b + c" gives Args [a, b, c] and Ops [Subtract,
  // Add], so Args always has one more element than Ops; OpPos runs parallel to Ops.
  auto chain = std::make_unique<TExpr>();
  chain->Kind = TExprKind::Chain;
  chain->Pos = first->Pos;
  chain->Args.push_back(std::move(first));
  while (AddingOperator(Current().Kind, op)) {
    chain->Ops.push_back(op);
    chain->OpPos.push_back(Current().Pos);
    Next();
    chain->Args.push_back(ParseTerm());
  }
  return chain;
}

std::unique_ptr<TExpr> TParser::ParseTerm() {
  auto first = ParseFactor();
  TOperator op{};
  if (!MultiplyingOperator(Current().Kind, op)) return first;
  auto chain = std::make_unique<TExpr>();
  chain->Kind = TExprKind::Chain;
  chain->Pos = first->Pos;
  chain->Args.push_back(std::move(first));
  // Same layout as the adding chain, with factors as operands.
  while (MultiplyingOperator(Current().Kind, op)) {
    chain->Ops.push_back(op);
    chain->OpPos.push_back(Current().Pos);
    Next();
    chain->Args.push_back(ParseFactor());
  }
  return chain;
}

// A factor is a literal, a parenthesised expression, a signed or negated factor, or a name.
std::unique_ptr<TExpr> TParser::ParseFactor() {
  TNestingGuard guard(*this);
  const TToken& t = Current();
  switch (t.Kind) {
    case TTokenKind::IntegerLiteral:
      Next();
      return MakeLiteral(t.Pos, Variant(t.IntValue));
    case TTokenKind::RealLiteral:
      Next();
      return MakeLiteral(t.Pos, Variant(t.RealValue));
    case TTokenKind::StringLiteral: {
      Next();
      auto e = MakeLiteral(t.Pos, Variant(t.Text));
      // Records the literal's length in characters beside its value.
      e->TextLength = t.Text.size();
      return e;
    }
    case TTokenKind::True:
    case TTokenKind::False:
      Next();
      return MakeLiteral(t.Pos, Variant(t.Kind == TTokenKind::True));
    case TTokenKind::LeftParen: {
      Next();
      // Parentheses add no node of their own; the inner expression is returned directly.
      auto e = ParseExpression();
      Expect(TTokenKind::RightParen);
      return e;
    }
    case TTokenKind::Not:
    case TTokenKind::Minus:
    case TTokenKind::Plus: {
      TSourcePos pos = t.Pos;
      TOperator op = t.Kind == TTokenKind::Not     ? TOperator::Not
                     : t.Kind == TTokenKind::Minus ? TOperator::Negate
                                                   : TOperator::Plus;
      Next();
      // Recurses through ParseFactor, so "- -1" folds twice to the literal 1. 'not' is never
      // folded.
      return MakeUnary(op, pos, ParseFactor());
    }
    case TTokenKind::Identifier:
      return ParseName();
    default:
      Unexpected("a value");
  }
}

// With op Negate and a literal 5, the literal itself becomes -5, positioned at the sign, and no
// Unary node is created.
std::unique_ptr<TExpr> TParser::MakeUnary(TOperator op, TSourcePos pos, std::unique_ptr<TExpr> operand) {
  // A sign written before a number is part of the number.
  if (op != TOperator::Not && operand->Kind == TExprKind::Literal && IsNumberLike(operand->Value)) {
    operand->Value = Unary(op, operand->Value);
    operand->Pos = pos;
    return operand;
  }
  auto e = std::make_unique<TExpr>();
  e->Kind = TExprKind::Unary;
  e->Pos = pos;
  e->Op = op;
  e->Args.push_back(std::move(operand));
  return e;
}

// Variables become Local or ScriptVar at once. Any other name becomes a Name node whose kind is
// fixed later.
std::unique_ptr<TExpr> TParser::ParseName() {
  const TToken& name = Current();
  Next();
  auto e = std::make_unique<TExpr>();
  e->Pos = name.Pos;
  e->Name = name.Text;
  if (const TName* variable = FindVariable(name.Upper)) {
    // A variable followed by '(' is rejected rather than read as a call.
    if (Check(TTokenKind::LeftParen)) ThrowAt(Current().Pos, "'" + name.Text + "' is a variable, not a function");
    e->Kind = FLocals.count(name.Upper) ? TExprKind::Local : TExprKind::ScriptVar;
    e->Slot = variable->Slot;
    return e;
  }
  e->Kind = TExprKind::Name;
  if (Accept(TTokenKind::LeftParen)) {
    // HasParens separates "F()" from a bare "F", so that only a bare unknown name can become a
    // host value.
    e->HasParens = true;
    if (!Accept(TTokenKind::RightParen)) {
      do {
        e->Args.push_back(ParseExpression());
      } while (Accept(TTokenKind::Comma));
      Expect(TTokenKind::RightParen);
    }
  }
  // Stores a raw pointer to a node owned by the returned tree. Moving the owning unique_ptr does
  // not move the node, so the pointer stays valid until ResolvePending.
  FPending.push_back(e.get());
  return e;
}

// Resolves in order: script routines, then builtins, then host values. A routine therefore hides a
// builtin of the same name.
void TParser::ResolvePending() {
  for (TExpr* e : FPending) {
    std::string upper = rtl::UpperCase(e->Name);
    int argCount = static_cast<int>(e->Args.size());
    if (auto it = FProgram->RoutineIndex.find(upper); it != FProgram->RoutineIndex.end()) {
      const TRoutine& routine = *FProgram->Routines[static_cast<size_t>(it->second)];
      // A procedure cannot be used as a value; a function may stand as a statement.
      if (!e->IsStatement && !routine.IsFunction)
        ThrowAt(e->Pos, "'" + e->Name + "' is a procedure and gives no value");
      // Script routines need exactly ParamCount arguments, with no defaults.
      if (argCount != routine.ParamCount)
        ThrowAt(e->Pos, "'" + e->Name + "' takes " + ArgumentCount(routine.ParamCount, routine.ParamCount) + ", not " +
                            std::to_string(argCount));
      e->Kind = TExprKind::UserCall;
      e->Slot = it->second;
    } else if (int builtin = FindBuiltin(upper); builtin >= 0) {
      const TBuiltin& b = Builtin(builtin);
      // Builtins accept any count from MinArgs to MaxArgs.
      if (argCount < b.MinArgs || argCount > b.MaxArgs)
        ThrowAt(e->Pos,
                "'" + e->Name + "' takes " + ArgumentCount(b.MinArgs, b.MaxArgs) + ", not " + std::to_string(argCount));
      e->Kind = TExprKind::BuiltinCall;
      e->Slot = builtin;
    } else if (e->IsStatement) {
      ThrowAt(e->Pos, "unknown procedure '" + e->Name + "'");
    } else if (e->HasParens) {
      ThrowAt(e->Pos, "unknown function '" + e->Name + "'");
    } else {
      // Each distinct uppercase name gets one HostRefs entry, so "Rate" and "RATE" share index 0;
      // Slot is that index.
      auto [it, added] = FHostIndex.try_emplace(upper, static_cast<int>(FProgram->HostRefs.size()));
      if (added) FProgram->HostRefs.push_back(THostRef{upper, e->Name, e->Pos});
      e->Kind = TExprKind::HostValue;
      e->Slot = it->second;
    }
  }
  // Emptied so that the stored pointers are not kept past this resolution.
  FPending.clear();
}

}  // namespace payrun::platform::script
