#include "platform/db/SqlDialect.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {

const char* const RowIdColumnAlias = "__payrun_rowid__";

namespace {

using rtl::SameText;

enum class TTok { Space, Comment, Word, Quoted, Bracket, Backtick, String, Number, Param, Punct };

struct TToken {
  TTok Kind;
  size_t Begin;
  size_t End;
};

bool WordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool WordChar(unsigned char c) { return WordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }

std::vector<TToken> Tokenize(std::string_view s) {
  std::vector<TToken> out;
  size_t i = 0;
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
      ++i;
      kind = TTok::Punct;
    }
    out.push_back({kind, b, i});
  }
  return out;
}

bool IsIdentifier(TTok k) { return k == TTok::Word || k == TTok::Quoted || k == TTok::Bracket || k == TTok::Backtick; }

bool EndsWithAdt(std::string_view name) { return name.size() > 4 && SameText(name.substr(name.size() - 4), ".ADT"); }

const char* const ClauseEnds[] = {"WHERE",     "GROUP", "ORDER", "HAVING", "LIMIT",  "UNION", "EXCEPT",
                                  "INTERSECT", "ON",    "USING", "SET",    "VALUES", "WINDOW"};
const char* const JoinWords[] = {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "OUTER"};
const char* const NotLiveWords[] = {"GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "DISTINCT"};
const char* const Aggregates[] = {"SUM", "COUNT", "MIN", "MAX", "AVG", "TOTAL", "GROUP_CONCAT"};
const char* const AliasStops[] = {"WHERE",  "ORDER",     "GROUP",  "LIMIT",   "HAVING", "UNION",
                                  "EXCEPT", "INTERSECT", "WINDOW", "JOIN",    "INNER",  "LEFT",
                                  "RIGHT",  "FULL",      "CROSS",  "NATURAL", "ON",     "USING"};

template <size_t N>
bool OneOf(std::string_view word, const char* const (&list)[N]) {
  for (const char* w : list)
    if (SameText(word, w)) return true;
  return false;
}

class TTranslator {
 public:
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
  bool IsPunct(size_t k, char c) const { return k < FSig.size() && Kind(k) == TTok::Punct && Text(k)[0] == c; }
  // An identifier followed directly by ".ADT" (and not by a further dot).
  bool HasAdtSuffix(size_t k) const {
    return k + 2 < FSig.size() + 0 && IsIdentifier(Kind(k)) && IsPunct(k + 1, '.') && IsWord(k + 2, "ADT") &&
           !IsPunct(k + 3, '.') && FSig[k + 1] == FSig[k] + 1 && FSig[k + 2] == FSig[k] + 2;
  }

  TTranslatedSql Run(const std::function<std::string(int)>& marker, bool injectRowId, const std::string& rowIdName) {
    TTranslatedSql result;
    result.IsSelect = !FSig.empty() && (IsWord(0, "SELECT") || IsWord(0, "WITH"));
    size_t injectAfter = std::string::npos;
    std::string liveRef;
    if (injectRowId) FindLiveTable(result, injectAfter, liveRef);

    // Which significant tokens stand where a table name goes.
    std::vector<bool> tablePos(FSig.size(), false);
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

    std::string out;
    out.reserve(FText.size() + 48);
    std::vector<std::string>& names = result.ParamNames;
    size_t sig = 0;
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
        std::string name = rtl::UpperCase(text.substr(1));
        auto it = std::find(names.begin(), names.end(), name);
        int index = static_cast<int>(it - names.begin()) + 1;
        if (it == names.end()) names.push_back(name);
        out += marker(index);
      } else if ((t.Kind == TTok::Quoted || t.Kind == TTok::Bracket || t.Kind == TTok::Backtick) &&
                 EndsWithAdt(text.substr(1, text.size() - 2))) {
        // "TABLE_REF.ADT" written as one quoted name.
        out += text.substr(0, text.size() - 5);
        out += text.back();
      } else if (tablePos[k] && HasAdtSuffix(k)) {
        // TABLE_REF.ADT: the suffix names the file of the original server.
        out.append(text);
        i += 2;
        sig += 2;
      } else {
        out.append(text);
      }
      if (k == injectAfter) out += " " + liveRef + "." + rowIdName + " AS " + RowIdColumnAlias + ",";
    }
    result.Sql = std::move(out);
    result.RowIdInjected = injectAfter != std::string::npos;
    return result;
  }

 private:
  void FindLiveTable(TTranslatedSql& result, size_t& injectAfter, std::string& liveRef) {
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
    if (Kind(table) != TTok::Word) name = name.substr(1, name.size() - 2);
    name = StripTableSuffix(name);
    if (Kind(table) == TTok::Word)
      liveRef = name;
    else
      liveRef = tableText.front() + name + tableText.back();
    if (IsWord(next, "AS") && next + 1 < FSig.size() && IsIdentifier(Kind(next + 1))) {
      liveRef = std::string(Text(next + 1));
      next += 2;
    } else if (next < FSig.size() && IsIdentifier(Kind(next)) &&
               !(Kind(next) == TTok::Word && OneOf(Text(next), AliasStops))) {
      liveRef = std::string(Text(next));
      ++next;
    }
    depth = 0;
    for (size_t j = next; j < FSig.size(); ++j) {
      if (IsPunct(j, '(')) ++depth;
      if (IsPunct(j, ')')) --depth;
      if (depth != 0) continue;
      if (IsPunct(j, ',')) return;
      if (Kind(j) == TTok::Word && (OneOf(Text(j), JoinWords) || OneOf(Text(j), NotLiveWords))) return;
    }
    result.LiveTable = name;
    injectAfter = selectEnd - 1;
  }

  std::string_view FText;
  std::vector<TToken> FTokens;
  std::vector<size_t> FSig;
};

}  // namespace

TTranslatedSql TranslateSql(std::string_view text, const std::function<std::string(int)>& marker, bool injectRowId,
                            const std::string& rowIdName) {
  TTranslator t(text);
  return t.Run(marker, injectRowId, rowIdName);
}

std::string StripTableSuffix(std::string_view name) {
  std::string n = rtl::Trim(name);
  if (EndsWithAdt(n)) n.resize(n.size() - 4);
  return n;
}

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
