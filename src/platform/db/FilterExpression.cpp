/*
 * Compiles a dataset filter string into a tree of And, Or, Not, comparison and null-test nodes.
 * Parse tokenizes the text and builds the tree by recursive descent, OR binding loosest, then AND,
 * then NOT and parentheses. Resolve must then be called with the dataset's field lookup: it binds
 * names to field indexes, folds tests on constants into Const nodes, and converts each literal
 * into a storage cell for the field it is compared with. The same tree then becomes an SQL
 * condition with bound values (ToSql) or is tested against a row's cells in memory (Evaluate); in
 * both, a null field compares as its type's empty value.
 */
#include "platform/db/FilterExpression.h"

#include <cctype>

#include "platform/db/Storage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {

using rtl::SameText;
using rtl::Variant;

namespace {

enum class TKind { And, Or, Not, Compare, IsNull, IsNotNull, Const };

// Either a field reference, whose Field index is filled by the resolver, or a literal; Cell holds
// the literal converted for the field it is compared with, and EmptyIsText decides whether that
// field's empty value is '' or 0.
struct TOperand {
  bool IsField = false;
  bool MaybeText = false;  // a double-quoted name that may be a text value
  std::string Name;
  int Field = -1;
  bool EmptyIsText = true;
  Variant Literal;
  TCell Cell;
};

struct TLexToken {
  enum TType { End, Name, QuotedName, Text, Number, Op, LParen, RParen } Type = End;
  std::string Value;
};

// Any byte from 0x80 up counts as a name character, so the bytes of a UTF-8 letter stay inside one
// name token.
bool NameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '%' ||
         c == '#' || c == '$' || c >= 0x80;
}

// The value an empty field reads as, in storage form.
TCell EmptyCell(bool text) {
  TCell c;
  if (text)
    c.SetText("");
  else
    c.SetInteger(0);
  return c;
}

// Numeric and logical fields treat null as 0; every other type, dates included, as empty text.
bool EmptyIsTextFor(TFieldType t) {
  switch (t) {
    case TFieldType::Money:
    case TFieldType::Double:
    case TFieldType::Int16:
    case TFieldType::Int32:
    case TFieldType::AutoInc:
    case TFieldType::Logical:
      return false;
    default:
      return true;
  }
}

// Turns a three-way comparison result into the operator's answer; the last case covers ">=", the
// only operator left.
bool ApplyOp(const std::string& op, int c) {
  if (op == "=") return c == 0;
  if (op == "<>") return c != 0;
  if (op == "<") return c < 0;
  if (op == "<=") return c <= 0;
  if (op == ">") return c > 0;
  return c >= 0;
}

// Reverses the operator when the operands trade sides, e.g. 5 < Amount becomes Amount > 5; = and
// <> stay as they are.
std::string Mirror(const std::string& op) {
  if (op == "<") return ">";
  if (op == ">") return "<";
  if (op == "<=") return ">=";
  if (op == ">=") return "<=";
  return op;
}

}  // namespace

struct TFilterExpression::TNode {
  TKind Kind = TKind::Const;
  std::string Op;
  TOperand Left, Right;
  std::vector<std::unique_ptr<TNode>> Kids;
  // Read only when Kind is Const.
  bool ConstValue = true;
};

namespace {

using TNode = TFilterExpression::TNode;

class TParser {
 public:
  // Reads the first token so that every parse method finds the current token in FTok.
  explicit TParser(std::string_view text) : FText(text) { Advance(); }

  std::unique_ptr<TNode> ParseAll() {
    auto node = ParseOr();
    if (FTok.Type != TLexToken::End) Fail("unexpected '" + FTok.Value + "'");
    return node;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) {
    throw rtl::EDatabaseError("Invalid filter \"" + std::string(FText) + "\": " + why);
  }

  // Skips spaces and control characters, then reads one token at FPos into FTok; at the end of the
  // text the token stays End.
  void Advance() {
    while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') ++FPos;
    FTok = TLexToken();
    if (FPos >= FText.size()) return;
    char c = FText[FPos];
    // Single quotes give text, double quotes a name that may turn out to be text, brackets a plain
    // name; a doubled quote inside quotes stands for one, e.g. 'O''Neil' gives O'Neil, while
    // inside brackets the first ] closes.
    if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : c;
      ++FPos;
      std::string v;
      while (true) {
        if (FPos >= FText.size()) Fail("missing closing " + std::string(1, close));
        if (FText[FPos] == close) {
          if (close != ']' && FPos + 1 < FText.size() && FText[FPos + 1] == close) {
            v += close;
            FPos += 2;
            continue;
          }
          ++FPos;
          break;
        }
        v += FText[FPos++];
      }
      FTok.Type = c == '\'' ? TLexToken::Text : TLexToken::QuotedName;
      FTok.Value = v;
      if (c == '[') FTok.Type = TLexToken::Name;
      return;
    }
    if (c == '(' || c == ')') {
      FTok.Type = c == '(' ? TLexToken::LParen : TLexToken::RParen;
      FTok.Value = std::string(1, c);
      ++FPos;
      return;
    }
    if (c == '<' || c == '>' || c == '=' || c == '!') {
      std::string op(1, c);
      ++FPos;
      // Reads <=, >=, <>, == and !=; the last two become = and <>, so later code sees only six
      // operators, and a lone ! is an error.
      if (FPos < FText.size() && (FText[FPos] == '=' || (c == '<' && FText[FPos] == '>'))) op += FText[FPos++];
      if (op == "==") op = "=";
      if (op == "!=") op = "<>";
      if (op == "!") Fail("unexpected '!'");
      FTok.Type = TLexToken::Op;
      FTok.Value = op;
      return;
    }
    // A sign starts a number only when a digit or dot follows it, so -5 is one token; the scan
    // takes digits, dots and e/E, and ParseOperand decides whether the result is a number at all.
    bool sign = (c == '-' || c == '+') && FPos + 1 < FText.size() &&
                (std::isdigit(static_cast<unsigned char>(FText[FPos + 1])) || FText[FPos + 1] == '.');
    if (sign || std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      size_t b = FPos++;
      while (FPos < FText.size() && (std::isdigit(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '.' ||
                                     FText[FPos] == 'e' || FText[FPos] == 'E'))
        ++FPos;
      FTok.Type = TLexToken::Number;
      FTok.Value = std::string(FText.substr(b, FPos - b));
      return;
    }
    if (NameChar(static_cast<unsigned char>(c))) {
      size_t b = FPos;
      while (FPos < FText.size() && NameChar(static_cast<unsigned char>(FText[FPos]))) ++FPos;
      FTok.Type = TLexToken::Name;
      FTok.Value = std::string(FText.substr(b, FPos - b));
      return;
    }
    Fail("unexpected '" + std::string(1, c) + "'");
  }

  bool IsKeyword(const char* w) const { return FTok.Type == TLexToken::Name && SameText(FTok.Value, w); }

  // Left-associative: A OR B OR C becomes ((A OR B) OR C), each node with exactly two children.
  std::unique_ptr<TNode> ParseOr() {
    auto left = ParseAnd();
    while (IsKeyword("OR")) {
      Advance();
      auto node = std::make_unique<TNode>();
      node->Kind = TKind::Or;
      node->Kids.push_back(std::move(left));
      node->Kids.push_back(ParseAnd());
      left = std::move(node);
    }
    return left;
  }

  std::unique_ptr<TNode> ParseAnd() {
    auto left = ParseNot();
    while (IsKeyword("AND")) {
      Advance();
      auto node = std::make_unique<TNode>();
      node->Kind = TKind::And;
      node->Kids.push_back(std::move(left));
      node->Kids.push_back(ParseNot());
      left = std::move(node);
    }
    return left;
  }

  // NOT applies only to the next NOT, parenthesized group or comparison, so NOT A AND B means (NOT
  // A) AND B.
  std::unique_ptr<TNode> ParseNot() {
    if (IsKeyword("NOT")) {
      Advance();
      auto node = std::make_unique<TNode>();
      node->Kind = TKind::Not;
      node->Kids.push_back(ParseNot());
      return node;
    }
    if (FTok.Type == TLexToken::LParen) {
      Advance();
      auto inner = ParseOr();
      if (FTok.Type != TLexToken::RParen) Fail("missing ')'");
      Advance();
      return inner;
    }
    return ParseComparison();
  }

  TOperand ParseOperand() {
    TOperand o;
    switch (FTok.Type) {
      case TLexToken::Text:
        o.Literal = Variant(FTok.Value);
        break;
      // Whole numbers become integer literals; anything else must parse as a float, e.g. 1.5 is a
      // double and 1.2.3 fails.
      case TLexToken::Number: {
        auto i = rtl::TryStrToInt(FTok.Value);
        if (i)
          o.Literal = Variant(*i);
        else if (auto d = rtl::TryStrToFloat(FTok.Value))
          o.Literal = Variant(*d);
        else
          Fail("'" + FTok.Value + "' is not a number");
        break;
      }
      case TLexToken::QuotedName:
        o.IsField = true;
        o.MaybeText = true;
        o.Name = FTok.Value;
        break;
      case TLexToken::Name:
        // TRUE, FALSE and NULL in any letter case are literals, not field names.
        if (SameText(FTok.Value, "TRUE") || SameText(FTok.Value, "FALSE")) {
          o.Literal = Variant(SameText(FTok.Value, "TRUE"));
        } else if (SameText(FTok.Value, "NULL")) {
          o.Literal = Variant();
        } else {
          o.IsField = true;
          o.Name = FTok.Value;
        }
        break;
      default:
        Fail(FTok.Type == TLexToken::End ? "the text ends too early" : "unexpected '" + FTok.Value + "'");
    }
    Advance();
    return o;
  }

  std::unique_ptr<TNode> ParseComparison() {
    auto node = std::make_unique<TNode>();
    node->Left = ParseOperand();
    if (IsKeyword("IS")) {
      Advance();
      bool negate = false;
      if (IsKeyword("NOT")) {
        negate = true;
        Advance();
      }
      if (!IsKeyword("NULL")) Fail("NULL expected after IS");
      Advance();
      node->Kind = negate ? TKind::IsNotNull : TKind::IsNull;
      return node;
    }
    // A bare operand with no operator or IS is an error; for a literal on the left the message
    // quotes an empty name.
    if (FTok.Type != TLexToken::Op) Fail("comparison expected after '" + node->Left.Name + "'");
    node->Op = FTok.Value;
    Advance();
    node->Right = ParseOperand();
    node->Kind = TKind::Compare;
    return node;
  }

  std::string_view FText;
  size_t FPos = 0;
  TLexToken FTok;
};

// Keeps references to the caller's callbacks, so it lives only for one Resolve call.
struct TResolver {
  const std::function<int(const std::string&)>& FieldIndex;
  const std::function<const TFieldDef&(int)>& FieldDef;
  std::string_view DateFormat;

  // A double-quoted name that is no field is a text value.
  void Name(TOperand& o) {
    if (!o.IsField) return;
    o.Field = FieldIndex(o.Name);
    // An unknown name is an error unless it was double-quoted, which makes it text, e.g. Name =
    // "Smith" compares with the text Smith when no field is called Smith.
    if (o.Field < 0) {
      if (o.MaybeText) {
        o.IsField = false;
        o.Literal = Variant(o.Name);
        return;
      }
      throw rtl::EDatabaseError("Invalid filter: field " + o.Name + " not found");
    }
    o.EmptyIsText = EmptyIsTextFor(FieldDef(o.Field).Type);
  }

  void Node(TNode& n) {
    // Children are resolved first, so the whole tree is bound before any SQL or evaluation.
    for (auto& k : n.Kids) Node(*k);
    if (n.Kind == TKind::IsNull || n.Kind == TKind::IsNotNull) {
      Name(n.Left);
      // A null test on a literal is settled now: NULL IS NULL is true, 'x' IS NULL false.
      if (!n.Left.IsField) {
        bool isNull = n.Left.Literal.IsNull();
        n.ConstValue = n.Kind == TKind::IsNull ? isNull : !isNull;
        n.Kind = TKind::Const;
      }
      return;
    }
    if (n.Kind != TKind::Compare) return;
    Name(n.Left);
    Name(n.Right);
    // After this swap, a comparison that involves a field always has it on the left, which Sql and
    // Eval rely on.
    if (!n.Left.IsField && n.Right.IsField) {
      std::swap(n.Left, n.Right);
      n.Op = Mirror(n.Op);
    }
    if (!n.Left.IsField) {
      // Two values: decided once.
      const Variant& a = n.Left.Literal;
      const Variant& b = n.Right.Literal;
      int c;
      // Two literals compare as numbers when both are numeric, else as byte strings, so 10 > 9
      // holds but '10' > '9' does not.
      if (a.IsNumeric() && b.IsNumeric())
        c = a.AsDouble() < b.AsDouble() ? -1 : (a.AsDouble() > b.AsDouble() ? 1 : 0);
      else
        c = a.AsString().compare(b.AsString());
      n.ConstValue = ApplyOp(n.Op, c);
      n.Kind = TKind::Const;
      return;
    }
    if (!n.Right.IsField) {
      const TFieldDef& def = FieldDef(n.Left.Field);
      try {
        // The literal is converted once into the field's storage form, with the connection's date
        // format, so SQL and in-memory comparison see it as stored; a failure is rethrown naming
        // the field and the value.
        ToStorage(def, n.Right.Literal, DateFormat, n.Right.Cell, true);
      } catch (const rtl::EDatabaseError& e) {
        throw rtl::EDatabaseError("Invalid filter: field " + def.Name + " cannot be compared with '" +
                                  n.Right.Literal.AsString() + "': " + e.Message());
      }
      // A NULL literal stands for the field's empty value, so Amount = NULL matches rows where
      // Amount is null or 0.
      if (n.Right.Cell.IsNull()) n.Right.Cell = EmptyCell(n.Left.EmptyIsText);
    }
  }
};

std::string EmptySql(bool text) { return text ? "''" : "0"; }

// Each comparison with a literal adds its cell to binds and takes one marker from marker; a
// field-to-field comparison binds nothing.
std::string Sql(const TNode& n, const std::function<std::string(int)>& fieldSql,
                const std::function<std::string()>& marker, std::vector<TCell>& binds) {
  switch (n.Kind) {
    case TKind::And:
    case TKind::Or:
      return "(" + Sql(*n.Kids[0], fieldSql, marker, binds) + (n.Kind == TKind::And ? " AND " : " OR ") +
             Sql(*n.Kids[1], fieldSql, marker, binds) + ")";
    case TKind::Not:
      return "(NOT " + Sql(*n.Kids[0], fieldSql, marker, binds) + ")";
    case TKind::Const:
      return n.ConstValue ? "1" : "0";
    case TKind::IsNull:
      return fieldSql(n.Left.Field) + " IS NULL";
    case TKind::IsNotNull:
      return fieldSql(n.Left.Field) + " IS NOT NULL";
    case TKind::Compare: {
      std::string left = fieldSql(n.Left.Field);
      if (n.Right.IsField) {
        // Both sides are wrapped in IFNULL with their own empty value, which matches what Eval
        // does with null cells.
        return "(IFNULL(" + left + ", " + EmptySql(n.Left.EmptyIsText) + ") " + n.Op + " IFNULL(" +
               fieldSql(n.Right.Field) + ", " + EmptySql(n.Right.EmptyIsText) + "))";
      }
      binds.push_back(n.Right.Cell);
      const TCell& v = n.Right.Cell;
      bool emptyValue = CompareCells(v, EmptyCell(n.Left.EmptyIsText)) == 0;
      // Equality with a value that is not the empty one cannot match an empty
      // field, so the plain form (which an index can serve) is the same.
      if (n.Op == "=" && !emptyValue) return "(" + left + " = " + marker() + ")";
      // Every other case keeps IFNULL so that a null field counts as empty, e.g. Amount < 5 also
      // matches a null Amount, since 0 < 5.
      return "(IFNULL(" + left + ", " + EmptySql(n.Left.EmptyIsText) + ") " + n.Op + " " + marker() + ")";
    }
  }
  return "1";
}

// The in-memory twin of Sql: And and Or stop early, and a null cell is replaced by its type's
// empty value before CompareCells.
bool Eval(const TNode& n, const std::function<const TCell&(int)>& cell) {
  switch (n.Kind) {
    case TKind::And:
      return Eval(*n.Kids[0], cell) && Eval(*n.Kids[1], cell);
    case TKind::Or:
      return Eval(*n.Kids[0], cell) || Eval(*n.Kids[1], cell);
    case TKind::Not:
      return !Eval(*n.Kids[0], cell);
    case TKind::Const:
      return n.ConstValue;
    case TKind::IsNull:
      return cell(n.Left.Field).IsNull();
    case TKind::IsNotNull:
      return !cell(n.Left.Field).IsNull();
    case TKind::Compare: {
      const TCell& a = cell(n.Left.Field);
      TCell emptyA = EmptyCell(n.Left.EmptyIsText);
      const TCell& left = a.IsNull() ? emptyA : a;
      if (n.Right.IsField) {
        const TCell& b = cell(n.Right.Field);
        TCell emptyB = EmptyCell(n.Right.EmptyIsText);
        return ApplyOp(n.Op, CompareCells(left, b.IsNull() ? emptyB : b));
      }
      return ApplyOp(n.Op, CompareCells(left, n.Right.Cell));
    }
  }
  return true;
}

}  // namespace

TFilterExpression::TFilterExpression() = default;
TFilterExpression::~TFilterExpression() = default;
TFilterExpression::TFilterExpression(TFilterExpression&&) noexcept = default;
TFilterExpression& TFilterExpression::operator=(TFilterExpression&&) noexcept = default;

TFilterExpression TFilterExpression::Parse(std::string_view text) {
  TFilterExpression f;
  // A blank filter leaves FRoot empty, which lets every row through: ToSql gives "1" and Evaluate
  // true.
  if (rtl::IsBlank(text)) return f;
  TParser p(text);
  f.FRoot = p.ParseAll();
  return f;
}

// Must run before ToSql or Evaluate: until then field indexes are -1 and literal cells are
// unconverted.
void TFilterExpression::Resolve(const std::function<int(const std::string&)>& fieldIndex,
                                const std::function<const TFieldDef&(int)>& fieldDef, std::string_view dateFormat) {
  if (!FRoot) return;
  TResolver r{fieldIndex, fieldDef, dateFormat};
  r.Node(*FRoot);
}

std::string TFilterExpression::ToSql(const std::function<std::string(int)>& fieldSql,
                                     const std::function<std::string()>& marker, std::vector<TCell>& binds) const {
  // With no tree the condition is the constant 1, true for every row, and nothing is added to
  // binds.
  if (!FRoot) return "1";
  return Sql(*FRoot, fieldSql, marker, binds);
}

bool TFilterExpression::Evaluate(const std::function<const TCell&(int)>& cell) const {
  if (!FRoot) return true;
  return Eval(*FRoot, cell);
}

}  // namespace payrun::platform::db
