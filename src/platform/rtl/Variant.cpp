/*
 * Implements Variant conversions. Each As* method switches on the stored alternative and converts
 * through the Format and Text helpers. Type casts the variant index directly, so the order of
 * TVarType must match the order of FValue's alternatives. Text that does not parse, and numbers
 * outside the int64 range, raise EConvertError. A Boolean converts to -1 or 0 as a number.
 */
#include "platform/rtl/Variant.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::rtl {
namespace {

double TextToNumber(const std::string& text) {
  auto v = TryStrToFloat(text);
  if (!v) throw EConvertError("'" + text + "' is not a valid number");
  return *v;
}

std::int64_t DoubleToInteger(double v) {
  // Bounds are -2^63 inclusive and 2^63 exclusive, and NaN or an infinity also throws.
  if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
    throw EConvertError("'" + FloatToStr(v) + "' is out of the range of an integer");
  // std::nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5
  // gives 2.
  return static_cast<std::int64_t>(std::nearbyint(v));
}

}  // namespace

Variant Variant::FromDate(TDateTime value) {
  Variant v;
  // The DateValue wrapper keeps a date a separate alternative from a plain Double.
  v.FValue = DateValue{value};
  return v;
}

TVarType Variant::Type() const { return static_cast<TVarType>(FValue.index()); }

bool Variant::IsNumeric() const {
  TVarType t = Type();
  return t == TVarType::Integer || t == TVarType::Double || t == TVarType::Currency;
}

std::int64_t Variant::AsInteger() const {
  switch (Type()) {
    case TVarType::Null: return 0;
    case TVarType::Integer: return std::get<std::int64_t>(FValue);
    case TVarType::Boolean: return std::get<bool>(FValue) ? -1 : 0;
    case TVarType::String: {
      const std::string& s = std::get<std::string>(FValue);
      // Integer text is read exactly first. Otherwise the text is read as a float and rounded, so
      // "1e3" gives 1000.
      if (auto i = TryStrToInt(s)) return *i;
      return DoubleToInteger(TextToNumber(s));
    }
    default: return DoubleToInteger(AsDouble());
  }
}

double Variant::AsDouble() const {
  switch (Type()) {
    case TVarType::Null: return 0;
    case TVarType::Integer: return static_cast<double>(std::get<std::int64_t>(FValue));
    case TVarType::Double: return std::get<double>(FValue);
    case TVarType::Currency: return std::get<Currency>(FValue).ToDouble();
    case TVarType::String: return TextToNumber(std::get<std::string>(FValue));
    case TVarType::Boolean: return std::get<bool>(FValue) ? -1 : 0;
    case TVarType::Date: return std::get<DateValue>(FValue).Value;
  }
  return 0;
}

Currency Variant::AsCurrency() const {
  switch (Type()) {
    case TVarType::Currency: return std::get<Currency>(FValue);
    case TVarType::Integer: return Currency::FromInt(std::get<std::int64_t>(FValue));
    default: return Currency::FromDouble(AsDouble());
  }
}

std::string Variant::AsString() const {
  switch (Type()) {
    case TVarType::Null: return "";
    case TVarType::Integer: return IntToStr(std::get<std::int64_t>(FValue));
    case TVarType::Double: return FloatToStr(std::get<double>(FValue));
    case TVarType::Currency: return std::get<Currency>(FValue).ToString();
    case TVarType::String: return std::get<std::string>(FValue);
    case TVarType::Boolean: return std::get<bool>(FValue) ? "True" : "False";
    case TVarType::Date: {
      TDateTime d = std::get<DateValue>(FValue).Value;
      // Values with no time part print as a date only. Otherwise the time is printed to the second
      // and milliseconds are dropped.
      return FormatDateTime(TimeOf(d) == 0 ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss", d);
    }
  }
  return "";
}

bool Variant::AsBoolean() const {
  switch (Type()) {
    case TVarType::Null: return false;
    case TVarType::Boolean: return std::get<bool>(FValue);
    case TVarType::String: {
      const std::string& s = std::get<std::string>(FValue);
      // "true" and "false" match in any case, with surrounding blanks ignored. Any other text must
      // be a number, and non-zero means true.
      if (SameText(Trim(s), "true")) return true;
      if (SameText(Trim(s), "false")) return false;
      auto v = TryStrToFloat(s);
      if (!v) throw EConvertError("'" + s + "' is not a valid boolean value");
      return *v != 0;
    }
    default: return AsDouble() != 0;
  }
}

TDateTime Variant::AsDateTime() const {
  switch (Type()) {
    case TVarType::Null: return NoDate;
    case TVarType::Date: return std::get<DateValue>(FValue).Value;
    case TVarType::String: {
      const std::string& s = std::get<std::string>(FValue);
      if (IsBlank(s)) return NoDate;
      // The time part may be left off the text, so "2024-01-31" is accepted as midnight.
      if (auto d = TryStrToDateTime("yyyy-mm-dd hh:nn:ss.zzz", s)) return *d;
      throw EConvertError("'" + s + "' is not a valid date");
    }
    // Numbers are read as a day count since 1899-12-30.
    default: return AsDouble();
  }
}

bool Variant::operator==(const Variant& other) const {
  // Numeric alternatives compare by value, so Integer 1 equals Double 1.0. Any other pair must
  // hold the same alternative and value, so String "1" differs from Integer 1.
  if (IsNumeric() && other.IsNumeric()) return AsDouble() == other.AsDouble();
  return FValue == other.FValue;
}

const char* VarTypeName(TVarType type) {
  switch (type) {
    case TVarType::Null: return "Null";
    case TVarType::Integer: return "Integer";
    case TVarType::Double: return "Double";
    case TVarType::Currency: return "Currency";
    case TVarType::String: return "String";
    case TVarType::Boolean: return "Boolean";
    case TVarType::Date: return "Date";
  }
  return "?";
}

}  // namespace payrun::platform::rtl
