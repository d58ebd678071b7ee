#pragma once

#include <string>

namespace payrun::platform::ui {

// Whether a typed number fits an entry pattern of digit places: "9" an
// optional digit, "0" a required one, with at most one point, e.g.
// "999.99" takes up to three digits, optionally a point and up to two
// decimals ("100", "12.5", "0.25"), and refuses signs, letters, a fourth
// whole digit or a third decimal. Blanks around the text are ignored; an
// empty text fits only a pattern with no required digit.
bool FitsNumberPattern(const std::string& pattern, const std::string& text);

}  // namespace payrun::platform::ui
