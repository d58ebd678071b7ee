#pragma once

#include <string>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace payrun::engine {

// A field of a catalogue dataset, bound by name once per run and then
// reached without a search by name: the handle keeps the field it found
// and checks in constant time that the dataset still has it (a query that
// is opened again builds new fields, and the handle finds them again).
class TFieldHandle {
 public:
  TFieldHandle(platform::db::TDataSet& dataSet, std::string table, std::string field)
      : FDataSet(&dataSet), FTable(std::move(table)), FField(std::move(field)) {}

  // The field; raises EDatabaseError naming dataset and field when the
  // dataset has no such field.
  platform::db::TField& operator()() {
    if (platform::db::TField* f = Find()) return *f;
    return FDataSet->FieldByName(FField);
  }
  // Null when the dataset (as opened) has no such field.
  platform::db::TField* Find() {
    const auto& fields = FDataSet->Fields();
    if (FCached && FIndex < fields.size() && fields[FIndex].get() == FCached) return FCached;
    FCached = FDataSet->FindField(FField);
    FIndex = FCached ? static_cast<size_t>(FCached->Index()) : 0;
    return FCached;
  }

  // Values of a field the database may lack: empty, 0 or false then.
  std::string AsStringOrEmpty() {
    platform::db::TField* f = Find();
    return f ? f->AsString() : std::string();
  }
  double AsFloatOrZero() {
    platform::db::TField* f = Find();
    return f ? f->AsFloat() : 0.0;
  }
  platform::rtl::Currency AsCurrencyOrZero() {
    platform::db::TField* f = Find();
    return f ? f->AsCurrency() : platform::rtl::Currency();
  }

  const std::string& Table() const { return FTable; }
  const std::string& Field() const { return FField; }
  platform::db::TDataSet& DataSet() const { return *FDataSet; }

 private:
  platform::db::TDataSet* FDataSet;
  std::string FTable;
  std::string FField;
  platform::db::TField* FCached = nullptr;
  size_t FIndex = 0;
};

}  // namespace payrun::engine
