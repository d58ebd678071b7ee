#include "platform/db/SqliteDriver.h"

#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/db/Cell.h"
#include "platform/db/WalVfs.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {
namespace {

using rtl::SameText;
using rtl::UpperCase;

TDriverFault FaultOf(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return TDriverFault::Busy;
    case SQLITE_NOTADB:
      return TDriverFault::NotADatabase;
    case SQLITE_READONLY:
      return TDriverFault::ReadOnly;
    case SQLITE_CANTOPEN:
      return TDriverFault::NotFound;
    case SQLITE_MISUSE:
      return TDriverFault::Misuse;
    case SQLITE_INTERRUPT:
      return TDriverFault::Interrupted;
    case SQLITE_CONSTRAINT:
      if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        return TDriverFault::UniqueViolation;
      return TDriverFault::Constraint;
    default:
      return TDriverFault::General;
  }
}

[[noreturn]] void Fail(int code, const std::string& message) { throw EDriverError(FaultOf(code), message); }

std::string Quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// The statement time limit: each step notes when it started, and SQLite's
// progress handler (called every few thousand virtual machine steps) stops
// a statement that has run past the limit. The coarse clock costs a few
// nanoseconds, so a short step pays nothing noticeable for it.
struct TWatch {
  std::int64_t Start = 0;  // milliseconds
  std::int64_t Limit = 0;  // milliseconds, 0 for none

  static std::int64_t Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  }
  void Begin() { Start = Now(); }
  static int Progress(void* watch) {
    const TWatch& w = *static_cast<const TWatch*>(watch);
    return w.Limit > 0 && Now() - w.Start > w.Limit ? 1 : 0;
  }
};

// Functions whose answer is fixed by their arguments: a result read with
// only these is the same while the tables it reads stay as they are. The
// date functions are not among them ('now'), nor random() or changes().
bool FixedFunction(const char* name) {
  static constexpr const char* fixed[] = {
      "abs",    "avg",    "char",   "coalesce", "count", "format", "glob",   "group_concat", "hex",
      "ifnull", "iif",    "instr",  "length",   "like",  "lower",  "ltrim",  "max",          "min",
      "nullif", "printf", "quote",  "replace",  "round", "rtrim",  "substr", "substring",    "sum",
      "total",  "trim",   "typeof", "unicode",  "upper", "unhex",  "likely", "unlikely"};
  if (!name) return false;
  for (const char* f : fixed)
    if (sqlite3_stricmp(f, name) == 0) return true;
  return false;
}

// What a statement reaches, as its compilation names it: the tables it
// writes (its triggers' statements too), not known when it does anything
// else that changes the database (a schema change, a table of another
// database than the company's); and the tables it reads, not known when
// its result may also depend on something else (the schema, a virtual
// table of the engine's own, a function such as random() or the date).
struct TAccess {
  std::vector<std::string> Tables;
  bool Known = true;
  std::vector<std::string> Reads;
  bool ReadsKnown = true;

  static bool EngineTable(const char* name) {
    return sqlite3_strnicmp(name, "sqlite_", 7) == 0 || sqlite3_strnicmp(name, "pragma_", 7) == 0 ||
           sqlite3_stricmp(name, "dbstat") == 0;
  }

  static int Note(void* self, int action, const char* a1, const char* a2, const char* database, const char*) {
    auto& w = *static_cast<TAccess*>(self);
    switch (action) {
      case SQLITE_INSERT:
      case SQLITE_UPDATE:
      case SQLITE_DELETE:
        if (database == nullptr || std::strcmp(database, "main") != 0 || a1 == nullptr) {
          w.Known = false;
        } else if (std::find(w.Tables.begin(), w.Tables.end(), a1) == w.Tables.end()) {
          w.Tables.emplace_back(a1);
        }
        break;
      case SQLITE_READ:
        // A read of no column names no database: main or temp then.
        if (a1 == nullptr || EngineTable(a1) ||
            (database != nullptr && std::strcmp(database, "main") != 0 && std::strcmp(database, "temp") != 0)) {
          w.ReadsKnown = false;
        } else if (std::find(w.Reads.begin(), w.Reads.end(), a1) == w.Reads.end()) {
          w.Reads.emplace_back(a1);
        }
        break;
      case SQLITE_FUNCTION:
        if (!FixedFunction(a2)) w.ReadsKnown = false;
        break;
      case SQLITE_SELECT:
      case SQLITE_RECURSIVE:
      case SQLITE_TRANSACTION:
      case SQLITE_SAVEPOINT:
        break;
      default:
        w.Known = false;
        w.ReadsKnown = false;
    }
    return SQLITE_OK;
  }
};

class TSqliteStatement;

// The statements stepped since the connection last reset those under way:
// the only ones that can be under way, so that the reset at each
// transaction's start and end looks at a few instead of every statement the
// connection has compiled. Shared with the statements, which may outlive
// the connection's driver.
struct TStepped {
  std::vector<TSqliteStatement*> List;
};

class TSqliteStatement final : public IStatement {
 public:
  TSqliteStatement(sqlite3* db, sqlite3_stmt* stmt, TWatch* watch, std::shared_ptr<TStepped> stepped)
      : FDb(db), FStmt(stmt), FWatch(watch), FStepped(std::move(stepped)) {}
  ~TSqliteStatement() override {
    if (FListed) {
      auto& list = FStepped->List;
      list.erase(std::find(list.begin(), list.end(), this));
    }
    sqlite3_finalize(FStmt);
  }

  // Resets the statement if it is under way and takes it off the list.
  void ResetIfBusy() {
    FListed = false;
    if (sqlite3_stmt_busy(FStmt)) sqlite3_reset(FStmt);
  }

  int ParameterCount() const override { return sqlite3_bind_parameter_count(FStmt); }
  void BindNull(int index) override { Check(sqlite3_bind_null(FStmt, index)); }
  void BindInteger(int index, std::int64_t value) override { Check(sqlite3_bind_int64(FStmt, index, value)); }
  void BindReal(int index, double value) override { Check(sqlite3_bind_double(FStmt, index, value)); }
  void BindText(int index, std::string_view value) override {
    Check(sqlite3_bind_text64(FStmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  void BindBlob(int index, std::string_view value) override {
    Check(sqlite3_bind_blob64(FStmt, index, value.data(), value.size(), SQLITE_TRANSIENT));
  }

  void Bind(int index, const TCell& cell, bool keep) override {
    int rc;
    switch (cell.Kind) {
      case TStorageClass::Null:
        rc = sqlite3_bind_null(FStmt, index);
        break;
      case TStorageClass::Integer:
        rc = sqlite3_bind_int64(FStmt, index, cell.Int);
        break;
      case TStorageClass::Real:
        rc = sqlite3_bind_double(FStmt, index, cell.Real);
        break;
      case TStorageClass::Text:
        rc = sqlite3_bind_text64(FStmt, index, cell.Text.data(), cell.Text.size(),
                                 keep ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      default:
        rc = sqlite3_bind_blob64(FStmt, index, cell.Text.data(), cell.Text.size(),
                                 keep ? SQLITE_STATIC : SQLITE_TRANSIENT);
        break;
    }
    Check(rc);
  }

  // Through the column's value object: one call into SQLite per kind of
  // access instead of one per property.
  void Load(int column, TCell& cell) const override {
    sqlite3_value* v = sqlite3_column_value(FStmt, column);
    switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER:
        cell.SetInteger(sqlite3_value_int64(v));
        break;
      case SQLITE_FLOAT:
        cell.SetReal(sqlite3_value_double(v));
        break;
      case SQLITE_TEXT: {
        const unsigned char* p = sqlite3_value_text(v);
        cell.SetText({reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_value_bytes(v))});
        break;
      }
      case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(v);
        int n = sqlite3_value_bytes(v);
        cell.SetBlob(p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view());
        break;
      }
      default:
        cell.SetNull();
        break;
    }
  }

  bool Step() override {
    if (!FListed) {
      FStepped->List.push_back(this);
      FListed = true;
    }
    FWatch->Begin();
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    std::string message = sqlite3_errmsg(FDb);
    int code = sqlite3_extended_errcode(FDb);
    sqlite3_reset(FStmt);
    Fail(code, message);
  }
  void Reset() override { sqlite3_reset(FStmt); }
  bool Busy() const override { return sqlite3_stmt_busy(FStmt) != 0; }

  int ColumnCount() const override { return sqlite3_column_count(FStmt); }
  TStorageClass ColumnClass(int column) const override {
    switch (sqlite3_column_type(FStmt, column)) {
      case SQLITE_INTEGER:
        return TStorageClass::Integer;
      case SQLITE_FLOAT:
        return TStorageClass::Real;
      case SQLITE_TEXT:
        return TStorageClass::Text;
      case SQLITE_BLOB:
        return TStorageClass::Blob;
      default:
        return TStorageClass::Null;
    }
  }
  std::int64_t ColumnInteger(int column) const override { return sqlite3_column_int64(FStmt, column); }
  double ColumnReal(int column) const override { return sqlite3_column_double(FStmt, column); }
  std::string_view ColumnText(int column) const override {
    const unsigned char* p = sqlite3_column_text(FStmt, column);
    if (!p) return {};
    return {reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(FStmt, column))};
  }
  std::string_view ColumnBlob(int column) const override {
    const void* p = sqlite3_column_blob(FStmt, column);
    if (!p) return {};
    return {static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(FStmt, column))};
  }
  std::string ColumnName(int column) const override { return Str(sqlite3_column_name(FStmt, column)); }
  std::string ColumnDeclaredType(int column) const override { return Str(sqlite3_column_decltype(FStmt, column)); }
  std::string ColumnTableName(int column) const override { return Str(sqlite3_column_table_name(FStmt, column)); }
  std::string ColumnOriginName(int column) const override { return Str(sqlite3_column_origin_name(FStmt, column)); }
  bool ReadOnly() const override { return sqlite3_stmt_readonly(FStmt) != 0; }
  const std::vector<std::string>* WrittenTables() const override { return FWritten ? &*FWritten : nullptr; }
  void SetWrittenTables(std::vector<std::string> tables) { FWritten = std::move(tables); }
  const std::vector<std::string>* ReadTables() const override { return FRead ? &*FRead : nullptr; }
  void SetReadTables(std::vector<std::string> tables) { FRead = std::move(tables); }
  std::string Text() const override { return Str(sqlite3_sql(FStmt)); }

 private:
  static std::string Str(const char* p) { return p ? std::string(p) : std::string(); }
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail(rc, sqlite3_errmsg(FDb));
  }

  sqlite3* FDb;
  sqlite3_stmt* FStmt;
  TWatch* FWatch;
  std::shared_ptr<TStepped> FStepped;
  bool FListed = false;
  std::optional<std::vector<std::string>> FWritten;
  std::optional<std::vector<std::string>> FRead;
};

// SQLite counts every allocation under a process-wide lock unless told
// otherwise before its first use in the process; nothing here reads the
// counts. Once SQLite is in use (a host of the library may use it too) the
// setting is refused and stays as it is.
void KeepNoAllocationStatistics() {
  static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)once;
}

// Copies the log back into the database. A pay run commits once per
// employee, and copying the log back means syncing the log and the
// database: the longest waits of a run. Here a thread of its own, with a
// connection of its own, copies the log back while the run goes on. The
// log starts again from its beginning only when a transaction starts with
// every page of it copied back, which a copy that runs beside the commits
// rarely leaves: once the thread has copied nearly all of it, the
// connection copies the rest itself after a commit (a few pages and two
// short syncs). Should the thread be unable to run, or fall behind, the
// connection copies the log back itself, as SQLite would.
class TCheckpointer {
 public:
  explicit TCheckpointer(std::string file) : FFile(std::move(file)) {}
  ~TCheckpointer() { Stop(); }

  // After a commit of `db` that left `frames` pages in the log.
  void Committed(sqlite3* db, int frames) {
    if (frames < Start) return;
    bool caughtUp;
    {
      // A log of more pages than this one is the one before the log
      // started again.
      std::lock_guard<std::mutex> lock(FMutex);
      caughtUp = FSeenLog <= frames && FCopied >= frames - Rest;
    }
    // A copy under way makes this one give up at once; the next commit
    // tries again.
    if (caughtUp || frames >= Limit || !Wake())
      sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStopping = true;
    }
    FWake.notify_one();
    if (!FThread.joinable()) return;
    // A process forked from the one that started the thread has no such
    // thread to wait for.
    if (getpid() != FOwner) {
      new std::thread(std::move(FThread));  // let go of, never joined
      return;
    }
    FThread.join();
  }

 private:
  static constexpr int Start = 8192;   // pages in the log when copying begins (32 MiB)
  static constexpr int Rest = 512;     // pages the connection copies itself
  static constexpr int Limit = 32768;  // pages the log holds at most (128 MiB)

  // False when the thread cannot run.
  bool Wake() {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFailed || FStopping) return false;
    if (!FThread.joinable()) {
      try {
        FOwner = getpid();
        FThread = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        FFailed = true;
        return false;
      }
    }
    FPending = true;
    FWake.notify_one();
    return true;
  }

  void Run() {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(FFile.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, CompanyVfsName()) ==
                  SQLITE_OK &&
              sqlite3_busy_timeout(db, 5000) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA cache_size=-1024", nullptr, nullptr, nullptr) == SQLITE_OK &&
              // Reading the schema opens the log.
              sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::unique_lock<std::mutex> lock(FMutex);
    if (!ok) FFailed = true;
    while (ok) {
      FWake.wait(lock, [this] { return FPending || FStopping; });
      if (FStopping) break;
      FPending = false;
      lock.unlock();
      int log = 0, copied = 0;
      const bool done = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK;
      lock.lock();
      if (done) {
        FSeenLog = log;
        FCopied = copied;
      }
    }
    lock.unlock();
    sqlite3_close_v2(db);
  }

  const std::string FFile;
  std::thread FThread;
  pid_t FOwner = 0;
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FPending = false;
  bool FStopping = false;
  bool FFailed = false;
  int FSeenLog = 0;  // pages in the log at the thread's last copy
  int FCopied = 0;   // and how many of them were copied back by then
};

int CommitHook(void* checkpointer, sqlite3* db, const char*, int frames) {
  static_cast<TCheckpointer*>(checkpointer)->Committed(db, frames);
  return SQLITE_OK;
}

class TSqliteDriver final : public IDriver {
 public:
  ~TSqliteDriver() override { Close(); }

  void Open(const std::string& file, bool create) override {
    KeepNoAllocationStatistics();
    Close();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!create && !fs::exists(file, ec)) Fail(SQLITE_CANTOPEN, "no such file");
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, CompanyVfsName());
    if (rc != SQLITE_OK) {
      std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      sqlite3_close(db);
      Fail(rc, message);
    }
    FDb = db;
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_timeout(FDb, FBusyTimeout);
    sqlite3_progress_handler(FDb, 4000, &TWatch::Progress, &FWatch);
    try {
      // Reading the schema tells a database from any other file.
      Execute("SELECT count(*) FROM sqlite_master");
      // SQLite opens a file it may not write for reading only; a company
      // database must be writable.
      if (sqlite3_db_readonly(FDb, "main") == 1) Fail(SQLITE_READONLY, sqlite3_errstr(SQLITE_READONLY));
      // Readers never wait for the writer, and a crash leaves the database
      // as of its last commit.
      Execute("PRAGMA journal_mode=WAL");
      Execute("PRAGMA synchronous=NORMAL");
      // Reads go through a page cache large enough for a company's key
      // pages, and below it the operating system's file cache. The file is
      // not mapped into memory: a run grows the file, and each growth would
      // map it again, which cost a large company's run a third of its time.
      Execute("PRAGMA mmap_size=0");
      Execute("PRAGMA cache_size=-32768");
      // A pay run commits once per employee and rewrites the same pages
      // each time: the log is copied back into the database once it holds
      // 8,192 pages (32 MiB) rather than 1,000, so that each page is copied
      // back once for hundreds of commits instead of dozens, and the copy
      // is made beside the run (TCheckpointer).
      // The thread opens the file later, perhaps after the program has
      // changed its working folder: by the full name SQLite opened.
      const char* opened = sqlite3_db_filename(FDb, "main");
      FCheckpointer = std::make_unique<TCheckpointer>(opened && *opened ? opened : file);
      sqlite3_wal_hook(FDb, &CommitHook, FCheckpointer.get());
    } catch (...) {
      Close();
      throw;
    }
  }

  void Close() override {
    // The copying thread lets go of the database first: the connection,
    // the last one, then copies the log back and removes it.
    if (FDb) sqlite3_wal_hook(FDb, nullptr, nullptr);
    FCheckpointer.reset();
    if (FDb) {
      for (sqlite3_stmt*& stmt : FControl) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
      }
      sqlite3_close_v2(FDb);
      FDb = nullptr;
      FStepped = std::make_shared<TStepped>();  // the old statements keep their own
    }
  }
  bool IsOpen() const override { return FDb != nullptr; }
  void SetBusyTimeout(int milliseconds) override {
    FBusyTimeout = milliseconds;
    if (FDb) sqlite3_busy_timeout(FDb, milliseconds);
  }

  void SetStatementTimeLimit(int milliseconds) override { FWatch.Limit = milliseconds; }

  std::unique_ptr<IStatement> Prepare(std::string_view sql) override {
    RequireOpen();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // SQLite names, while it compiles, every table the statement reads
    // and writes (its triggers' statements too).
    TAccess access;
    sqlite3_set_authorizer(FDb, &TAccess::Note, &access);
    int rc = sqlite3_prepare_v3(FDb, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    sqlite3_set_authorizer(FDb, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      int code = sqlite3_extended_errcode(FDb);
      throw EDriverError(FaultOf(code), sqlite3_errmsg(FDb), sqlite3_error_offset(FDb));
    }
    if (!stmt) Fail(SQLITE_MISUSE, "the SQL text holds no statement");
    auto result = std::make_unique<TSqliteStatement>(FDb, stmt, &FWatch, FStepped);
    int foreignKeys = 0;
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_ENABLE_FKEY, -1, &foreignKeys);
    // With foreign keys enforced a write may reach tables through their
    // actions, which are not named.
    if (access.Known && foreignKeys == 0) result->SetWrittenTables(std::move(access.Tables));
    if (access.ReadsKnown) result->SetReadTables(std::move(access.Reads));
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p)
      if (*p != ';' && static_cast<unsigned char>(*p) > ' ')
        Fail(SQLITE_MISUSE, "the SQL text holds more than one statement");
    return result;
  }

  void Execute(std::string_view sql) override {
    RequireOpen();
    std::string text(sql);
    char* error = nullptr;
    FWatch.Begin();
    int rc = sqlite3_exec(FDb, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      std::string message = error ? error : sqlite3_errmsg(FDb);
      sqlite3_free(error);
      Fail(sqlite3_extended_errcode(FDb), message);
    }
  }

  // IMMEDIATE takes the write lock at the start (waiting up to the busy
  // timeout), so a transaction never fails half way for want of the lock.
  void BeginTransaction() override { Control(0, "BEGIN IMMEDIATE"); }
  void Commit() override { Control(1, "COMMIT"); }
  void Rollback() override { Control(2, "ROLLBACK"); }
  // Commits of this connection leave the number as it is.
  std::optional<std::uint64_t> DataVersion() override {
    RequireOpen();
    sqlite3_stmt*& stmt = FControl[3];
    if (!stmt && sqlite3_prepare_v2(FDb, "PRAGMA data_version", -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<std::uint64_t> version;
    if (sqlite3_step(stmt) == SQLITE_ROW) version = static_cast<std::uint64_t>(sqlite3_column_int64(stmt, 0));
    sqlite3_reset(stmt);
    return version;
  }
  bool InTransaction() const override { return FDb && sqlite3_get_autocommit(FDb) == 0; }

  std::int64_t LastInsertId() const override { return sqlite3_last_insert_rowid(FDb); }
  std::int64_t Changes() const override { return sqlite3_changes64(FDb); }
  std::string ErrorText() const override { return FDb ? sqlite3_errmsg(FDb) : ""; }
  void ResetActiveStatements() override {
    if (!FDb) return;
    std::vector<TSqliteStatement*>& list = FStepped->List;
    for (TSqliteStatement* s : list) s->ResetIfBusy();
    list.clear();
  }

  std::string QuoteIdentifier(std::string_view name) const override { return Quote(name); }
  std::string RowIdName() const override { return "rowid"; }
  std::string ParameterMarker(int index) const override {
    std::string marker(1, '?');
    marker += std::to_string(index);
    return marker;
  }

  TFieldDef FieldFromDeclaredType(const std::string& name, const std::string& declaredType) const override {
    return SqliteFieldFromDeclaredType(name, declaredType);
  }

  std::vector<std::string> TableNames() override {
    std::vector<std::string> names;
    auto stmt = Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name");
    while (stmt->Step()) names.emplace_back(stmt->ColumnText(0));
    return names;
  }

  bool HasTriggers(std::string_view table) override {
    // A connection's temporary triggers fire on the company's tables too.
    auto find = Prepare(
        "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE "
        "UNION ALL SELECT 1 FROM sqlite_temp_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE");
    find->BindText(1, table);
    return find->Step();
  }

  std::optional<TTableDescription> DescribeTable(std::string_view name) override {
    auto find = Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    find->BindText(1, name);
    if (!find->Step()) return std::nullopt;
    TTableDescription d;
    d.Name = std::string(find->ColumnText(0));
    d.Def.Name = d.Name;

    auto cols = Prepare("SELECT name, type, pk, dflt_value FROM pragma_table_info(?1) ORDER BY cid");
    cols->BindText(1, d.Name);
    int pkCount = 0;
    int pkColumn = -1;
    std::vector<std::string> types;
    while (cols->Step()) {
      std::string colName(cols->ColumnText(0));
      std::string type(cols->ColumnText(1));
      if (cols->ColumnClass(3) != TStorageClass::Null) d.FillsColumns = true;
      if (cols->ColumnInteger(2) > 0) {
        ++pkCount;
        pkColumn = static_cast<int>(d.Def.Fields.size());
      }
      d.Def.Fields.push_back(SqliteFieldFromDeclaredType(colName, type));
      types.push_back(UpperCase(rtl::Trim(type)));
    }
    auto generated = Prepare("SELECT 1 FROM pragma_table_xinfo(?1) WHERE hidden <> 0");
    generated->BindText(1, d.Name);
    if (generated->Step()) d.FillsColumns = true;
    // A single INTEGER PRIMARY KEY column is the row identifier itself.
    if (pkCount == 1 && types[pkColumn] == "INTEGER") {
      d.Def.Fields[pkColumn].Type = TFieldType::AutoInc;
      d.HasRowIdAlias = true;
    }

    auto list = Prepare("SELECT name, \"unique\", partial FROM pragma_index_list(?1) ORDER BY seq DESC");
    list->BindText(1, d.Name);
    auto info = Prepare("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
    std::string prefix = d.Name + "$";
    while (list->Step()) {
      TIndexDef index;
      std::string sqlName(list->ColumnText(0));
      index.Name = rtl::StartsText(prefix, sqlName) ? sqlName.substr(prefix.size()) : sqlName;
      // A partial index is unique only among the rows it holds.
      index.Unique = list->ColumnInteger(1) != 0 && list->ColumnInteger(2) == 0;
      info->Reset();
      info->BindText(1, sqlName);
      bool expression = false;
      while (info->Step()) {
        if (info->ColumnClass(0) == TStorageClass::Null) expression = true;
        index.Fields.emplace_back(info->ColumnText(0));
      }
      if (!expression && !index.Fields.empty()) d.Def.Indexes.push_back(std::move(index));
    }
    return d;
  }

  void CreateTable(const TTableDef& def) override {
    std::string sql = "CREATE TABLE " + Quote(def.Name) + " (";
    bool first = true;
    bool haveRowId = false;
    std::vector<std::string> seen;
    for (const TFieldDef& f : def.Fields) {
      bool duplicate = false;
      for (const std::string& s : seen) duplicate = duplicate || SameText(s, f.Name);
      if (duplicate) continue;
      seen.push_back(f.Name);
      bool rowIdAlias = f.Type == TFieldType::AutoInc && !haveRowId;
      haveRowId = haveRowId || rowIdAlias;
      sql += (first ? "" : ", ") + Quote(f.Name) + " " + SqliteDeclaredType(f, rowIdAlias);
      first = false;
    }
    sql += ")";
    Execute(sql);
    for (const TIndexDef& index : def.Indexes) CreateIndex(def.Name, index);
  }

  void AddColumn(std::string_view table, const TFieldDef& field) override {
    Execute("ALTER TABLE " + Quote(table) + " ADD COLUMN " + Quote(field.Name) + " " +
            SqliteDeclaredType(field, false));
  }

  void CreateIndex(std::string_view table, const TIndexDef& index) override {
    std::string sql = std::string(index.Unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      Quote(std::string(table) + "$" + index.Name) + " ON " + Quote(table) + " (";
    for (size_t i = 0; i < index.Fields.size(); ++i) sql += (i ? ", " : "") + Quote(index.Fields[i]);
    sql += ")";
    Execute(sql);
  }

  std::vector<std::string> UniqueViolationFields(const std::string& message) const override {
    // "UNIQUE constraint failed: T.A, T.B"
    std::vector<std::string> fields;
    auto colon = message.find(':');
    if (colon == std::string::npos) return fields;
    std::string rest = message.substr(colon + 1);
    size_t pos = 0;
    while (pos < rest.size()) {
      size_t comma = rest.find(',', pos);
      std::string item = rtl::Trim(rest.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
      auto dot = item.rfind('.');
      fields.push_back(dot == std::string::npos ? item : item.substr(dot + 1));
      if (comma == std::string::npos) break;
      pos = comma + 1;
    }
    return fields;
  }

 private:
  void RequireOpen() const {
    if (!FDb) Fail(SQLITE_MISUSE, "the database is not open");
  }

  // A transaction's start and end, compiled once: a run starts and ends
  // one per employee.
  void Control(int which, const char* sql) {
    RequireOpen();
    sqlite3_stmt*& stmt = FControl[which];
    if (!stmt && sqlite3_prepare_v2(FDb, sql, -1, &stmt, nullptr) != SQLITE_OK)
      Fail(sqlite3_extended_errcode(FDb), sqlite3_errmsg(FDb));
    FWatch.Begin();
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      const int code = sqlite3_extended_errcode(FDb);
      const std::string message = sqlite3_errmsg(FDb);
      sqlite3_reset(stmt);
      Fail(code, message);
    }
    sqlite3_reset(stmt);
  }

  sqlite3* FDb = nullptr;
  std::unique_ptr<TCheckpointer> FCheckpointer;
  int FBusyTimeout = 30000;
  TWatch FWatch;
  std::shared_ptr<TStepped> FStepped = std::make_shared<TStepped>();
  sqlite3_stmt* FControl[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace

std::unique_ptr<IDriver> CreateSqliteDriver() { return std::make_unique<TSqliteDriver>(); }

std::string SqliteDeclaredType(const TFieldDef& field, bool rowIdAlias) {
  switch (field.Type) {
    case TFieldType::String:
      return field.Size > 0 ? "CHAR(" + std::to_string(field.Size) + ")" : "VARCHAR";
    case TFieldType::Memo:
      return "TEXT";
    case TFieldType::Money:
      return "MONEY REAL";
    case TFieldType::Double:
      return "DOUBLE";
    case TFieldType::Int16:
      return "SMALLINT";
    case TFieldType::Int32:
      return "INTEGER";
    case TFieldType::AutoInc:
      return rowIdAlias ? "INTEGER PRIMARY KEY" : "INTEGER";
    case TFieldType::Date:
      return "DATE";
    case TFieldType::Time:
      return "TIME";
    case TFieldType::DateTime:
      return "TIMESTAMP";
    case TFieldType::Logical:
      return "LOGICAL";
    case TFieldType::Blob:
      return "BLOB";
  }
  return "BLOB";
}

TFieldDef SqliteFieldFromDeclaredType(const std::string& name, const std::string& declaredType) {
  TFieldDef f;
  f.Name = name;
  std::string t = UpperCase(declaredType);
  auto has = [&](const char* word) { return t.find(word) != std::string::npos; };
  auto width = [&]() {
    auto open = t.find('(');
    if (open == std::string::npos) return 0;
    int n = 0;
    for (size_t i = open + 1; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) n = n * 10 + (t[i] - '0');
    return n;
  };
  if (has("MONEY") || has("CURRENCY") || has("DECIMAL") || has("NUMERIC"))
    f.Type = TFieldType::Money;
  else if (has("BOOL") || has("LOGICAL"))
    f.Type = TFieldType::Logical;
  else if (has("TIMESTAMP") || has("DATETIME"))
    f.Type = TFieldType::DateTime;
  else if (has("DATE"))
    f.Type = TFieldType::Date;
  else if (has("TIME"))
    f.Type = TFieldType::Time;
  else if (has("CHAR")) {
    f.Type = TFieldType::String;
    f.Size = width();
  } else if (has("TEXT") || has("CLOB") || has("MEMO"))
    f.Type = TFieldType::Memo;
  else if (has("BLOB") || has("BINARY"))
    f.Type = TFieldType::Blob;
  else if (has("SMALLINT") || has("TINYINT") || has("SHORT"))
    f.Type = TFieldType::Int16;
  else if (has("INT"))
    f.Type = TFieldType::Int32;
  else if (has("REAL") || has("FLOA") || has("DOUB"))
    f.Type = TFieldType::Double;
  else if (t.empty())
    f.Type = TFieldType::String;
  else
    f.Type = TFieldType::Double;
  return f;
}

}  // namespace payrun::platform::db
