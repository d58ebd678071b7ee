#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace payrun::platform::db {

// A named parameter (":NAME") of a query. A parameter never set is NULL.
// Its value is bound as it is: text without trailing blanks, numbers,
// booleans as 1/0, dates as "YYYY-MM-DD" (with the time when there is one).
// Values survive a change of the SQL text for names that remain.
class TParam {
 public:
  explicit TParam(std::string name) : FName(std::move(name)) {}

  const std::string& Name() const { return FName; }
  const rtl::Variant& Value() const { return FValue; }
  bool IsNull() const { return FValue.IsNull(); }

  void SetValue(const rtl::Variant& value) { FValue = value; }
  void SetAsString(std::string_view value) { FValue = rtl::Variant(std::string(value)); }
  void SetAsInteger(std::int64_t value) { FValue = rtl::Variant(value); }
  void SetAsFloat(double value) { FValue = rtl::Variant(value); }
  void SetAsCurrency(rtl::Currency value) { FValue = rtl::Variant(value); }
  void SetAsDateTime(rtl::TDateTime value) { FValue = rtl::Variant::FromDate(value); }
  void SetAsBoolean(bool value) { FValue = rtl::Variant(value); }
  void Clear() { FValue = rtl::Variant(); }

  std::string AsString() const { return FValue.AsString(); }
  std::int64_t AsInteger() const { return FValue.AsInteger(); }
  double AsFloat() const { return FValue.AsDouble(); }
  rtl::TDateTime AsDateTime() const { return FValue.AsDateTime(); }

 private:
  std::string FName;
  rtl::Variant FValue;
};

}  // namespace payrun::platform::db
