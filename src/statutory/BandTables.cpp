#include "statutory/BandTables.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::statutory {

using platform::rtl::EConvertError;
using platform::rtl::EOSError;

namespace {

// Splits one CSV record; a quoted field may hold commas and doubled quotes.
std::vector<std::string> SplitRecord(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::size_t Column(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (platform::rtl::SameText(platform::rtl::Trim(header[i]), name)) return i;
  throw EConvertError("Band table has no column " + std::string(name));
}

bool HasColumn(const std::vector<std::string>& header, std::string_view name) {
  return std::any_of(header.begin(), header.end(),
                     [&](const std::string& h) { return platform::rtl::SameText(platform::rtl::Trim(h), name); });
}

}  // namespace

Currency ParseMoneyText(std::string_view text) {
  std::string t = platform::rtl::Trim(text);
  if (t.empty()) return Currency();
  auto bad = [&]() { return EConvertError("'" + t + "' is not a valid amount"); };
  std::size_t i = 0;
  bool negative = false;
  if (t[i] == '-' || t[i] == '+') negative = t[i++] == '-';
  std::int64_t whole = 0;
  std::size_t digits = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++digits) {
    if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, t[i] - '0', &whole)) throw bad();
  }
  std::int64_t fraction = 0;
  int decimals = 0;
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++digits) {
      // Digits past the fourth decimal may only be trailing zeros.
      if (decimals == 4) {
        if (t[i] != '0') throw bad();
        continue;
      }
      fraction = fraction * 10 + (t[i] - '0');
      ++decimals;
    }
  }
  if (i != t.size() || digits == 0) throw bad();
  for (; decimals < 4; ++decimals) fraction *= 10;
  std::int64_t raw;
  if (__builtin_mul_overflow(whole, Currency::Scale, &raw) || __builtin_add_overflow(raw, fraction, &raw)) throw bad();
  return Currency::FromRaw(negative ? -raw : raw);
}

std::vector<TBandRow> ParseBandCsv(std::string_view csvText) {
  std::vector<TBandRow> rows;
  std::istringstream in{std::string(csvText)};
  std::string line;
  std::vector<std::string> header;
  std::size_t lineNo = 0;
  std::size_t from = 0, to = 0, er1 = 0, ee1 = 0, er2 = 0;
  bool socso = false;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (platform::rtl::IsBlank(line)) continue;
    std::vector<std::string> fields = SplitRecord(line);
    if (header.empty()) {
      header = fields;
      socso = HasColumn(header, "first_category_employer");
      from = Column(header, "wages_from");
      to = Column(header, "wages_to");
      er1 = Column(header, socso ? "first_category_employer" : "employer");
      ee1 = Column(header, socso ? "first_category_employee" : "employee");
      if (socso) er2 = Column(header, "second_category_employer");
      continue;
    }
    try {
      auto field = [&](std::size_t i) -> Currency {
        if (i >= fields.size()) throw EConvertError("too few fields");
        return ParseMoneyText(fields[i]);
      };
      TBandRow row;
      Currency lower = field(from);
      row.WagesFrom = lower.IsZero() ? lower : lower + Currency::FromRaw(Currency::Scale / 100);
      row.WagesTo = field(to);
      row.Type1Er = field(er1);
      row.Type1Ee = field(ee1);
      if (socso) row.Type2Er = field(er2);
      rows.push_back(row);
    } catch (const EConvertError& e) {
      throw EConvertError("Band table line " + std::to_string(lineNo) + ": " + e.Message());
    }
  }
  if (header.empty()) throw EConvertError("Band table is empty");
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TBandRow& a, const TBandRow& b) { return a.WagesFrom < b.WagesFrom; });
  return rows;
}

std::vector<TBandRow> LoadBandCsv(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EOSError("Cannot read " + path, errno);
  std::ostringstream text;
  text << file.rdbuf();
  return ParseBandCsv(text.str());
}

}  // namespace payrun::statutory
