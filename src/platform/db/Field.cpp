/*
 * Reads and writes one field of the owning dataset's current row. Getters fetch the stored cell
 * through the dataset's FieldCell and convert it by the field's declared type, taking a direct
 * path for common cell kinds and otherwise going through FromStorage's variant. Setters only wrap
 * the value in a Variant and hand it to the dataset's WriteField, which converts and checks it.
 * The field holds a reference to its dataset, so it must not outlive it.
 */
#include "platform/db/Field.h"

#include <cmath>

#include "platform/db/DataSet.h"
#include "platform/db/Storage.h"
#include "platform/rtl/Format.h"

namespace payrun::platform::db {

using rtl::Currency;
using rtl::TDateTime;
using rtl::Variant;

TField::TField(TDataSet& owner, int index, TFieldDef def) : FOwner(owner), FIndex(index), FDef(std::move(def)) {}

// Writable only when the dataset allows this particular field and the dataset as a whole can be
// modified.
bool TField::CanModify() const { return FOwner.DoFieldWritable(FIndex) && FOwner.DoCanModify(); }

bool TField::IsNull() const { return FOwner.FieldCell(FIndex).IsNull(); }

std::string TField::AsString() const {
  const TCell& c = FOwner.FieldCell(FIndex);
  if (c.IsNull()) return "";
  switch (FDef.Type) {
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Blob:
      // Text or blob cells in a text-like field come back byte for byte; a number stored in such a
      // field falls through to the variant conversion.
      if (c.Kind == TStorageClass::Text || c.Kind == TStorageClass::Blob) return c.Text;
      break;
    case TFieldType::Date:
    case TFieldType::DateTime:
    case TFieldType::Time: {
      TDateTime d = CellToDateTime(c);
      if (FDef.Type == TFieldType::Time) return rtl::FormatDateTime("hh:nn:ss", d);
      std::string s = rtl::FormatDateTime(FOwner.DateFormat(), d);
      // A date-time whose time part is zero prints as the date alone, so a value at midnight reads
      // without " 00:00:00".
      if (FDef.Type == TFieldType::DateTime && rtl::TimeOf(d) != 0) {
        s += ' ';
        s += rtl::FormatDateTime("hh:nn:ss", d);
      }
      return s;
    }
    case TFieldType::Logical:
      return AsBoolean() ? "True" : "False";
    default:
      break;
  }
  return FromStorage(FDef, c).AsString();
}

std::int64_t TField::AsInteger() const {
  const TCell& c = FOwner.FieldCell(FIndex);
  // Integer cells return directly, except in logical fields, which go through FromStorage so its
  // boolean conversion applies.
  if (c.Kind == TStorageClass::Integer && FDef.Type != TFieldType::Logical) return c.Int;
  if (c.IsNull()) return 0;
  return FromStorage(FDef, c).AsInteger();
}

double TField::AsFloat() const {
  const TCell& c = FOwner.FieldCell(FIndex);
  if (c.IsNull()) return 0;
  if (FDef.Type == TFieldType::Double && c.Kind == TStorageClass::Real) return c.Real;
  // Money reads back rounded to the ten-thousandth, without a variant in between.
  if (FDef.Type == TFieldType::Money && c.Kind == TStorageClass::Real) return Currency::FromDouble(c.Real).ToDouble();
  return FromStorage(FDef, c).AsDouble();
}

Currency TField::AsCurrency() const {
  const TCell& c = FOwner.FieldCell(FIndex);
  if (c.IsNull()) return Currency();
  // Any real cell becomes a Currency directly, whatever the field type, so a double field read as
  // money is rounded the same way.
  if (c.Kind == TStorageClass::Real) return Currency::FromDouble(c.Real);
  return FromStorage(FDef, c).AsCurrency();
}

TDateTime TField::AsDateTime() const {
  const TCell& c = FOwner.FieldCell(FIndex);
  if (c.IsNull()) return rtl::NoDate;
  switch (FDef.Type) {
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
      return CellToDateTime(c);
    case TFieldType::String:
    case TFieldType::Memo: {
      Variant v = FromStorage(FDef, c);
      std::string s = v.AsString();
      // Text is tried first in the stored date form, then in the connection's date format; if
      // neither parses, EConvertError names the text.
      if (auto d = DecodeStoredDateTime(s)) return *d;
      if (auto d = rtl::TryStrToDateTime(FOwner.DateFormat(), s)) return *d;
      throw rtl::EConvertError("'" + s + "' is not a valid date");
    }
    default:
      return FromStorage(FDef, c).AsDateTime();
  }
}

bool TField::AsBoolean() const {
  const TCell& c = FOwner.FieldCell(FIndex);
  if (c.IsNull()) return false;
  switch (FDef.Type) {
    case TFieldType::String:
    case TFieldType::Memo: {
      if (c.Kind != TStorageClass::Text) return c.AsNumber() != 0;
      char first = c.Text.empty() ? ' ' : c.Text[0];
      return first == 'T' || first == 't' || first == 'Y' || first == 'y';
    }
    default:
      return FromStorage(FDef, c).AsBoolean();
  }
}

Variant TField::AsVariant() const { return FromStorage(FDef, FOwner.FieldCell(FIndex)); }

// No conversion happens here: WriteField turns the variant into the field's storage form and
// raises on a misfit.
void TField::SetAsString(std::string_view value) { FOwner.WriteField(FIndex, Variant(std::string(value))); }
void TField::SetAsInteger(std::int64_t value) { FOwner.WriteField(FIndex, Variant(value)); }
void TField::SetAsFloat(double value) { FOwner.WriteField(FIndex, Variant(value)); }
void TField::SetAsCurrency(Currency value) { FOwner.WriteField(FIndex, Variant(value)); }
void TField::SetAsDateTime(TDateTime value) { FOwner.WriteField(FIndex, Variant::FromDate(value)); }
void TField::SetAsBoolean(bool value) { FOwner.WriteField(FIndex, Variant(value)); }
void TField::SetAsVariant(const Variant& value) { FOwner.WriteField(FIndex, value); }
void TField::Clear() { FOwner.WriteField(FIndex, Variant()); }

}  // namespace payrun::platform::db
