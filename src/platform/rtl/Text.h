#pragma once

#include <string>
#include <string_view>

namespace payrun::platform::rtl {

// Blanks are the ASCII control characters and the space, as in the classic
// Trim: everything at or below ' ' is removed.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
bool IsBlank(std::string_view text);

// ASCII letter case; other bytes (UTF-8 sequences) are left alone.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view text);

}  // namespace payrun::platform::rtl
