#include "StatutoryData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "DataFiles.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::app {

namespace fs = std::filesystem;
using platform::rtl::Currency;
using platform::rtl::Variant;

namespace {

// One CSV file with its columns found by header name.
class TDataFile {
 public:
  TDataFile(const TStatutoryFiles& files, const std::string& name) : FName(name) {
    auto found = files.find(name);
    if (found == files.end()) throw ETableDataError("The statutory data has no file " + name);
    FRows = CsvToRows(found->second, name);
  }
  std::size_t Size() const { return FRows.Rows.size(); }
  const std::string& operator()(std::size_t row, const std::string& column) const {
    auto at = std::find(FRows.Fields.begin(), FRows.Fields.end(), column);
    if (at == FRows.Fields.end()) throw ETableDataError(FName + ": no column " + column);
    return FRows.Rows[row][static_cast<std::size_t>(at - FRows.Fields.begin())];
  }
  bool HasColumn(const std::string& column) const {
    return std::find(FRows.Fields.begin(), FRows.Fields.end(), column) != FRows.Fields.end();
  }
  // The years of a row's "years" column ("2025;2026").
  std::set<int> Years(std::size_t row) const {
    std::set<int> years;
    std::stringstream in((*this)(row, HasColumn("years") ? "years" : "applies_to_years"));
    for (std::string y; std::getline(in, y, ';');)
      if (!y.empty()) years.insert(std::stoi(y));
    return years;
  }
  Currency Money(std::size_t row, const std::string& column) const {
    Variant v;
    const std::string& text = (*this)(row, column);
    platform::db::TFieldDef def{column, platform::db::TFieldType::Money, 0};
    if (std::string reason = ParseFieldValue(def, text, v); !reason.empty())
      throw ETableDataError(FName + " row " + std::to_string(row + 2) + ", column " + column + ", value \"" + text +
                            "\": " + reason);
    return v.IsNull() ? Currency() : v.AsCurrency();
  }
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
  TTextRows FRows;
};

std::string MoneyText(Currency c) {
  return FormatFieldValue({"", platform::db::TFieldType::Money, 0}, Variant(c));
}

const Currency Cent = Currency::FromRaw(Currency::Scale / 100);
// Upper end stored for the open last tax band.
const Currency OpenTaxBand = Currency::FromRaw(9999999999999 * (Currency::Scale / 100));

// A published band "exceeding F up to T" starts at the cent above F (the
// first band at 0.00); the open top band ends at 0.
TTextRows WageBands(const TDataFile& file, bool socso) {
  TTextRows rows;
  rows.Fields = {"WAGES_FROM", "WAGES_TO", "TYPE1_ER", "TYPE1_EE", "TYPE2_ER", "TYPE2_EE", "TYPE3_ER"};
  for (std::size_t i = 0; i < file.Size(); ++i) {
    const Currency from = file.Money(i, "wages_from");
    const Currency to = file.Money(i, "wages_to");
    rows.Rows.push_back({MoneyText(from.IsZero() ? from : from + Cent), MoneyText(to),
                         MoneyText(file.Money(i, socso ? "first_category_employer" : "employer")),
                         MoneyText(file.Money(i, socso ? "first_category_employee" : "employee")),
                         socso ? MoneyText(file.Money(i, "second_category_employer")) : "0", "0", "0"});
  }
  return rows;
}

std::vector<int> YearsOf(const TDataFile& file) {
  std::set<int> years;
  for (std::size_t i = 0; i < file.Size(); ++i)
    for (int y : file.Years(i)) years.insert(y);
  return {years.begin(), years.end()};
}

// Rows of a file whose "years" hold the year, with the columns named by the
// table's fields (the others, such as provenance, are left out).
TTextRows YearRows(const TDataFile& file, int year, const std::vector<std::string>& fields) {
  TTextRows rows;
  rows.Fields = {"YEAR"};
  for (const std::string& f : fields) rows.Fields.push_back(f);
  for (std::size_t i = 0; i < file.Size(); ++i) {
    if (!file.Years(i).count(year)) continue;
    std::vector<std::string> row = {std::to_string(year)};
    for (const std::string& f : fields) row.push_back(file(i, f));
    rows.Rows.push_back(std::move(row));
  }
  return rows;
}

TTextRows TaxBands(const TDataFile& bands, const TDataFile& constants, int year) {
  std::size_t yearRow = constants.Size();
  for (std::size_t i = 0; i < constants.Size(); ++i)
    if (constants(i, "year") == std::to_string(year)) yearRow = i;
  TTextRows rows;
  rows.Fields = {"YEAR", "TAX_CATEGORY", "TAXWAGE_FROM", "TAXWAGE_TO", "F_M", "F_R",
                 "F_B",  "F_D",          "F_S",          "F_C",        "F_DU", "F_SU"};
  if (yearRow == constants.Size()) return rows;
  struct TCategory {
    const char* Code;
    const char* B;
    bool Spouse, Children;
  } categories[] = {{"K1", "B_category1", false, false},
                    {"KA", "B_category2", true, true},
                    {"KN", "B_category3", false, true}};
  const std::string zero = "0.00";
  for (const TCategory& cat : categories)
    for (std::size_t i = 0; i < bands.Size(); ++i) {
      if (!bands.Years(i).count(year)) continue;
      const Currency above = bands.Money(i, "p_above");
      const bool open = bands(i, "p_upto").empty();
      rows.Rows.push_back({std::to_string(year), cat.Code, MoneyText(above.IsZero() ? above : above + Cent),
                           MoneyText(open ? OpenTaxBand : bands.Money(i, "p_upto")), MoneyText(bands.Money(i, "M")),
                           MoneyText(bands.Money(i, "R_percent")), MoneyText(bands.Money(i, cat.B)),
                           MoneyText(constants.Money(yearRow, "D_individual")),
                           cat.Spouse ? MoneyText(constants.Money(yearRow, "S_spouse")) : zero,
                           cat.Children ? MoneyText(constants.Money(yearRow, "Q_per_child")) : zero,
                           MoneyText(constants.Money(yearRow, "Du_disabled_individual")),
                           cat.Spouse ? MoneyText(constants.Money(yearRow, "Su_disabled_spouse")) : zero});
    }
  return rows;
}

std::string YearList(const std::vector<int>& years) {
  std::string text;
  for (int y : years) text += (text.empty() ? "" : ", ") + std::to_string(y);
  return text.empty() ? "none" : text;
}

}  // namespace

TStatutoryFiles BuiltInStatutoryData() { return BuiltInDataFolder("statutory"); }

TStatutoryFiles StatutoryDataFrom(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw ETableDataError("Statutory data folder not found: " + folder);
  TStatutoryFiles files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".csv") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw ETableDataError("Cannot read " + entry.path().string());
    files[entry.path().filename().string()] = text.str();
  }
  if (ec) throw ETableDataError("Cannot read the folder " + folder + ": " + ec.message());
  return files;
}

std::vector<int> StatutoryYears(const TStatutoryFiles& files) {
  std::vector<int> years;
  const TDataFile constants(files, "pcb_constants.csv");
  const std::vector<int> bandYears = YearsOf(TDataFile(files, "pcb_bands.csv"));
  const std::vector<int> epf = YearsOf(TDataFile(files, "epf_categories.csv"));
  const std::vector<int> child = YearsOf(TDataFile(files, "child_relief_rates.csv"));
  const std::vector<int> relief = YearsOf(TDataFile(files, "tax_relief_codes.csv"));
  for (std::size_t i = 0; i < constants.Size(); ++i) {
    const int y = std::stoi(constants(i, "year"));
    auto has = [y](const std::vector<int>& v) { return std::find(v.begin(), v.end(), y) != v.end(); };
    if (has(bandYears) && has(epf) && has(child) && has(relief)) years.push_back(y);
  }
  std::sort(years.begin(), years.end());
  return years;
}

std::vector<TStatutoryRows> StatutoryRowsFor(const TStatutoryFiles& files, int year) {
  const std::vector<int> years = StatutoryYears(files);
  if (std::find(years.begin(), years.end(), year) == years.end())
    throw ETableDataError("No statutory data for " + std::to_string(year) + ": the data covers " + YearList(years));
  std::vector<TStatutoryRows> out;
  out.push_back({"SOCSO", {}, WageBands(TDataFile(files, "socso_2024.csv"), true)});
  out.push_back({"EIS", {}, WageBands(TDataFile(files, "eis_2024.csv"), false)});
  out.push_back(
      {"PCB_F", {"YEAR"}, TaxBands(TDataFile(files, "pcb_bands.csv"), TDataFile(files, "pcb_constants.csv"), year)});
  out.push_back({"CPF",
                 {"YEAR", "CPF_CAT"},
                 YearRows(TDataFile(files, "epf_categories.csv"), year,
                          {"CPF_CAT", "CPF_AGE_TYPE", "DESC", "AGE_FROM", "AGE_TO", "SALARY_TO1", "EMP_R%1", "EMP_E%1",
                           "EMP_R%2", "EMP_E%2", "WAGE1_3"})});
  out.push_back({"EMPCHILDRATE",
                 {"YEAR", "CODE"},
                 YearRows(TDataFile(files, "child_relief_rates.csv"), year, {"CODE", "Rate100", "Rate50"})});
  out.push_back({"PCBREF_TBL",
                 {"YEAR", "REFUND_CODE"},
                 YearRows(TDataFile(files, "tax_relief_codes.csv"), year,
                          {"REFUND_CODE", "MAX_REFUND", "DESCRIPTION", "GROUP_CODE", "TYPE", "IS_GROUP", "STATUS",
                           "CATEGORY", "LINE_NO"})});
  return out;
}

std::vector<TRowChanges> LoadStatutoryTables(platform::db::TConnection& connection, int year,
                                             const TStatutoryFiles& files) {
  const std::vector<TStatutoryRows> tables = StatutoryRowsFor(files, year);
  std::vector<TRowChanges> changes;
  connection.BeginTransaction();
  try {
    for (const TStatutoryRows& t : tables) {
      const platform::db::TTableDef& def = TableDefinition(t.Table);
      // The rows are replaced per scope: the year, or the year and category.
      std::map<std::vector<std::string>, TTextRows> groups;
      std::vector<std::size_t> scope;
      for (const std::string& f : t.ScopeFields)
        scope.push_back(static_cast<std::size_t>(std::find(t.Rows.Fields.begin(), t.Rows.Fields.end(), f) -
                                                 t.Rows.Fields.begin()));
      if (scope.empty()) groups[{}] = TTextRows{t.Rows.Fields, {}};
      for (const auto& row : t.Rows.Rows) {
        std::vector<std::string> key;
        for (std::size_t i : scope) key.push_back(row[i]);
        TTextRows& g = groups[key];
        g.Fields = t.Rows.Fields;
        g.Rows.push_back(row);
      }
      TRowChanges total;
      total.Table = t.Table + (t.ScopeFields.empty() ? "" : " " + std::to_string(year));
      for (const auto& [key, rows] : groups) {
        std::vector<TCondition> where;
        for (std::size_t i = 0; i < key.size(); ++i) where.push_back({t.ScopeFields[i], key[i]});
        TRowChanges c = ReplaceRows(connection, def, where, rows, "statutory " + t.Table);
        total.Added += c.Added;
        total.Removed += c.Removed;
        total.Changed += c.Changed;
        total.Unchanged += c.Unchanged;
      }
      changes.push_back(total);
    }
    connection.Commit();
  } catch (...) {
    if (connection.InTransaction()) connection.Rollback();
    throw;
  }
  return changes;
}

}  // namespace payrun::app
