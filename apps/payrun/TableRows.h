#pragma once

// A company table's rows as text, the form of the host program's CSV files:
// one text per field, checked against the table's layout on the way in and
// written in one canonical form on the way out, so that a table exported and
// imported again exports to the same bytes.
//
// Forms: text as it is; money with two to four decimals ("104.15", "0.4000"
// is "0.40"); doubles in their shortest exact form; whole numbers; dates
// "YYYY-MM-DD", times "HH:MM:SS", date-times "YYYY-MM-DD HH:MM:SS.zzz";
// logicals "T" or "F". An empty text is an empty (null) field.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/rtl/Variant.h"

namespace payrun::app {

// A value, a header or a condition that does not fit a table; nothing was written.
class ETableDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TTextRows {
  std::vector<std::string> Fields;             // field names as in the table definition
  std::vector<std::vector<std::string>> Rows;  // one text per field
};

// FIELD=VALUE of export and the statutory replacement.
struct TCondition {
  std::string Field;
  std::string Value;
};

// The definition of a company table; ETableDataError naming the table when
// the system has none of that name.
const platform::db::TTableDef& TableDefinition(const std::string& name);

// The value of a text for a field (null for empty text), or why it does not
// fit: the reason is returned and value is left null.
std::string ParseFieldValue(const platform::db::TFieldDef& field, std::string_view text, platform::rtl::Variant& value);
// The canonical text of a value of a field.
std::string FormatFieldValue(const platform::db::TFieldDef& field, const platform::rtl::Variant& value);

// The fields that identify a row: the unique index "PRIMARY", else the
// first unique index; empty when the table has none.
std::vector<std::string> KeyFields(const platform::db::TTableDef& table);

// Every field of the rows that meet all conditions, ordered by the key
// fields and then by every other field.
TTextRows ReadRows(platform::db::TConnection& connection, const platform::db::TTableDef& table,
                   const std::vector<TCondition>& where = {});
// Deletes the rows that meet all conditions (every row without any);
// returns how many.
long long DeleteRows(platform::db::TConnection& connection, const platform::db::TTableDef& table,
                     const std::vector<TCondition>& where = {});
// Checks the header and every value, then inserts the rows with bound
// parameters. The first problem raises ETableDataError naming the source,
// the row (the header is row 1, rows counted from firstRow), the column, the
// value and the reason. The caller holds the transaction.
void InsertRows(platform::db::TConnection& connection, const platform::db::TTableDef& table, const TTextRows& rows,
                const std::string& source, int firstRow = 2);

// The rows as CSV: the header line of field names, then one line per row.
std::string RowsToCsv(const TTextRows& rows);
// CSV text (header line of field names) as rows; ETableDataError on
// unreadable CSV or a record whose field count is not the header's.
TTextRows CsvToRows(std::string_view text, const std::string& source);

// Imports CSV text into a table in one transaction of its own: all rows or,
// on the first problem (ETableDataError), none. With replace the table's
// rows are deleted first, in the same transaction. Returns the rows deleted.
long long ImportCsv(platform::db::TConnection& connection, const platform::db::TTableDef& table,
                    const TTextRows& rows, const std::string& source, bool replace);

// What replacing a set of rows changed, by key.
struct TRowChanges {
  std::string Table;
  int Added = 0, Removed = 0, Changed = 0, Unchanged = 0;
  std::string Summary() const;  // "SOCSO: 65 rows, 10 added, 55 unchanged"
};
// Replaces the rows that meet the conditions by the given rows (inside the
// caller's transaction) and tells what changed.
TRowChanges ReplaceRows(platform::db::TConnection& connection, const platform::db::TTableDef& table,
                        const std::vector<TCondition>& where, const TTextRows& rows, const std::string& source);

}  // namespace payrun::app
