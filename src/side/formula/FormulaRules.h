#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"

// The rules of the formula window that need no database: the bracket scan
// that puts amounts into a formula text, the split of an advance script
// into lines, the check of a formula's value, the days of a rate formula
// code and the month of a leave year.
namespace payrun::formula {

// Replaces the codes written between brackets by what amountOf gives for
// them. Mode "F" brackets with "<" and ">", mode "T" with "[" and "]"; any
// other mode copies the text. Bracket characters are not copied. A code is
// replaced when the character after its closing bracket is read, or at the
// end of the text, or when another code opens right after it; a code never
// closed is dropped.
std::string TranslateText(std::string_view mode, std::string_view text,
                          const std::function<std::string(const std::string&)>& amountOf);

// The lines of a stored script: "\r\n", "\n" and "\r" end a line; a line
// break at the end starts no further line.
std::vector<std::string> ScriptLines(std::string_view text);

// Empty when the text a formula returned is an amount the engine can take:
// a finite number within the range of money. Otherwise what is wrong with it.
std::string FormulaResultProblem(const std::string& text);

// The days a rate formula code stands for: "1" the work days of the pay
// period, "3" 26, "4" 22, "5" the days of the period's month; any other 0.
double RateCodeDays(std::string_view code, double firstHalfWorkDays, double secondHalfWorkDays,
                    std::string_view period);

// The month of the leave year that starts on leaveYearStart in which the
// period lies, as two digits ("03"; "10" and above as they are).
std::string LeaveMonthIndex(std::string_view period, platform::rtl::TDateTime leaveYearStart);

}  // namespace payrun::formula
