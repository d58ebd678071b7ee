/*
 * Rules of the formula window that need no database: bracket substitution in formulas, line
 * splitting of stored scripts, the check of a script's result, and the day counts and month index
 * taken from a period.
 */
#include "side/formula/FormulaRules.h"

#include <cmath>
#include <optional>

#include "host/Utilities.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::formula {

namespace rtl = platform::rtl;

std::string TranslateText(std::string_view mode, std::string_view text,
                          const std::function<std::string(const std::string&)>& amountOf) {
  // Any other mode leaves both brackets NUL, so the checks below never match and the text is
  // copied unchanged.
  char open = '\0', close = '\0';
  if (mode == "F") {
    open = '<';
    close = '>';
  } else if (mode == "T") {
    open = '[';
    close = ']';
  }
  enum class TState { Plain, InToken, Closed };
  TState state = TState::Plain;
  std::string token;
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // An open bracket inside a code only keeps scanning without clearing the token, so "<A<B>"
    // looks up "AB".
    if (open != '\0' && c == open) {
      // A code that opens right after another one closed: the first is
      // replaced now, so two codes never run together into one.
      if (state == TState::Closed) {
        out += amountOf(token);
        token.clear();
      }
      state = TState::InToken;
      continue;
    }
    if (close != '\0' && c == close) {
      state = TState::Closed;
      continue;
    }
    switch (state) {
      case TState::InToken:
        token += c;
        break;
      case TState::Closed:
        out += amountOf(token);
        out += c;
        token.clear();
        state = TState::Plain;
        break;
      case TState::Plain:
        out += c;
        break;
    }
  }
  // A code closed by the last character is replaced here; one still open at the end is dropped
  // with its token.
  if (state == TState::Closed) out += amountOf(token);
  return out;
}

std::vector<std::string> ScriptLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // "\r\n" counts as one break, so "a\r\nb" gives two lines, not three with an empty one.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// The largest amount money holds, in whole ringgit.
constexpr double MaxAmount = 922337203685477.0;

std::string FormulaResultProblem(const std::string& text) {
  const std::string trimmed = rtl::Trim(text);
  if (trimmed.empty()) return "the formula gave no value";
  // Messages show at most 40 characters of the value, followed by "...".
  const std::string shown = trimmed.size() > 40 ? trimmed.substr(0, 40) + "..." : trimmed;
  const std::optional<double> value = rtl::TryStrToFloat(trimmed);
  if (!value) return "the formula gave '" + shown + "', which is not a number";
  if (!std::isfinite(*value) || std::fabs(*value) > MaxAmount)
    return "the formula gave " + shown + ", which is outside the range of an amount";
  return "";
}

double RateCodeDays(std::string_view code, double firstHalfWorkDays, double secondHalfWorkDays,
                    std::string_view period) {
  const std::string c = rtl::Trim(code);
  if (c == "1") return firstHalfWorkDays + secondHalfWorkDays;
  if (c == "3") return 26;
  if (c == "4") return 22;
  if (c == "5") return rtl::DaysInMonth(host::PeriodYear(period), host::PeriodMonth(period));
  return 0;
}

std::string LeaveMonthIndex(std::string_view period, rtl::TDateTime leaveYearStart) {
  const rtl::DateParts start = rtl::DecodeDate(leaveYearStart);
  // Months are counted from the leave year's start, the first month being 1: a March start and a
  // May period of the same year give 3, shown "03"; an earlier period gives "00" or "-1".
  const int index = (12 * host::PeriodYear(period) + host::PeriodMonth(period)) - (12 * start.Year + start.Month) + 1;
  std::string text = std::to_string(index);
  if (index >= 0 && index < 10) text = "0" + text;
  return text;
}

}  // namespace payrun::formula
