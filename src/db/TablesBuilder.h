#pragma once

// Private to src/db: the builder that the table lists are written with and
// the lists themselves, which Tables.cpp joins into CompanyTables().

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Schema.h"

namespace payrun::db {

// Builds one table definition field by field, so that a long layout reads
// as a list: Text("EMP_NO", 12).Money({"BASIC", "NETT_WAGE"}).Index(...).
class TTableBuilder {
 public:
  using TFieldType = platform::db::TFieldType;

  explicit TTableBuilder(std::string name) { FTable.Name = std::move(name); }

  TTableBuilder& Field(const std::string& name, TFieldType type, int size = 0) {
    FTable.Fields.push_back({name, type, size});
    return *this;
  }
  TTableBuilder& Fields(std::initializer_list<const char*> names, TFieldType type, int size = 0) {
    for (const char* n : names) Field(n, type, size);
    return *this;
  }

  TTableBuilder& Text(const std::string& name, int size) { return Field(name, TFieldType::String, size); }
  TTableBuilder& Text(std::initializer_list<const char*> names, int size) {
    return Fields(names, TFieldType::String, size);
  }
  TTableBuilder& Money(std::initializer_list<const char*> names) { return Fields(names, TFieldType::Money); }
  TTableBuilder& Double(std::initializer_list<const char*> names) { return Fields(names, TFieldType::Double); }
  TTableBuilder& Int16(std::initializer_list<const char*> names) { return Fields(names, TFieldType::Int16); }
  TTableBuilder& Int32(std::initializer_list<const char*> names) { return Fields(names, TFieldType::Int32); }
  TTableBuilder& Date(std::initializer_list<const char*> names) { return Fields(names, TFieldType::Date); }
  TTableBuilder& Time(std::initializer_list<const char*> names) { return Fields(names, TFieldType::Time); }
  TTableBuilder& DateTime(std::initializer_list<const char*> names) { return Fields(names, TFieldType::DateTime); }
  TTableBuilder& Logical(std::initializer_list<const char*> names) { return Fields(names, TFieldType::Logical); }
  TTableBuilder& Memo(std::initializer_list<const char*> names) { return Fields(names, TFieldType::Memo); }
  TTableBuilder& AutoInc(const std::string& name) { return Field(name, TFieldType::AutoInc); }

  // A numbered run of fields: prefix + number + suffix for first..last, the
  // number padded with zeros to `digits` places (0: no padding), e.g.
  // Series("A", 1, 70, 2, Money) gives A01..A70, Series("MON_", 1, 4, 0, String, 1) MON_1..MON_4.
  TTableBuilder& Series(const std::string& prefix, int first, int last, int digits, TFieldType type, int size = 0,
                        const std::string& suffix = "") {
    for (int i = first; i <= last; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%0*d", digits, i);
      std::string name = prefix;
      name += number;
      name += suffix;
      Field(name, type, size);
    }
    return *this;
  }

  // Key fields as a ";"-separated list, in index order.
  TTableBuilder& Index(const std::string& name, const std::string& keyFields, bool unique = false) {
    platform::db::TIndexDef index{name, {}, unique};
    std::string::size_type start = 0;
    while (start <= keyFields.size()) {
      std::string::size_type end = keyFields.find(';', start);
      if (end == std::string::npos) end = keyFields.size();
      index.Fields.push_back(keyFields.substr(start, end - start));
      start = end + 1;
    }
    FTable.Indexes.push_back(std::move(index));
    return *this;
  }
  TTableBuilder& Unique(const std::string& name, const std::string& keyFields) { return Index(name, keyFields, true); }

  platform::db::TTableDef Build() const { return FTable; }
  operator platform::db::TTableDef() const { return FTable; }

 private:
  platform::db::TTableDef FTable;
};

// The lists, by subject. Each is built once by CompanyTables().
std::vector<platform::db::TTableDef> EmployeeTables();     // employee master and related records
std::vector<platform::db::TTableDef> ParameterTables();    // codes, calendars, company and pay parameters
std::vector<platform::db::TTableDef> StatutoryTables();    // EPF, SOCSO, EIS, tax and levy tables, claims for tax
std::vector<platform::db::TTableDef> TransactionTables();  // pay header and lines, tax trail, payment, year-to-date
std::vector<platform::db::TTableDef> InputTables();        // inputs of the transfer, claims, loans, withholding
std::vector<platform::db::TTableDef> AuditTables();        // audit trail and error log

}  // namespace payrun::db
