#include "platform/db/RowWriter.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {

TRowWriter::TRowWriter(TConnection& connection, std::shared_ptr<const TTableDescription> table)
    : FConnection(connection), FTable(std::move(table)) {
  if (FTable->HasRowIdAlias)
    for (size_t i = 0; i < FTable->Def.Fields.size(); ++i)
      if (FTable->Def.Fields[i].Type == TFieldType::AutoInc) {
        FRowIdField = static_cast<int>(i);
        break;
      }
}

TRowWriter::~TRowWriter() = default;

IStatement& TRowWriter::Statement(char kind, const std::vector<int>& columns) {
  std::string key(1, kind);
  for (int c : columns) {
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
  if (kind == 'U') {
    sql = "UPDATE " + table + " SET ";
    for (size_t i = 0; i < columns.size(); ++i)
      sql += (i ? ", " : "") + d.QuoteIdentifier(fields[columns[i]].Name) + " = " + d.ParameterMarker(++n);
    sql += " WHERE " + d.RowIdName() + " = " + d.ParameterMarker(++n);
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
  } else {
    sql = "DELETE FROM " + table + " WHERE " + d.RowIdName() + " = " + d.ParameterMarker(++n);
  }
  auto stmt = d.Prepare(sql);
  IStatement& ref = *stmt;
  FStatements.emplace(std::move(key), std::move(stmt));
  return ref;
}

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

void TRowWriter::Update(std::int64_t rowId, const std::vector<TCell>& row, const std::vector<bool>& written) {
  FColumns.clear();
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i]) FColumns.push_back(static_cast<int>(i));
  if (FColumns.empty()) return;
  FConnection.BeforeWrite();
  try {
    IStatement& s = Statement('U', FColumns);
    int n = 0;
    for (int c : FColumns) BindCell(s, ++n, row[c]);
    s.BindInteger(++n, rowId);
    s.Step();
    s.Reset();
  } catch (const EDriverError& e) {
    Fail(e, "write to", row);
  }
  if (FConnection.Driver().Changes() == 0)
    throw rtl::EDatabaseError("Cannot write to table " + FTable->Name +
                              ": the record no longer exists (deleted by another user)");
}

std::int64_t TRowWriter::Insert(const std::vector<TCell>& row, const std::vector<bool>& written) {
  FColumns.clear();
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i] && !(static_cast<int>(i) == FRowIdField && row[i].IsNull())) FColumns.push_back(static_cast<int>(i));
  FConnection.BeforeWrite();
  try {
    IStatement& s = Statement('I', FColumns);
    int n = 0;
    for (int c : FColumns) BindCell(s, ++n, row[c]);
    s.Step();
    s.Reset();
  } catch (const EDriverError& e) {
    Fail(e, "append to", row);
  }
  return FConnection.Driver().LastInsertId();
}

void TRowWriter::Delete(std::int64_t rowId) {
  FConnection.BeforeWrite();
  try {
    IStatement& s = Statement('D', {});
    s.BindInteger(1, rowId);
    s.Step();
    s.Reset();
  } catch (const EDriverError& e) {
    Fail(e, "delete from", {});
  }
}

}  // namespace payrun::platform::db
