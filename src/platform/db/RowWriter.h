#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/Cell.h"
#include "platform/db/Driver.h"

namespace payrun::platform::db {

class TConnection;

// Writes rows of one table by row identifier, with one compiled statement
// per set of written columns (kept for the life of the writer). A row is
// given as cells in the table's field order with a flag per field that says
// whether it is written. Errors name the table and, for a duplicate key,
// the index, its fields and their values; nothing is written then.
class TRowWriter {
 public:
  TRowWriter(TConnection& connection, std::shared_ptr<const TTableDescription> table);
  ~TRowWriter();

  void Update(std::int64_t rowId, const std::vector<TCell>& row, const std::vector<bool>& written);
  // Returns the new row's identifier (also the value of an AutoInc field).
  std::int64_t Insert(const std::vector<TCell>& row, const std::vector<bool>& written);
  void Delete(std::int64_t rowId);
  // Position of the AutoInc field that is the row identifier, or -1.
  int RowIdField() const { return FRowIdField; }

 private:
  IStatement& Statement(char kind, const std::vector<int>& columns);
  [[noreturn]] void Fail(const EDriverError& e, const char* action, const std::vector<TCell>& row) const;

  TConnection& FConnection;
  std::shared_ptr<const TTableDescription> FTable;
  int FRowIdField = -1;
  std::unordered_map<std::string, std::unique_ptr<IStatement>> FStatements;
  std::vector<int> FColumns;
};

}  // namespace payrun::platform::db
