#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

// How values are stored and found: empty text, values longer than their
// field, dates in SQL.

namespace payrun::platform::db {
namespace {

using rtl::Variant;
using test::TCompanyFixture;

const TTableDef Codes{"CODES",
                      {{"CODE", TFieldType::String, 4}, {"NAME", TFieldType::String, 10}, {"NO", TFieldType::Int32, 0}},
                      {{"BYCODE", {"CODE", "NO"}, false}}};

// The NO values of the rows a dataset shows, in its order.
std::vector<int> Numbers(TDataSet& d) {
  std::vector<int> out;
  for (d.First(); !d.Eof(); d.Next()) out.push_back(static_cast<int>(d.FieldByName("NO").AsInteger()));
  return out;
}

std::vector<int> SqlNumbers(TConnection& c, const std::string& where, const std::vector<Variant>& params) {
  TQuery q(&c);
  q.SQL().Add("SELECT NO FROM CODES WHERE " + where + " ORDER BY NO");
  for (size_t i = 0; i < params.size(); ++i) q.Params()[i]->SetValue(params[i]);
  q.Open();
  return Numbers(q);
}

class EmptyText : public ::testing::Test {
 protected:
  EmptyText() : fx(TCompanyFixture::Empty) {
    fx.CreateTable(Codes);
    TConnection& c = fx.Connection();
    // An empty code written in every way the client writes: 1 by a dataset,
    // 2 by a literal, 3 by a parameter, 5 and 6 by updates; 4 is "A".
    TTable t(&c);
    t.SetTableName("CODES");
    t.Open();
    t.Append();
    t.FieldByName("CODE").SetAsString("");
    t.FieldByName("NO").SetAsInteger(1);
    t.Post();
    c.Execute("INSERT INTO CODES (CODE, NAME, NO) VALUES ('', 'x', 2)");
    c.Execute("INSERT INTO CODES (CODE, NO) VALUES (:C, 3)", {Variant("")});
    c.Execute("INSERT INTO CODES (CODE, NO) VALUES (:C, :N)", {Variant("A"), Variant(4)});
    c.Execute("INSERT INTO CODES (CODE, NO) VALUES ('B', 5)");
    c.Execute("INSERT INTO CODES (CODE, NO) VALUES ('B', 6)");
    c.Execute("UPDATE CODES SET CODE = '' WHERE NO = 5");
    c.Execute("UPDATE CODES SET NAME = 'y', CODE = :C WHERE NO = :N", {Variant("  "), Variant(6)});
  }
  TCompanyFixture fx;
};

struct TEmptyCase {
  const char* Name;
  std::function<std::vector<int>(TConnection&)> Find;
  std::vector<int> Expected;
};

TEST_F(EmptyText, HasOneStoredFormThatEverySearchFinds) {
  const std::vector<int> empty = {1, 2, 3, 5, 6};
  auto table = [](TConnection& c, const std::function<void(TTable&)>& setUp) {
    TTable t(&c);
    t.SetTableName("CODES");
    t.SetIndexName("BYCODE");
    t.Open();
    setUp(t);
    std::vector<int> out;
    for (; !t.Eof(); t.Next()) out.push_back(static_cast<int>(t.FieldByName("NO").AsInteger()));
    return out;
  };
  const std::vector<TEmptyCase> cases = {
      {"FindKey('') and the rows after it with that key",
       [&](TConnection& c) {
         return table(c, [](TTable& t) {
           ASSERT_TRUE(t.FindKey({Variant("")}));
           t.SetRange({Variant("")}, {Variant("")});
         });
       },
       empty},
      {"FindKey(null)",
       [&](TConnection& c) {
         return table(c, [](TTable& t) {
           ASSERT_TRUE(t.FindKey({Variant()}));
           t.SetRange({Variant()}, {Variant()});
         });
       },
       empty},
      {"range '' to 'A'", [&](TConnection& c) { return table(c, [](TTable& t) { t.SetRange({""}, {"A"}); }); },
       {1, 2, 3, 5, 6, 4}},
      {"filter CODE = ''",
       [&](TConnection& c) {
         return table(c, [](TTable& t) {
           t.SetFilter("CODE = ''");
           t.SetFiltered(true);
         });
       },
       empty},
      {"filter CODE <> ''",
       [&](TConnection& c) {
         return table(c, [](TTable& t) {
           t.SetFilter("CODE <> ''");
           t.SetFiltered(true);
         });
       },
       {4}},
      {"CODE IS NULL", [](TConnection& c) { return SqlNumbers(c, "CODE IS NULL", {}); }, empty},
      {"CODE = ''", [](TConnection& c) { return SqlNumbers(c, "CODE = ''", {}); }, empty},
      {"'' = CODES.CODE", [](TConnection& c) { return SqlNumbers(c, "'' = CODES.CODE", {}); }, empty},
      {"CODE = :P with ''", [](TConnection& c) { return SqlNumbers(c, "CODE = :P", {Variant("")}); }, empty},
      {"CODE = :P with blanks", [](TConnection& c) { return SqlNumbers(c, "CODE = :P", {Variant("   ")}); }, empty},
      {"CODE = :P with 'A'", [](TConnection& c) { return SqlNumbers(c, "CODE = :P", {Variant("A")}); }, {4}},
      {"CODE <> ''", [](TConnection& c) { return SqlNumbers(c, "CODE <> ''", {}); }, {4}},
      {"CODE <> :P with ''", [](TConnection& c) { return SqlNumbers(c, "CODE <> :P", {Variant("")}); }, {4}},
      {"CODE IS NOT NULL", [](TConnection& c) { return SqlNumbers(c, "CODE IS NOT NULL", {}); }, {4}},
      {"IFNULL(CODE, '') = ''", [](TConnection& c) { return SqlNumbers(c, "IFNULL(CODE, '') = ''", {}); }, empty},
      {"a live query with an index, FindKey('')",
       [](TConnection& c) {
         TQuery q(&c);
         q.SQL().Add("SELECT * FROM CODES");
         q.Open();
         q.SetIndexFieldNames("CODE;NO");
         EXPECT_TRUE(q.FindKey({Variant("")}));
         q.SetRange({Variant("")}, {Variant("")});
         return Numbers(q);
       },
       empty},
  };
  for (const TEmptyCase& c : cases) EXPECT_EQ(c.Find(fx.Connection()), c.Expected) << c.Name;
  // The NAME written next to an empty code by SQL is kept.
  EXPECT_EQ(fx.Value("CODES", "NAME", {{"NO", 6}}).AsString(), "y");
  EXPECT_TRUE(fx.Value("CODES", "CODE", {{"NO", 3}}).IsNull());
}

}  // namespace
}  // namespace payrun::platform::db
