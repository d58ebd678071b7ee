#include "Register.h"

#include <algorithm>
#include <cstdio>

#include "CsvText.h"
#include "TableRows.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Storage.h"

namespace payrun::app {

namespace db = platform::db;
using platform::rtl::Currency;

namespace {

std::string Amount(Currency c) { return FormatFieldValue({"", db::TFieldType::Money, 0}, platform::rtl::Variant(c)); }

// 1234567.5 as "1,234,567.50".
std::string Grouped(Currency c) {
  std::string plain = Amount(c);
  const bool negative = plain[0] == '-';
  if (negative) plain.erase(0, 1);
  std::string::size_type dot = plain.find('.');
  std::string units = plain.substr(0, dot);
  for (int i = static_cast<int>(units.size()) - 3; i > 0; i -= 3) units.insert(static_cast<std::size_t>(i), ",");
  return (negative ? "-" : "") + units + plain.substr(dot);
}

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Distinct(db::TConnection& connection, const std::string& field, const std::string& where,
                     const std::string& param, const std::string& value) {
  db::TQuery q(&connection);
  q.SQL().Add("SELECT DISTINCT \"" + field + "\" AS V FROM P_HTRX" + where + " ORDER BY 1");
  if (!param.empty()) q.ParamByName(param).SetAsString(value);
  q.Open();
  std::string list;
  for (q.First(); !q.Eof(); q.Next()) list += (list.empty() ? "" : ", ") + q.FieldByName("V").AsString();
  q.Close();
  return list;
}

bool ValidPeriod(const std::string& p) {
  if (p.size() != 6 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int month = std::stoi(p.substr(4));
  return month >= 1 && month <= 12;
}

}  // namespace

const std::vector<TRegisterColumn>& RegisterColumns() {
  static const std::vector<TRegisterColumn> columns = {
      {"BASIC", {"BASIC"}},         {"ALLOWANCES", {"TOTAL_ALLOWANCE"}},
      {"OVERTIME", {"OTAMT", "RESTAMT", "SHIFTAMT"}},
      {"NO-PAY", {"TOTAL_NPL"}},     {"GROSS", {"GROSS_WAGE"}},
      {"EPF EE", {"CPFEMPEE"}},      {"EPF ER", {"CPFEMPER"}},
      {"SOCSO EE", {"SOCSO"}},       {"SOCSO ER", {"ERSOCSO"}},
      {"EIS EE", {"EIS"}},           {"EIS ER", {"EREIS"}},
      {"PCB", {"PCB"}},              {"ZAKAT", {"ZAKAT"}},
      {"NETT", {"NETT_WAGE"}},       {"BANK", {"BANKAMT"}},
      {"CASH", {"CASHAMT"}},         {"CHEQUE", {"CHEQAMT"}}};
  return columns;
}

TRegister ReadRegister(db::TConnection& connection, const std::string& period, const std::string& cycle) {
  static const std::string cycles = "MESBXCD123456";
  if (!ValidPeriod(period))
    throw ETableDataError("--period " + period + ": a period is YYYYMM with a month 01 to 12, e.g. 202503");
  if (cycle.size() != 1 || cycles.find(cycle[0]) == std::string::npos)
    throw ETableDataError("--cycle " + cycle +
                          ": a cycle is one of M (mid month), E (end month), S, B, X, C, D or 1 to 6");
  const std::string cyclesOfPeriod = Distinct(connection, "CYCLE", " WHERE \"PERIOD\" = :P", "P", period);
  if (cyclesOfPeriod.empty()) {
    const std::string periods = Distinct(connection, "PERIOD", "", "", "");
    throw ETableDataError("No pay records for period " + period +
                          (periods.empty() ? std::string(": the database has no pay records yet")
                                           : "; periods with pay records: " + periods));
  }
  std::string fields;
  for (const TRegisterColumn& c : RegisterColumns())
    for (const char* f : c.Fields) fields += std::string(", H.\"") + f + "\"";
  db::TQuery q(&connection);
  q.SQL().Add("SELECT H.\"EMPCODE\", E.\"EMP_NAME\"" + fields + " FROM P_HTRX H");
  q.SQL().Add("LEFT JOIN EMPLOYEE E ON E.\"EMP_NO\" = H.\"EMPCODE\"");
  q.SQL().Add("WHERE H.\"PERIOD\" = :PERIOD AND H.\"CYCLE\" = :CYCLE ORDER BY H.\"EMPCODE\"");
  q.ParamByName("PERIOD").SetAsString(period);
  q.ParamByName("CYCLE").SetAsString(cycle);
  q.Open();
  TRegister r{period, cycle, {}, std::vector<Currency>(RegisterColumns().size())};
  for (q.First(); !q.Eof(); q.Next()) {
    TRegisterLine line{q.FieldByName("EMPCODE").AsString(), q.FieldByName("EMP_NAME").AsString(), {}};
    for (std::size_t i = 0; i < RegisterColumns().size(); ++i) {
      Currency sum;
      for (const char* f : RegisterColumns()[i].Fields) {
        db::TField& field = q.FieldByName(f);
        if (!field.IsNull()) sum = sum + field.AsCurrency();
      }
      line.Amounts.push_back(sum);
      r.Totals[i] = r.Totals[i] + sum;
    }
    r.Lines.push_back(std::move(line));
  }
  q.Close();
  if (r.Lines.empty())
    throw ETableDataError("Period " + period + " has no pay records of cycle " + cycle +
                          "; cycles with pay records: " + cyclesOfPeriod);
  return r;
}

std::string FormatRegister(const TRegister& r, const std::string& format) {
  const auto& columns = RegisterColumns();
  std::string out;
  if (format == "csv") {
    TCsvRecord header = {"CODE", "NAME"};
    for (const auto& c : columns) header.push_back(c.Caption);
    out += CsvLine(header);
    auto add = [&](const std::string& code, const std::string& name, const std::vector<Currency>& amounts) {
      TCsvRecord rec = {code, name};
      for (Currency a : amounts) rec.push_back(Amount(a));
      out += CsvLine(rec);
    };
    for (const auto& l : r.Lines) add(l.Code, l.Name, l.Amounts);
    add("TOTAL", std::to_string(r.Lines.size()) + " employees", r.Totals);
    return out;
  }
  if (format == "json") {
    auto amounts = [&](const std::vector<Currency>& values) {
      std::string s;
      for (std::size_t i = 0; i < columns.size(); ++i)
        s += std::string(i ? ", " : "") + JsonText(columns[i].Caption) + ": " + Amount(values[i]);
      return s;
    };
    out += "{\"period\": " + JsonText(r.Period) + ", \"cycle\": " + JsonText(r.Cycle) + ",\n \"employees\": [\n";
    for (std::size_t i = 0; i < r.Lines.size(); ++i)
      out += "  {\"CODE\": " + JsonText(r.Lines[i].Code) + ", \"NAME\": " + JsonText(r.Lines[i].Name) + ", " +
             amounts(r.Lines[i].Amounts) + "}" + (i + 1 < r.Lines.size() ? ",\n" : "\n");
    out += " ],\n \"totals\": {\"employees\": " + std::to_string(r.Lines.size()) + ", " + amounts(r.Totals) + "}}\n";
    return out;
  }
  // Text: a column per figure, as wide as its widest value.
  std::vector<std::vector<std::string>> cells;
  cells.push_back({"CODE", "NAME"});
  for (const auto& c : columns) cells.back().push_back(c.Caption);
  for (const auto& l : r.Lines) {
    cells.push_back({l.Code, l.Name.substr(0, 24)});
    for (Currency a : l.Amounts) cells.back().push_back(Grouped(a));
  }
  cells.push_back({"TOTAL", std::to_string(r.Lines.size()) + " employees"});
  for (Currency a : r.Totals) cells.back().push_back(Grouped(a));
  std::vector<std::size_t> width(cells[0].size(), 0);
  for (const auto& row : cells)
    for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], db::TextLength(row[i]));
  out += "Payroll register, period " + r.Period + ", cycle " + r.Cycle + "\n";
  auto line = [&](const std::vector<std::string>& row) {
    std::string s;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string pad(width[i] - db::TextLength(row[i]), ' ');
      s += (i ? "  " : "") + (i < 2 ? row[i] + pad : pad + row[i]);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out += s + "\n";
  };
  std::size_t total = 0;
  for (std::size_t w : width) total += w + 2;
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) line(cells[i]);
  out += std::string(total - 2, '-') + "\n";
  line(cells.back());
  return out;
}

std::vector<TErrorLogLine> ReadErrorLog(db::TConnection& connection, const std::string& user) {
  db::TQuery q(&connection);
  q.SQL().Add("SELECT \"USERID\", \"MSG\" FROM ERRORLOG");
  if (!user.empty()) q.SQL().Add("WHERE \"USERID\" = :USERID");
  q.SQL().Add("ORDER BY \"USERID\", rowid");  // the order the run wrote them
  if (!user.empty()) q.ParamByName("USERID").SetAsString(user);
  q.Open();
  std::vector<TErrorLogLine> lines;
  for (q.First(); !q.Eof(); q.Next()) lines.push_back({q.FieldByName("USERID").AsString(), q.FieldByName("MSG").AsString()});
  q.Close();
  return lines;
}

std::string FormatErrorLog(const std::vector<TErrorLogLine>& lines, const std::string& user) {
  if (lines.empty()) return user.empty() ? "The error log is empty\n" : "The error log of " + user + " is empty\n";
  std::string out;
  for (const auto& l : lines) out += (user.empty() ? l.User + ": " : "") + l.Message + "\n";
  return out;
}

}  // namespace payrun::app
