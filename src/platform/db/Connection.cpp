/*
 * Holds one company database connection. It resolves the connect path, opens or creates the file,
 * runs transactions and statements, and caches table layouts. It also keeps the serials that
 * attached datasets consult to decide whether rows they read still hold: FRowsGoneSerial,
 * FChangeSerial and the per-table write counts. Datasets register through AttachDataSet.
 * Disconnect, a rollback, and reads released before a write or transaction boundary all reach
 * them.
 */
#include "platform/db/Connection.h"

#include <algorithm>
#include <filesystem>

#include "platform/db/DataSet.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/Storage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {

namespace fs = std::filesystem;
using rtl::EDatabaseError;

// The default driver is the SQLite one.
TConnection::TConnection() : FDriver(CreateSqliteDriver()) {}

TConnection::TConnection(std::unique_ptr<IDriver> driver) : FDriver(std::move(driver)) {}

// The loop walks a copy of FDataSets, so it holds even if unhooking a dataset changes the list.
TConnection::~TConnection() {
  Disconnect();
  std::vector<TDataSet*> dataSets = FDataSets;
  for (TDataSet* ds : dataSets) ds->SetConnection(nullptr);
}

// The error_code form makes a missing or unreadable path count as "not a folder" instead of
// throwing.
std::string TConnection::DatabaseFileFor(const std::string& connectPath) {
  std::error_code ec;
  if (fs::is_directory(connectPath, ec)) return (fs::path(connectPath) / FolderDatabaseName).string();
  return connectPath;
}

void TConnection::Connect(const std::string& path) {
  FConnectPath = path;
  Connect();
}

// Existence is checked before Open, so Connect never creates a file. A path whose resolved name is
// itself a folder is also refused. The message names the connect path, not the resolved file.
void TConnection::Connect() {
  Disconnect();
  std::error_code ec;
  std::string file = DatabaseFileFor(FConnectPath);
  if (FConnectPath.empty() || !fs::exists(file, ec) || fs::is_directory(file, ec))
    throw EDatabaseError("Company database not found: " + FConnectPath);
  Open(file, false);
}

// Folder form applies when the path is an existing folder or ends with "/". For example,
// "/tmp/new/" becomes "/tmp/new/company.db", and /tmp/new is made first. FConnectPath changes only
// once these checks pass.
void TConnection::Create(const std::string& path) {
  Disconnect();
  std::error_code ec;
  fs::path p(path);
  bool folderForm = fs::is_directory(p, ec) || (!path.empty() && path.back() == '/');
  fs::path file = folderForm ? p / FolderDatabaseName : p;
  if (fs::exists(file, ec)) throw EDatabaseError("Company database already exists: " + file.string());
  fs::path parent = file.parent_path();
  if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) throw EDatabaseError("Cannot create company database " + file.string() + ": " + ec.message());
  }
  FConnectPath = path;
  Open(file.string(), true);
}

// The timeouts go to the driver before it opens, so they hold from the first statement.
void TConnection::Open(const std::string& file, bool create) {
  FDriver->SetBusyTimeout(FBusyTimeout);
  FDriver->SetStatementTimeLimit(FStatementTimeLimit);
  try {
    FDriver->Open(file, create);
  } catch (const EDriverError& e) {
    switch (e.Fault()) {
      case TDriverFault::NotFound:
        throw EDatabaseError("Company database not found: " + FConnectPath);
      case TDriverFault::ReadOnly:
        throw EDatabaseError("Cannot open company database " + file + " for writing: " + e.Message());
      default:
        throw EDatabaseError("Cannot open company database " + file + ": " + e.Message());
    }
  }
  // These are set only after a successful open, so a failed open leaves FDatabaseFile empty, as
  // Disconnect left it.
  FDatabaseFile = file;
  FTables.clear();
  // Another database, or the same one again: nothing read before counts.
  FDataVersion.reset();
  RowsMayHaveGone();
  ++FChangeSerial;
}

// Datasets hear of the disconnect first, while the driver is still open. A failing rollback is
// swallowed so that Close still runs.
void TConnection::Disconnect() {
  for (TDataSet* ds : FDataSets) ds->Disconnecting();
  FTables.clear();
  if (FDriver->IsOpen()) {
    if (FDriver->InTransaction()) {
      try {
        FDriver->Rollback();
      } catch (const EDriverError&) {
      }
    }
    FDriver->Close();
  }
  FDatabaseFile.clear();
}

bool TConnection::Connected() const { return FDriver->IsOpen(); }

IDriver& TConnection::Driver() {
  if (!FDriver->IsOpen()) throw EDatabaseError("Not connected to a company database");
  return *FDriver;
}

void TConnection::SetBusyTimeout(int milliseconds) {
  FBusyTimeout = milliseconds;
  FDriver->SetBusyTimeout(milliseconds);
}

void TConnection::SetStatementTimeLimit(int milliseconds) {
  FStatementTimeLimit = milliseconds;
  FDriver->SetStatementTimeLimit(milliseconds);
}

// The limit is worded in seconds when it divides evenly: 60000 gives "60 s" and 1500 gives "1500
// ms".
void TConnection::RaiseDriverError(const EDriverError& error, const std::string& context) const {
  if (error.Fault() == TDriverFault::Interrupted) {
    int ms = FStatementTimeLimit;
    std::string limit = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
    throw EDatabaseError(context + ": the statement ran longer than the time limit of " + limit +
                         " and was stopped");
  }
  if (error.Fault() == TDriverFault::Busy)
    throw EDatabaseError(context + ": the company database " + FDatabaseFile +
                         " is locked by another process (waited " + std::to_string(FBusyTimeout / 1000) +
                         " s): " + error.Message());
  throw EDatabaseError(context + ": " + error.Message());
}

// The datasets' walks are the only reads left open between calls (every
// other statement is reset when it has been read), so a write need not
// look further; a transaction's start and end reset every statement. Of
// the datasets only those that started a read since the last write have
// one to release.
void TConnection::BeforeWrite() {
  for (size_t i = 0; i < FReading.size(); ++i) FReading[i]->ReleaseReads();
  FReading.clear();
}

void TConnection::EndReads() {
  BeforeWrite();
  if (FDriver->IsOpen()) FDriver->ResetActiveStatements();
}

// Reads are ended before the driver begins, so no statement stays in the middle of its rows across
// the boundary.
void TConnection::BeginTransaction() {
  IDriver& d = Driver();
  if (d.InTransaction()) throw EDatabaseError("A transaction is already active on " + FDatabaseFile);
  EndReads();
  try {
    d.BeginTransaction();
  } catch (const EDriverError& e) {
    RaiseDriverError(e, "Cannot start a transaction");
  }
  // Rows read before may have been changed by another connection in the
  // meantime; when none has committed since the last transaction began,
  // what was read then is still what the database holds.
  const std::optional<std::uint64_t> version = d.DataVersion();
  // When the driver reports no data version, the rows are always treated as possibly changed.
  if (!version || version != FDataVersion) {
    RowsMayHaveGone();
    ++FChangeSerial;
  }
  FDataVersion = version;
}

// If the commit fails and the driver no longer holds a transaction, datasets are told as for a
// rollback before the error is raised.
void TConnection::Commit() {
  IDriver& d = Driver();
  if (!d.InTransaction()) throw EDatabaseError("No transaction is active on " + FDatabaseFile);
  EndReads();
  try {
    d.Commit();
  } catch (const EDriverError& e) {
    if (!d.InTransaction()) TransactionUndone();
    RaiseDriverError(e, "Cannot commit the transaction");
  }
}

// TransactionUndone runs only after a successful rollback, because RaiseDriverError never returns.
void TConnection::Rollback() {
  IDriver& d = Driver();
  if (!d.InTransaction()) throw EDatabaseError("No transaction is active on " + FDatabaseFile);
  EndReads();
  try {
    d.Rollback();
  } catch (const EDriverError& e) {
    RaiseDriverError(e, "Cannot roll back the transaction");
  }
  TransactionUndone();
}

// The key is upper-cased, so "emp" and "EMP" share one counter. A new table starts at zero through
// operator[].
std::uint64_t& TConnection::TableWrites(const std::string& table) { return FTableWrites[rtl::UpperCase(table)]; }

// When a writing statement's tables are unknown, the write cannot go to any table's count, so
// ChangeSerial goes up instead.
void TConnection::StatementWrote(const IStatement& statement) {
  if (statement.ReadOnly()) return;
  RowsMayHaveGone();
  const std::vector<std::string>* tables = statement.WrittenTables();
  if (!tables) {
    ++FChangeSerial;
    return;
  }
  for (const std::string& table : *tables) ++TableWrites(table);
}

// A copy is walked because datasets may detach while they handle the rollback.
void TConnection::TransactionUndone() {
  RowsMayHaveGone();
  ++FChangeSerial;
  // A rollback may undo tables and columns made inside the transaction.
  FTables.clear();
  // What the datasets read inside the transaction may be gone.
  std::vector<TDataSet*> dataSets = FDataSets;
  for (TDataSet* ds : dataSets) ds->RolledBack();
}

bool TConnection::InTransaction() const { return FDriver->IsOpen() && FDriver->InTransaction(); }

std::vector<std::string> TConnection::TableNames() { return Driver().TableNames(); }

bool TConnection::TableExists(std::string_view name) { return Table(name) != nullptr; }

// Only tables that exist are cached. A missing name returns null and asks the driver again on
// every call.
std::shared_ptr<const TTableDescription> TConnection::Table(std::string_view name) {
  std::string key = rtl::UpperCase(StripTableSuffix(name));
  auto it = FTables.find(key);
  if (it != FTables.end()) return it->second;
  std::optional<TTableDescription> d;
  try {
    d = Driver().DescribeTable(StripTableSuffix(name));
  } catch (const EDriverError& e) {
    RaiseDriverError(e, "Cannot read the layout of table " + std::string(name));
  }
  if (!d) return nullptr;
  auto shared = std::make_shared<const TTableDescription>(std::move(*d));
  FTables[key] = shared;
  return shared;
}

// FieldOf captures this, so the context must not outlive the connection. Layout errors become
// "field unknown" rather than aborting the translation.
TSqlContext TConnection::SqlContext() {
  TSqlContext context;
  context.DateFormat = FDateFormat;
  context.FieldOf = [this](const std::string& table, const std::string& field) -> std::optional<TFieldDef> {
    std::shared_ptr<const TTableDescription> t;
    try {
      t = Table(table);
    } catch (const EDatabaseError&) {
      return std::nullopt;
    }
    if (!t) return std::nullopt;
    if (const TFieldDef* f = t->Def.FindField(field)) return *f;
    return std::nullopt;
  };
  return context;
}

// The cache entry is dropped before the change and again afterwards. ChangeSerial rises even when
// nothing turns out to be missing.
TEnsureResult TConnection::EnsureTable(const TTableDef& def) {
  TEnsureResult result;
  IDriver& d = Driver();
  BeforeWrite();
  std::string key = rtl::UpperCase(def.Name);
  FTables.erase(key);
  // A column added changes what a query of every column gives.
  ++FChangeSerial;
  try {
    auto existing = d.DescribeTable(def.Name);
    if (!existing) {
      d.CreateTable(def);
      result.Created = true;
      result.IndexesAdded = static_cast<int>(def.Indexes.size());
      return result;
    }
    for (const TFieldDef& f : def.Fields) {
      if (existing->Def.FindField(f.Name)) continue;
      d.AddColumn(existing->Name, f);
      existing->Def.Fields.push_back(f);  // a field named twice is added once
      ++result.ColumnsAdded;
    }
    for (const TIndexDef& i : def.Indexes) {
      if (existing->Def.FindIndex(i.Name)) continue;
      d.CreateIndex(existing->Name, i);
      ++result.IndexesAdded;
    }
  } catch (const EDriverError& e) {
    FTables.erase(key);
    RaiseDriverError(e, "Cannot create or update table " + def.Name);
  }
  // The entry is dropped again so that the next Table call reads the layout with the added columns
  // and indexes.
  FTables.erase(key);
  return result;
}

// Values bind by the order of each name's first appearance. For ":A ... :B ... :A" there are two
// names, so two values are needed, bound at positions 1 and 2.
std::int64_t TConnection::Execute(std::string_view sql, const std::vector<rtl::Variant>& params) {
  IDriver& d = Driver();
  TSqlContext context = SqlContext();
  TTranslatedSql t = TranslateSql(
      sql, [&d](int n) { return d.ParameterMarker(n); }, false, d.RowIdName(), &context);
  if (params.size() != t.ParamNames.size())
    throw EDatabaseError("The statement has " + std::to_string(t.ParamNames.size()) + " parameters, " +
                         std::to_string(params.size()) + " values given: " + std::string(sql));
  std::unique_ptr<IStatement> stmt;
  try {
    stmt = d.Prepare(t.Sql);
    for (size_t i = 0; i < params.size(); ++i) {
      const std::optional<TFieldDef>& field = t.ParamFields[i];
      BindCell(*stmt, static_cast<int>(i) + 1, ParameterCell(params[i], field ? &*field : nullptr, FDateFormat));
    }
    // Pending reads are released only for writing statements, after binding and before the first
    // step.
    if (!stmt->ReadOnly()) BeforeWrite();
    // Rows the statement yields are stepped through and discarded.
    while (stmt->Step()) {
    }
    std::int64_t changes = stmt->ReadOnly() ? 0 : d.Changes();
    StatementWrote(*stmt);
    FTables.clear();  // the statement may have changed a table's layout
    return changes;
  } catch (const EDriverError& e) {
    // A statement that fails partway may already have written rows, so the serials and counts are
    // still updated before raising.
    if (stmt) StatementWrote(*stmt);  // rows it wrote before it failed may stay
    RaiseDriverError(e, "Cannot run " + std::string(sql));
  }
}

void TConnection::AttachDataSet(TDataSet* dataSet) { FDataSets.push_back(dataSet); }

// Every occurrence of the dataset is removed from both the attached list and the pending-read
// list.
void TConnection::DetachDataSet(TDataSet* dataSet) {
  FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
  FReading.erase(std::remove(FReading.begin(), FReading.end(), dataSet), FReading.end());
}

}  // namespace payrun::platform::db
