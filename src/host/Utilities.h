#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace payrun::host {

using platform::rtl::Currency;
using platform::rtl::TDateTime;

// ---- Rounding -------------------------------------------------------------

// The one rounding to n decimals (n from 0 to 9) of the pay calculation:
// half away from zero, decided on the value printed with 15 significant
// digits, so that 2.675 gives 2.68 and 1.005 gives 1.01; a result within
// 0.00000001 of zero is exactly 0.
double RoundDecimals(double value, int decimals);

// x strictly between -0.00000001 and 0.00000001.
bool IsNearZero(double x);

// ---- Periods --------------------------------------------------------------
// A period is the text "YYYYMM"; "YYYY00" stands for a whole year.

// Year and month non-zero: "YYYYMM" (format 0) or "MMYYYY" (format 1) of
// that month; year 0: empty; month 0: the year followed by "00". Another
// format gives the empty text. A month above 12 raises EConvertError.
std::string PeriodOf(int year, int month, int format = 0);
std::string PeriodOfDate(int format, TDateTime date);
// "YYYYMM" of the date moved by a signed number of calendar months.
std::string ShiftPeriod(int months, TDateTime date);
// The period before: 202401 gives 202312.
std::string PreviousPeriod(std::string_view period);
// First four and characters five and six as numbers; empty gives 0;
// non-digits raise EConvertError naming the text.
int PeriodYear(std::string_view period);
int PeriodMonth(std::string_view period);
// First day at 00:00 and last day at 23:59:59.999 of the period's month.
// A text that is not a valid "YYYYMM" raises EConvertError naming it.
TDateTime PeriodStart(std::string_view period);
TDateTime PeriodEnd(std::string_view period);
// Years from the date's month to the period's month, to four decimals; 0
// when the date is not after day zero. The day of the date is ignored.
Currency YearsSince(std::string_view period, TDateTime date);

// ---- Files and folders ----------------------------------------------------

// Folder of the running program with a trailing "/".
std::string AppFolder();
// Parent folder of the one named by TEMP, with its trailing "/":
// /home/pay/tmp gives /home/pay/; empty when TEMP is not set, blank or relative.
// TMPDIR is not read.
std::string TempBase();
// A folder value with a trailing "/" when it is not blank; blank stays empty.
std::string FolderValue(std::string_view folder);
// Creates the folder and every missing parent; EOSError naming the folder
// that could not be made, with the system's reason.
void ForceDirectories(const std::string& folder);

// Appends "YYYY-MM-DD HH:NN:SS <category> - <message>" to orvik.log in the
// program's folder. A blank category writes nothing. A folder or file that
// cannot be created or written raises EOSError naming the path and the
// reason; a line is written whole or not at all.
void AppendLog(std::string_view category, std::string_view message);
// The same into a given log file.
void AppendLogTo(const std::string& logFile, std::string_view category, std::string_view message);

// ---- Ids and small helpers -----------------------------------------------

// A new unique id: 32 lower-case hex digits, time-ordered, strictly
// increasing within the process and unique across processes.
std::string NewIdText();

inline std::string IfThenText(bool flag, std::string a, std::string b) { return flag ? a : b; }
inline std::int64_t IfThenInt(bool flag, std::int64_t a, std::int64_t b) { return flag ? a : b; }

}  // namespace payrun::host
