/*
 * Builds, caches and runs the UPDATE, INSERT, SELECT and DELETE statements that write rows of one
 * table by row identifier. The constructor works out once which field is the row identifier and
 * which fields identify a row. Update and Delete bind those identity values as a guard, so a row
 * that now carries the same identifier but other values is left alone; when nothing changes, the
 * record is reported as gone. Each write first calls the connection's BeforeWrite and bumps the
 * table's shared write counter. After the step it reports trigger writes to other tables, and Fail
 * turns any driver error into a database error that names the table.
 */
#include "platform/db/RowWriter.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {

// FTableWrites is a reference to the connection's counter for this table, so every writer of the
// table bumps the same number. It is initialised from FTable, which is declared, and so
// initialised, before it.
TRowWriter::TRowWriter(TConnection& connection, std::shared_ptr<const TTableDescription> table)
    : FConnection(connection), FTable(std::move(table)), FTableWrites(FConnection.TableWrites(FTable->Name)) {
  // A field is taken as the row identifier only when the table aliases it, and then the first
  // AutoInc field is used.
  if (FTable->HasRowIdAlias)
    for (size_t i = 0; i < FTable->Def.Fields.size(); ++i)
      if (FTable->Def.Fields[i].Type == TFieldType::AutoInc) {
        FRowIdField = static_cast<int>(i);
        break;
      }
  const auto& fields = FTable->Def.Fields;
  // identity marks every field named in any index, unique or not, matching names without regard to
  // letter case.
  std::vector<bool> identity(fields.size(), false);
  for (const TIndexDef& index : FTable->Def.Indexes)
    for (const std::string& name : index.Fields)
      for (size_t f = 0; f < fields.size(); ++f)
        if (rtl::SameText(fields[f].Name, name)) identity[f] = true;
  // any is false when no index names a field other than the row identifier, for example a table
  // whose only index is on its AutoInc key.
  bool any = false;
  for (size_t f = 0; f < fields.size(); ++f) any = any || (identity[f] && static_cast<int>(f) != FRowIdField);
  // The row identifier never joins FIdentity, since it is already in the WHERE clause. Example
  // with an aliased row id: fields ID (AutoInc), NAME (String) and NOTE (Memo), with one index on
  // ID only, give FIdentity = {NAME}.
  for (size_t f = 0; f < fields.size(); ++f) {
    if (static_cast<int>(f) == FRowIdField) continue;
    bool plain = fields[f].Type != TFieldType::Memo && fields[f].Type != TFieldType::Blob;
    if (any ? identity[f] : plain) FIdentity.push_back(static_cast<int>(f));
  }
}

TRowWriter::~TRowWriter() = default;

// The cache key is the kind letter, then each column as two bytes (low, high), then '|', then each
// guard column the same way. Columns {2,5} with guard {1} for 'U' give 'U',2,0,5,0,'|',1,0.
// Compiled statements live as long as the writer.
IStatement& TRowWriter::Statement(char kind, const std::vector<int>& columns, const std::vector<int>& guard) {
  std::string key(1, kind);
  for (int c : columns) {
    key += static_cast<char>(c & 0xff);
    key += static_cast<char>((c >> 8) & 0xff);
  }
  key += '|';
  for (int c : guard) {
    key += static_cast<char>(c & 0xff);
    key += static_cast<char>((c >> 8) & 0xff);
  }
  auto it = FStatements.find(key);
  if (it != FStatements.end()) return *it->second;
  IDriver& d = FConnection.Driver();
  const auto& fields = FTable->Def.Fields;
  std::string table = d.QuoteIdentifier(FTable->Name);
  std::string sql;
  int n = 0;
  // Markers are numbered from 1 in text order: SET values, then the row id, then the guard values,
  // which is the order Update binds them in. The guard uses IS so that a NULL expected value
  // matches a NULL stored one.
  if (kind == 'U') {
    sql = "UPDATE " + table + " SET ";
    for (size_t i = 0; i < columns.size(); ++i)
      sql += (i ? ", " : "") + d.QuoteIdentifier(fields[columns[i]].Name) + " = " + d.ParameterMarker(++n);
    sql += " WHERE " + d.RowIdName() + " = " + d.ParameterMarker(++n);
    for (int c : guard) sql += " AND " + d.QuoteIdentifier(fields[c].Name) + " IS " + d.ParameterMarker(++n);
  } else if (kind == 'I') {
    sql = "INSERT INTO " + table;
    if (columns.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string values;
      sql += " (";
      for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + d.QuoteIdentifier(fields[columns[i]].Name);
        if (i) values += ", ";
        values += d.ParameterMarker(++n);
      }
      sql += ") VALUES (" + values + ")";
    }
  } else if (kind == 'R') {
    sql = "SELECT ";
    for (size_t i = 0; i < fields.size(); ++i) sql += (i ? ", " : "") + d.QuoteIdentifier(fields[i].Name);
    sql += " FROM " + table + " WHERE " + d.RowIdName() + " = " + d.ParameterMarker(++n);
  } else {
    sql = "DELETE FROM " + table + " WHERE " + d.RowIdName() + " = " + d.ParameterMarker(++n);
    for (int c : guard) sql += " AND " + d.QuoteIdentifier(fields[c].Name) + " IS " + d.ParameterMarker(++n);
  }
  // The statement is compiled before it is cached, so a failed Prepare caches nothing. ref is
  // taken before the pointer is moved into the map, which does not move the statement object
  // itself.
  auto stmt = d.Prepare(sql);
  IStatement& ref = *stmt;
  FStatements.emplace(std::move(key), std::move(stmt));
  return ref;
}

// For a unique violation, the driver's message gives the offending fields. The unique index with
// exactly those fields, in that order, supplies the index name, and each value is taken from row
// by table field position, or "NULL" when row lacks it. An example message: "Duplicate key in
// index PRIMARY of table P_HTRX: EMPNO = 17". Delete passes an empty row, so its values all read
// NULL.
void TRowWriter::Fail(const EDriverError& e, const char* action, const std::vector<TCell>& row) const {
  const TTableDef& def = FTable->Def;
  if (e.Fault() == TDriverFault::UniqueViolation) {
    std::vector<std::string> names = FConnection.Driver().UniqueViolationFields(e.Message());
    std::string index;
    for (const TIndexDef& i : def.Indexes) {
      if (!i.Unique || i.Fields.size() != names.size()) continue;
      bool same = true;
      for (size_t k = 0; k < names.size(); ++k) same = same && rtl::SameText(i.Fields[k], names[k]);
      if (same) {
        index = i.Name;
        break;
      }
    }
    std::string key;
    for (const std::string& name : names) {
      std::string value = "NULL";
      for (size_t f = 0; f < def.Fields.size() && f < row.size(); ++f)
        if (rtl::SameText(def.Fields[f].Name, name)) value = CellText(row[f]);
      key += (key.empty() ? "" : ", ") + name + " = " + value;
    }
    throw rtl::EDatabaseError("Duplicate key in " +
                              (index.empty() ? std::string("table ") : "index " + index + " of table ") + FTable->Name +
                              ": " + key);
  }
  FConnection.RaiseDriverError(e, std::string("Cannot ") + action + " table " + FTable->Name);
}

// No expected values means no guard. Otherwise the guard holds the identity fields the cursor
// knows: a null known counts them all, and a field beyond known's size counts as unknown.
void TRowWriter::GuardColumns(const std::vector<TCell>* expected, const std::vector<bool>* known) {
  FGuard.clear();
  if (!expected) return;
  for (int f : FIdentity)
    if (!known || (static_cast<size_t>(f) < known->size() && (*known)[f])) FGuard.push_back(f);
}

// Applies the same known rule as GuardColumns; row and expected must hold a cell at every identity
// field.
bool TRowWriter::SameIdentity(const std::vector<TCell>& row, const std::vector<TCell>& expected,
                              const std::vector<bool>* known) const {
  for (int f : FIdentity) {
    if (known && (static_cast<size_t>(f) >= known->size() || !(*known)[f])) continue;
    if (CompareCells(row[f], expected[f]) != 0) return false;
  }
  return true;
}

// When the driver names the tables written and all of them are this table or SQLite's
// sqlite_sequence (bumped by AUTOINCREMENT), nothing more is recorded. An unknown list, or a
// trigger's write elsewhere, is passed to the connection.
void TRowWriter::OthersWritten(const IStatement& statement) {
  const std::vector<std::string>* tables = statement.WrittenTables();
  if (tables && std::all_of(tables->begin(), tables->end(), [this](const std::string& t) {
        return rtl::SameText(t, FTable->Name) || rtl::SameText(t, "sqlite_sequence");
      }))
    return;
  FConnection.StatementWrote(statement);
}

void TRowWriter::Gone(const char* action) const {
  throw rtl::EDatabaseError(std::string("Cannot ") + action + " table " + FTable->Name +
                            ": the record was deleted or changed by another user");
}

// written is indexed by table field. With no flagged field the call returns before any counter is
// bumped. Otherwise the counter is bumped before the statement runs, so it counts even when the
// write then fails.
void TRowWriter::Update(std::int64_t rowId, const std::vector<TCell>& row, const std::vector<bool>& written,
                        const std::vector<TCell>* expected, const std::vector<bool>* known) {
  FColumns.clear();
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i]) FColumns.push_back(static_cast<int>(i));
  if (FColumns.empty()) return;
  GuardColumns(expected, known);
  FConnection.BeforeWrite();
  ++FTableWrites;
  try {
    IStatement& s = Statement('U', FColumns, FGuard);
    int n = 0;
    for (int c : FColumns) s.Bind(++n, row[c], true);
    s.BindInteger(++n, rowId);
    for (int c : FGuard) s.Bind(++n, (*expected)[c], true);
    s.Step();
    s.Reset();
    OthersWritten(s);
  } catch (const EDriverError& e) {
    Fail(e, "write to", row);
  }
  // Zero changes means no row matched both the identifier and the guard: the row was deleted, or
  // its identifier now belongs to a row with other identity values.
  if (FConnection.Driver().Changes() == 0) Gone("write to");
}

bool TRowWriter::Read(std::int64_t rowId, std::vector<TCell>& row) {
  // s is kept so that the catch can reset a statement that failed while stepping. It stays null
  // when building the statement itself failed.
  IStatement* s = nullptr;
  bool found = false;
  try {
    s = &Statement('R', {});
    s->BindInteger(1, rowId);
    found = s->Step();
    if (found) {
      row.resize(FTable->Def.Fields.size());
      for (size_t i = 0; i < row.size(); ++i) s->Load(static_cast<int>(i), row[i]);
    }
    s->Reset();
  } catch (const EDriverError& e) {
    if (s) s->Reset();
    FConnection.RaiseDriverError(e, "Cannot read table " + FTable->Name);
  }
  return found;
}

// A null value in the AutoInc row-id field is left out, so the database assigns the identifier;
// any other flagged value is inserted as given.
std::int64_t TRowWriter::Insert(const std::vector<TCell>& row, const std::vector<bool>& written) {
  FColumns.clear();
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i] && !(static_cast<int>(i) == FRowIdField && row[i].IsNull())) FColumns.push_back(static_cast<int>(i));
  FConnection.BeforeWrite();
  ++FTableWrites;
  try {
    IStatement& s = Statement('I', FColumns);
    int n = 0;
    for (int c : FColumns) s.Bind(++n, row[c], true);
    s.Step();
    s.Reset();
    OthersWritten(s);
  } catch (const EDriverError& e) {
    Fail(e, "append to", row);
  }
  return FConnection.Driver().LastInsertId();
}

void TRowWriter::Delete(std::int64_t rowId, const std::vector<TCell>* expected, const std::vector<bool>* known) {
  GuardColumns(expected, known);
  FConnection.BeforeWrite();
  ++FTableWrites;
  try {
    IStatement& s = Statement('D', {}, FGuard);
    int n = 0;
    s.BindInteger(++n, rowId);
    for (int c : FGuard) s.Bind(++n, (*expected)[c], true);
    s.Step();
    s.Reset();
    OthersWritten(s);
  } catch (const EDriverError& e) {
    Fail(e, "delete from", {});
  }
  // This runs before the zero-change check, so it is recorded even when the guard matched no row.
  FConnection.RowsMayHaveGone();
  if (FConnection.Driver().Changes() == 0) Gone("delete from");
}

}  // namespace payrun::platform::db
