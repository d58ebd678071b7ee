#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/Schema.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace payrun::platform::db {

class TDataSet;

// One field of a dataset's current row. Reading converts as the classic
// client does:
//   - an empty (null) field reads as "", 0, false and no date (0);
//   - money reads back rounded to four decimals;
//   - a date field as text uses the connection's date format; a date-time
//     adds " hh:nn:ss" when it carries a time, a time field is "hh:nn:ss";
//   - a logical field as text is "True"/"False"; a text field as boolean is
//     true when it starts with T or Y (any case).
// Setting needs the dataset in edit or insert state and converts the other
// way: a number into a text field becomes its text, a boolean "T"/"F", a
// date its text in the date format; text into a number field must be a
// number, into a date field a date ("YYYY-MM-DD" or the date format).
// A value that does not fit (too long, not a number, out of range) raises
// EDatabaseError naming table, field and value and leaves the field as it
// was.
class TField {
 public:
  TField(TDataSet& owner, int index, TFieldDef def);

  const std::string& FieldName() const { return FDef.Name; }
  TFieldType DataType() const { return FDef.Type; }
  int Size() const { return FDef.Size; }
  int Index() const { return FIndex; }
  const TFieldDef& Def() const { return FDef; }
  TDataSet& DataSet() const { return FOwner; }
  // False for a computed column of a query.
  bool CanModify() const;

  bool IsNull() const;
  std::string AsString() const;
  std::int64_t AsInteger() const;
  double AsFloat() const;
  rtl::Currency AsCurrency() const;
  rtl::TDateTime AsDateTime() const;
  bool AsBoolean() const;
  rtl::Variant AsVariant() const;

  void SetAsString(std::string_view value);
  void SetAsInteger(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsCurrency(rtl::Currency value);
  void SetAsDateTime(rtl::TDateTime value);
  void SetAsBoolean(bool value);
  void SetAsVariant(const rtl::Variant& value);
  void Clear();

 private:
  friend class TDataSet;
  TDataSet& FOwner;
  int FIndex;
  TFieldDef FDef;
};

}  // namespace payrun::platform::db
