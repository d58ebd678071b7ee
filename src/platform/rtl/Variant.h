#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace payrun::platform::rtl {

enum class TVarType { Null, Integer, Double, Currency, String, Boolean, Date };

// A value of one of the kinds that fields, settings and formulas hold, with
// the usual conversions between them:
// - null reads as 0, "", false and no date;
// - numbers convert to each other (to integer rounding half to even, to money
//   rounding to four decimals), to text with up to 15 significant digits, to
//   boolean as "not zero";
// - text converts to a number when it is one ("'abc' is not a valid number"
//   otherwise), to boolean from "True"/"False" (any letter case) or a number,
//   to a date from "YYYY-MM-DD" with an optional time;
// - booleans are -1 and 0 as numbers and "True"/"False" as text;
// - dates are their day count as numbers and "YYYY-MM-DD" (with
//   " HH:NN:SS" when they carry a time) as text.
class Variant {
 public:
  Variant() = default;
  Variant(std::int64_t v) : FValue(v) {}
  Variant(int v) : FValue(static_cast<std::int64_t>(v)) {}
  Variant(double v) : FValue(v) {}
  Variant(Currency v) : FValue(v) {}
  Variant(std::string v) : FValue(std::move(v)) {}
  Variant(const char* v) : FValue(std::string(v)) {}
  Variant(bool v) : FValue(v) {}
  static Variant Null() { return Variant(); }
  static Variant FromDate(TDateTime value);

  TVarType Type() const;
  bool IsNull() const { return Type() == TVarType::Null; }
  bool IsNumeric() const;  // integer, double or money

  std::int64_t AsInteger() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  std::string AsString() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;

  // Same type and value; numbers of different kinds compare by value.
  bool operator==(const Variant& other) const;

 private:
  struct DateValue {
    TDateTime Value;
    bool operator==(const DateValue&) const = default;
  };
  std::variant<std::monostate, std::int64_t, double, Currency, std::string, bool, DateValue> FValue;
};

const char* VarTypeName(TVarType type);

}  // namespace payrun::platform::rtl
