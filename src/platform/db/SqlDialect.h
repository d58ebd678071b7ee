#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Schema.h"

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
//     column, so that its rows can be written back;
//   - empty text is stored as NULL (see Storage.h), so where a column is
//     compared for equality with an empty text literal or a parameter,
//     "C = ''" becomes "C IS NULL" and "C = :P" becomes
//     "C IS NULLIF(:P, '')", and an empty text literal or a parameter given
//     as a whole value of INSERT ... VALUES or of UPDATE ... SET is stored
//     as NULL when it is empty ("''" becomes NULL, ":P" NULLIF(:P, ''));
//     "C <> ''" needs nothing: NULL is no match for it;
//   - with a field lookup (TSqlContext), a date text literal compared with
//     (or assigned to) a date or date-time column is read by the date
//     format and written in the stored form, and each parameter records the
//     column it is compared with or assigned to, so that its value is bound
//     in that column's stored form (ParameterCell in Storage.h).
// A column is recognised as such when it stands alone on its side of the
// comparison ("C", "T.C", "\"T\".\"C\""); "IFNULL(C, '') = ''" is left as
// it is. Strings, quoted identifiers and comments are copied untouched.
struct TTranslatedSql {
  std::string Sql;
  std::vector<std::string> ParamNames;  // upper case; marker n is ParamNames[n - 1]
  // The column parameter n is compared with or assigned to (ParamFields[n - 1]),
  // when the field lookup knows it.
  std::vector<std::optional<TFieldDef>> ParamFields;
  bool IsSelect = false;
  std::string LiveTable;       // the one table of an editable select, else empty
  bool RowIdInjected = false;  // result column 0 is the row identifier
};

// What the translation may know of the database: the field of a table by
// name (null when there is none) and the date format of the connection.
struct TSqlContext {
  std::function<std::optional<TFieldDef>(const std::string& table, const std::string& field)> FieldOf;
  std::string DateFormat = "dd/mm/yyyy";
};

// marker(n) gives the engine's text of parameter n (1-based). With
// injectRowId, a select of one table (no join, grouping, DISTINCT, union or
// aggregate) gets "<table>.<rowIdName>" as its first column.
TTranslatedSql TranslateSql(std::string_view text, const std::function<std::string(int)>& marker, bool injectRowId,
                            const std::string& rowIdName, const TSqlContext* context = nullptr);

// The name of the hidden row identifier column of a live select.
extern const char* const RowIdColumnAlias;

// "TABLE_REF.ADT" and "table_ref.adt" give "TABLE_REF"/"table_ref".
std::string StripTableSuffix(std::string_view name);

// "PERIOD;CYCLE; EMPCODE" gives {"PERIOD", "CYCLE", "EMPCODE"}; empty items are dropped.
std::vector<std::string> SplitFieldList(std::string_view list);

}  // namespace payrun::platform::db
