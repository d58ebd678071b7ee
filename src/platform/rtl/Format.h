#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

namespace payrun::platform::rtl {

// Numbers as text. The decimal separator is always "." and the thousands
// separator ",", whatever the machine's locale.

// General format with up to 15 significant digits and no trailing zeros:
// 86.6666666666667, 0.1, 1E15, 1E-6.
std::string FloatToStr(double value);
std::string IntToStr(std::int64_t value);

// Number patterns of digit placeholders: "0" (a digit, always shown), "#"
// (a digit, shown when significant), "." (decimal point), "," anywhere in the
// integer part (thousands separators), quoted literals and up to three
// sections "positive;negative;zero". The value is rounded half away from
// zero on its 15-significant-digit decimal form: FormatFloat("0.00", 2.675)
// is "2.68". Examples: "0.00", "#0.00", "#,##0.00", "0.000000", "0.0".
std::string FormatFloat(std::string_view pattern, double value);

// Text to number. Blanks around the number are allowed; anything else raises
// EConvertError naming the text: "'abc' is not a valid floating point value",
// "'1.5' is not a valid integer value".
double StrToFloat(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text);
std::int64_t StrToInt(std::string_view text);
std::optional<std::int64_t> TryStrToInt(std::string_view text);

// Dates as text by a pattern of letter-case-insensitive tokens: "yyyy" or
// "ccyy" (four-digit year), "yy", "mm"/"m" (month; minutes right after an
// hour token), "dd"/"d", "hh"/"h", "nn"/"n" (minutes), "ss"/"s", "zzz"/"z";
// anything else is copied. "dd/mm/yyyy", "MM/DD/CCYY",
// "YYYY-MM-DD HH:NN:SS".
std::string FormatDateTime(std::string_view pattern, TDateTime value);
// The reverse: reads the numbers in the order of the pattern's tokens.
// Raises EConvertError "'31/02/2024' is not a valid date" when the text does
// not match or names a day that does not exist.
TDateTime StrToDateTime(std::string_view pattern, std::string_view text);
std::optional<TDateTime> TryStrToDateTime(std::string_view pattern, std::string_view text);

}  // namespace payrun::platform::rtl
