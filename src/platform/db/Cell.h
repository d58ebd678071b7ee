#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/Driver.h"

namespace payrun::platform::db {

// One stored value exactly as the database holds it (the storage form of
// Storage.h): null, integer, real, text or bytes. Rows of datasets, key
// values and bound parameters are cells.
struct TCell {
  TStorageClass Kind = TStorageClass::Null;
  std::int64_t Int = 0;
  double Real = 0;
  std::string Text;  // text or bytes

  bool IsNull() const { return Kind == TStorageClass::Null; }
  void SetNull() { Kind = TStorageClass::Null; }
  void SetInteger(std::int64_t v) {
    Kind = TStorageClass::Integer;
    Int = v;
  }
  void SetReal(double v) {
    Kind = TStorageClass::Real;
    Real = v;
  }
  void SetText(std::string_view v) {
    Kind = TStorageClass::Text;
    Text.assign(v.data(), v.size());
  }
  void SetBlob(std::string_view v) {
    Kind = TStorageClass::Blob;
    Text.assign(v.data(), v.size());
  }
  double AsNumber() const { return Kind == TStorageClass::Integer ? static_cast<double>(Int) : Real; }
};

// The order of the database's indexes: null first, then numbers by value,
// then text byte by byte, then bytes. -1, 0 or 1.
int CompareCells(const TCell& a, const TCell& b);
// The same value stored the same way.
bool SameCell(const TCell& a, const TCell& b);

void BindCell(IStatement& stmt, int index, const TCell& cell);
void LoadCell(const IStatement& stmt, int column, TCell& cell);

// A cell as readable text for messages: 'E001', 12.5, NULL.
std::string CellText(const TCell& cell);

}  // namespace payrun::platform::db
