/*
 * Reads the PCB band and year-constant tables from CSV text and expands them into the per-year,
 * per-category band rows the tax formula looks up. A small reader splits the text into non-blank
 * lines, takes the first as the header and lets the parsers fetch fields by column name, so column
 * order does not matter. Conversion errors name the table, the line and the column.
 * BuildTaxBandRows needs both parsed tables: each constants year is paired with every band whose
 * year list holds it, once for each of the three categories.
 */
#include "statutory/PcbTableCsv.h"

#include <algorithm>
#include <map>

#include "platform/rtl/Exceptions.h"
#include "statutory/BandTables.h"

namespace payrun::statutory {
namespace {

using platform::rtl::EConvertError;

// Strips spaces, tabs and carriage returns at both ends only; whitespace inside the text is kept.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits on '\n' and drops lines that are blank after trimming, so a record's index counts only
// the kept lines.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!Trim(line).empty()) lines.push_back(line);
    // Text without a final newline ends here after its last line.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Header and records of a CSV text, with fields looked up by header name.
class TCsvTable {
 public:
  explicit TCsvTable(std::string_view text, const char* what) : FWhat(what) {
    const auto lines = Lines(text);
    if (lines.empty()) throw EConvertError(std::string(what) + ": no header line");
    const auto header = SplitCsvLine(lines[0]);
    // Header names are trimmed; when a name repeats, the last such column wins.
    for (std::size_t i = 0; i < header.size(); ++i) FColumns[std::string(Trim(header[i]))] = i;
    // Records are not checked for field count here; a short one fails only when a missing field is
    // read.
    for (std::size_t i = 1; i < lines.size(); ++i) FRecords.push_back(SplitCsvLine(lines[i]));
  }
  std::size_t Count() const { return FRecords.size(); }
  std::string Field(std::size_t record, const std::string& column) const {
    const auto it = FColumns.find(column);
    if (it == FColumns.end()) throw EConvertError(std::string(FWhat) + ": no column " + column);
    const auto& fields = FRecords[record];
    if (it->second >= fields.size())
      throw EConvertError(std::string(FWhat) + " line " + std::to_string(record + 2) + ": no field " + column);
    return std::string(Trim(fields[it->second]));
  }
  Currency Money(std::size_t record, const std::string& column) const {
    const std::string text = Field(record, column);
    try {
      // Every amount of the tax tables is given; a blank one is an error.
      if (text.empty()) throw EConvertError("'' is not a valid amount");
      return ParseMoneyText(text);
    } catch (const EConvertError& e) {
      // The conversion error is rethrown with the table, line and column put in front of it.
      throw EConvertError(std::string(FWhat) + " line " + std::to_string(record + 2) + ", " + column + ": " + e.what());
    }
  }

 private:
  // Points at the caller's text; the parsers here pass string literals.
  const char* FWhat;
  std::map<std::string, std::size_t> FColumns;
  std::vector<std::vector<std::string>> FRecords;
};

// Parses a ';'-separated year list through the money parser and keeps each whole part, one entry
// per piece.
std::vector<int> ParseYears(const std::string& text) {
  std::vector<int> years;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto end = rest.find(';');
    const Currency y = ParseMoneyText(rest.substr(0, end));
    // Integer division by the scale drops any fraction, so a year written with decimals is
    // truncated.
    years.push_back(static_cast<int>(y.Raw() / Currency::Scale));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return years;
}

}  // namespace

// Commas outside quotes separate fields, a doubled quote inside quotes is one literal quote, and
// carriage returns outside quotes are dropped. At least one field is always returned, so an empty
// line gives one empty field.
std::vector<std::string> SplitCsvLine(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      if (ch == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          fields.back() += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        fields.back() += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      fields.emplace_back();
    } else if (ch != '\r') {
      fields.back() += ch;
    }
  }
  return fields;
}

std::vector<TPcbBandCsvRow> ParsePcbBandsCsv(std::string_view text) {
  const TCsvTable table(text, "PCB bands");
  std::vector<TPcbBandCsvRow> rows;
  for (std::size_t i = 0; i < table.Count(); ++i) {
    TPcbBandCsvRow row;
    row.PAbove = table.Money(i, "p_above");
    // A blank p_upto leaves PUpto unset, which BuildTaxBandRows turns into the open top limit;
    // every other amount must be present.
    if (!table.Field(i, "p_upto").empty()) row.PUpto = table.Money(i, "p_upto");
    row.M = table.Money(i, "M");
    row.R = table.Money(i, "R_percent");
    row.B1 = table.Money(i, "B_category1");
    row.B2 = table.Money(i, "B_category2");
    row.B3 = table.Money(i, "B_category3");
    row.Years = ParseYears(table.Field(i, "applies_to_years"));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<TPcbYearConstants> ParsePcbConstantsCsv(std::string_view text) {
  const TCsvTable table(text, "PCB constants");
  std::vector<TPcbYearConstants> rows;
  for (std::size_t i = 0; i < table.Count(); ++i) {
    TPcbYearConstants c;
    // The year is read as an amount and its whole part kept, as in ParseYears.
    c.Year = static_cast<int>(table.Money(i, "year").Raw() / Currency::Scale);
    c.D = table.Money(i, "D_individual");
    c.S = table.Money(i, "S_spouse");
    c.DU = table.Money(i, "Du_disabled_individual");
    c.SU = table.Money(i, "Su_disabled_spouse");
    c.Q = table.Money(i, "Q_per_child");
    c.TertiaryChildUnits = table.Money(i, "child_units_tertiary_child");
    c.EpfReliefCap = table.Money(i, "epf_relief_cap_K_per_year");
    c.SocsoEisReliefCap = table.Money(i, "socso_eis_relief_cap_per_year");
    c.RebateIndividual = table.Money(i, "rebate_individual");
    c.RebateSpouse = table.Money(i, "rebate_spouse_category2");
    c.RebateIfPNotExceeding = table.Money(i, "rebate_if_P_not_exceeding");
    c.NonResidentRate = table.Money(i, "non_resident_rate_percent");
    c.MinimumDeduction = table.Money(i, "mtd_not_deducted_if_below");
    rows.push_back(c);
  }
  return rows;
}

std::vector<TTaxBandRow> BuildTaxBandRows(const std::vector<TPcbBandCsvRow>& bands,
                                          const std::vector<TPcbYearConstants>& constants) {
  // One sen in raw units, so a band "above 5,000.00" starts at 5,000.01, while a band above zero
  // starts at 0.00.
  const Currency cent = Currency::FromRaw(Currency::Scale / 100);
  std::vector<TTaxBandRow> rows;
  for (const TPcbYearConstants& year : constants) {
    // K1, KA and KN take their B from B_category1, 2 and 3; only KA gets the spouse reliefs, and
    // KA and KN the per-child relief.
    struct TCategory {
      const char* Code;
      Currency TPcbBandCsvRow::*B;
      bool Spouse;
      bool Children;
    } categories[] = {{"K1", &TPcbBandCsvRow::B1, false, false},
                      {"KA", &TPcbBandCsvRow::B2, true, true},
                      {"KN", &TPcbBandCsvRow::B3, false, true}};
    for (const TCategory& cat : categories) {
      for (const TPcbBandCsvRow& band : bands) {
        // A band is copied only into the years its list names, so a year no band lists gets no
        // rows.
        if (std::find(band.Years.begin(), band.Years.end(), year.Year) == band.Years.end()) continue;
        TTaxBandRow row;
        row.Year = year.Year;
        row.TaxCategory = cat.Code;
        row.TaxWageFrom = band.PAbove.IsZero() ? Currency() : band.PAbove + cent;
        // An unset upper bound becomes OpenBandLimit, so the top band covers every larger income.
        row.TaxWageTo = band.PUpto ? *band.PUpto : OpenBandLimit;
        row.M = band.M;
        row.R = band.R;
        row.B = band.*cat.B;
        row.D = year.D;
        row.DU = year.DU;
        if (cat.Children) row.C = year.Q;
        if (cat.Spouse) {
          row.S = year.S;
          row.SU = year.SU;
        }
        rows.push_back(std::move(row));
      }
    }
  }
  return rows;
}

}  // namespace payrun::statutory
