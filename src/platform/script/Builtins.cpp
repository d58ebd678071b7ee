/*
 * Implements the standard functions that scripts call and lists them in one table. Each takes a
 * span of already evaluated arguments and returns a Variant, leaving numeric kinds to the helpers
 * of Operations.h. Faults such as out-of-range values are thrown as EValueFault, which the
 * evaluator reports at the call's position. FindBuiltin turns an upper-case name into a table
 * index and Builtin returns the entry at that index, so an index stored in a call must come from
 * FindBuiltin.
 */
#include "platform/script/Builtins.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"
#include "platform/script/Operations.h"

namespace payrun::platform::script {

using rtl::Currency;
using rtl::TVarType;
using rtl::Variant;

namespace {

using TArgs = std::span<const Variant>;

// 9223372036854775808.0 is 2^63, exact as a double; the accepted range is [-2^63, 2^63), so the
// cast, which truncates toward zero, never overflows, and NaN or infinity is rejected.
std::int64_t RealToInteger(double v) {
  if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
    throw EValueFault("number out of the range of an integer: " + rtl::FloatToStr(v));
  return static_cast<std::int64_t>(v);
}

// 1-based position of needle in haystack, 0 when absent. Long needles are
// searched in linear time, so no text makes the search slow.
std::int64_t Find(std::string_view needle, std::string_view haystack) {
  if (needle.empty() || needle.size() > haystack.size()) return 0;
  // Short needles use the library search; longer ones use a prefix table where border[i] is the
  // length of the longest proper prefix of needle[0..i] that is also its suffix, e.g. "abab" gives
  // 0, 0, 1, 2.
  if (needle.size() <= 32) {
    size_t at = haystack.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
  }
  std::vector<size_t> border(needle.size(), 0);
  for (size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (size_t i = 0, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle[k]) k = border[k - 1];
    if (haystack[i] == needle[k]) ++k;
    // A match of length k ending at index i starts at i + 1 - k, plus one for 1-based: a 40-byte
    // needle ending at index 49 gives 11.
    if (k == needle.size()) return static_cast<std::int64_t>(i + 2 - k);
  }
  return 0;
}

Variant Abs(TArgs a) {
  Variant n = ToNumber(a[0]);
  switch (n.Type()) {
    case TVarType::Integer: {
      std::int64_t v = n.AsInteger();
      // The lowest integer has no positive integer counterpart, so its absolute value is returned
      // as a real.
      if (v == std::numeric_limits<std::int64_t>::min()) return RealResult(-static_cast<double>(v));
      return Variant(v < 0 ? -v : v);
    }
    case TVarType::Currency: {
      Currency c = n.AsCurrency();
      return Variant(c.Raw() < 0 ? -c : c);
    }
    default:
      return RealResult(std::fabs(n.AsDouble()));
  }
}

Variant Round(TArgs a) { return Variant(ToInteger(a[0])); }

Variant Trunc(TArgs a) {
  Variant n = ToNumber(a[0]);
  // Integers pass through unchanged; other numbers are truncated toward zero and must fit an
  // integer.
  if (n.Type() == TVarType::Integer) return n;
  return Variant(RealToInteger(std::trunc(n.AsDouble())));
}

Variant Int(TArgs a) { return RealResult(std::trunc(ToReal(a[0]))); }

Variant Frac(TArgs a) {
  double v = ToReal(a[0]);
  // The fraction keeps the sign of the input: -2.75 gives -0.75.
  return RealResult(v - std::trunc(v));
}

Variant Sqr(TArgs a) {
  Variant n = ToNumber(a[0]);
  return Arithmetic(TOperator::Multiply, n, n);
}

Variant Sqrt(TArgs a) {
  double v = ToReal(a[0]);
  if (v < 0) throw EValueFault("square root of a negative number: " + rtl::FloatToStr(v));
  return RealResult(std::sqrt(v));
}

Variant Min(TArgs a) {
  Variant x = ToNumber(a[0]);
  Variant y = ToNumber(a[1]);
  // On equal values both Min and Max return the first argument.
  return Compare(y, x) < 0 ? y : x;
}

Variant Max(TArgs a) {
  Variant x = ToNumber(a[0]);
  Variant y = ToNumber(a[1]);
  return Compare(y, x) > 0 ? y : x;
}

Variant Power(TArgs a) { return RealResult(std::pow(ToReal(a[0]), ToReal(a[1]))); }
Variant Ceil(TArgs a) { return Variant(RealToInteger(std::ceil(ToReal(a[0])))); }
Variant Floor(TArgs a) { return Variant(RealToInteger(std::floor(ToReal(a[0])))); }

Variant IntToStr(TArgs a) { return Variant(rtl::IntToStr(ToInteger(a[0]))); }
Variant StrToInt(TArgs a) { return Variant(rtl::StrToInt(a[0].AsString())); }
Variant FloatToStr(TArgs a) { return Variant(rtl::FloatToStr(ToReal(a[0]))); }
Variant StrToFloat(TArgs a) { return RealResult(rtl::StrToFloat(a[0].AsString())); }
Variant FormatFloat(TArgs a) { return Variant(rtl::FormatFloat(a[0].AsString(), ToReal(a[1]))); }

Variant Copy(TArgs a) {
  std::string text = a[0].AsString();
  std::int64_t index = ToInteger(a[1]);
  std::int64_t count = a.size() > 2 ? ToInteger(a[2]) : std::numeric_limits<std::int64_t>::max();
  // An index below 1 counts as 1 and a missing count as the rest of the text; positions count
  // bytes. Copy('payroll', 4, 10) has 4 bytes available and gives 'roll'.
  if (index < 1) index = 1;
  auto size = static_cast<std::int64_t>(text.size());
  if (count <= 0 || index > size) return Variant(std::string());
  std::int64_t available = size - index + 1;
  return Variant(text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(std::min(count, available))));
}

Variant Length(TArgs a) { return Variant(static_cast<std::int64_t>(a[0].AsString().size())); }
Variant Pos(TArgs a) { return Variant(Find(a[0].AsString(), a[1].AsString())); }
Variant UpperCase(TArgs a) { return Variant(rtl::UpperCase(a[0].AsString())); }
Variant LowerCase(TArgs a) { return Variant(rtl::LowerCase(a[0].AsString())); }
Variant Trim(TArgs a) { return Variant(rtl::Trim(a[0].AsString())); }

Variant IfThen(TArgs a) {
  // Both values are evaluated before the call; a missing third argument gives empty text.
  if (IsTrue(a[0])) return a[1];
  return a.size() > 2 ? a[2] : Variant(std::string());
}

Variant Chr(TArgs a) {
  std::int64_t code = ToInteger(a[0]);
  if (code < 0 || code > 0x10FFFF) throw EValueFault("character code out of range: " + rtl::IntToStr(code));
  std::string text;
  // Encodes the code point as UTF-8 in one to four bytes; 233 becomes 0xC3 0xA9.
  auto c = static_cast<std::uint32_t>(code);
  if (c < 0x80) {
    text.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (c >> 6)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (c >> 12)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (c >> 18)));
    text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return Variant(text);
}

Variant Ord(TArgs a) {
  switch (a[0].Type()) {
    case TVarType::Boolean:
      // A boolean gives 1 for true and 0 for false here, unlike its -1 as a number in Variant.
      return Variant(std::int64_t{a[0].AsBoolean() ? 1 : 0});
    case TVarType::Integer:
      return a[0];
    case TVarType::String: {
      std::string text = a[0].AsString();
      if (text.empty()) break;
      auto first = static_cast<unsigned char>(text[0]);
      std::uint32_t code = first;
      // The lead byte decides how many continuation bytes follow; when the text is too short for
      // them the lead byte's own value is returned. For 0xC3 0xA9 the code is (3 << 6) | 41 = 233.
      size_t extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
      if (extra > 0 && text.size() > extra) {
        code = first & (0x3F >> extra);
        for (size_t i = 1; i <= extra; ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
      }
      return Variant(static_cast<std::int64_t>(code));
    }
    default:
      break;
  }
  // Empty text and every other type, doubles included, end here.
  throw EValueFault("type mismatch: Ord needs a character, not " + Describe(a[0]));
}

// Name, fewest and most arguments, and function; names are upper-case in alphabetical order, and
// an entry's position is the slot a call refers to.
constexpr std::array<TBuiltin, 26> Builtins{{
    {"ABS", 1, 1, Abs},
    {"CEIL", 1, 1, Ceil},
    {"CHR", 1, 1, Chr},
    {"COPY", 2, 3, Copy},
    {"FLOATTOSTR", 1, 1, FloatToStr},
    {"FLOOR", 1, 1, Floor},
    {"FORMATFLOAT", 2, 2, FormatFloat},
    {"FRAC", 1, 1, Frac},
    {"IFTHEN", 2, 3, IfThen},
    {"INT", 1, 1, Int},
    {"INTTOSTR", 1, 1, IntToStr},
    {"LENGTH", 1, 1, Length},
    {"LOWERCASE", 1, 1, LowerCase},
    {"MAX", 2, 2, Max},
    {"MIN", 2, 2, Min},
    {"ORD", 1, 1, Ord},
    {"POS", 2, 2, Pos},
    {"POWER", 2, 2, Power},
    {"ROUND", 1, 1, Round},
    {"SQR", 1, 1, Sqr},
    {"SQRT", 1, 1, Sqrt},
    {"STRTOFLOAT", 1, 1, StrToFloat},
    {"STRTOINT", 1, 1, StrToInt},
    {"TRIM", 1, 1, Trim},
    {"TRUNC", 1, 1, Trunc},
    {"UPPERCASE", 1, 1, UpperCase},
}};

}  // namespace

int FindBuiltin(const std::string& upperName) {
  // Linear search over the 26 entries.
  for (size_t i = 0; i < Builtins.size(); ++i)
    if (upperName == Builtins[i].Name) return static_cast<int>(i);
  return -1;
}

const TBuiltin& Builtin(int index) { return Builtins[static_cast<size_t>(index)]; }

}  // namespace payrun::platform::script
