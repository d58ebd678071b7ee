#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Driver.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlDialect.h"
#include "platform/rtl/Variant.h"

namespace payrun::platform::db {

class TDataSet;

// What EnsureTable did to a table.
struct TEnsureResult {
  bool Created = false;
  int ColumnsAdded = 0;
  int IndexesAdded = 0;
};

// The connection to a company database.
//
// Connect path forms:
//   - a file (any name, e.g. "/data/acme/ACME.add" or "/tmp/x/company.db")
//     is the SQLite database file itself;
//   - a folder is the free-table form: its database is the file
//     "company.db" in that folder (FolderDatabaseName).
// Connect never creates anything: a path that does not exist raises
// "Company database not found: <path>"; a file that is not a database, or
// that cannot be opened for writing, raises an error naming the file and the
// engine's reason. Create makes a new, empty database.
//
// The date format (default "dd/mm/yyyy") is what date fields read and write
// as text; the busy timeout (default 30 s) is how long a write waits for
// another process's lock before it fails; the statement time limit (default
// 60 s) is how long one statement may run (one step of a walk, a query's
// whole result) before it is stopped with an error naming it.
//
// Transactions: BeginTransaction takes the write lock at once; Commit makes
// the changes durable; Rollback leaves no trace of them. Writes outside a
// transaction commit one by one. A process that dies leaves the database as
// of its last commit.
//
// Open walks of tables keep the engine's read snapshot, so rows that other
// processes commit show from this connection's next write, transaction or
// Refresh on.
class TConnection {
 public:
  static constexpr const char* FolderDatabaseName = "company.db";

  TConnection();
  explicit TConnection(std::unique_ptr<IDriver> driver);
  ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  void SetConnectPath(const std::string& path) { FConnectPath = path; }
  const std::string& ConnectPath() const { return FConnectPath; }
  // The database file the connect path names (folder form resolved).
  static std::string DatabaseFileFor(const std::string& connectPath);
  const std::string& DatabaseFile() const { return FDatabaseFile; }

  void Connect();
  void Connect(const std::string& path);
  // Creates a new empty database at path (file, or folder form when the
  // path is an existing folder or ends with "/"; missing folders are made)
  // and connects to it. Raises when a database is already there.
  void Create(const std::string& path);
  // Closes every dataset of the connection, then the database.
  void Disconnect();
  bool Connected() const;

  void BeginTransaction();
  // A commit that fails and leaves no transaction (SQLite gives one up
  // when the disk is full or a write fails) tells the datasets as a
  // rollback does before it raises.
  void Commit();
  void Rollback();
  bool InTransaction() const;

  void SetDateFormat(const std::string& format) { FDateFormat = format; }
  const std::string& DateFormat() const { return FDateFormat; }
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const { return FBusyTimeout; }
  // A statement that runs longer than this (one step of it) is stopped with
  // an error naming it; 0 for no limit.
  void SetStatementTimeLimit(int milliseconds);
  int StatementTimeLimit() const { return FStatementTimeLimit; }

  std::vector<std::string> TableNames();
  bool TableExists(std::string_view name);
  // Creates the table with its indexes when it is missing; on an existing
  // table adds the missing columns and indexes and changes nothing else.
  TEnsureResult EnsureTable(const TTableDef& def);

  // Runs one SQL statement of the system's dialect; params bind the
  // ":NAME" parameters in the order of their first appearance. Returns the
  // number of rows changed.
  std::int64_t Execute(std::string_view sql, const std::vector<rtl::Variant>& params = {});

  // ---- for datasets
  IDriver& Driver();
  // The description of a table by name (any case, ".ADT" allowed); null
  // when the database has no such table. Read once and kept.
  std::shared_ptr<const TTableDescription> Table(std::string_view name);
  // What the SQL translation may know: the tables' fields and the date format.
  TSqlContext SqlContext();
  // Called before anything is written: open reads are released so that a
  // write never races a pending read of the same connection.
  void BeforeWrite();
  // BeforeWrite, and no statement of the connection is left in the middle
  // of its rows (so that no read keeps a read transaction open).
  void EndReads();
  // Rows may have been removed (a delete, an SQL statement that writes, a
  // rollback) or changed by another process (outside a transaction, or
  // since it began): a row identifier read before may now name another row.
  void RowsMayHaveGone() { ++FRowsGoneSerial; }
  std::uint64_t RowsGoneSerial() const { return FRowsGoneSerial; }
  // Changes that no table's count of writes tells: another connection's
  // commit, a rollback, a statement whose tables are not known. What was
  // read at a serial and a table's count of writes is what the table
  // holds while both stay and a transaction lasts.
  std::uint64_t ChangeSerial() const { return FChangeSerial; }
  // A statement that may have written: its tables' counts go up, or
  // anything may have changed.
  void StatementWrote(const IStatement& statement);
  // Rows of a table (any case) inserted, changed or deleted through this
  // connection's row writers, counted; the counter stays where it is for
  // as long as the connection lives.
  std::uint64_t& TableWrites(const std::string& table);
  // True when a row read at serial (RowsGoneSerial then) may no longer be
  // the row its identifier names now; writes then check its identity.
  bool RowMayHaveGone(std::uint64_t serial) const { return serial != FRowsGoneSerial || !InTransaction(); }
  // Table descriptions are read again (after a statement that may have
  // changed a layout).
  void ForgetTables() { FTables.clear(); }
  // Raises an EDatabaseError for a driver error, worded for the person at
  // the keyboard ("... is locked by another process ...").
  [[noreturn]] void RaiseDriverError(const EDriverError& error, const std::string& context) const;
  void AttachDataSet(TDataSet* dataSet);
  void DetachDataSet(TDataSet* dataSet);
  // A dataset has a read under way (a walk, a row not yet taken in):
  // the next write releases it, and only the datasets noted.
  void NoteReads(TDataSet* dataSet) { FReading.push_back(dataSet); }

 private:
  void Open(const std::string& file, bool create);
  // What was read inside a transaction that is gone may be gone too.
  void TransactionUndone();

  std::unique_ptr<IDriver> FDriver;
  std::string FConnectPath;
  std::string FDatabaseFile;
  std::string FDateFormat = "dd/mm/yyyy";
  int FBusyTimeout = 30000;
  int FStatementTimeLimit = 60000;
  std::uint64_t FRowsGoneSerial = 1;
  std::uint64_t FChangeSerial = 1;
  std::optional<std::uint64_t> FDataVersion;  // the database's data version when the last transaction began
  std::vector<TDataSet*> FDataSets;
  std::vector<TDataSet*> FReading;  // noted since the last write (once each)
  std::map<std::string, std::shared_ptr<const TTableDescription>> FTables;
  std::unordered_map<std::string, std::uint64_t> FTableWrites;
};

}  // namespace payrun::platform::db
