/*
 * Checks typed text against a number pattern by counting the pattern's digit places on each side
 * of its point and comparing them with the digit counts on each side of the text's point.
 */
#include "platform/ui/EditMask.h"

#include <cctype>

#include "platform/rtl/Text.h"

namespace payrun::platform::ui {

namespace {

struct TPlaces {
  int Max = 0;       // digit places
  int Required = 0;  // of them required ("0")
};

TPlaces CountPlaces(const std::string& part) {
  TPlaces places;
  for (char c : part) {
    // Any character other than 9 or 0 counts no place.
    if (c == '9' || c == '0') ++places.Max;
    if (c == '0') ++places.Required;
  }
  return places;
}

bool AllDigits(const std::string& text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool FitsNumberPattern(const std::string& pattern, const std::string& text) {
  const size_t patternPoint = pattern.find('.');
  const TPlaces whole = CountPlaces(pattern.substr(0, patternPoint));
  const TPlaces decimals =
      patternPoint == std::string::npos ? TPlaces{} : CountPlaces(pattern.substr(patternPoint + 1));

  const std::string typed = rtl::Trim(text);
  const size_t point = typed.find('.');
  // A point in the text is refused when the pattern has none.
  if (point != std::string::npos && patternPoint == std::string::npos) return false;
  const std::string wholePart = typed.substr(0, point);
  const std::string decimalPart = point == std::string::npos ? std::string() : typed.substr(point + 1);
  if (!AllDigits(wholePart) || !AllDigits(decimalPart)) return false;  // also a second point or a sign
  // Empty text fits only when no digit is required; a lone point never fits, since the last test
  // needs the text to be empty.
  if (typed.empty() || typed == ".") return whole.Required == 0 && decimals.Required == 0 && typed.empty();
  const int wholeDigits = static_cast<int>(wholePart.size());
  const int decimalDigits = static_cast<int>(decimalPart.size());
  // For "999.99" and "12.5": two whole digits of at most three, one decimal of at most two, none
  // required, so it fits; "1234" has four whole digits and fails.
  return wholeDigits <= whole.Max && decimalDigits <= decimals.Max && wholeDigits >= whole.Required &&
         decimalDigits >= decimals.Required;
}

}  // namespace payrun::platform::ui
