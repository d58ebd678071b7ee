/*
 * Turns script text into a vector of tokens in one forward pass. Tokenize builds a TScanner, whose
 * Run repeatedly skips blanks and comments, stamps the current line and column, and then picks a
 * reader by the first character: letters go to ReadWord, digits or '$' with a hex digit to
 * ReadNumber, a quote or '#' to ReadString, and anything else to ReadSymbol. All readers share the
 * scanner's index, line and column, and move only through Advance, so the position stays in step
 * with the consumed bytes. At the end of the text Run appends a default token, whose kind is
 * EndOfText. Unreadable input stops the scan through ThrowAt, at the position where the token or
 * comment began.
 */
#include "platform/script/Lexer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/rtl/Text.h"

namespace payrun::platform::script {
namespace {

// A reserved word's upper-case spelling paired with its token kind; ReadWord compares an
// upper-cased word against Text, so entries must stay in upper case or they never match.
struct TWord {
  const char* Text;
  TTokenKind Kind;
};

// Searched linearly for every word ReadWord reads; a word not found here stays an Identifier.
constexpr std::array<TWord, 26> ReservedWords{{
    {"AND", TTokenKind::And},       {"BEGIN", TTokenKind::Begin}, {"CASE", TTokenKind::Case},
    {"CONST", TTokenKind::Const},   {"DIV", TTokenKind::Div},     {"DO", TTokenKind::Do},
    {"DOWNTO", TTokenKind::Downto}, {"ELSE", TTokenKind::Else},   {"END", TTokenKind::End},
    {"FALSE", TTokenKind::False},   {"FOR", TTokenKind::For},     {"FUNCTION", TTokenKind::Function},
    {"IF", TTokenKind::If},         {"MOD", TTokenKind::Mod},     {"NOT", TTokenKind::Not},
    {"OF", TTokenKind::Of},         {"OR", TTokenKind::Or},       {"PROCEDURE", TTokenKind::Procedure},
    {"REPEAT", TTokenKind::Repeat}, {"THEN", TTokenKind::Then},   {"TO", TTokenKind::To},
    {"TRUE", TTokenKind::True},     {"UNTIL", TTokenKind::Until}, {"VAR", TTokenKind::Var},
    {"WHILE", TTokenKind::While},   {"XOR", TTokenKind::Xor},
}};

// ASCII only: bytes of a non-ASCII character are not letters, so such a character outside a text
// literal ends in ReadSymbol's error.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// OR-ing 0x20 folds an ASCII capital to lower case ('F' 0x46 becomes 'f' 0x66), so one range test
// covers both cases.
bool IsHexDigit(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
// The caller must have checked IsHexDigit first; for 'C' this gives 'c' - 'a' + 10 = 12.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Encodes a code point as 1 to 4 UTF-8 bytes chosen by its size; ReadString keeps code at or below
// 0x10FFFF, the largest four-byte value. Example: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
// 0x29).
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

class TScanner {
 public:
  // Holds only a view, so the text must stay alive while Run works; Tokenize creates and uses the
  // scanner within one call.
  explicit TScanner(std::string_view text) : FText(text) {}

  // Blanks and comments are skipped before the position is stamped, so a token's Pos is its own
  // first character. Every reader consumes at least one byte or throws, so the loop always makes
  // progress.
  std::vector<TToken> Run() {
    std::vector<TToken> tokens;
    // A size guess of about one token per four bytes to cut reallocations; it does not limit the
    // count.
    tokens.reserve(FText.size() / 4 + 8);
    for (;;) {
      SkipBlanksAndComments();
      TToken token;
      token.Pos = Here();
      // The token is still default-built here, so its kind is EndOfText and its Pos lies just
      // after the last character; this is the only normal exit.
      if (AtEnd()) {
        tokens.push_back(std::move(token));
        return tokens;
      }
      char c = Peek();
      if (IsLetter(c)) {
        ReadWord(token);
      } else if (IsDigit(c) || (c == '$' && IsHexDigit(Peek(1)))) {
        ReadNumber(token);
      } else if (c == '\'' || c == '#') {
        ReadString(token);
      } else {
        ReadSymbol(token);
      }
      tokens.push_back(std::move(token));
    }
  }

 private:
  std::string_view FText;
  // FIndex is a byte offset; FLine and FColumn are 1-based and change only in Advance.
  size_t FIndex = 0;
  int FLine = 1;
  int FColumn = 1;

  bool AtEnd() const { return FIndex >= FText.size(); }
  // Returns '\0' past the end, which matches none of the character tests, so look-ahead near the
  // end needs no bounds check of its own.
  char Peek(size_t ahead = 0) const { return FIndex + ahead < FText.size() ? FText[FIndex + ahead] : '\0'; }
  TSourcePos Here() const { return {FLine, FColumn}; }

  // Precondition: not at end. A newline moves to column 1 of the next line; every other byte that
  // starts a character, tab and '\r' included, adds one column.
  void Advance() {
    char c = FText[FIndex++];
    if (c == '\n') {
      ++FLine;
      FColumn = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++FColumn;  // continuation bytes of a UTF-8 character take no column of their own
    }
  }

  // Loops until the next byte is neither blank nor a comment opener, so any mix of blanks and
  // comments is skipped. Every byte up to ' ', control characters included, counts as blank.
  // Comments do not nest: '{ a { b }' ends at the first '}'.
  void SkipBlanksAndComments() {
    for (;;) {
      while (!AtEnd() && static_cast<unsigned char>(Peek()) <= ' ') Advance();
      if (AtEnd()) return;
      // Kept so that an unclosed comment is reported where it opened, not at the end of the text.
      TSourcePos start = Here();
      // The '\n' is left for the blank loop, which then moves the line count.
      if (Peek() == '/' && Peek(1) == '/') {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else if (Peek() == '{') {
        while (!AtEnd() && Peek() != '}') Advance();
        if (AtEnd()) ThrowAt(start, "comment not closed: '}' missing");
        Advance();
      } else if (Peek() == '(' && Peek(1) == '*') {
        // Both opener bytes are consumed before the search, so the '*' of '(*' cannot also begin
        // '*)'; '(*)' is therefore still open.
        Advance();
        Advance();
        while (!AtEnd() && !(Peek() == '*' && Peek(1) == ')')) Advance();
        if (AtEnd()) ThrowAt(start, "comment not closed: '*)' missing");
        Advance();
        Advance();
      } else {
        return;
      }
    }
  }

  // Text keeps the spelling as written; Upper is what the keyword lookup compares, so 'Begin' and
  // 'BEGIN' both give Begin.
  void ReadWord(TToken& token) {
    size_t start = FIndex;
    while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek()))) Advance();
    token.Text.assign(FText.substr(start, FIndex - start));
    token.Upper = rtl::UpperCase(token.Text);
    token.Kind = TTokenKind::Identifier;
    for (const TWord& word : ReservedWords) {
      if (token.Upper == word.Text) {
        token.Kind = word.Kind;
        break;
      }
    }
  }

  // Text keeps the number as written, including a leading '$'.
  void ReadNumber(TToken& token) {
    size_t start = FIndex;
    if (Peek() == '$') {
      Advance();
      std::uint64_t value = 0;
      bool overflow = false;
      while (IsHexDigit(Peek())) {
        // Checked before the shift: a value above max >> 4 would lose its top bits when shifted by
        // four, so the flag records that the digits no longer fit 64 bits.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) overflow = true;
        value = (value << 4) | static_cast<std::uint64_t>(HexValue(Peek()));
        Advance();
      }
      token.Text.assign(FText.substr(start, FIndex - start));
      // Hex literals must fit the signed range: $7FFFFFFFFFFFFFFF is accepted, while
      // $8000000000000000 is reported even though it fits 64 unsigned bits.
      if (overflow || value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        ThrowAt(token.Pos, "number out of range: " + token.Text);
      token.Kind = TTokenKind::IntegerLiteral;
      token.IntValue = static_cast<std::int64_t>(value);
      return;
    }
    bool real = false;
    while (IsDigit(Peek())) Advance();
    // "1..5" is a range of two integers; "1.5" a real.
    if (Peek() == '.' && IsDigit(Peek(1))) {
      real = true;
      Advance();
      while (IsDigit(Peek())) Advance();
    }
    // An 'e' or 'E' joins the number only when a digit, or a sign and then a digit, follows;
    // otherwise it is left for the letter check below, so "2e" gives "invalid number: 2e".
    if ((Peek() | 0x20) == 'e' && (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
      real = true;
      Advance();
      if (Peek() == '+' || Peek() == '-') Advance();
      while (IsDigit(Peek())) Advance();
    }
    token.Text.assign(FText.substr(start, FIndex - start));
    // A letter right after the number, as in "12abc", is reported with that first letter appended
    // ("invalid number: 12a") rather than split into a number and a name.
    if (IsLetter(Peek())) ThrowAt(token.Pos, "invalid number: " + token.Text + std::string(1, Peek()));
    if (!real) {
      std::int64_t value = 0;
      bool fits = true;
      for (char c : token.Text) {
        int digit = c - '0';
        // Tests value * 10 + digit <= max without computing it; for 9223372036854775808 the last
        // step fails and the literal continues as a real.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
          fits = false;
          break;
        }
        value = value * 10 + digit;
      }
      // An integer too large for 64 bits is not an error: it becomes a RealLiteral holding the
      // nearest double.
      if (fits) {
        token.Kind = TTokenKind::IntegerLiteral;
        token.IntValue = value;
        return;
      }
    }
    token.Kind = TTokenKind::RealLiteral;
    auto [end, error] = std::from_chars(token.Text.data(), token.Text.data() + token.Text.size(), token.RealValue);
    // from_chars reports magnitudes such as 1e999 through error; the isfinite test rejects any
    // infinite result as well.
    if (error != std::errc() || !std::isfinite(token.RealValue))
      ThrowAt(token.Pos, "number out of range: " + token.Text);
  }

  // One literal of quoted parts and character codes written next to each
  // other: 'It''s'#13#10'done'.
  void ReadString(TToken& token) {
    // The loop ends at the first byte that is neither a quote nor '#', so a blank between parts
    // ends the literal.
    token.Kind = TTokenKind::StringLiteral;
    for (;;) {
      if (Peek() == '\'') {
        TSourcePos start = Here();
        Advance();
        for (;;) {
          // A literal cannot span lines; a line break inside one must be written as #13#10. The
          // error points to the opening quote.
          if (AtEnd() || Peek() == '\n' || Peek() == '\r') ThrowAt(start, "text not closed: closing quote missing");
          if (Peek() == '\'') {
            // A doubled quote inside quotes is one quote character: 'It''s' gives It's.
            if (Peek(1) == '\'') {
              token.Text.push_back('\'');
              Advance();
              Advance();
              continue;
            }
            Advance();
            break;
          }
          // Bytes are copied unchanged, so UTF-8 text in the script stays UTF-8 in the token.
          token.Text.push_back(Peek());
          Advance();
        }
      } else if (Peek() == '#') {
        TSourcePos start = Here();
        Advance();
        std::uint32_t code = 0;
        bool any = false;
        // #$ takes hex digits and # alone takes decimal ones: #$41 and #65 both append 'A'.
        if (Peek() == '$') {
          Advance();
          while (IsHexDigit(Peek())) {
            code = code * 16 + static_cast<std::uint32_t>(HexValue(Peek()));
            // Checked after each digit, so code never grows past 0x10FFFF * 16 + 15 and the uint32
            // cannot wrap; the decimal loop keeps the same bound.
            if (code > 0x10FFFF) ThrowAt(start, "character code too large");
            any = true;
            Advance();
          }
        } else {
          while (IsDigit(Peek())) {
            code = code * 10 + static_cast<std::uint32_t>(Peek() - '0');
            if (code > 0x10FFFF) ThrowAt(start, "character code too large");
            any = true;
            Advance();
          }
        }
        // A '#' or '#$' with no digit after it is an error, not an empty character.
        if (!any) ThrowAt(start, "character code expected after '#'");
        AppendUtf8(token.Text, code);
      } else {
        return;
      }
    }
  }

  // Two-character symbols are tested before their one-character prefix, so '<=' never splits into
  // '<' and '='. '{' never arrives here, because comment skipping consumes it.
  void ReadSymbol(TToken& token) {
    char c = Peek();
    char next = Peek(1);
    // Consumes the symbol through Advance so the column stays correct; returning its void result
    // ends ReadSymbol.
    auto take = [&](TTokenKind kind, int length) {
      token.Kind = kind;
      for (int i = 0; i < length; ++i) Advance();
    };
    switch (c) {
      case '+':
        return take(TTokenKind::Plus, 1);
      case '-':
        return take(TTokenKind::Minus, 1);
      case '*':
        return take(TTokenKind::Star, 1);
      case '/':
        return take(TTokenKind::Slash, 1);
      case '=':
        return take(TTokenKind::Equal, 1);
      case '<':
        if (next == '>') return take(TTokenKind::NotEqual, 2);
        if (next == '=') return take(TTokenKind::LessEqual, 2);
        return take(TTokenKind::Less, 1);
      case '>':
        if (next == '=') return take(TTokenKind::GreaterEqual, 2);
        return take(TTokenKind::Greater, 1);
      case ':':
        if (next == '=') return take(TTokenKind::Assign, 2);
        return take(TTokenKind::Colon, 1);
      case ';':
        return take(TTokenKind::Semicolon, 1);
      case ',':
        return take(TTokenKind::Comma, 1);
      case '.':
        if (next == '.') return take(TTokenKind::DotDot, 2);
        return take(TTokenKind::Dot, 1);
      case '(':
        return take(TTokenKind::LeftParen, 1);
      case ')':
        return take(TTokenKind::RightParen, 1);
      case '[':
        return take(TTokenKind::LeftBracket, 1);
      case ']':
        return take(TTokenKind::RightBracket, 1);
      default:
        break;
    }
    // The message does not echo a byte of 0x80 or above, because on its own such a byte is only
    // part of a multi-byte character.
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) ThrowAt(token.Pos, "unexpected character outside a text literal");
    ThrowAt(token.Pos, std::string("unexpected character '") + c + "'");
  }
};

}  // namespace

// The phrase an error message uses for a kind; IntegerLiteral and RealLiteral share "a number",
// and "?" is returned only for a value outside the listed kinds.
const char* TokenKindText(TTokenKind kind) {
  switch (kind) {
    case TTokenKind::EndOfText:
      return "end of script";
    case TTokenKind::Identifier:
      return "a name";
    case TTokenKind::IntegerLiteral:
      return "a number";
    case TTokenKind::RealLiteral:
      return "a number";
    case TTokenKind::StringLiteral:
      return "a text";
    case TTokenKind::Plus:
      return "+";
    case TTokenKind::Minus:
      return "-";
    case TTokenKind::Star:
      return "*";
    case TTokenKind::Slash:
      return "/";
    case TTokenKind::Equal:
      return "=";
    case TTokenKind::NotEqual:
      return "<>";
    case TTokenKind::Less:
      return "<";
    case TTokenKind::Greater:
      return ">";
    case TTokenKind::LessEqual:
      return "<=";
    case TTokenKind::GreaterEqual:
      return ">=";
    case TTokenKind::Assign:
      return ":=";
    case TTokenKind::Colon:
      return ":";
    case TTokenKind::Semicolon:
      return ";";
    case TTokenKind::Comma:
      return ",";
    case TTokenKind::Dot:
      return ".";
    case TTokenKind::DotDot:
      return "..";
    case TTokenKind::LeftParen:
      return "(";
    case TTokenKind::RightParen:
      return ")";
    case TTokenKind::LeftBracket:
      return "[";
    case TTokenKind::RightBracket:
      return "]";
    case TTokenKind::And:
      return "and";
    case TTokenKind::Begin:
      return "begin";
    case TTokenKind::Case:
      return "case";
    case TTokenKind::Const:
      return "const";
    case TTokenKind::Div:
      return "div";
    case TTokenKind::Do:
      return "do";
    case TTokenKind::Downto:
      return "downto";
    case TTokenKind::Else:
      return "else";
    case TTokenKind::End:
      return "end";
    case TTokenKind::False:
      return "False";
    case TTokenKind::For:
      return "for";
    case TTokenKind::Function:
      return "function";
    case TTokenKind::If:
      return "if";
    case TTokenKind::Mod:
      return "mod";
    case TTokenKind::Not:
      return "not";
    case TTokenKind::Of:
      return "of";
    case TTokenKind::Or:
      return "or";
    case TTokenKind::Procedure:
      return "procedure";
    case TTokenKind::Repeat:
      return "repeat";
    case TTokenKind::Then:
      return "then";
    case TTokenKind::To:
      return "to";
    case TTokenKind::True:
      return "True";
    case TTokenKind::Until:
      return "until";
    case TTokenKind::Var:
      return "var";
    case TTokenKind::While:
      return "while";
    case TTokenKind::Xor:
      return "xor";
  }
  return "?";
}

// Names and numbers are shown by their own text, and other tokens by their kind's spelling. Text
// literals longer than 30 bytes are cut to 30 bytes plus "...".
std::string DescribeToken(const TToken& token) {
  switch (token.Kind) {
    case TTokenKind::EndOfText:
      return "end of script";
    case TTokenKind::Identifier:
    case TTokenKind::IntegerLiteral:
    case TTokenKind::RealLiteral:
      return "'" + token.Text + "'";
    case TTokenKind::StringLiteral: {
      std::string shown = token.Text.size() > 30 ? token.Text.substr(0, 30) + "..." : token.Text;
      return "text '" + shown + "'";
    }
    default:
      return std::string("'") + TokenKindText(token.Kind) + "'";
  }
}

std::vector<TToken> Tokenize(std::string_view text) { return TScanner(text).Run(); }

}  // namespace payrun::platform::script
