/*
 * Check how the database stores and finds values, through tables, SQL with parameters and filters.
 * The EmptyText fixture writes an empty code six ways; each case then looks it up and must get the
 * same row numbers. Other tests write codes longer than the field to show searches miss them and
 * writes fail, and compare dates in SQL given as dates, numbers or text under two date formats.
 * Numbers and SqlNumbers turn any dataset or query into its NO values, so every case can be
 * checked as a plain list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

// How values are stored and found: empty text, values longer than their
// field, dates in SQL.

namespace payrun::platform::db {
namespace {

using rtl::Variant;
using test::TCompanyFixture;

// CODE holds four characters, which the too-long tests go just past; BYCODE is not unique, so
// equal codes sort by NO.
const TTableDef Codes{"CODES",
                      {{"CODE", TFieldType::String, 4}, {"NAME", TFieldType::String, 10}, {"NO", TFieldType::Int32, 0}},
                      {{"BYCODE", {"CODE", "NO"}, false}}};

// The NO values of the rows a dataset shows, in its order.
std::vector<int> Numbers(TDataSet& d) {
  std::vector<int> out;
  // Walks from First and leaves the cursor at Eof.
  for (d.First(); !d.Eof(); d.Next()) out.push_back(static_cast<int>(d.FieldByName("NO").AsInteger()));
  return out;
}

std::vector<int> SqlNumbers(TConnection& c, const std::string& where, const std::vector<Variant>& params,
                            const std::string& table = "CODES") {
  TQuery q(&c);
  // ORDER BY NO keeps the answer independent of how the engine visits rows.
  q.SQL().Add("SELECT NO FROM " + table + " WHERE " + where + " ORDER BY NO");
  // Values are given by position, so the list must follow the order in which the query lists its
  // parameters.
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
    // An empty string written through the dataset is the first way.
    t.FieldByName("CODE").SetAsString("");
    t.FieldByName("NO").SetAsInteger(1);
    t.Post();
    c.Execute("INSERT INTO CODES (CODE, NAME, NO) VALUES ('', 'x', 2)");
    // A parameter holding an empty string.
    c.Execute("INSERT INTO CODES (CODE, NO) VALUES (:C, 3)", {Variant("")});
    c.Execute("INSERT INTO CODES (CODE, NO) VALUES (:C, :N)", {Variant("A"), Variant(4)});
    c.Execute("INSERT INTO CODES (CODE, NO) VALUES ('B', 5)");
    c.Execute("INSERT INTO CODES (CODE, NO) VALUES ('B', 6)");
    c.Execute("UPDATE CODES SET CODE = '' WHERE NO = 5");
    // Only blanks, in the same statement as a NAME change that must survive.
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
  // Rows 1, 2, 3, 5 and 6 carry the empty code; row 4 is the only one with text.
  const std::vector<int> empty = {1, 2, 3, 5, 6};
  // Collects from wherever setUp leaves the cursor, not from First, so the FindKey cases also
  // prove that the walk goes on over the rows after the found one.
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
           // FindKey must succeed, and the range then keeps only rows with the empty key.
           ASSERT_TRUE(t.FindKey({Variant("")}));
           t.SetRange({Variant("")}, {Variant("")});
         });
       },
       empty},
      {"FindKey(null)",
       [&](TConnection& c) {
         return table(c, [](TTable& t) {
           // A null Variant as the key finds the same rows as the empty string.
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
           // Empty codes do not count as different from '', so only row 4 passes.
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
         // The index is set after Open, on the result already read.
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
  // Each case runs on the same connection; its name is printed if the list differs.
  for (const TEmptyCase& c : cases) EXPECT_EQ(c.Find(fx.Connection()), c.Expected) << c.Name;
  // The NAME written next to an empty code by SQL is kept.
  EXPECT_EQ(fx.Value("CODES", "NAME", {{"NO", 6}}).AsString(), "y");
  // Row 3 was written through a parameter holding '', and reads back as null.
  EXPECT_TRUE(fx.Value("CODES", "CODE", {{"NO", 3}}).IsNull());
}

struct TTooLongCase {
  const char* Name;
  std::function<std::string(TTable&)> Search;  // what the search answered, and where the cursor is
  std::string Expected;
};

// Rows AAAA, BBBB and CCCC are numbered 1, 2 and 3; every search value has five characters and so
// cannot equal a stored code.
TEST(TooLongValue, IsNotFoundWhenSearchedAndAnErrorWhenWritten) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  fx.CreateTable(Codes);
  for (auto [code, no] : {std::pair{"AAAA", 1}, {"BBBB", 2}, {"CCCC", 3}}) fx.Insert("CODES", {{"CODE", code}, {"NO", no}});
  // "none" means the view is empty (Eof and Bof at once); otherwise the NO of the current row.
  auto at = [](TTable& t) { return t.Eof() && t.Bof() ? std::string("none") : t.FieldByName("NO").AsString(); };
  const std::vector<TTooLongCase> cases = {
      {"FindKey", [&](TTable& t) { return std::string(t.FindKey({"BBBBB"}) ? "found" : "not found") + " " + at(t); },
       "not found 1"},
      {"FindKey on two fields",
       [&](TTable& t) { return std::string(t.FindKey({"BBBB", "123456789012345"}) ? "found" : "not found") + " " + at(t); },
       "not found 1"},
      {"FindNearest", [&](TTable& t) { t.FindNearest({"BBBBB"}); return at(t); }, "3"},
      {"FindNearest past the end", [&](TTable& t) { t.FindNearest({"ZZZZZ"}); return std::string(t.Eof() ? "eof " : "") + at(t); },
       "eof 3"},
      {"SetRange",
       [&](TTable& t) {
         // Only CCCC lies between BBBBB and ZZZZZ, so one row.
         t.SetRange({"BBBBB"}, {"ZZZZZ"});
         return std::to_string(t.RecordCount()) + " " + at(t);
       },
       "1 3"},
      {"SetRange with no row",
       [&](TTable& t) {
         t.SetRange({"BBBBB"}, {"BBBBB"});
         return std::to_string(t.RecordCount()) + " " + at(t);
       },
       "0 none"},
      {"filter",
       [&](TTable& t) {
         t.SetFilter("CODE = 'BBBBB'");
         t.SetFiltered(true);
         return std::to_string(t.RecordCount()) + " " + at(t);
       },
       "0 none"},
      {"filter with <",
       [&](TTable& t) {
         // AAAA and BBBB both sort before BBBBB, giving 2.
         t.SetFilter("CODE < 'BBBBB'");
         t.SetFiltered(true);
         return std::to_string(t.RecordCount());
       },
       "2"},
      {"Locate", [&](TTable& t) { return std::string(t.Locate("CODE", {"BBBBB"}) ? "found" : "not found") + " " + at(t); },
       "not found 1"},
  };
  // A new table for each case, so every search starts with the cursor on row 1.
  for (const TTooLongCase& c : cases) {
    TTable t(&fx.Connection());
    t.SetTableName("CODES");
    t.SetIndexName("BYCODE");
    t.Open();
    std::string answer;
    EXPECT_NO_THROW(answer = c.Search(t)) << c.Name;
    EXPECT_EQ(answer, c.Expected) << c.Name;
  }

  TTable t(&fx.Connection());
  t.SetTableName("CODES");
  t.Open();
  t.Append();
  try {
    // The length check fires on assignment, before Post, and the message must name the table, the
    // field and the value in quotes.
    t.FieldByName("CODE").SetAsString("DDDDD");
    FAIL() << "a value longer than its field was accepted";
  } catch (const rtl::EDatabaseError& e) {
    std::string m = e.Message();
    EXPECT_NE(m.find("CODES"), std::string::npos) << m;
    EXPECT_NE(m.find("CODE"), std::string::npos) << m;
    EXPECT_NE(m.find("'DDDDD'"), std::string::npos) << m;
  }
}

// D holds dates only and T dates with time; BYD lets tables walk by D.
const TTableDef Dates{"DATES",
                      {{"D", TFieldType::Date, 0}, {"T", TFieldType::DateTime, 0}, {"NO", TFieldType::Int32, 0}},
                      {{"BYD", {"D"}, false}}};

struct TDateCase {
  const char* Where;
  std::vector<Variant> Params;
  std::vector<int> Expected;
  // Text dates in a case are read in this format unless the case gives another.
  const char* DateFormat = "dd/mm/yyyy";
};

TEST(SqlDates, CompareAsDatesInEveryForm) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  fx.CreateTable(Dates);
  // Row 1 has 31 Jan in both fields; row 2 has 1 Feb, with T at 08:30; row 3 has no dates at all.
  const rtl::TDateTime jan31 = rtl::EncodeDate(2024, 1, 31), feb1 = rtl::EncodeDate(2024, 2, 1);
  fx.Insert("DATES", {{"D", Variant::FromDate(jan31)}, {"T", Variant::FromDate(jan31)}, {"NO", 1}});
  fx.Insert("DATES", {{"D", Variant::FromDate(feb1)},
                      {"T", Variant::FromDate(rtl::EncodeDateTime(2024, 2, 1, 8, 30, 0, 0))},
                      {"NO", 2}});
  fx.Insert("DATES", {{"NO", 3}});
  // The same day, given once as a date and once as a plain number, to show that both compare as a
  // date.
  const Variant asDate = Variant::FromDate(jan31), asFloat = Variant(static_cast<double>(jan31));
  const std::vector<TDateCase> cases = {
      {"D = :P", {asDate}, {1}},
      {"D = :P", {asFloat}, {1}},
      {"D = :P", {Variant("31/01/2024")}, {1}},
      {"D = :P", {Variant("2024-01-31")}, {1}},
      {"D = :P", {Variant("01/31/2024")}, {1}, "mm/dd/yyyy"},
      {"D = :P", {Variant::FromDate(rtl::NoDate)}, {3}},
      {"D = '31/01/2024'", {}, {1}},
      {"D = '2024-01-31'", {}, {1}},
      {"DATES.D = '01/31/2024'", {}, {1}, "mm/dd/yyyy"},
      {"'31/01/2024' < D", {}, {2}},
      {"T = :P", {asDate}, {1}},
      {"T = :P", {asFloat}, {1}},
      {"T = '31/01/2024'", {}, {1}},
      {"T < :P", {Variant::FromDate(feb1)}, {1}},
      {"T >= :P", {Variant("01/02/2024")}, {2}},
      {"D BETWEEN :A AND :B", {asFloat, Variant("01/02/2024")}, {1, 2}},
      {"T NOT BETWEEN '01/01/2024' AND :B", {asDate}, {2}},
      {"D IN (:A, '01/02/2024')", {asFloat}, {1, 2}},
  };
  for (const TDateCase& c : cases) {
    // The format changes per case, and it decides how text dates are read.
    fx.Connection().SetDateFormat(c.DateFormat);
    EXPECT_EQ(SqlNumbers(fx.Connection(), c.Where, c.Params, "DATES"), c.Expected) << c.Where << " " << c.DateFormat;
  }
  // Written by SQL, a date given in any form is stored as a date.
  fx.Connection().SetDateFormat("dd/mm/yyyy");
  // The number given for D is stored as a date, and '01/03/2024' is read as 1 March under
  // dd/mm/yyyy.
  fx.Connection().Execute("INSERT INTO DATES (D, T, NO) VALUES (:D, '01/03/2024', 4)", {asFloat});
  fx.Connection().Execute("UPDATE DATES SET T = :T WHERE NO = 3", {Variant("02/03/2024")});
  EXPECT_EQ(fx.Value("DATES", "D", {{"NO", 4}}).AsDateTime(), jan31);
  EXPECT_EQ(fx.Value("DATES", "T", {{"NO", 4}}).AsDateTime(), rtl::EncodeDate(2024, 3, 1));
  EXPECT_EQ(fx.Value("DATES", "T", {{"NO", 3}}).AsDateTime(), rtl::EncodeDate(2024, 3, 2));
  // Row 4 now matches the date parameter alongside row 1, which proves the stored form is a date.
  EXPECT_EQ(SqlNumbers(fx.Connection(), "D = :P", {asDate}, "DATES"), (std::vector<int>{1, 4}));
}

}  // namespace
}  // namespace payrun::platform::db
