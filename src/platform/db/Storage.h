#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Cell.h"
#include "platform/db/Schema.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace payrun::platform::db {

// How each field type is held in a cell (the storage form):
//   String   text without trailing blanks, at most Size characters (UTF-8
//            characters); an empty text is null, so "E001  " and "E001" are
//            one key and "" is the empty field
//
// Empty text has one stored form everywhere: NULL. A dataset writes an
// empty (or blank) text as NULL; an SQL parameter or '' literal stored by
// INSERT ... VALUES or UPDATE ... SET becomes NULL, and an equality of a
// column with '' or a parameter is read as "IS" (see SqlDialect.h). So
// "X IS NULL", "X = ''", "X = :P" with P empty, FindKey(''), a range from
// '' and a filter "X = ''" all find the same rows. Text written by other
// programs as '' is not rewritten; such a row is not empty to the client.
//
//   Memo     text as given
//   Money    real rounded to four decimals
//   Double   real
//   Int16, Int32, AutoInc   integer (range checked)
//   Date     text "YYYY-MM-DD"; the date 0 ("no date") is null
//   Time     text "HH:MM:SS"
//   DateTime text "YYYY-MM-DD HH:MM:SS.zzz"; 0 is null
//   Logical  integer 0 or 1
//   Blob     bytes

// Why a value does not fit a field; the dataset adds table and field.
class EStorageError : public rtl::EDatabaseError {
 public:
  using rtl::EDatabaseError::EDatabaseError;
};

// Converts a value into the storage form of a field. Text into a date field
// is read as "YYYY-MM-DD[ HH:NN:SS[.ZZZ]]" or by the date format; text into
// a number field must be a number; a number into a text field becomes its
// text. Raises EStorageError with the reason.
//
// With search, the value is one to look for (a key, a range end, a filter
// or master value), not one to store: a text longer than the field (or a
// whole number out of the field's range) is kept as it is, so that it finds
// nothing equal to it and sorts where it belongs ("not found" is an answer,
// not an error).
void ToStorage(const TFieldDef& field, const rtl::Variant& value, std::string_view dateFormat, TCell& out,
               bool search = false);
TCell ToStorage(const TFieldDef& field, const rtl::Variant& value, std::string_view dateFormat, bool search = false);

// The value of a cell as the field's type: text, integer, money, double,
// date or boolean; null stays null.
rtl::Variant FromStorage(const TFieldDef& field, const TCell& cell);

std::string EncodeStoredDate(rtl::TDateTime value);
std::string EncodeStoredTime(rtl::TDateTime value);
std::string EncodeStoredDateTime(rtl::TDateTime value);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.zzz]" or "HH:MM:SS[.zzz]".
std::optional<rtl::TDateTime> DecodeStoredDateTime(std::string_view text);
// A date cell as a date: text in the stored forms, or a number of days.
rtl::TDateTime CellToDateTime(const TCell& cell);

// A value bound to an SQL parameter: numbers and text as they are (text
// without trailing blanks), booleans 1/0, a date as "YYYY-MM-DD" (with the
// time of day as "YYYY-MM-DD HH:MM:SS.zzz" when it has one; the date 0 is
// null), so that it compares with stored dates. With field (the column the
// parameter is compared with or assigned to), a value for a date column is
// read as a date whatever its form (a date, a number of days, text in the
// stored form or the date format) and given in that column's stored form:
// a date-time column always with the time, so that midnight matches. An
// empty text stays '': the SQL text decides where it is read as NULL.
TCell ParameterCell(const rtl::Variant& value, const TFieldDef* field = nullptr, std::string_view dateFormat = {});

// Number of UTF-8 characters.
std::size_t TextLength(std::string_view text);

}  // namespace payrun::platform::db
