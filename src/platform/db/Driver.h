#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Schema.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::platform::db {

// The narrow seam between the datasets and a database engine. Datasets and
// the connection talk only to these two interfaces; an engine (SQLite today)
// implements them in one source file. Everything engine-specific lives
// behind it: how values are stored per field type, how a table is described
// and created, the name of the row identifier and the parameter marker.

struct TCell;

// Storage class of a value as the engine hands it back.
enum class TStorageClass { Null, Integer, Real, Text, Blob };

// What went wrong, for the few faults the client treats differently.
enum class TDriverFault {
  General,
  NotFound,
  NotADatabase,
  ReadOnly,
  Busy,
  UniqueViolation,
  Constraint,
  Misuse,
  Interrupted  // ran past the statement time limit
};

class EDriverError : public rtl::EDatabaseError {
 public:
  // offset: where in the statement text the engine stopped (bytes from its
  // start), -1 when it does not say.
  EDriverError(TDriverFault fault, const std::string& message, int offset = -1)
      : rtl::EDatabaseError(message), FFault(fault), FOffset(offset) {}
  TDriverFault Fault() const { return FFault; }
  int Offset() const { return FOffset; }

 private:
  TDriverFault FFault;
  int FOffset;
};

// One compiled statement. Parameters are numbered from 1, columns from 0.
// Text handed back by ColumnText/ColumnBlob stays valid until the next
// Step, Reset or column call of another type on the same column.
class IStatement {
 public:
  virtual ~IStatement() = default;

  virtual int ParameterCount() const = 0;
  virtual void BindNull(int index) = 0;
  virtual void BindInteger(int index, std::int64_t value) = 0;
  virtual void BindReal(int index, double value) = 0;
  virtual void BindText(int index, std::string_view value) = 0;
  virtual void BindBlob(int index, std::string_view value) = 0;
  // Binds a cell. With keep, text is not copied: the cell must stay as it
  // is until the statement is bound again or destroyed.
  virtual void Bind(int index, const TCell& cell, bool keep) = 0;

  // Runs to the next row: true when a row is available, false when done.
  virtual bool Step() = 0;
  // Back to before the first row; bindings are kept.
  virtual void Reset() = 0;
  // True between a Step that produced a row and the next Reset.
  virtual bool Busy() const = 0;

  virtual int ColumnCount() const = 0;
  virtual TStorageClass ColumnClass(int column) const = 0;
  virtual std::int64_t ColumnInteger(int column) const = 0;
  virtual double ColumnReal(int column) const = 0;
  virtual std::string_view ColumnText(int column) const = 0;
  virtual std::string_view ColumnBlob(int column) const = 0;
  // The column of the current row into a cell.
  virtual void Load(int column, TCell& cell) const = 0;
  virtual std::string ColumnName(int column) const = 0;
  // The declared type of the table column a result column comes from, or
  // empty for an expression.
  virtual std::string ColumnDeclaredType(int column) const = 0;
  // The table and column a result column comes from (empty for an expression).
  virtual std::string ColumnTableName(int column) const = 0;
  virtual std::string ColumnOriginName(int column) const = 0;

  // True when the statement does not change the database.
  virtual bool ReadOnly() const = 0;
  // The tables whose rows the statement inserts, changes or deletes (what
  // it sets off included); null when that is not known.
  virtual const std::vector<std::string>* WrittenTables() const { return nullptr; }
  // The tables whose rows the statement reads: while none of them changes
  // (nor the schema), it gives the same rows for the same parameters. Null
  // when its result may depend on anything else (a function such as the
  // date or random(), a table of the engine's own).
  virtual const std::vector<std::string>* ReadTables() const { return nullptr; }
  virtual std::string Text() const = 0;
};

// A table as the engine describes it: fields with their types and widths as
// declared, and its indexes by their names in the table definitions.
struct TTableDescription {
  std::string Name;  // as stored
  TTableDef Def;
  bool HasRowIdAlias = false;  // an AutoInc field is the row identifier
  // Some column gets a value the writer did not give it (a declared
  // default, a generated column).
  bool FillsColumns = false;
};

class IDriver {
 public:
  virtual ~IDriver() = default;

  // Opens an existing database (create = false) or creates a new one.
  // Raises EDriverError: NotFound, NotADatabase, ReadOnly or General.
  virtual void Open(const std::string& file, bool create) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void SetBusyTimeout(int milliseconds) = 0;
  // A single step of a statement (or an Execute) that runs longer than this
  // is stopped with an Interrupted fault; 0 for no limit.
  virtual void SetStatementTimeLimit(int milliseconds) = 0;

  virtual std::unique_ptr<IStatement> Prepare(std::string_view sql) = 0;
  // Runs statements that return no rows.
  virtual void Execute(std::string_view sql) = 0;

  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // Changes whenever another connection (of this process or another) has
  // committed a change to the database since it was last asked; inside a
  // transaction, as of the transaction's start. Nothing when the driver
  // cannot tell.
  virtual std::optional<std::uint64_t> DataVersion() { return std::nullopt; }

  virtual std::int64_t LastInsertId() const = 0;
  virtual std::int64_t Changes() const = 0;
  virtual std::string ErrorText() const = 0;
  // Resets every statement of the connection that is in the middle of its
  // rows, so that no read keeps a transaction of the database open.
  virtual void ResetActiveStatements() = 0;

  // Dialect and schema.
  virtual std::string QuoteIdentifier(std::string_view name) const = 0;
  virtual std::string RowIdName() const = 0;  // the hidden row identifier column
  virtual std::string ParameterMarker(int index) const = 0;
  // The field type and width a declared column type stands for.
  virtual TFieldDef FieldFromDeclaredType(const std::string& name, const std::string& declaredType) const = 0;
  virtual std::vector<std::string> TableNames() = 0;
  virtual std::optional<TTableDescription> DescribeTable(std::string_view name) = 0;
  // Whether any trigger fires on writes to the table.
  virtual bool HasTriggers(std::string_view table) = 0;
  virtual void CreateTable(const TTableDef& def) = 0;
  virtual void AddColumn(std::string_view table, const TFieldDef& field) = 0;
  virtual void CreateIndex(std::string_view table, const TIndexDef& index) = 0;
  // The unique index named in a unique-violation message, as the field
  // names it covers (empty when the message names none).
  virtual std::vector<std::string> UniqueViolationFields(const std::string& message) const = 0;
};

}  // namespace payrun::platform::db
