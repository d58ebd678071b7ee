/*
 * Converts numbers and dates to and from text with fixed separators, independent of locale. A
 * number is first reduced to a 15-significant-digit decimal form and rounded half away from zero
 * on those digits. It is then laid out by the pattern section chosen for its sign or zero. Date
 * patterns go through ParseDatePattern into tokens, which FormatDateTime writes and
 * TryStrToDateTime reads in the same order. Each Str* function wraps its Try* form and turns
 * nullopt into EConvertError.
 */
#include "platform/rtl/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::rtl {
namespace {

// The magnitude of a value as decimal digits with 15 significant digits:
// value = 0.d1d2d3... x 10^(Exponent + 1), no trailing zeros. Zero has no
// digits.
struct DecimalDigits {
  bool Negative = false;
  // Significant digits with no trailing zeros, where an empty string means zero. For 123.45,
  // Digits is "12345" and Exponent is 2.
  std::string Digits;
  int Exponent = 0;
};

DecimalDigits ToDecimal15(double value) {
  DecimalDigits d;
  // Negative zero is not treated as negative.
  d.Negative = std::signbit(value) && value != 0;
  if (value == 0) return d;
  char buf[64];
  // Format "%.14e" gives one digit before the point and fourteen after, 15 significant digits in
  // all. For 2.675 it produces "2.67500000000000e+00", which becomes Digits "2675" with Exponent
  // 0.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  // "d.dddddddddddddde+XX"
  d.Digits.push_back(buf[0]);
  // Skips the first digit and the decimal point.
  const char* p = buf + 2;
  while (*p && *p != 'e') d.Digits.push_back(*p++);
  // atoi reads the signed exponent that follows the 'e'.
  d.Exponent = std::atoi(p + 1);
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Rounds half away from zero so that at most `decimals` digits follow the
// decimal point.
void RoundDecimal(DecimalDigits& d, int decimals) {
  if (d.Digits.empty()) return;
  // keep is the number of digits that stay. For 2.675 with 2 decimals, keep is 0 + 1 + 2 = 3, the
  // dropped digit is '5', and "267" rounds to "268".
  long keep = static_cast<long>(d.Exponent) + 1 + decimals;
  if (keep >= static_cast<long>(d.Digits.size())) return;
  // The first digit lies more than one place beyond the last kept decimal, so the value rounds to
  // zero. For 0.0004 with 2 decimals, keep is -1.
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    long i = keep - 1;
    // The carry runs through trailing nines. 9.996 with 2 decimals becomes "1" with Exponent 1,
    // which is 10.
    while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
      d.Digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      d.Digits.insert(d.Digits.begin(), '1');
      d.Exponent += 1;
    } else {
      d.Digits[static_cast<size_t>(i)] += 1;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

std::string IntegerPart(const DecimalDigits& d) {
  // Returns "" for a value below 1, so each caller decides whether to show "0".
  if (d.Digits.empty() || d.Exponent < 0) return "";
  std::string s;
  // Pads with zeros past the stored digits: "12" with Exponent 3 gives "1200".
  for (int i = 0; i <= d.Exponent; ++i)
    s.push_back(i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(i)] : '0');
  return s;
}

std::string FractionPart(const DecimalDigits& d) {
  std::string s;
  if (d.Digits.empty()) return s;
  // Below 0.1, i starts negative and writes leading zeros: 0.05 (Digits "5", Exponent -2) gives
  // "05".
  for (int i = d.Exponent + 1; i < static_cast<int>(d.Digits.size()); ++i)
    s.push_back(i < 0 ? '0' : d.Digits[static_cast<size_t>(i)]);
  return s;
}

struct NumberSection {
  // Prefix holds literal text before the first placeholder, and Suffix holds literal text after
  // the last one.
  std::string Prefix;
  std::string Suffix;
  bool HasPlaceholders = false;
  bool Thousands = false;
  // The count of integer placeholders from the first '0' on. "#,##0" gives 1 and "00" gives 2.
  int MinIntDigits = 0;
  int MinDecimals = 0;
  int MaxDecimals = 0;
};

std::vector<std::string> SplitSections(std::string_view pattern) {
  // A ';' inside quotes does not split. After the third section starts, any further ';' stays as
  // text in it. The quotes themselves are kept for ParseSection to strip.
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
      sections.back().push_back(c);
    } else if (c == '\'' || c == '"') {
      quote = c;
      sections.back().push_back(c);
    } else if (c == ';' && sections.size() < 3) {
      sections.emplace_back();
    } else {
      sections.back().push_back(c);
    }
  }
  return sections;
}

NumberSection ParseSection(const std::string& text) {
  NumberSection s;
  bool afterPoint = false;
  bool seenIntZero = false;
  int decimalPos = 0;
  char quote = 0;
  for (char c : text) {
    // Each placeholder clears Suffix, so literal text between placeholders is dropped and only the
    // text after the last one is kept.
    std::string& literal = s.HasPlaceholders ? s.Suffix : s.Prefix;
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        literal.push_back(c);
      continue;
    }
    switch (c) {
      case '\'':
      case '"':
        quote = c;
        break;
      case '0':
      case '#':
        s.HasPlaceholders = true;
        s.Suffix.clear();
        if (afterPoint) {
          ++decimalPos;
          // MaxDecimals counts every decimal placeholder, while MinDecimals marks the position of
          // the last '0'. "0.0#" gives minimum 1 and maximum 2.
          s.MaxDecimals = decimalPos;
          if (c == '0') s.MinDecimals = decimalPos;
        } else if (c == '0' || seenIntZero) {
          seenIntZero = true;
          ++s.MinIntDigits;
        }
        break;
      case '.':
        if (!afterPoint) {
          afterPoint = true;
          s.Suffix.clear();
        } else {
          // A second point is copied as a literal.
          literal.push_back(c);
        }
        break;
      case ',':
        // A comma before any placeholder is literal text, not grouping.
        if (!afterPoint && s.HasPlaceholders) {
          s.Thousands = true;
          break;
        }
        literal.push_back(c);
        break;
      default:
        literal.push_back(c);
    }
  }
  return s;
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // Inserts a comma before each group of three counted from the right: "1234567" becomes
    // "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[static_cast<size_t>(i)]);
  }
  return out;
}

std::string RenderNumber(const NumberSection& s, DecimalDigits d, bool withSign) {
  std::string intPart = IntegerPart(d);
  std::string frac = FractionPart(d);
  while (static_cast<int>(intPart.size()) < s.MinIntDigits) intPart.insert(intPart.begin(), '0');
  // Leading zeros beyond the minimum are not shown ("#.00" of 0.5 is ".50").
  while (static_cast<int>(intPart.size()) > s.MinIntDigits && !intPart.empty() && intPart[0] == '0')
    intPart.erase(intPart.begin());
  // After RoundDecimal, frac has at most MaxDecimals digits, so this only pads. The next loop then
  // drops zeros beyond the '0' placeholders.
  frac.resize(static_cast<size_t>(s.MaxDecimals), '0');
  while (static_cast<int>(frac.size()) > s.MinDecimals && frac.back() == '0') frac.pop_back();
  if (s.Thousands) intPart = GroupThousands(intPart);
  std::string out;
  // The sign goes before the prefix. The negative section passes false, so its own literals must
  // show any sign.
  if (withSign && d.Negative) out.push_back('-');
  out += s.Prefix;
  out += intPart;
  if (!frac.empty()) out += "." + frac;
  out += s.Suffix;
  return out;
}

// Treats every byte at or below ' ' as a blank, the same rule as Trim in Text.
std::string_view TrimView(std::string_view t) {
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  return t;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // A whole number of up to 15 digits (a class, a count, an amount in
  // whole ringgit) is its digits.
  if (std::fabs(value) < 1e15 && std::trunc(value) == value)
    return value == 0 ? "0" : std::to_string(static_cast<std::int64_t>(value));
  DecimalDigits d = ToDecimal15(value);
  if (d.Digits.empty()) return "0";
  std::string sign = d.Negative ? "-" : "";
  // Scientific form is used when the first digit is at 10^15 or above, or below 10^-5: 1e-6 gives
  // "1E-6", but 0.00001 gives "0.00001".
  if (d.Exponent > 14 || d.Exponent < -5) {
    std::string s = sign + d.Digits.substr(0, 1);
    if (d.Digits.size() > 1) s += "." + d.Digits.substr(1);
    return s + "E" + std::to_string(d.Exponent);
  }
  std::string intPart = IntegerPart(d);
  std::string frac = FractionPart(d);
  // A value below 1 gets a leading zero, so 0.5 prints as "0.5", not ".5".
  if (intPart.empty()) intPart = "0";
  return sign + intPart + (frac.empty() ? "" : "." + frac);
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string FormatFloat(std::string_view pattern, double value) {
  // An empty pattern, NaN or an infinity falls back to the general format.
  if (pattern.empty() || std::isnan(value) || std::isinf(value)) return FloatToStr(value);
  std::vector<std::string> sections = SplitSections(pattern);
  NumberSection first = ParseSection(sections[0]);
  DecimalDigits d = ToDecimal15(value);
  // Rounding to the first section's decimals decides whether the value counts as zero. A first
  // section with no placeholders rounds to a whole number.
  RoundDecimal(d, first.HasPlaceholders ? first.MaxDecimals : 0);
  bool zero = d.Digits.empty();
  // A negative value that rounds to zero loses its sign: -0.001 with "0.00" gives "0.00".
  if (zero) d.Negative = false;
  // The zero section applies only when a third section exists and is not empty.
  if (zero && sections.size() >= 3 && !sections[2].empty()) {
    NumberSection s = ParseSection(sections[2]);
    return s.HasPlaceholders ? RenderNumber(s, d, false) : s.Prefix;
  }
  if (d.Negative && sections.size() >= 2 && !sections[1].empty()) {
    NumberSection s = ParseSection(sections[1]);
    // The negative section rounds the raw value again, to its own number of decimals.
    DecimalDigits n = ToDecimal15(value);
    RoundDecimal(n, s.MaxDecimals);
    return s.HasPlaceholders ? RenderNumber(s, n, false) : s.Prefix;
  }
  // A section without placeholders keeps all its text in Prefix and prints it unchanged.
  if (!first.HasPlaceholders) return first.Prefix;
  return RenderNumber(first, d, true);
}

std::optional<double> TryStrToFloat(std::string_view text) {
  std::string_view t = TrimView(text);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  if (t.front() == '+' || t.front() == '-') {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // Only plain decimal notation: digits, one point, an optional exponent.
  if (t.empty() || !(IsDigit(t.front()) || t.front() == '.')) return std::nullopt;
  double v = 0;
  // from_chars must consume the whole trimmed text, so trailing characters fail.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return negative ? -v : v;
}

double StrToFloat(std::string_view text) {
  auto v = TryStrToFloat(text);
  if (!v) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return *v;
}

std::optional<std::int64_t> TryStrToInt(std::string_view text) {
  std::string_view t = TrimView(text);
  // A leading '+' is stripped here because from_chars does not accept it. Text with a point, or
  // out of int64 range, fails the check below.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::int64_t StrToInt(std::string_view text) {
  auto v = TryStrToInt(text);
  if (!v) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return *v;
}

namespace {

enum class DateToken { Literal, Year4, Year2, Month, Day, Hour, Minute, Second, Milli };

struct DatePiece {
  DateToken Kind = DateToken::Literal;
  int Width = 0;  // digits written (1 = as many as needed)
  std::string Text;
};

std::vector<DatePiece> ParseDatePattern(std::string_view pattern) {
  std::vector<DatePiece> pieces;
  bool lastWasHour = false;
  size_t i = 0;
  // Length of the run of letter c starting at i, ignoring case. OR-ing 0x20 lowercases ASCII
  // letters.
  auto count = [&](char c) {
    size_t n = 0;
    while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c) ++n;
    return n;
  };
  while (i < pattern.size()) {
    char c = static_cast<char>(pattern[i] | 0x20);
    // Quoted text is copied unchanged. An unclosed quote runs to the end of the pattern.
    if (pattern[i] == '\'' || pattern[i] == '"') {
      char q = pattern[i++];
      DatePiece p;
      while (i < pattern.size() && pattern[i] != q) p.Text.push_back(pattern[i++]);
      ++i;
      pieces.push_back(p);
      continue;
    }
    size_t n = 0;
    DatePiece p;
    // "cc" is a year token only when followed by "yy". Otherwise each 'c' becomes a one-character
    // literal.
    if (c == 'c' && count('c') == 2 && i + 4 <= pattern.size() && (pattern[i + 2] | 0x20) == 'y' &&
        (pattern[i + 3] | 0x20) == 'y') {
      p.Kind = DateToken::Year4;
      p.Width = 4;
      n = 4;
    } else if (c == 'y') {
      n = count('y');
      // "yyy" or longer gives a four-digit year, while "y" and "yy" give a two-digit year.
      p.Kind = n >= 3 ? DateToken::Year4 : DateToken::Year2;
      p.Width = p.Kind == DateToken::Year4 ? 4 : 2;
    } else if (c == 'm') {
      // Runs longer than two are split into several tokens: "mmm" becomes "mm" followed by "m".
      n = std::min<size_t>(count('m'), 2);
      // An 'm' right after an hour token means minutes, as in "hh:mm". Literals in between do not
      // reset this, because lastWasHour changes only on tokens.
      p.Kind = lastWasHour ? DateToken::Minute : DateToken::Month;
      p.Width = static_cast<int>(n);
    } else if (c == 'd') {
      n = std::min<size_t>(count('d'), 2);
      p.Kind = DateToken::Day;
      p.Width = static_cast<int>(n);
    } else if (c == 'h') {
      n = std::min<size_t>(count('h'), 2);
      p.Kind = DateToken::Hour;
      p.Width = static_cast<int>(n);
    } else if (c == 'n') {
      n = std::min<size_t>(count('n'), 2);
      p.Kind = DateToken::Minute;
      p.Width = static_cast<int>(n);
    } else if (c == 's') {
      n = std::min<size_t>(count('s'), 2);
      p.Kind = DateToken::Second;
      p.Width = static_cast<int>(n);
    } else if (c == 'z') {
      n = std::min<size_t>(count('z'), 3);
      p.Kind = DateToken::Milli;
      // "z" and "zz" both write as many digits as needed, while "zzz" pads to three.
      p.Width = n >= 3 ? 3 : 1;
    } else {
      p.Text.push_back(pattern[i]);
      n = 1;
    }
    if (p.Kind != DateToken::Literal) lastWasHour = p.Kind == DateToken::Hour;
    i += n;
    // Adjacent literal characters are merged into one piece.
    if (p.Kind == DateToken::Literal && !pieces.empty() && pieces.back().Kind == DateToken::Literal)
      pieces.back().Text += p.Text;
    else
      pieces.push_back(p);
  }
  return pieces;
}

std::string Padded(int value, int width) {
  std::string s = std::to_string(value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  DateParts d = DecodeDate(value);
  TimeParts t = DecodeTime(value);
  std::string out;
  for (const DatePiece& p : ParseDatePattern(pattern)) {
    switch (p.Kind) {
      case DateToken::Literal: out += p.Text; break;
      case DateToken::Year4: out += Padded(d.Year, 4); break;
      // Two-digit year: 2024 prints as "24".
      case DateToken::Year2: out += Padded(d.Year % 100, 2); break;
      case DateToken::Month: out += Padded(d.Month, p.Width); break;
      case DateToken::Day: out += Padded(d.Day, p.Width); break;
      case DateToken::Hour: out += Padded(t.Hour, p.Width); break;
      case DateToken::Minute: out += Padded(t.Minute, p.Width); break;
      case DateToken::Second: out += Padded(t.Second, p.Width); break;
      case DateToken::Milli: out += Padded(t.Millisecond, p.Width); break;
    }
  }
  return out;
}

std::optional<TDateTime> TryStrToDateTime(std::string_view pattern, std::string_view text) {
  std::string_view t = TrimView(text);
  std::vector<DatePiece> pieces = ParseDatePattern(pattern);
  int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0, milli = 0;
  size_t pos = 0;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const DatePiece& p = pieces[k];
    // When the text ends early, parsing succeeds only if no date token remains. For example,
    // "dd/mm/yyyy hh:nn" accepts "31/01/2024", and the missing time stays 00:00.
    if (pos >= t.size()) {
      // The text may stop before a trailing time of day.
      bool onlyTimeLeft = true;
      for (size_t j = k; j < pieces.size(); ++j)
        if (pieces[j].Kind == DateToken::Year4 || pieces[j].Kind == DateToken::Year2 ||
            pieces[j].Kind == DateToken::Month || pieces[j].Kind == DateToken::Day)
          onlyTimeLeft = false;
      if (onlyTimeLeft) break;
      return std::nullopt;
    }
    if (p.Kind == DateToken::Literal) {
      // Literal characters must match exactly, except that a space in the pattern may be absent
      // from the text.
      for (char c : p.Text) {
        if (pos < t.size() && t[pos] == c)
          ++pos;
        else if (c == ' ' )
          continue;
        else
          return std::nullopt;
      }
      continue;
    }
    // Reads up to the token's width but accepts fewer digits, so "1/2/2024" matches "dd/mm/yyyy".
    size_t maxDigits = p.Kind == DateToken::Year4 ? 4 : (p.Kind == DateToken::Milli ? 3 : 2);
    size_t start = pos;
    while (pos < t.size() && pos - start < maxDigits && IsDigit(t[pos])) ++pos;
    if (pos == start) return std::nullopt;
    int v = 0;
    for (size_t j = start; j < pos; ++j) v = v * 10 + (t[j] - '0');
    switch (p.Kind) {
      case DateToken::Year4: year = v; break;
      // Pivot for two-digit years: 49 becomes 2049 and 50 becomes 1950.
      case DateToken::Year2: year = v < 50 ? 2000 + v : 1900 + v; break;
      case DateToken::Month: month = v; break;
      case DateToken::Day: day = v; break;
      case DateToken::Hour: hour = v; break;
      case DateToken::Minute: minute = v; break;
      case DateToken::Second: second = v; break;
      case DateToken::Milli:
        // Scales a fraction of a second by its digit count: "5" gives 500 and "05" gives 50.
        milli = v * (pos - start == 1 ? 100 : pos - start == 2 ? 10 : 1);
        break;
      case DateToken::Literal: break;
    }
  }
  if (pos != t.size()) return std::nullopt;
  // When all three date parts are missing, the result is a time-only value below 1. A partial date
  // is rejected.
  if (year < 0 || month < 0 || day < 0) {
    // A pattern of time only.
    if (year < 0 && month < 0 && day < 0) {
      // Two digits can read up to 99, so ranges are checked here and give nullopt rather than
      // letting EncodeTime throw.
      if (hour > 23 || minute > 59 || second > 59 || milli > 999) return std::nullopt;
      return EncodeTime(hour, minute, second, milli);
    }
    return std::nullopt;
  }
  if (!IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59 || milli > 999) return std::nullopt;
  return EncodeDateTime(year, month, day, hour, minute, second, milli);
}

TDateTime StrToDateTime(std::string_view pattern, std::string_view text) {
  auto v = TryStrToDateTime(pattern, text);
  if (!v) throw EConvertError("'" + std::string(text) + "' is not a valid date");
  return *v;
}

}  // namespace payrun::platform::rtl
