/*
 * Looks up a table definition's fields and indexes by name without regard to letter case,
 * returning the first match or null, and gives each field type its display name.
 */
#include "platform/db/Schema.h"

#include "platform/rtl/Text.h"

namespace payrun::platform::db {

const TFieldDef* TTableDef::FindField(const std::string& name) const {
  for (const TFieldDef& f : Fields)
    if (rtl::SameText(f.Name, name)) return &f;
  return nullptr;
}

const TIndexDef* TTableDef::FindIndex(const std::string& name) const {
  for (const TIndexDef& i : Indexes)
    if (rtl::SameText(i.Name, name)) return &i;
  return nullptr;
}

const char* FieldTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::String: return "String";
    case TFieldType::Money: return "Money";
    case TFieldType::Double: return "Double";
    case TFieldType::Int16: return "Int16";
    case TFieldType::Int32: return "Int32";
    case TFieldType::Date: return "Date";
    case TFieldType::Time: return "Time";
    case TFieldType::DateTime: return "DateTime";
    case TFieldType::Logical: return "Logical";
    case TFieldType::AutoInc: return "AutoInc";
    case TFieldType::Memo: return "Memo";
    case TFieldType::Blob: return "Blob";
  }
  // Reached only for a value outside the enumerators, for example an integer cast to TFieldType.
  return "?";
}

}  // namespace payrun::platform::db
