#include "support/CompanyFixture.h"

#include <stdlib.h>

#include <filesystem>

#include "db/CompanyDatabase.h"
#include "platform/db/Query.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::test {

namespace fs = std::filesystem;
using platform::db::TQuery;
using platform::db::TTable;
using platform::rtl::Variant;

const Variant& TRecord::operator[](std::string_view field) const {
  for (const auto& [name, value] : FValues)
    if (platform::rtl::SameText(name, field)) return value;
  throw platform::rtl::EDatabaseError("The row has no field " + std::string(field));
}

TCompanyFixture::TCompanyFixture(TContents contents) {
  std::string pattern = (fs::temp_directory_path() / "payrun-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw platform::rtl::EOSError("Cannot create a temporary folder " + pattern, errno);
  FPath = pattern;
  if (contents == CompanyTables) {
    db::CreateCompanyDatabase(FPath);
    FConnection.Connect(FPath);
  } else {
    FConnection.Create(FPath);
  }
}

TCompanyFixture::~TCompanyFixture() {
  FConnection.Disconnect();
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

void TCompanyFixture::CreateTable(const platform::db::TTableDef& def) { FConnection.EnsureTable(def); }

std::int64_t TCompanyFixture::Insert(const std::string& table, const TFieldValues& values) {
  TTable t(&FConnection);
  t.SetTableName(table);
  t.Open();
  t.Append();
  for (const auto& [field, value] : values) t.FieldByName(field).SetAsVariant(value);
  t.Post();
  TQuery id(&FConnection);
  id.SQL().Add("SELECT last_insert_rowid() AS ID");
  id.Open();
  return id.FieldByName("ID").AsInteger();
}

namespace {

// SELECT * FROM "T" WHERE "F" = :P0 AND "G" IS NULL ... ORDER BY ...
void BuildSelect(TQuery& q, const std::string& what, const std::string& table, const TFieldValues& where,
                 const std::string& orderBy) {
  auto quote = [](const std::string& name) { return "\"" + name + "\""; };
  q.SQL().Clear();
  q.SQL().Add("SELECT " + what + " FROM " + quote(platform::db::StripTableSuffix(table)));
  for (size_t i = 0; i < where.size(); ++i) {
    const Variant& v = where[i].second;
    bool empty = v.IsNull() || (v.Type() == platform::rtl::TVarType::String && platform::rtl::IsBlank(v.AsString()));
    std::string cond = quote(where[i].first) + (empty ? " IS NULL" : " = :P" + std::to_string(i));
    q.SQL().Add((i == 0 ? "WHERE " : "  AND ") + cond);
  }
  std::string order;
  for (const std::string& f : platform::db::SplitFieldList(orderBy)) order += (order.empty() ? "" : ", ") + quote(f);
  if (what == "*") q.SQL().Add(" ORDER BY " + (order.empty() ? std::string("rowid") : order + ", rowid"));
  for (size_t i = 0; i < where.size(); ++i)
    if (platform::db::TParam* p = q.FindParam("P" + std::to_string(i))) p->SetValue(where[i].second);
}

}  // namespace

std::int64_t TCompanyFixture::Count(const std::string& table, const TFieldValues& where) {
  TQuery q(&FConnection);
  BuildSelect(q, "count(*) AS N", table, where, "");
  q.Open();
  return q.FieldByName("N").AsInteger();
}

std::vector<TRecord> TCompanyFixture::Rows(const std::string& table, const TFieldValues& where,
                                           const std::string& orderBy) {
  TQuery q(&FConnection);
  BuildSelect(q, "*", table, where, orderBy);
  q.Open();
  std::vector<TRecord> rows;
  for (; !q.Eof(); q.Next()) {
    TFieldValues values;
    for (const auto& f : q.Fields()) values.emplace_back(f->FieldName(), f->AsVariant());
    rows.emplace_back(std::move(values));
  }
  return rows;
}

Variant TCompanyFixture::Value(const std::string& table, const std::string& field, const TFieldValues& where) {
  std::vector<TRecord> rows = Rows(table, where);
  return rows.empty() ? Variant() : rows.front()[field];
}

}  // namespace payrun::test
