/*
 * Converts company table rows between text and typed database values, and reads, deletes and
 * inserts them with SQL built from the table definition. ParseFieldValue turns a text into a
 * Variant by field type and FormatFieldValue gives a Variant its canonical text; ReadRows,
 * WhereText and InsertRows pass every value through these two. InsertRows checks the header, each
 * value and each unique key of a row before inserting it, and leaves the transaction to its
 * caller. ImportCsv wraps it in a transaction of its own, while ReplaceRows runs inside the
 * caller's and compares the rows read before and after by key. Problems are reported as
 * ETableDataError.
 */
#include "TableRows.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "CsvText.h"
#include "db/Tables.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Storage.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::app {

namespace db = platform::db;
namespace rtl = platform::rtl;
using db::TFieldDef;
using db::TFieldType;
using db::TTableDef;
using rtl::Currency;
using rtl::Variant;

namespace {

// Empty text is not all digits, so an empty year, month, hour or units part never passes a check
// that uses this.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Callers only pass text already checked by AllDigits, or a fraction padded from such text, so
// from_chars cannot fail here.
int Number(std::string_view s) {
  int n = 0;
  std::from_chars(s.data(), s.data() + s.size(), n);
  return n;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// "YYYY-MM-DD" as a date; empty when it is not one.
std::optional<rtl::TDateTime> ParseDate(std::string_view s) {
  // Positions are fixed: "2025-02-28" passes, while "2025-2-28" and "2025/02/28" fail this layout
  // test before any number is read.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !AllDigits(s.substr(0, 4)) || !AllDigits(s.substr(5, 2)) ||
      !AllDigits(s.substr(8, 2)))
    return std::nullopt;
  int y = Number(s.substr(0, 4)), m = Number(s.substr(5, 2)), d = Number(s.substr(8, 2));
  // Month and day ranges are left to IsValidDate, so "2025-02-30" gives empty; a year of 0000 is
  // refused here as well.
  if (y < 1 || !rtl::IsValidDate(y, m, d)) return std::nullopt;
  return rtl::EncodeDate(y, m, d);
}

// "HH:MM:SS" with an optional ".zzz"; the time of day as a fraction of a day.
std::optional<rtl::TDateTime> ParseTime(std::string_view s) {
  int ms = 0;
  // Milliseconds are taken only from exactly twelve characters: "08:30:00.250" gives 250 ms.
  // "08:30:00.5" keeps its ten characters and fails the next test.
  if (s.size() == 12 && s[8] == '.' && AllDigits(s.substr(9, 3))) {
    ms = Number(s.substr(9, 3));
    s = s.substr(0, 8);
  }
  if (s.size() != 8 || s[2] != ':' || s[5] != ':' || !AllDigits(s.substr(0, 2)) || !AllDigits(s.substr(3, 2)) ||
      !AllDigits(s.substr(6, 2)))
    return std::nullopt;
  int h = Number(s.substr(0, 2)), m = Number(s.substr(3, 2)), sec = Number(s.substr(6, 2));
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  return rtl::EncodeTime(h, m, sec, ms);
}

// Returns why the text is not a whole number in low..high, or empty after storing it as a 64-bit
// Variant; on failure value is left as it was.
std::string ParseWhole(std::string_view text, long long low, long long high, Variant& value) {
  long long n = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, n);
  // The range is reported ahead of the form, but only when the whole text was consumed. For Int16,
  // "40000" is out of range, while "40000x" and "+5" are not whole numbers because from_chars
  // takes no plus sign.
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && ptr == end && (n < low || n > high)))
    return "whole number out of range " + std::to_string(low) + " to " + std::to_string(high);
  if (ec != std::errc() || ptr != end) return "not a whole number";
  value = Variant(static_cast<std::int64_t>(n));
  return "";
}

// Money: an optional minus, digits, and up to four decimals.
std::string ParseMoney(std::string_view text, Variant& value) {
  // Splits at the first dot and builds the raw Currency value from integers, never through a
  // double. For "-104.15" the units are 104 and the decimals "15", padded to "1500"; raw is then
  // 104·Scale+1500, negated at the end. "5." is accepted as 5, while ".5", "-" and "1e3" are
  // refused because their units are empty or not digits.
  std::string_view s = text;
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  std::string_view units = s, decimals;
  if (auto dot = s.find('.'); dot != std::string_view::npos) {
    units = s.substr(0, dot);
    decimals = s.substr(dot + 1);
    if (!decimals.empty() && !AllDigits(decimals)) return "not an amount (digits with up to four decimals)";
  }
  if (!AllDigits(units)) return "not an amount (digits with up to four decimals)";
  if (decimals.size() > 4) return "more than four decimals";
  // The digit limit is applied before from_chars and the multiplication by Currency::Scale, so a
  // longer amount is refused rather than converted.
  if (units.size() > 14) return "amount too large";
  std::int64_t raw = 0;
  std::from_chars(units.data(), units.data() + units.size(), raw);
  std::string frac(decimals);
  // Padding to four digits puts every fraction on the same footing: "15" becomes "1500" and "4"
  // becomes "4000".
  frac.resize(4, '0');
  raw = raw * Currency::Scale + Number(frac);
  value = Variant(Currency::FromRaw(negative ? -raw : raw));
  return "";
}

std::string ParseDouble(std::string_view text, Variant& value) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return "not a number";
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(s.c_str(), &end);
  // The whole text must be consumed, so "1.5.2" fails where strtod stops at the second dot.
  if (end != s.c_str() + s.size() || s.empty()) return "not a number";
  // An overflow such as "1e400" is reported as out of range rather than stored as infinity.
  if (errno == ERANGE || !std::isfinite(d)) return "number out of range";
  value = Variant(d);
  return "";
}

// Works on the unsigned magnitude so that even the most negative raw value is negated without
// overflow. The fraction is padded to four digits, then trailing zeros are dropped down to two:
// 104·Scale+1500 gives "104.15", 4000 alone gives "0.40", and 7·Scale+1234 keeps "7.1234".
std::string MoneyText(Currency c) {
  std::int64_t raw = c.Raw();
  const bool negative = raw < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
  std::string frac = std::to_string(magnitude % Currency::Scale);
  frac.insert(0, 4 - frac.size(), '0');
  while (frac.size() > 2 && frac.back() == '0') frac.pop_back();
  return (negative ? "-" : "") + std::to_string(magnitude / Currency::Scale) + "." + frac;
}

std::string DoubleText(double d) {
  // Zero, including negative zero, is written as "0". Other values use to_chars' shortest text
  // that reads back as the same double, so 0.1 stays "0.1".
  if (d == 0) return "0";
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, ptr);
}

const TFieldDef& FieldOf(const TTableDef& table, const std::string& name, const std::string& context) {
  const TFieldDef* field = table.FindField(name);
  if (!field) throw ETableDataError(context + ": the table " + table.Name + " has no field " + name);
  return *field;
}

// " WHERE "A" = :W0 AND "B" IS NULL", its parameters added to the query.
std::string WhereText(const TTableDef& table, const std::vector<TCondition>& where, std::vector<Variant>& params) {
  // Each condition's value goes through ParseFieldValue, so an unknown field or a badly formed
  // value throws before any SQL is built. An empty value becomes IS NULL, since = against null
  // never matches, and takes no parameter. The :W numbers follow params.size(): YEAR=2025, NOTE=
  // and CODE=X give "YEAR" = :W0 AND "NOTE" IS NULL AND "CODE" = :W1.
  std::string text;
  for (const TCondition& c : where) {
    const TFieldDef& field = FieldOf(table, c.Field, "--where " + c.Field + "=" + c.Value);
    Variant value;
    if (std::string reason = ParseFieldValue(field, c.Value, value); !reason.empty())
      throw ETableDataError("--where " + c.Field + "=" + c.Value + ": " + reason);
    text += text.empty() ? " WHERE " : " AND ";
    if (value.IsNull()) {
      text += Quoted(field.Name) + " IS NULL";
    } else {
      text += Quoted(field.Name) + " = :W" + std::to_string(params.size());
      params.push_back(value);
    }
  }
  return text;
}

// The prefix must match the one WhereText used; parameter i is bound under prefix plus i, e.g. W0,
// W1.
void BindAll(db::TQuery& query, const std::vector<Variant>& params, const char* prefix) {
  for (std::size_t i = 0; i < params.size(); ++i) query.ParamByName(prefix + std::to_string(i)).SetValue(params[i]);
}

// Each column is read with the accessor for its declared type, so FormatFieldValue receives the
// Variant kind it formats. A null column stays a null Variant and is written as empty text.
Variant ReadValue(const TFieldDef& def, db::TField& field) {
  if (field.IsNull()) return Variant();
  switch (def.Type) {
    case TFieldType::Money:
      return Variant(field.AsCurrency());
    case TFieldType::Double:
      return Variant(field.AsFloat());
    case TFieldType::Int16:
    case TFieldType::Int32:
    case TFieldType::AutoInc:
      return Variant(field.AsInteger());
    case TFieldType::Date:
    case TFieldType::DateTime:
    case TFieldType::Time:
      return Variant::FromDate(field.AsDateTime());
    case TFieldType::Logical:
      return Variant(field.AsBoolean());
    default:
      return Variant(field.AsString());
  }
}

}  // namespace

const TTableDef& TableDefinition(const std::string& name) {
  const TTableDef* table = payrun::db::FindCompanyTable(name);
  if (!table) throw ETableDataError("Unknown table " + name + ": not a table of the company database");
  return *table;
}

std::string ParseFieldValue(const TFieldDef& field, std::string_view text, Variant& value) {
  // Value is reset to null first, so empty text gives null with no reason, and a refused text
  // leaves it null.
  value = Variant();
  if (text.empty()) return "";
  switch (field.Type) {
    case TFieldType::String:
      // Length is measured with db::TextLength against field.Size; Memo text below has no limit
      // here.
      if (db::TextLength(text) > static_cast<std::size_t>(field.Size))
        return "longer than " + std::to_string(field.Size) + " characters";
      value = Variant(std::string(text));
      return "";
    case TFieldType::Memo:
      value = Variant(std::string(text));
      return "";
    case TFieldType::Money:
      return ParseMoney(text, value);
    case TFieldType::Double:
      return ParseDouble(text, value);
    case TFieldType::Int16:
      return ParseWhole(text, -32768, 32767, value);
    case TFieldType::Int32:
      return ParseWhole(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                        value);
    case TFieldType::AutoInc:
      // An AutoInc value from text must be at least 1.
      return ParseWhole(text, 1, std::numeric_limits<std::int64_t>::max(), value);
    case TFieldType::Date: {
      auto d = ParseDate(text);
      if (!d) return "not a date (YYYY-MM-DD)";
      value = Variant::FromDate(*d);
      return "";
    }
    case TFieldType::Time: {
      auto t = ParseTime(text);
      if (!t) return "not a time (HH:MM:SS)";
      // A time is kept as the text db::EncodeStoredTime makes of it, not as a date value.
      value = Variant(db::EncodeStoredTime(*t));
      return "";
    }
    case TFieldType::DateTime: {
      auto d = ParseDate(text.substr(0, 10));
      // A bare date gives midnight. Otherwise one space must follow the date and the rest must be
      // a time, so "2025-01-31 08:30:00" passes and "2025-01-31T08:30:00" fails.
      std::optional<rtl::TDateTime> t = text.size() == 10 ? std::optional<rtl::TDateTime>(0.0)
                                        : text.size() > 11 && text[10] == ' ' ? ParseTime(text.substr(11))
                                                                              : std::nullopt;
      if (!d || !t) return "not a date and time (YYYY-MM-DD HH:MM:SS)";
      value = Variant::FromDate(*d + *t);
      return "";
    }
    case TFieldType::Logical: {
      // Case is ignored, so "true", "y" and "1" all read as true.
      const std::string upper = rtl::UpperCase(text);
      if (upper == "T" || upper == "Y" || upper == "1" || upper == "TRUE") value = Variant(true);
      else if (upper == "F" || upper == "N" || upper == "0" || upper == "FALSE") value = Variant(false);
      else return "not a logical value (T or F)";
      return "";
    }
    case TFieldType::Blob:
      return "a binary field is not read from CSV";
  }
  return "unknown field type";
}

std::string FormatFieldValue(const TFieldDef& field, const Variant& value) {
  if (value.IsNull()) return "";
  switch (field.Type) {
    case TFieldType::Money:
      return MoneyText(value.AsCurrency());
    case TFieldType::Double:
      return DoubleText(value.AsDouble());
    case TFieldType::Int16:
    case TFieldType::Int32:
    case TFieldType::AutoInc:
      return std::to_string(value.AsInteger());
    case TFieldType::Date:
      // A date of zero is written as empty, the same as null, and so reads back as null.
      return value.AsDateTime() == 0 ? "" : db::EncodeStoredDate(value.AsDateTime());
    case TFieldType::DateTime:
      return value.AsDateTime() == 0 ? "" : db::EncodeStoredDateTime(value.AsDateTime());
    case TFieldType::Time:
      return db::EncodeStoredTime(value.AsDateTime());
    case TFieldType::Logical:
      return value.AsBoolean() ? "T" : "F";
    case TFieldType::Blob:
      return "";
    default:
      return value.AsString();
  }
}

// A unique index named PRIMARY, matched without regard to case, wins; otherwise the first unique
// index in definition order is used.
std::vector<std::string> KeyFields(const TTableDef& table) {
  for (const db::TIndexDef& index : table.Indexes)
    if (index.Unique && rtl::SameText(index.Name, "PRIMARY")) return index.Fields;
  for (const db::TIndexDef& index : table.Indexes)
    if (index.Unique) return index.Fields;
  return {};
}

TTextRows ReadRows(db::TConnection& connection, const TTableDef& table, const std::vector<TCondition>& where) {
  TTextRows rows;
  std::vector<const TFieldDef*> fields;
  std::string select;
  // Blob fields are left out of the header, the select list and the rows alike, since they have no
  // text form.
  for (const TFieldDef& f : table.Fields) {
    if (f.Type == TFieldType::Blob) continue;
    fields.push_back(&f);
    rows.Fields.push_back(f.Name);
    select += (select.empty() ? "" : ", ") + Quoted(f.Name);
  }
  std::string order;
  std::set<std::string> ordered;
  // Ordering by the key and then by every other field fixes the row order even for rows that share
  // a key or tables without one. Names are compared in upper case so that no key field is listed
  // twice.
  for (const std::string& k : KeyFields(table)) {
    order += (order.empty() ? "" : ", ") + Quoted(k);
    ordered.insert(rtl::UpperCase(k));
  }
  for (const TFieldDef* f : fields)
    if (!ordered.count(rtl::UpperCase(f->Name))) order += (order.empty() ? "" : ", ") + Quoted(f->Name);
  std::vector<Variant> params;
  const std::string whereText = WhereText(table, where, params);
  db::TQuery query(&connection);
  query.SQL().Add("SELECT " + select + " FROM " + table.Name + whereText + " ORDER BY " + order);
  BindAll(query, params, "W");
  query.Open();
  std::vector<db::TField*> columns;
  // Columns are looked up once, before the loop, and stay aligned with fields by index.
  for (const TFieldDef* f : fields) columns.push_back(&query.FieldByName(f->Name));
  for (query.First(); !query.Eof(); query.Next()) {
    std::vector<std::string> row;
    row.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
      row.push_back(FormatFieldValue(*fields[i], ReadValue(*fields[i], *columns[i])));
    rows.Rows.push_back(std::move(row));
  }
  query.Close();
  return rows;
}

long long DeleteRows(db::TConnection& connection, const TTableDef& table, const std::vector<TCondition>& where) {
  // Without conditions WhereText is empty and every row of the table is deleted; the count is what
  // ExecSQL returns.
  std::vector<Variant> params;
  const std::string whereText = WhereText(table, where, params);
  db::TQuery query(&connection);
  query.SQL().Add("DELETE FROM " + table.Name + whereText);
  BindAll(query, params, "W");
  return query.ExecSQL();
}

void InsertRows(db::TConnection& connection, const TTableDef& table, const TTextRows& rows, const std::string& source,
                int firstRow) {
  // The header: known fields, each once, and every key field.
  std::vector<const TFieldDef*> fields;
  // Header names are compared in upper case, so "name" and "NAME" together count as one column
  // given twice.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < rows.Fields.size(); ++i) {
    const std::string where = source + " row 1, column " + std::to_string(i + 1);
    const TFieldDef* field = table.FindField(rows.Fields[i]);
    if (!field)
      throw ETableDataError(where + " \"" + rows.Fields[i] + "\": unknown column; the table " + table.Name +
                            " has no such field");
    if (!seen.insert(rtl::UpperCase(field->Name)).second)
      throw ETableDataError(where + " \"" + rows.Fields[i] + "\": the column appears twice");
    fields.push_back(field);
  }
  // One per checked unique index: the header positions of its key, their names for messages, the
  // key texts met so far in these rows with their row numbers, and a prepared COUNT(*) query for
  // rows already in the table.
  struct TUnique {
    std::vector<std::size_t> Columns;
    std::string Names;
    std::map<std::string, int> Seen;  // key text -> row
    std::unique_ptr<db::TQuery> Existing;
  };
  std::vector<TUnique> uniques;
  // Each unique index is prepared up front so that a duplicate can be reported with its row before
  // that row is inserted. A key field missing from the header that is AutoInc will be numbered by
  // the database, so that index is not checked. Any other missing key field stops the call.
  for (const db::TIndexDef& index : table.Indexes) {
    if (!index.Unique) continue;
    TUnique u;
    std::string where;
    bool assigned = false;  // the key holds a number the database assigns
    for (const std::string& k : index.Fields) {
      auto at = std::find_if(fields.begin(), fields.end(), [&](const TFieldDef* f) { return rtl::SameText(f->Name, k); });
      const TFieldDef* keyField = table.FindField(k);
      if (at == fields.end() && keyField && keyField->Type == TFieldType::AutoInc) {
        assigned = true;
        break;
      }
      if (at == fields.end())
        throw ETableDataError(source + " row 1: missing column " + k + " (part of the key of " + table.Name + ")");
      u.Columns.push_back(static_cast<std::size_t>(at - fields.begin()));
      u.Names += (u.Names.empty() ? "" : ", ") + k;
      where += std::string(where.empty() ? " WHERE " : " AND ") + Quoted(k) + " = :K" +
               std::to_string(u.Columns.size() - 1);
    }
    if (assigned) continue;
    u.Existing = std::make_unique<db::TQuery>(&connection);
    u.Existing->SQL().Add("SELECT COUNT(*) AS N FROM " + table.Name + where);
    uniques.push_back(std::move(u));
  }

  // Only the header's fields are inserted, as :P0, :P1 and so on in header order; fields the
  // header lacks are left to the database.
  std::string names, markers;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    names += (i ? ", " : "") + Quoted(fields[i]->Name);
    markers += (i ? ", :P" : ":P") + std::to_string(i);
  }
  db::TQuery insert(&connection);
  insert.SQL().Add("INSERT INTO " + table.Name + " (" + names + ") VALUES (" + markers + ")");

  // One Variant per column is reused for each row; ParseFieldValue resets each one before filling
  // it.
  std::vector<Variant> values(fields.size());
  for (std::size_t r = 0; r < rows.Rows.size(); ++r) {
    const int rowNumber = firstRow + static_cast<int>(r);
    const std::string at = source + " row " + std::to_string(rowNumber);
    const std::vector<std::string>& row = rows.Rows[r];
    // The count is checked here too, since the rows need not come from CsvToRows.
    if (row.size() != fields.size())
      throw ETableDataError(at + ": " + std::to_string(row.size()) + " values, the header has " +
                            std::to_string(fields.size()) + " columns");
    for (std::size_t c = 0; c < fields.size(); ++c) {
      // Every value of a row is parsed before any key check or insert, so the first bad value ends
      // the whole call.
      if (std::string reason = ParseFieldValue(*fields[c], row[c], values[c]); !reason.empty())
        throw ETableDataError(at + ", column " + fields[c]->Name + ", value \"" + row[c] + "\": " + reason);
    }
    for (TUnique& u : uniques) {
      std::string key, shown;
      bool hasNull = false;
      // Keys are compared as canonical text with trailing spaces trimmed and the parts joined by
      // \x1f. So "AB","C" and "A","BC" stay apart, while "X " and "X" match.
      for (std::size_t c : u.Columns) {
        const std::string text = rtl::TrimRight(FormatFieldValue(*fields[c], values[c]));
        hasNull = hasNull || values[c].IsNull();
        key += text + '\x1f';
        shown += (shown.empty() ? "" : ", ") + text;
      }
      if (hasNull) continue;  // an empty key field makes no key
      // Seen keeps the first row of each key text, so a repeat names where the key was first met.
      // Only a key new to these rows goes on to the COUNT(*) query against the table.
      auto [earlier, fresh] = u.Seen.emplace(key, rowNumber);
      if (!fresh)
        throw ETableDataError(at + ", columns " + u.Names + ", value \"" + shown + "\": duplicate key, also in row " +
                              std::to_string(earlier->second));
      for (std::size_t k = 0; k < u.Columns.size(); ++k)
        u.Existing->ParamByName("K" + std::to_string(k)).SetValue(values[u.Columns[k]]);
      u.Existing->Open();
      const bool exists = u.Existing->FieldByName("N").AsInteger() > 0;
      u.Existing->Close();
      if (exists)
        throw ETableDataError(at + ", columns " + u.Names + ", value \"" + shown +
                              "\": duplicate key, the table already has a row with it");
    }
    for (std::size_t c = 0; c < fields.size(); ++c) insert.ParamByName("P" + std::to_string(c)).SetValue(values[c]);
    // A database error on insert is rethrown as ETableDataError carrying the row's position, so
    // one catch of that type covers storage failures too.
    try {
      insert.ExecSQL();
    } catch (const rtl::EPayrunError& e) {
      throw ETableDataError(at + ": cannot be stored: " + e.what());
    }
  }
}

std::string RowsToCsv(const TTextRows& rows) {
  std::string text = CsvLine(rows.Fields);
  for (const auto& row : rows.Rows) text += CsvLine(row);
  return text;
}

TTextRows CsvToRows(std::string_view text, const std::string& source) {
  std::vector<TCsvRecord> records;
  try {
    records = ParseCsv(text);
  } catch (const ECsvError& e) {
    throw ETableDataError(source + ": " + e.what());
  }
  if (records.empty()) throw ETableDataError(source + ": empty file; the first line must name the columns");
  TTextRows rows;
  rows.Fields = std::move(records.front());
  // Record i is row i+1, the header being row 1, which matches the numbering InsertRows uses by
  // default.
  for (std::size_t i = 1; i < records.size(); ++i) {
    if (records[i].size() != rows.Fields.size())
      throw ETableDataError(source + " row " + std::to_string(i + 1) + ": " + std::to_string(records[i].size()) +
                            " values, the header has " + std::to_string(rows.Fields.size()) + " columns");
    rows.Rows.push_back(std::move(records[i]));
  }
  return rows;
}

long long ImportCsv(db::TConnection& connection, const TTableDef& table, const TTextRows& rows,
                    const std::string& source, bool replace) {
  // Delete and inserts share one transaction. Any exception, whatever its type, rolls back both
  // and is rethrown; Rollback is called only while a transaction is still open.
  connection.BeginTransaction();
  try {
    const long long removed = replace ? DeleteRows(connection, table) : 0;
    InsertRows(connection, table, rows, source);
    connection.Commit();
    return removed;
  } catch (...) {
    if (connection.InTransaction()) connection.Rollback();
    throw;
  }
}

std::string TRowChanges::Summary() const {
  // The total counts the rows present afterwards; removed rows are named but not counted. So 10
  // removed and 55 unchanged gives "SOCSO: 55 rows, 10 removed, 55 unchanged".
  const int total = Added + Changed + Unchanged;
  std::string text = Table + ": " + std::to_string(total) + (total == 1 ? " row" : " rows");
  // With nothing added, removed or changed only the total is given, e.g. "CPF: 12 rows,
  // unchanged".
  if (Added + Removed + Changed == 0) return text + ", unchanged";
  if (Added) text += ", " + std::to_string(Added) + " added";
  if (Changed) text += ", " + std::to_string(Changed) + " changed";
  if (Removed) text += ", " + std::to_string(Removed) + " removed";
  if (Unchanged) text += ", " + std::to_string(Unchanged) + " unchanged";
  return text;
}

TRowChanges ReplaceRows(db::TConnection& connection, const TTableDef& table, const std::vector<TCondition>& where,
                        const TTextRows& rows, const std::string& source) {
  // Both reads use the same table and conditions, so before and after have the same columns in the
  // same order. Both hold canonical text, so a row stored again with equal values compares equal
  // field by field.
  const TTextRows before = ReadRows(connection, table, where);
  DeleteRows(connection, table, where);
  InsertRows(connection, table, rows, source);
  const TTextRows after = ReadRows(connection, table, where);

  // Key positions are taken from the after header, which is the same as the before header.
  std::vector<std::size_t> key;
  for (const std::string& k : KeyFields(table))
    for (std::size_t i = 0; i < after.Fields.size(); ++i)
      if (rtl::SameText(after.Fields[i], k)) key.push_back(i);
  auto keyOf = [&](const std::vector<std::string>& row) {
    std::string text;
    for (std::size_t i : key) text += row[i] + '\x1f';
    return text;
  };
  // Maps each key text to its row before the replacement. Each matching row afterwards is counted
  // as changed or unchanged and erased, so whatever is left over was removed.
  std::map<std::string, const std::vector<std::string>*> old;
  for (const auto& row : before.Rows) old[keyOf(row)] = &row;
  TRowChanges changes;
  changes.Table = table.Name;
  for (const auto& row : after.Rows) {
    auto found = old.find(keyOf(row));
    if (found == old.end()) {
      ++changes.Added;
      continue;
    }
    (*found->second == row ? changes.Unchanged : changes.Changed)++;
    old.erase(found);
  }
  changes.Removed = static_cast<int>(old.size());
  return changes;
}

}  // namespace payrun::app
