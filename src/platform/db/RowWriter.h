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
//
// A row identifier alone does not say which row a cursor shows: after a
// delete (by another cursor, or undone by a rollback) SQLite may give the
// same identifier to a new row. Update and Delete therefore also check the
// row's identity: the fields of the table's indexes (all fields but memos
// and blobs when it has none) must still hold the values the cursor read
// (expected, in field order; known says which of them the cursor has).
// When they do not, nothing is written and the error says that the record
// was deleted or changed by another user. Without expected only the row
// identifier is used: the caller knows that no row can have gone since it
// read this one (TConnection::RowMayHaveGone).
class TRowWriter {
 public:
  TRowWriter(TConnection& connection, std::shared_ptr<const TTableDescription> table);
  ~TRowWriter();

  void Update(std::int64_t rowId, const std::vector<TCell>& row, const std::vector<bool>& written,
              const std::vector<TCell>* expected, const std::vector<bool>* known = nullptr);
  // Returns the new row's identifier (also the value of an AutoInc field).
  std::int64_t Insert(const std::vector<TCell>& row, const std::vector<bool>& written);
  void Delete(std::int64_t rowId, const std::vector<TCell>* expected, const std::vector<bool>* known = nullptr);
  // Reads the row with this identifier (all fields, in field order); false
  // when there is none.
  bool Read(std::int64_t rowId, std::vector<TCell>& row);
  // Rows of the table written through the connection so far (by any
  // writer of the table).
  std::uint64_t TableWrites() const { return FTableWrites; }
  // The table description the writer was made for.
  const TTableDescription* Table() const { return FTable.get(); }
  // Position of the AutoInc field that is the row identifier, or -1.
  int RowIdField() const { return FRowIdField; }
  // The fields that identify a row (see above).
  const std::vector<int>& IdentityFields() const { return FIdentity; }
  // True when row holds the identity values of expected (for the known fields).
  bool SameIdentity(const std::vector<TCell>& row, const std::vector<TCell>& expected,
                    const std::vector<bool>* known = nullptr) const;

 private:
  IStatement& Statement(char kind, const std::vector<int>& columns, const std::vector<int>& guard = {});
  // A write that reached other tables (through a trigger) counts there too.
  void OthersWritten(const IStatement& statement);
  void GuardColumns(const std::vector<TCell>* expected, const std::vector<bool>* known);
  [[noreturn]] void Gone(const char* action) const;
  [[noreturn]] void Fail(const EDriverError& e, const char* action, const std::vector<TCell>& row) const;

  TConnection& FConnection;
  std::shared_ptr<const TTableDescription> FTable;
  std::uint64_t& FTableWrites;
  int FRowIdField = -1;
  std::unordered_map<std::string, std::unique_ptr<IStatement>> FStatements;
  std::vector<int> FColumns;
  std::vector<int> FIdentity;
  std::vector<int> FGuard;
};

}  // namespace payrun::platform::db
