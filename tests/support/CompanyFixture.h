#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/rtl/Variant.h"

namespace payrun::test {

// Field names with values, e.g. {{"EMP_NO", "E001"}, {"BASE_WAGE", 3000.0}}.
using TFieldValues = std::vector<std::pair<std::string, platform::rtl::Variant>>;

// One row read back: values by field name (any letter case) as the field's
// type reads them (text, integer, money, double, date, boolean; null).
class TRecord {
 public:
  explicit TRecord(TFieldValues values) : FValues(std::move(values)) {}
  // Raises when the row has no such field.
  const platform::rtl::Variant& operator[](std::string_view field) const;
  const TFieldValues& Values() const { return FValues; }

 private:
  TFieldValues FValues;
};

// A company database in a fresh temporary folder, removed again with the
// fixture. Rows go in by table and field name through the database client,
// so values are converted and checked as a dataset does:
//
//   payrun::test::TCompanyFixture fx;
//   fx.Insert("EMPLOYEE", {{"EMP_NO", "E001"}, {"BASE_WAGE", 3000.0}});
//   EXPECT_EQ(fx.Count("EMPLOYEE"), 1);
//   EXPECT_EQ(fx.Value("EMPLOYEE", "BASE_WAGE", {{"EMP_NO", "E001"}}).AsDouble(), 3000.0);
class TCompanyFixture {
 public:
  enum TContents { CompanyTables, Empty };

  // CompanyTables: every table of the company table list (CreateCompanyDatabase);
  // Empty: a database without tables (CreateTable adds what a test needs).
  explicit TCompanyFixture(TContents contents = CompanyTables);
  ~TCompanyFixture();
  TCompanyFixture(const TCompanyFixture&) = delete;
  TCompanyFixture& operator=(const TCompanyFixture&) = delete;

  platform::db::TConnection& Connection() { return FConnection; }
  // The temporary folder: the connect path of the database (folder form).
  const std::string& Path() const { return FPath; }
  std::string DatabaseFile() const { return FConnection.DatabaseFile(); }

  // Adds a table for the test (or what is missing of it).
  void CreateTable(const platform::db::TTableDef& def);
  // Appends one row; returns its row identifier.
  std::int64_t Insert(const std::string& table, const TFieldValues& values);

  // Rows whose fields equal the given values (an empty text or null value
  // matches an empty field), in the order of the ";"-separated fields
  // orderBy, else in the order they were written.
  std::int64_t Count(const std::string& table, const TFieldValues& where = {});
  std::vector<TRecord> Rows(const std::string& table, const TFieldValues& where = {}, const std::string& orderBy = "");
  // One field of the first such row; null when there is none.
  platform::rtl::Variant Value(const std::string& table, const std::string& field, const TFieldValues& where = {});

 private:
  std::string FPath;
  platform::db::TConnection FConnection;
};

}  // namespace payrun::test
