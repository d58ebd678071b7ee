/*
 * Converts values between the program's Variant form and the cells the database stores, per field
 * type, in both directions. ToStorage normalises an incoming value for a field: it trims strings,
 * checks lengths and integer ranges, writes dates as fixed-layout text and booleans as 0/1.
 * FromStorage reads a cell back into the field's Variant type, whatever storage class the cell
 * holds. ParameterCell builds a query bind value and uses the field's type, when given, so dates
 * match the stored text. The encoders and DecodeStoredDateTime share one text layout, so stored
 * dates round-trip, and the search flag skips the length and range checks.
 */
#include "platform/db/Storage.h"

#include <cmath>
#include <cstdio>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {
namespace {

using rtl::TDateTime;
using rtl::TVarType;
using rtl::Variant;

// Reads exactly n decimal digits starting at pos into value, for example "0917" with n 4 gives
// 917. It returns false if the text is too short or any of those characters is not a digit.
bool Digits(std::string_view t, size_t pos, size_t n, int& value) {
  if (pos + n > t.size()) return false;
  value = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    value = value * 10 + (t[i] - '0');
  }
  return true;
}

// "HH:MM[:SS[.zzz]]" at pos up to the end of the text.
bool ParseTime(std::string_view t, size_t pos, int& h, int& n, int& s, int& z) {
  // Seconds are optional, and a fraction is allowed only after seconds. The fraction must run to
  // the end of the text, so any trailing characters make the parse fail.
  h = n = s = z = 0;
  if (!Digits(t, pos, 2, h) || pos + 2 >= t.size() || t[pos + 2] != ':' || !Digits(t, pos + 3, 2, n)) return false;
  pos += 5;
  if (pos < t.size()) {
    if (t[pos] != ':' || !Digits(t, pos + 1, 2, s)) return false;
    pos += 3;
    if (pos < t.size()) {
      if (t[pos] != '.') return false;
      size_t digits = t.size() - pos - 1;
      if (digits < 1 || digits > 3 || !Digits(t, pos + 1, digits, z)) return false;
      // Scales the fraction to milliseconds: ".5" gives 500, ".05" gives 50 and ".005" gives 5.
      z *= digits == 1 ? 100 : (digits == 2 ? 10 : 1);
    }
  }
  // Only the upper bounds need checking, because the values come from unsigned digit runs.
  return h < 24 && n < 60 && s < 60;
}

// Text that does not parse as a number, and null or blob cells, all count as 0.
double CellNumber(const TCell& c) {
  switch (c.Kind) {
    case TStorageClass::Integer:
      return static_cast<double>(c.Int);
    case TStorageClass::Real:
      return c.Real;
    case TStorageClass::Text:
      return rtl::TryStrToFloat(c.Text).value_or(0);
    default:
      return 0;
  }
}

// The stored layout is tried first on trimmed text, then the caller's dateFormat on the text as
// given. If neither matches, it throws.
TDateTime TextToDate(const std::string& text, std::string_view dateFormat) {
  if (auto d = DecodeStoredDateTime(rtl::Trim(text))) return *d;
  if (auto d = rtl::TryStrToDateTime(dateFormat, text)) return *d;
  throw EStorageError("'" + text + "' is not a valid date");
}

TDateTime ValueToDate(const Variant& v, std::string_view dateFormat) {
  if (v.Type() == TVarType::String) return TextToDate(v.AsString(), dateFormat);
  // Booleans are refused here rather than converted.
  if (v.Type() == TVarType::Boolean) throw EStorageError("a boolean is not a valid date");
  return v.AsDateTime();
}

bool IsBlankText(const Variant& v) { return v.Type() == TVarType::String && rtl::IsBlank(v.AsString()); }

// Conversion errors are rethrown as EStorageError. In search mode the range is not checked, so
// 40000 passes for an Int16 field.
std::int64_t ToInteger(const Variant& v, std::int64_t low, std::int64_t high, bool search) {
  std::int64_t i;
  try {
    i = v.AsInteger();
  } catch (const rtl::EConvertError& e) {
    throw EStorageError(e.Message());
  }
  if (!search && (i < low || i > high))
    throw EStorageError(rtl::IntToStr(i) + " is out of the range " + rtl::IntToStr(low) + " to " + rtl::IntToStr(high));
  return i;
}

}  // namespace

// Counts UTF-8 code points by counting every byte that is not a continuation byte (10xxxxxx). A
// two-byte "é" counts as 1.
std::size_t TextLength(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string EncodeStoredDate(TDateTime value) {
  rtl::DateParts d = rtl::DecodeDate(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
  return buf;
}

std::string EncodeStoredTime(TDateTime value) {
  rtl::TimeParts t = rtl::DecodeTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  return buf;
}

std::string EncodeStoredDateTime(TDateTime value) {
  rtl::DateParts d = rtl::DecodeDate(value);
  rtl::TimeParts t = rtl::DecodeTime(value);
  char buf[48];
  // Milliseconds are always written with three digits, which ParseTime reads back.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.Year, d.Month, d.Day, t.Hour, t.Minute,
                t.Second, t.Millisecond);
  return buf;
}

// Accepts "YYYY-MM-DD" alone, or followed by ' ' or 'T' and a time, or a time alone. Any other
// text, or an impossible date, gives nullopt.
std::optional<TDateTime> DecodeStoredDateTime(std::string_view t) {
  int y, m, d, h, n, s, z;
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
    if (!Digits(t, 0, 4, y) || !Digits(t, 5, 2, m) || !Digits(t, 8, 2, d) || !rtl::IsValidDate(y, m, d))
      return std::nullopt;
    if (t.size() == 10) return rtl::EncodeDate(y, m, d);
    if ((t[10] != ' ' && t[10] != 'T') || !ParseTime(t, 11, h, n, s, z)) return std::nullopt;
    return rtl::EncodeDateTime(y, m, d, h, n, s, z);
  }
  // Time-only text yields a pure time value with no date part.
  if (t.size() >= 5 && t[2] == ':' && ParseTime(t, 0, h, n, s, z)) return rtl::EncodeTime(h, n, s, z);
  return std::nullopt;
}

// Numeric cells are taken as TDateTime values directly. Text that cannot be decoded gives NoDate
// instead of throwing.
TDateTime CellToDateTime(const TCell& cell) {
  switch (cell.Kind) {
    case TStorageClass::Text:
      return DecodeStoredDateTime(cell.Text).value_or(rtl::NoDate);
    case TStorageClass::Integer:
      return static_cast<double>(cell.Int);
    case TStorageClass::Real:
      return cell.Real;
    default:
      return rtl::NoDate;
  }
}

void ToStorage(const TFieldDef& field, const Variant& value, std::string_view dateFormat, TCell& out, bool search) {
  if (value.IsNull()) {
    out.SetNull();
    return;
  }
  switch (field.Type) {
    // A boolean becomes 'T' or 'F'. NoDate becomes empty text, which the blank check below then
    // stores as null.
    case TFieldType::String: {
      std::string s;
      if (value.Type() == TVarType::Boolean)
        s.assign(1, value.AsBoolean() ? 'T' : 'F');
      else if (value.Type() == TVarType::Date)
        s = value.AsDateTime() == rtl::NoDate ? "" : rtl::FormatDateTime(dateFormat, value.AsDateTime());
      else
        s = value.AsString();
      // Fixed-width character semantics: trailing blanks are no part of the value.
      size_t end = s.size();
      while (end > 0 && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
      // Control characters count as trailing blanks too. Text that is blank after trimming is
      // stored as null, not as empty text.
      s.resize(end);
      if (s.empty()) {
        out.SetNull();
        return;
      }
      // Size is counted in characters, not bytes. With Size 3, "abcd" throws, but a search value
      // is never length-checked.
      if (!search && field.Size > 0 && TextLength(s) > static_cast<size_t>(field.Size))
        throw EStorageError("longer than " + std::to_string(field.Size) + " characters");
      out.Kind = TStorageClass::Text;
      out.Text = std::move(s);
      return;
    }
    // Memo text keeps its trailing blanks. Only completely empty text becomes null.
    case TFieldType::Memo: {
      std::string s = value.AsString();
      if (s.empty())
        out.SetNull();
      else
        out.SetText(s);
      return;
    }
    case TFieldType::Blob:
      out.SetBlob(value.AsString());
      return;
    case TFieldType::Money:
    case TFieldType::Double: {
      // Blank text is treated as null, not as a failed number conversion.
      if (IsBlankText(value)) {
        out.SetNull();
        return;
      }
      double d;
      try {
        d = field.Type == TFieldType::Money ? value.AsCurrency().ToDouble() : value.AsDouble();
      } catch (const rtl::EConvertError& e) {
        throw EStorageError(e.Message());
      }
      // NaN and infinity are refused rather than stored.
      if (!std::isfinite(d)) throw EStorageError("not a finite number");
      out.SetReal(d);
      return;
    }
    case TFieldType::Int16:
      if (IsBlankText(value)) return out.SetNull();
      out.SetInteger(ToInteger(value, -32768, 32767, search));
      return;
    case TFieldType::Int32:
    case TFieldType::AutoInc:
      if (IsBlankText(value)) return out.SetNull();
      out.SetInteger(ToInteger(value, -2147483648LL, 2147483647LL, search));
      return;
    case TFieldType::Date:
    case TFieldType::DateTime: {
      if (IsBlankText(value)) return out.SetNull();
      TDateTime d = ValueToDate(value, dateFormat);
      if (d == rtl::NoDate) return out.SetNull();
      if (d < -693593 || d > 2958466) throw EStorageError("out of the range of dates");
      out.SetText(field.Type == TFieldType::Date ? EncodeStoredDate(d) : EncodeStoredDateTime(d));
      return;
    }
    case TFieldType::Time: {
      if (IsBlankText(value)) return out.SetNull();
      // Strings are parsed with the fixed "hh:nn:ss" format whatever dateFormat says. Only the
      // time of day is kept, and the encoding drops milliseconds.
      TDateTime d = ValueToDate(value, "hh:nn:ss");
      out.SetText(EncodeStoredTime(rtl::TimeOf(d)));
      return;
    }
    case TFieldType::Logical: {
      // After trimming, several spellings are accepted in any case. Blank text gives null and any
      // other text throws.
      if (value.Type() == TVarType::String) {
        std::string s = rtl::UpperCase(rtl::Trim(value.AsString()));
        if (s.empty()) return out.SetNull();
        if (s == "T" || s == "TRUE" || s == "Y" || s == "YES" || s == "1") return out.SetInteger(1);
        if (s == "F" || s == "FALSE" || s == "N" || s == "NO" || s == "0") return out.SetInteger(0);
        throw EStorageError("'" + value.AsString() + "' is not a valid boolean value");
      }
      out.SetInteger(value.AsBoolean() ? 1 : 0);
      return;
    }
  }
}

// For Date and DateTime fields, a value that parses is bound as stored text. A DateTime field, or
// a value with a nonzero time, gets the full layout; a Date at midnight gets "YYYY-MM-DD". An
// empty dateFormat falls back to "dd/mm/yyyy".
TCell ParameterCell(const Variant& v, const TFieldDef* field, std::string_view dateFormat) {
  TCell c;
  if (field && !v.IsNull()) {
    switch (field->Type) {
      case TFieldType::Date:
      case TFieldType::DateTime:
        if (v.Type() != TVarType::Boolean) {
          if (IsBlankText(v)) return c;
          try {
            TDateTime d = ValueToDate(v, dateFormat.empty() ? std::string_view("dd/mm/yyyy") : dateFormat);
            if (d == rtl::NoDate) return c;
            bool withTime = field->Type == TFieldType::DateTime || rtl::TimeOf(d) != 0;
            c.SetText(withTime ? EncodeStoredDateTime(d) : EncodeStoredDate(d));
            return c;
          } catch (const rtl::EPayrunError&) {
            // not a date: bound as it is, and it matches no date
          }
        }
        break;
      case TFieldType::Time:
        try {
          // Time values are bound exactly as ToStorage would store them. If that fails, binding
          // falls through to the generic case below.
          return ToStorage(*field, v, dateFormat);
        } catch (const rtl::EPayrunError&) {
        }
        break;
      default:
        break;
    }
  }
  // Generic binding by Variant type. Strings are right-trimmed to match how String fields are
  // stored, and NoDate binds as null.
  switch (v.Type()) {
    case TVarType::Null:
      break;
    case TVarType::Integer:
      c.SetInteger(v.AsInteger());
      break;
    case TVarType::Boolean:
      c.SetInteger(v.AsBoolean() ? 1 : 0);
      break;
    case TVarType::Double:
    case TVarType::Currency:
      c.SetReal(v.AsDouble());
      break;
    case TVarType::Date: {
      TDateTime d = v.AsDateTime();
      if (d == rtl::NoDate) break;
      c.SetText(rtl::TimeOf(d) == 0 ? EncodeStoredDate(d) : EncodeStoredDateTime(d));
      break;
    }
    case TVarType::String:
      c.SetText(rtl::TrimRight(v.AsString()));
      break;
  }
  return c;
}

TCell ToStorage(const TFieldDef& field, const Variant& value, std::string_view dateFormat, bool search) {
  TCell c;
  ToStorage(field, value, dateFormat, c, search);
  return c;
}

// Tolerates a storage class that does not match the field. An Integer cell in a String field gives
// its decimal text, and a Real cell in an integer field is rounded by llround, so 2.5 gives 3.
Variant FromStorage(const TFieldDef& field, const TCell& cell) {
  if (cell.IsNull()) return Variant();
  switch (field.Type) {
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Blob:
      if (cell.Kind == TStorageClass::Integer) return Variant(rtl::IntToStr(cell.Int));
      if (cell.Kind == TStorageClass::Real) return Variant(rtl::FloatToStr(cell.Real));
      return Variant(cell.Text);
    case TFieldType::Money:
      return Variant(rtl::Currency::FromDouble(CellNumber(cell)));
    case TFieldType::Double:
      return Variant(CellNumber(cell));
    case TFieldType::Int16:
    case TFieldType::Int32:
    case TFieldType::AutoInc:
      if (cell.Kind == TStorageClass::Integer) return Variant(cell.Int);
      return Variant(static_cast<std::int64_t>(std::llround(CellNumber(cell))));
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
      return Variant::FromDate(CellToDateTime(cell));
    case TFieldType::Logical:
      // Uses the same spellings as ToStorage, but the text is not trimmed. For numeric cells, any
      // nonzero value is true.
      if (cell.Kind == TStorageClass::Text) {
        std::string s = rtl::UpperCase(cell.Text);
        return Variant(s == "T" || s == "TRUE" || s == "Y" || s == "YES" || s == "1");
      }
      return Variant(CellNumber(cell) != 0);
  }
  // Reached only when field.Type holds a value outside the listed enumerators.
  return Variant();
}

}  // namespace payrun::platform::db
