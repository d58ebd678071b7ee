#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Ast.h"

namespace payrun::platform::script {

enum class TTokenKind {
  EndOfText,
  Identifier,
  IntegerLiteral,
  RealLiteral,
  StringLiteral,
  // symbols
  Plus,
  Minus,
  Star,
  Slash,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Assign,
  Colon,
  Semicolon,
  Comma,
  Dot,
  DotDot,
  LeftParen,
  RightParen,
  LeftBracket,
  RightBracket,
  // reserved words
  And,
  Begin,
  Case,
  Const,
  Div,
  Do,
  Downto,
  Else,
  End,
  False,
  For,
  Function,
  If,
  Mod,
  Not,
  Of,
  Or,
  Procedure,
  Repeat,
  Then,
  To,
  True,
  Until,
  Var,
  While,
  Xor
};

struct TToken {
  TTokenKind Kind = TTokenKind::EndOfText;
  TSourcePos Pos;
  std::string Text;   // identifier as written, decoded string literal, number as written
  std::string Upper;  // identifier in upper case
  std::int64_t IntValue = 0;
  double RealValue = 0;
};

// "'end'", "'Basic'", "end of script": a token as an error message names it.
std::string DescribeToken(const TToken& token);
// The spelling of a reserved word or symbol: "then", ":=".
const char* TokenKindText(TTokenKind kind);

// Splits a script into tokens. Letter case of identifiers and reserved words
// does not matter; comments ({ }, (* *), //) are skipped; string literals
// use doubled quotes for a quote and may be joined with character codes
// ('a'#13#10'b'). The last token is always EndOfText. Raises EScriptError
// with the position of a character it cannot read.
std::vector<TToken> Tokenize(std::string_view text);

}  // namespace payrun::platform::script
