// payrun import and payrun export: a company table to and from CSV with a
// header line of field names (see TableRows.h for the value forms).

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "TableRows.h"
#include "platform/db/Connection.h"

namespace payrun::app {
namespace {

// Filled from the import subcommand's options. Replace comes from --replace and stays false unless
// given, so by default rows are only added.
struct TImportOptions {
  std::string Connect;
  std::string Table;
  std::string File;
  bool Replace = false;
};

// Where keeps each --where argument as typed, in FIELD=VALUE form. An empty Output means the CSV
// goes to standard output.
struct TExportOptions {
  std::string Connect;
  std::string Table;
  std::vector<std::string> Where;
  std::string Output;
};

// Binary mode hands the file's bytes, line ends included, to the CSV parser unchanged.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ETableDataError("Cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The table name is resolved and the whole file is parsed before connecting, so an unknown table
// or unreadable CSV fails without touching the database. ImportCsv then adds all rows or none.
void Import(const TImportOptions& o) {
  const platform::db::TTableDef& table = TableDefinition(o.Table);
  const TTextRows rows = CsvToRows(ReadFile(o.File), o.File);
  platform::db::TConnection connection;
  connection.Connect(o.Connect);
  const long long removed = ImportCsv(connection, table, rows, o.File, o.Replace);
  // The count is the file's data rows, e.g. "EMPLOYEE: 3 rows imported, 5 replaced" with
  // --replace, where 5 is what the delete removed.
  std::cout << table.Name << ": " << rows.Rows.size() << (rows.Rows.size() == 1 ? " row" : " rows") << " imported";
  if (o.Replace) std::cout << ", " << removed << " replaced";
  std::cout << "\n";
}

void Export(const TExportOptions& o) {
  const platform::db::TTableDef& table = TableDefinition(o.Table);
  std::vector<TCondition> where;
  for (const std::string& w : o.Where) {
    // The text is split at the first '=': "YEAR=2025" gives YEAR and 2025, and "A=b=c" gives A and
    // "b=c". "YEAR=" gives an empty value, which WhereText matches as IS NULL, while "=5" is
    // refused.
    const auto eq = w.find('=');
    if (eq == std::string::npos || eq == 0) throw ETableDataError("--where " + w + ": expected FIELD=VALUE");
    where.push_back({w.substr(0, eq), w.substr(eq + 1)});
  }
  platform::db::TConnection connection;
  connection.Connect(o.Connect);
  const std::string text = RowsToCsv(ReadRows(connection, table, where));
  if (o.Output.empty()) {
    std::cout << text;
    return;
  }
  std::ofstream out(o.Output, std::ios::binary);
  out << text;
  out.close();
  // Testing the stream after close also catches a failure while the last buffered bytes are
  // written.
  if (!out) throw ETableDataError("Cannot write " + o.Output);
}

// The option structs are held by shared_ptr so they outlive this function and still hold the
// parsed values when CLI11 runs each callback.
const bool registered = RegisterCommand(16, [](CLI::App& root) {
  auto i = std::make_shared<TImportOptions>();
  CLI::App* imp = root.add_subcommand(
      "import",
      "Add the rows of a CSV file to a company table, all or none. The first line names the fields;\n"
      "every value is checked against the table's layout, and the first bad value stops the import.\n"
      "Example: payrun import --connect /data/acme/company.db --table EMPLOYEE employees.csv");
  imp->add_option("--connect", i->Connect, "The company database: a database file, or the folder that holds it")
      ->required();
  imp->add_option("--table", i->Table, "The table, e.g. EMPLOYEE")->required();
  imp->add_flag("--replace", i->Replace, "Delete the table's rows first (in the same transaction)");
  imp->add_option("file", i->File, "The CSV file")->required();
  imp->callback([i] { Import(*i); });

  auto e = std::make_shared<TExportOptions>();
  CLI::App* exp = root.add_subcommand(
      "export",
      "Write a company table as CSV, ordered by its key: a header line of field names, then one line per row.\n"
      "Example: payrun export --connect /data/acme/company.db --table CPF --where YEAR=2025");
  exp->add_option("--connect", e->Connect, "The company database: a database file, or the folder that holds it")
      ->required();
  exp->add_option("--table", e->Table, "The table, e.g. CPF")->required();
  exp->add_option("--where", e->Where, "Only rows whose FIELD equals VALUE (FIELD=VALUE; repeat for more)");
  exp->add_option("--output,-o", e->Output, "Write to this file instead of standard output");
  exp->callback([e] { Export(*e); });
});

}  // namespace
}  // namespace payrun::app
