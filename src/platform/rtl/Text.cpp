/*
 * Trims and changes case on byte strings using ASCII rules only. Bytes at or below ' ' count as
 * blanks, and only A-Z and a-z change case, so bytes at 0x80 and above stay untouched. SameText
 * compares byte by byte after uppercasing both sides, and StartsText applies it to the front of
 * the text.
 */
#include "platform/rtl/Text.h"

namespace payrun::platform::rtl {
namespace {

bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= ' '; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string TrimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlankChar(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsBlankChar(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

// Trims the right end first, then the left.
std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!IsBlankChar(c)) return false;
  return true;
}

std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = Upper(c);
  return s;
}

std::string LowerCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = Lower(c);
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool StartsText(std::string_view prefix, std::string_view text) {
  // The length check comes first, so a prefix longer than the text returns false.
  return text.size() >= prefix.size() && SameText(prefix, text.substr(0, prefix.size()));
}

}  // namespace payrun::platform::rtl
