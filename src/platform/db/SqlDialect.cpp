/*
 * Rewrites SQL of the system's dialect into the text the driver runs. A tokenizer splits the text
 * into tokens, and a translator walks the significant ones. Along the way it drops ".ADT" table
 * suffixes, replaces ":name" parameters with driver markers numbered by first appearance, and
 * turns "= ''" and "= :param" into IS tests so empty text matches NULL. It also stores empty text
 * assigned to a column as NULL and rewrites date literals for date columns into stored form. For a
 * select of one plain table it adds the row identifier under RowIdColumnAlias. Column types come
 * from the caller's TSqlContext.
 */
#include "platform/db/SqlDialect.h"

#include <algorithm>

#include "platform/db/Storage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {

// The name the added row-identifier column takes in a select's result.
const char* const RowIdColumnAlias = "__payrun_rowid__";

namespace {

using rtl::SameText;

enum class TTok { Space, Comment, Word, Quoted, Bracket, Backtick, String, Number, Param, Punct };

struct TToken {
  TTok Kind;
  size_t Begin;
  size_t End;
};

// Bytes from 0x80 up count as letters, so a UTF-8 name stays one word. Digits and '$' may continue
// a word but not start one.
bool WordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool WordChar(unsigned char c) { return WordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Tokens abut and together cover the whole text, each spanning [Begin, End). Any byte up to a
// space is whitespace, and an unclosed quote or block comment runs to the end of the text.
std::vector<TToken> Tokenize(std::string_view s) {
  std::vector<TToken> out;
  size_t i = 0;
  // Called at the opening character; leaves i just past the closing one. A doubled closing quote
  // stands for one and scanning goes on, except inside [ ], where the first ']' ends the name.
  auto closeQuote = [&](char q) {
    ++i;
    while (i < s.size()) {
      if (s[i] == q) {
        if (q != ']' && i + 1 < s.size() && s[i + 1] == q) {
          i += 2;
          continue;
        }
        ++i;
        return;
      }
      ++i;
    }
  };
  while (i < s.size()) {
    size_t b = i;
    unsigned char c = static_cast<unsigned char>(s[i]);
    TTok kind;
    if (c <= ' ') {
      while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
      kind = TTok::Space;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      kind = TTok::Comment;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      auto e = s.find("*/", i + 2);
      i = e == std::string_view::npos ? s.size() : e + 2;
      kind = TTok::Comment;
    } else if (c == '\'') {
      closeQuote('\'');
      kind = TTok::String;
    } else if (c == '"') {
      closeQuote('"');
      kind = TTok::Quoted;
    } else if (c == '`') {
      closeQuote('`');
      kind = TTok::Backtick;
    } else if (c == '[') {
      closeQuote(']');
      kind = TTok::Bracket;
    } else if (c == ':' && i + 1 < s.size() && WordStart(static_cast<unsigned char>(s[i + 1]))) {
      ++i;
      while (i < s.size() && WordChar(static_cast<unsigned char>(s[i]))) ++i;
      kind = TTok::Param;
    } else if (WordStart(c)) {
      while (i < s.size() && WordChar(static_cast<unsigned char>(s[i]))) ++i;
      kind = TTok::Word;
    } else if (Digit(c) || (c == '.' && i + 1 < s.size() && Digit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < s.size() && (Digit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && Digit(static_cast<unsigned char>(s[i]))) ++i;
      }
      kind = TTok::Number;
    } else {
      // Every other byte is its own token, so "<=" arrives as two tokens that Operator joins when
      // they are adjacent.
      ++i;
      kind = TTok::Punct;
    }
    out.push_back({kind, b, i});
  }
  return out;
}

bool IsIdentifier(TTok k) { return k == TTok::Word || k == TTok::Quoted || k == TTok::Bracket || k == TTok::Backtick; }

// At least one character must come before the suffix: "X.ADT" matches, ".ADT" alone does not.
bool EndsWithAdt(std::string_view name) { return name.size() > 4 && SameText(name.substr(name.size() - 4), ".ADT"); }

// Words that end a FROM list, both for marking table positions and in the live-table scan.
const char* const ClauseEnds[] = {"WHERE",     "GROUP", "ORDER", "HAVING", "LIMIT",  "UNION", "EXCEPT",
                                  "INTERSECT", "ON",    "USING", "SET",    "VALUES", "WINDOW"};
const char* const JoinWords[] = {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "OUTER"};
// Any of these at top level after the table makes the result read-only.
const char* const NotLiveWords[] = {"GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "DISTINCT"};
const char* const Aggregates[] = {"SUM", "COUNT", "MIN", "MAX", "AVG", "TOTAL", "GROUP_CONCAT"};
const char* const AliasStops[] = {"WHERE",  "ORDER",     "GROUP",  "LIMIT",   "HAVING", "UNION",
                                  "EXCEPT", "INTERSECT", "WINDOW", "JOIN",    "INNER",  "LEFT",
                                  "RIGHT",  "FULL",      "CROSS",  "NATURAL", "ON",     "USING"};

// Words that never name a column where a column is looked for.
const char* const NotColumnWords[] = {"NULL",  "TRUE",    "FALSE", "END",    "AND",          "OR",
                                      "NOT",   "THEN",    "ELSE",  "WHEN",   "CASE",         "CURRENT_DATE",
                                      "CURRENT_TIME",     "CURRENT_TIMESTAMP", "SELECT",       "WHERE",
                                      "FROM",  "ON",      "SET",   "IS",     "IN",           "LIKE",
                                      "BETWEEN", "EXISTS", "DISTINCT", "VALUES", "ESCAPE",  "GLOB"};
// Words after which a comparison starts (its left operand cannot reach further back).
const char* const LeadWords[] = {"WHERE", "AND", "OR", "NOT", "WHEN", "ON", "HAVING", "THEN", "ELSE", "SET", "SELECT"};
// Words that end the right operand of a comparison.
const char* const TailWords[] = {"AND",   "OR",   "THEN",  "ELSE",  "END",   "WHEN",    "ORDER",
                                 "GROUP", "LIMIT", "HAVING", "UNION", "EXCEPT", "INTERSECT", "WHERE",
                                 "ON",    "JOIN", "INNER", "LEFT",  "RIGHT", "CROSS",   "FULL",
                                 "NATURAL", "RETURNING", "FROM", "WINDOW"};
const char* const AliasNotWords[] = {"SET", "VALUES", "DEFAULT", "SELECT", "AS"};

// Compares without regard to letter case.
template <size_t N>
bool OneOf(std::string_view word, const char* const (&list)[N]) {
  for (const char* w : list)
    if (SameText(word, w)) return true;
  return false;
}

class TTranslator {
 public:
  // FSig maps significant positions (no spaces or comments) to token indexes; every helper below
  // takes a significant position.
  TTranslator(std::string_view text) : FText(text), FTokens(Tokenize(text)) {
    for (size_t i = 0; i < FTokens.size(); ++i)
      if (FTokens[i].Kind != TTok::Space && FTokens[i].Kind != TTok::Comment) FSig.push_back(i);
  }

  std::string_view Text(size_t sigIndex) const {
    const TToken& t = FTokens[FSig[sigIndex]];
    return FText.substr(t.Begin, t.End - t.Begin);
  }
  TTok Kind(size_t sigIndex) const { return FTokens[FSig[sigIndex]].Kind; }
  bool IsWord(size_t k, const char* w) const {
    return k < FSig.size() && Kind(k) == TTok::Word && SameText(Text(k), w);
  }
  // Looks only at the first character, which is safe because punctuation tokens are one byte long.
  bool IsPunct(size_t k, char c) const { return k < FSig.size() && Kind(k) == TTok::Punct && Text(k)[0] == c; }
  // An identifier followed directly by ".ADT" (and not by a further dot).
  bool HasAdtSuffix(size_t k) const {
    // The FSig checks require the name, the dot and ADT to be contiguous, so "T . ADT" with spaces
    // does not match.
    return k + 2 < FSig.size() + 0 && IsIdentifier(Kind(k)) && IsPunct(k + 1, '.') && IsWord(k + 2, "ADT") &&
           !IsPunct(k + 3, '.') && FSig[k + 1] == FSig[k] + 1 && FSig[k + 2] == FSig[k] + 2;
  }

  TTranslatedSql Run(const std::function<std::string(int)>& marker, bool injectRowId, const std::string& rowIdName,
                     const TSqlContext* context) {
    TTranslatedSql result;
    // A statement counts as a select when it starts with SELECT or WITH.
    result.IsSelect = !FSig.empty() && (IsWord(0, "SELECT") || IsWord(0, "WITH"));
    size_t injectAfter = std::string::npos;
    std::string liveRef;
    if (injectRowId) FindLiveTable(result, injectAfter, liveRef);
    FContext = context;

    // Which significant tokens stand where a table name goes.
    std::vector<bool> tablePos(FSig.size(), false);
    // inFrom holds one flag per parenthesis level. FROM sets it, a clause-end word clears it, and
    // a comma while it is set marks the next token as a table, so "FROM A, B WHERE" marks A and B.
    std::vector<bool> inFrom(1, false);
    for (size_t k = 0; k < FSig.size(); ++k) {
      if (IsPunct(k, '(')) {
        inFrom.push_back(false);
        continue;
      }
      if (IsPunct(k, ')')) {
        if (inFrom.size() > 1) inFrom.pop_back();
        continue;
      }
      if (Kind(k) == TTok::Word) {
        std::string_view w = Text(k);
        if (SameText(w, "FROM")) inFrom.back() = true;
        if (OneOf(w, ClauseEnds)) inFrom.back() = false;
        if ((SameText(w, "FROM") || SameText(w, "JOIN") || SameText(w, "UPDATE") || SameText(w, "INTO") ||
             SameText(w, "TABLE")) &&
            k + 1 < FSig.size())
          tablePos[k + 1] = true;
      }
      if (IsPunct(k, ',') && inFrom.back() && k + 1 < FSig.size()) tablePos[k + 1] = true;
    }
    CollectTables(tablePos);
    // FindAssignments must run before FindComparisons: it marks each assignment '=' in FAssignOp,
    // and FindComparisons skips those.
    FEdits.assign(FSig.size(), TEdit());
    FParamField.assign(FSig.size(), std::nullopt);
    FAssignOp.assign(FSig.size(), false);
    FindAssignments();
    FindComparisons();

    std::string out;
    out.reserve(FText.size() + 48);
    std::vector<std::string>& names = result.ParamNames;
    size_t sig = 0;
    // Walks every token; spaces and comments are copied as they are.
    for (size_t i = 0; i < FTokens.size(); ++i) {
      const TToken& t = FTokens[i];
      std::string_view text = FText.substr(t.Begin, t.End - t.Begin);
      bool significant = sig < FSig.size() && FSig[sig] == i;
      size_t k = sig;
      if (significant) ++sig;
      if (!significant) {
        out.append(text);
        continue;
      }
      if (t.Kind == TTok::Param) {
        // Names are upper-cased, so ":Emp" and ":EMP" share one marker. For ":A ... :B ... :a" the
        // markers are 1, 2, 1 and ParamNames is {A, B}. A parameter's field comes from its first
        // occurrence that has one.
        std::string name = rtl::UpperCase(text.substr(1));
        auto it = std::find(names.begin(), names.end(), name);
        int index = static_cast<int>(it - names.begin()) + 1;
        if (it == names.end()) names.push_back(name);
        if (result.ParamFields.size() < names.size()) result.ParamFields.resize(names.size());
        if (!result.ParamFields[index - 1]) result.ParamFields[index - 1] = FParamField[k];
        out += FEdits[k].Before;
        out += marker(index);
        out += FEdits[k].After;
      } else if (FEdits[k].Set) {
        out += FEdits[k].Text;
      } else if ((t.Kind == TTok::Quoted || t.Kind == TTok::Bracket || t.Kind == TTok::Backtick) &&
                 EndsWithAdt(text.substr(1, text.size() - 2))) {
        // "TABLE_REF.ADT" written as one quoted name.
        out += text.substr(0, text.size() - 5);
        out += text.back();
      } else if (tablePos[k] && HasAdtSuffix(k)) {
        // TABLE_REF.ADT: the suffix names the file of the original server.
        out.append(text);
        // Skips the dot and ADT; they are adjacent, so no space or comment is lost. Both i and sig
        // move, which keeps them aligned.
        i += 2;
        sig += 2;
      } else {
        out.append(text);
      }
      // injectAfter is the SELECT or ALL token. With rowIdName R, "SELECT A FROM T" becomes
      // "SELECT T.R AS __payrun_rowid__, A FROM T".
      if (k == injectAfter) out += " " + liveRef + "." + rowIdName + " AS " + RowIdColumnAlias + ",";
    }
    result.Sql = std::move(out);
    result.ParamFields.resize(names.size());
    result.RowIdInjected = injectAfter != std::string::npos;
    return result;
  }

 private:
  // What the output puts in place of a significant token.
  struct TEdit {
    bool Set = false;
    std::string Text;           // replaces the token
    std::string Before, After;  // around a parameter marker
  };

  // Only the outer characters are removed; doubled quotes inside stay doubled.
  static std::string Unquote(std::string_view text, TTok kind) {
    if (kind == TTok::Word || text.size() < 2) return std::string(text);
    return std::string(text.substr(1, text.size() - 2));
  }

  bool Column(size_t k) const {
    return k < FSig.size() && IsIdentifier(Kind(k)) && !(Kind(k) == TTok::Word && OneOf(Text(k), NotColumnWords));
  }
  // "C" or "T.C" ending at e: where it starts.
  size_t ColumnStart(size_t e) const { return e >= 2 && IsPunct(e - 1, '.') && Column(e - 2) ? e - 2 : e; }
  size_t ColumnEnd(size_t b) const { return IsPunct(b + 1, '.') && Column(b + 2) ? b + 2 : b; }
  // A left operand counts only after the start, "(", "," or a lead word, so in "A + B = :P" the
  // name B is not taken as compared with :P.
  bool OpenBefore(size_t b) const {
    return b == 0 || IsPunct(b - 1, '(') || IsPunct(b - 1, ',') ||
           (Kind(b - 1) == TTok::Word && OneOf(Text(b - 1), LeadWords));
  }
  // Likewise, the right operand must be followed by the end, ")", ",", ";" or a tail word, so in
  // ":P + 1" :P is not the whole operand.
  bool ClosedAfter(size_t e) const {
    size_t k = e + 1;
    return k >= FSig.size() || IsPunct(k, ')') || IsPunct(k, ',') || IsPunct(k, ';') ||
           (Kind(k) == TTok::Word && OneOf(Text(k), TailWords));
  }
  // Only parameters and text literals are treated as values; numbers are never rewritten.
  bool Value(size_t k) const { return k < FSig.size() && (Kind(k) == TTok::Param || Kind(k) == TTok::String); }
  bool EmptyText(size_t k) const { return k < FSig.size() && Kind(k) == TTok::String && Text(k) == "''"; }
  bool Adjacent(size_t k) const { return k + 1 < FSig.size() && FSig[k + 1] == FSig[k] + 1; }
  // Tells whether the raw token on that side of significant token k is whitespace, so "A=:P" gets
  // spaces around IS and "A = :P" gets none added.
  bool SpaceAround(size_t k, bool after) const {
    size_t i = FSig[k];
    if (after) return i + 1 >= FTokens.size() || FTokens[i + 1].Kind == TTok::Space;
    return i == 0 || FTokens[i - 1].Kind == TTok::Space;
  }

  // A comparison operator at k: its text and how many tokens it spans.
  std::string Operator(size_t k, size_t& length) const {
    length = 0;
    if (k >= FSig.size() || Kind(k) != TTok::Punct) return "";
    char c = Text(k)[0];
    if (c != '=' && c != '<' && c != '>' && c != '!') return "";
    if (Adjacent(k) && Kind(k + 1) == TTok::Punct) {
      std::string two{c, Text(k + 1)[0]};
      if (two == "==" || two == "<>" || two == "!=" || two == "<=" || two == ">=") {
        length = 2;
        return two;
      }
      if (two == "<<" || two == ">>") return "";
    }
    if (c == '!') return "";
    length = 1;
    return std::string(1, c);
  }

  // Tables named by the statement, with the name or alias that refers to each.
  void CollectTables(const std::vector<bool>& tablePos) {
    FTables.clear();
    for (size_t k = 0; k < FSig.size(); ++k) {
      if (!tablePos[k] || !IsIdentifier(Kind(k))) continue;
      std::string name = StripTableSuffix(Unquote(Text(k), Kind(k)));
      size_t next = k + 1 + (HasAdtSuffix(k) ? 2 : 0);
      std::string alias;
      if (IsWord(next, "AS") && next + 1 < FSig.size() && IsIdentifier(Kind(next + 1)))
        alias = Unquote(Text(next + 1), Kind(next + 1));
      else if (next < FSig.size() && IsIdentifier(Kind(next)) &&
               !(Kind(next) == TTok::Word && (OneOf(Text(next), AliasStops) || OneOf(Text(next), AliasNotWords))))
        alias = Unquote(Text(next), Kind(next));
      FTables.push_back({alias.empty() ? name : alias, name});
      if (!alias.empty()) FTables.push_back({name, name});
    }
  }

  // A qualified column looks only in its qualifier's table. An unqualified one takes the first
  // listed table that has the field. Without a context, or for an unknown qualifier, the result is
  // empty.
  std::optional<TFieldDef> FieldOf(size_t b, size_t e) const {
    if (!FContext || !FContext->FieldOf) return std::nullopt;
    std::string field = Unquote(Text(e), Kind(e));
    if (b < e) {
      std::string ref = StripTableSuffix(Unquote(Text(b), Kind(b)));
      for (const auto& [r, table] : FTables)
        if (SameText(r, ref)) return FContext->FieldOf(table, field);
      return std::nullopt;
    }
    for (const auto& [r, table] : FTables)
      if (auto def = FContext->FieldOf(table, field)) return def;
    return std::nullopt;
  }

  // An empty text bound to the parameter then reaches the database as NULL.
  void WrapParam(size_t k) {
    FEdits[k].Before = "NULLIF(";
    FEdits[k].After = ", '')";
  }

  // A text literal compared with or given to a date column, in the stored form.
  void DateLiteral(size_t k, const std::optional<TFieldDef>& def) {
    // The literal is first unquoted, with '' read as one quote. It is then parsed as the stored
    // form, or else with the context's date format. Blank or unparsable text is left as written.
    // The time part is kept for a DateTime column, or when the value has a time.
    if (!def || Kind(k) != TTok::String || !FContext) return;
    if (def->Type != TFieldType::Date && def->Type != TFieldType::DateTime) return;
    std::string inner;
    std::string_view t = Text(k);
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      inner += t[i];
      if (t[i] == '\'' && i + 2 < t.size() && t[i + 1] == '\'') ++i;
    }
    inner = rtl::Trim(inner);
    if (inner.empty()) return;
    std::optional<rtl::TDateTime> d = DecodeStoredDateTime(inner);
    if (!d) d = rtl::TryStrToDateTime(FContext->DateFormat, inner);
    if (!d) return;
    bool withTime = def->Type == TFieldType::DateTime || rtl::TimeOf(*d) != 0;
    FEdits[k].Set = true;
    FEdits[k].Text = "'" + (withTime ? EncodeStoredDateTime(*d) : EncodeStoredDate(*d)) + "'";
  }

  // A value stored into a column: an empty text becomes NULL.
  void Assigned(size_t v, const std::optional<TFieldDef>& def) {
    if (EmptyText(v)) {
      FEdits[v].Set = true;
      FEdits[v].Text = "NULL";
    } else if (Kind(v) == TTok::Param) {
      FParamField[v] = def;
      WrapParam(v);
    } else {
      DateLiteral(v, def);
    }
  }

  // Only "=" and "==" with empty text or a parameter become IS: "NAME = ''" becomes "NAME IS NULL"
  // and "NAME = :N" becomes "NAME IS NULLIF(:N, '')". That matches rows where empty text was
  // stored as NULL. Other operators keep their text, but date literals are still converted.
  void Compared(size_t b, size_t e, size_t op, size_t length, const std::string& text, size_t v) {
    std::optional<TFieldDef> def = FieldOf(b, e);
    if (Kind(v) == TTok::Param) FParamField[v] = def;
    if ((text == "=" || text == "==") && (EmptyText(v) || Kind(v) == TTok::Param)) {
      FEdits[op].Set = true;
      FEdits[op].Text = std::string(SpaceAround(op, false) ? "" : " ") + "IS" +
                        (SpaceAround(op + length - 1, true) ? "" : " ");
      if (length == 2) FEdits[op + 1].Set = true;
      if (EmptyText(v)) {
        FEdits[v].Set = true;
        FEdits[v].Text = "NULL";
      } else {
        WrapParam(v);
      }
      return;
    }
    DateLiteral(v, def);
  }

  void FindComparisons() {
    for (size_t k = 0; k < FSig.size(); ++k) {
      // For BETWEEN and IN, the column stands before the word, with an optional NOT. The field is
      // looked up once, on the first value. BETWEEN needs two plain values, and IN needs a list
      // made only of values.
      if (IsWord(k, "BETWEEN") || IsWord(k, "IN")) {
        size_t c = k - 1;
        if (k == 0) continue;
        if (IsWord(c, "NOT") && c > 0) --c;
        if (!Column(c)) continue;
        size_t b = ColumnStart(c);
        if (!OpenBefore(b)) continue;
        std::optional<TFieldDef> def;
        bool looked = false;
        auto note = [&](size_t v) {
          if (!looked) def = FieldOf(b, c), looked = true;
          if (Kind(v) == TTok::Param) FParamField[v] = def;
          DateLiteral(v, def);
        };
        if (IsWord(k, "BETWEEN")) {
          if (Value(k + 1) && IsWord(k + 2, "AND") && Value(k + 3) && ClosedAfter(k + 3)) {
            note(k + 1);
            note(k + 3);
          }
        } else if (IsPunct(k + 1, '(')) {
          size_t j = k + 2;
          std::vector<size_t> items;
          while (Value(j) && (IsPunct(j + 1, ',') || IsPunct(j + 1, ')'))) {
            items.push_back(j);
            if (IsPunct(j + 1, ')')) break;
            j += 2;
          }
          if (!items.empty() && IsPunct(items.back() + 1, ')'))
            for (size_t v : items) note(v);
        }
        continue;
      }
      // Assignment '=' tokens were handled by FindAssignments, and an operator at position 0 has
      // no left operand.
      if (FAssignOp[k] || k == 0) continue;
      size_t length;
      std::string op = Operator(k, length);
      if (op.empty()) continue;
      size_t v = k + length;
      if (Column(k - 1)) {
        size_t b = ColumnStart(k - 1);
        if (OpenBefore(b) && Value(v) && ClosedAfter(v)) Compared(b, k - 1, k, length, op, v);
      } else if (Value(k - 1) && OpenBefore(k - 1) && Column(v)) {
        size_t e = ColumnEnd(v);
        if (ClosedAfter(e)) Compared(v, e, k, length, op, k - 1);
      }
    }
  }

  // UPDATE ... SET C = value, ... and INSERT INTO T (C, ...) VALUES (value, ...).
  void FindAssignments() {
    if (FSig.empty()) return;
    if (IsWord(0, "UPDATE")) {
      int depth = 0;
      bool inSet = false;
      bool start = false;
      for (size_t k = 1; k < FSig.size(); ++k) {
        if (IsPunct(k, '(')) ++depth;
        if (IsPunct(k, ')')) --depth;
        if (depth != 0) continue;
        if (IsWord(k, "SET")) {
          inSet = start = true;
          continue;
        }
        if (IsWord(k, "WHERE") || IsWord(k, "FROM") || IsWord(k, "RETURNING")) inSet = false;
        if (!inSet) continue;
        if (IsPunct(k, ',')) {
          start = true;
          continue;
        }
        if (!start) continue;
        start = false;
        if (!Column(k)) continue;
        size_t e = ColumnEnd(k);
        if (!IsPunct(e + 1, '=')) continue;
        FAssignOp[e + 1] = true;
        size_t v = e + 2;
        if (Value(v) && (v + 1 >= FSig.size() || IsPunct(v + 1, ',') || IsPunct(v + 1, ';') || IsWord(v + 1, "WHERE") ||
                         IsWord(v + 1, "FROM") || IsWord(v + 1, "RETURNING")))
          Assigned(v, FieldOf(k, e));
      }
      return;
    }
    // For INSERT or REPLACE, the n-th single-token item of each VALUES row is assigned to the n-th
    // listed column. Without a column list no field is known, so only the empty-text and parameter
    // rewrites apply.
    if (!IsWord(0, "INSERT") && !IsWord(0, "REPLACE")) return;
    size_t k = 1;
    while (k < FSig.size() && !IsWord(k, "INTO")) ++k;
    if (k + 1 >= FSig.size()) return;
    size_t table = k + 1;
    std::string tableName = StripTableSuffix(Unquote(Text(table), Kind(table)));
    k = table + 1 + (HasAdtSuffix(table) ? 2 : 0);
    std::vector<std::string> columns;
    if (IsPunct(k, '(')) {
      for (++k; k < FSig.size() && !IsPunct(k, ')'); ++k)
        if (IsIdentifier(Kind(k))) columns.push_back(Unquote(Text(k), Kind(k)));
      ++k;
    }
    if (!IsWord(k, "VALUES")) return;
    ++k;
    while (IsPunct(k, '(')) {
      size_t item = 0;
      int depth = 0;
      size_t j = k + 1;
      bool whole = true;  // the item so far is one token
      size_t first = j;
      for (; j < FSig.size(); ++j) {
        if (IsPunct(j, '(')) ++depth;
        // The post-decrement breaks at the parenthesis that closes the row and only steps out of
        // nested ones.
        if (IsPunct(j, ')') && depth-- == 0) break;
        if (depth == 0 && IsPunct(j, ',')) {
          if (whole && j == first + 1 && Value(first)) AssignItem(first, tableName, columns, item);
          ++item;
          first = j + 1;
          continue;
        }
      }
      // The last item of a row, which ends at ')' instead of ','.
      if (j == first + 1 && Value(first)) AssignItem(first, tableName, columns, item);
      (void)whole;
      k = j + 1;
      if (!IsPunct(k, ',')) break;
      ++k;
    }
  }

  void AssignItem(size_t v, const std::string& table, const std::vector<std::string>& columns, size_t item) {
    std::optional<TFieldDef> def;
    if (item < columns.size() && FContext && FContext->FieldOf) def = FContext->FieldOf(table, columns[item]);
    Assigned(v, def);
  }

  void FindLiveTable(TTranslatedSql& result, size_t& injectAfter, std::string& liveRef) {
    // A live table needs a plain SELECT, not WITH or DISTINCT. An aggregate call anywhere before
    // FROM, at any depth, rules it out, and the token after the top-level FROM must be an
    // identifier.
    if (!IsWord(0, "SELECT")) return;
    size_t k = 1;
    if (IsWord(k, "DISTINCT")) return;
    if (IsWord(k, "ALL")) ++k;
    size_t selectEnd = k;
    int depth = 0;
    size_t from = std::string::npos;
    for (size_t j = k; j < FSig.size(); ++j) {
      if (IsPunct(j, '(')) ++depth;
      if (IsPunct(j, ')')) --depth;
      if (Kind(j) == TTok::Word && OneOf(Text(j), Aggregates) && IsPunct(j + 1, '(')) return;
      if (depth == 0 && IsWord(j, "FROM")) {
        from = j;
        break;
      }
    }
    if (from == std::string::npos || from + 1 >= FSig.size() || !IsIdentifier(Kind(from + 1))) return;
    size_t table = from + 1;
    size_t next = table + 1;
    std::string tableText(Text(table));
    if (HasAdtSuffix(table)) next += 2;
    std::string name = tableText;
    // Names such as "[]" or "\"\"" have fewer than three characters and are rejected.
    if (Kind(table) != TTok::Word) {
      // A quoted name must be closed and not empty; "" inside a
      // double-quoted name (`` inside a back-quoted one) stands for one.
      const char open = tableText.front();
      const char close = open == '[' ? ']' : open;
      if (tableText.size() < 3 || tableText.back() != close) return;
      name.clear();
      for (size_t i = 1; i + 1 < tableText.size(); ++i) {
        name += tableText[i];
        if (open != '[' && tableText[i] == close && i + 2 < tableText.size() && tableText[i + 1] == close) ++i;
      }
    }
    name = StripTableSuffix(name);
    if (name.empty()) return;
    // liveRef is the stripped name, re-quoted as written with closing quotes doubled:
    // "\"P_HTRX.ADT\"" becomes "\"P_HTRX\"".
    if (Kind(table) == TTok::Word)
      liveRef = name;
    else {
      const char close = tableText.back();
      liveRef = std::string(1, tableText.front());
      for (char c : name) {
        liveRef += c;
        if (c == close && close != ']') liveRef += c;
      }
      liveRef += close;
    }
    // An alias, written as is, replaces the name as the qualifier of the added row-id column.
    if (IsWord(next, "AS") && next + 1 < FSig.size() && IsIdentifier(Kind(next + 1))) {
      liveRef = std::string(Text(next + 1));
      next += 2;
    } else if (next < FSig.size() && IsIdentifier(Kind(next)) &&
               !(Kind(next) == TTok::Word && OneOf(Text(next), AliasStops))) {
      liveRef = std::string(Text(next));
      ++next;
    }
    // A second table (a comma or a join) can only stand in the FROM clause;
    // "ORDER BY A, B" is one table still.
    depth = 0;
    bool fromClause = true;
    for (size_t j = next; j < FSig.size(); ++j) {
      if (IsPunct(j, '(')) ++depth;
      if (IsPunct(j, ')')) --depth;
      if (depth != 0) continue;
      if (Kind(j) == TTok::Word && OneOf(Text(j), ClauseEnds)) fromClause = false;
      if (fromClause && IsPunct(j, ',')) return;
      // Join words count only in the FROM clause; the read-only words count anywhere at top level.
      if (Kind(j) == TTok::Word && ((fromClause && OneOf(Text(j), JoinWords)) || OneOf(Text(j), NotLiveWords))) return;
    }
    result.LiveTable = name;
    // The row-id column goes right after SELECT, or after ALL when present.
    injectAfter = selectEnd - 1;
  }

  // A view of the caller's text, which must outlive the translator; TranslateSql keeps both within
  // one call.
  std::string_view FText;
  std::vector<TToken> FTokens;
  std::vector<size_t> FSig;
  const TSqlContext* FContext = nullptr;
  std::vector<std::pair<std::string, std::string>> FTables;  // (name or alias, table)
  std::vector<TEdit> FEdits;
  std::vector<std::optional<TFieldDef>> FParamField;
  std::vector<bool> FAssignOp;
};

}  // namespace

TTranslatedSql TranslateSql(std::string_view text, const std::function<std::string(int)>& marker, bool injectRowId,
                            const std::string& rowIdName, const TSqlContext* context) {
  TTranslator t(text);
  return t.Run(marker, injectRowId, rowIdName, context);
}

// Trims first, so " P_HTRX.ADT " becomes "P_HTRX".
std::string StripTableSuffix(std::string_view name) {
  std::string n = rtl::Trim(name);
  if (EndsWithAdt(n)) n.resize(n.size() - 4);
  return n;
}

// Splits a ';'-separated list, trims each item and drops empty ones: "A; ;B;" gives {A, B}. The
// loop runs once past the last ';' to take the final item.
std::vector<std::string> SplitFieldList(std::string_view list) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t semi = list.find(';', pos);
    if (semi == std::string_view::npos) semi = list.size();
    std::string item = rtl::Trim(list.substr(pos, semi - pos));
    if (!item.empty()) out.push_back(item);
    pos = semi + 1;
  }
  return out;
}

}  // namespace payrun::platform::db
