#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace payrun::platform::db {

// The SQL texts of the system are written in the dialect of the original
// database server. SQLite already understands most of it: double-quoted and
// bracketed identifiers, TRUE/FALSE, IS NULL, identifiers in any letter
// case. What the translation changes:
//   - ":NAME" parameters become numbered markers; names match without regard
//     to letter case and a name used twice is one parameter;
//   - a ".ADT" suffix on a table name is removed (SQLite would read it as a
//     schema-qualified name);
//   - an editable (live) select gets the row identifier as a hidden first
//     column, so that its rows can be written back.
// Strings, quoted identifiers and comments are copied untouched.
struct TTranslatedSql {
  std::string Sql;
  std::vector<std::string> ParamNames;  // upper case; marker n is ParamNames[n - 1]
  bool IsSelect = false;
  std::string LiveTable;       // the one table of an editable select, else empty
  bool RowIdInjected = false;  // result column 0 is the row identifier
};

// marker(n) gives the engine's text of parameter n (1-based). With
// injectRowId, a select of one table (no join, grouping, DISTINCT, union or
// aggregate) gets "<table>.<rowIdName>" as its first column.
TTranslatedSql TranslateSql(std::string_view text, const std::function<std::string(int)>& marker, bool injectRowId,
                            const std::string& rowIdName);

// The name of the hidden row identifier column of a live select.
extern const char* const RowIdColumnAlias;

// "TABLE_REF.ADT" and "table_ref.adt" give "TABLE_REF"/"table_ref".
std::string StripTableSuffix(std::string_view name);

// "PERIOD;CYCLE; EMPCODE" gives {"PERIOD", "CYCLE", "EMPCODE"}; empty items are dropped.
std::vector<std::string> SplitFieldList(std::string_view list);

}  // namespace payrun::platform::db
