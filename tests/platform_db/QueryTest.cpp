/*
 * Tests TQuery against a company database built by the fixture: two tables, five lines and three
 * claims whose counts every expectation is worked from. A test adds SQL text, sets named
 * parameters through ParamByName or FindParam, calls Open, and walks the result with First, Eof
 * and Next. It then checks parameter handling and the accepted SQL forms, and that simple results
 * write back to the table. It also covers index-based search, ranges and master links on a result,
 * ExecSQL row counts, error messages, and reopening after the connection moves to another
 * database. Changing the text closes the query, so Open must come again afterwards.
 */
#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

namespace payrun::platform::db {
namespace {

using rtl::EncodeDate;
using rtl::EncodeDateTime;
using rtl::Variant;
using test::TCompanyFixture;

// The unique five-field PRIMARY key is what the live-edit and index tests lean on.
const TTableDef Lines{"LINES",
                      {{"PERIOD", TFieldType::String, 6},
                       {"CYCLE", TFieldType::String, 1},
                       {"EMPCODE", TFieldType::String, 12},
                       {"CODE", TFieldType::String, 8},
                       {"NO", TFieldType::Int32, 0},
                       {"AMOUNT", TFieldType::Money, 0}},
                      {{"PRIMARY", {"PERIOD", "CYCLE", "EMPCODE", "CODE", "NO"}, true}}};

// Has no index, so the master link below has to order claims through the query's own field list.
const TTableDef Claims{"CLAIMS",
                       {{"ID", TFieldType::AutoInc, 0},
                        {"EMPCODE", TFieldType::String, 12},
                        {"CLAIM_APPROVED", TFieldType::Logical, 0},
                        {"PERIOD_TO_TRANSFER", TFieldType::String, 6},
                        {"APPROVED_DATE", TFieldType::Date, 0},
                        {"DESC", TFieldType::String, 20}},
                       {}};

class QueryFixture : public ::testing::Test {
 protected:
  // Starts each test from an empty company, so the row counts below come only from these inserts.
  QueryFixture() : fx(TCompanyFixture::Empty) {
    fx.CreateTable(Lines);
    fx.CreateTable(Claims);
    auto line = [&](const char* p, const char* c, const char* e, const char* code, int no, double amount) {
      fx.Insert("LINES", {{"PERIOD", p}, {"CYCLE", c}, {"EMPCODE", e}, {"CODE", code}, {"NO", no}, {"AMOUNT", amount}});
    };
    // E1 has three lines in period 202401 (ALW and DED in cycle E, ALW in cycle M) and one in
    // 202402; E2 has a single line, so E1 and 202401 gives 3 rows.
    line("202401", "E", "E2", "ALW", 1, 4);
    line("202401", "E", "E1", "ALW", 1, 1);
    line("202401", "E", "E1", "DED", 1, -2);
    line("202401", "M", "E1", "ALW", 1, 3);
    line("202402", "E", "E1", "ALW", 1, 5);
    // Two claims are approved (dates 31 Jan and 1 Feb) and one is not; only the unapproved one has
    // PERIOD_TO_TRANSFER, and only the first has DESC 'x'.
    fx.Insert("CLAIMS", {{"EMPCODE", "E1"}, {"CLAIM_APPROVED", true}, {"APPROVED_DATE", "2024-01-31"}, {"DESC", "x"}});
    fx.Insert("CLAIMS", {{"EMPCODE", "E1"}, {"CLAIM_APPROVED", false}, {"PERIOD_TO_TRANSFER", "202401"}});
    fx.Insert("CLAIMS", {{"EMPCODE", "E2"}, {"CLAIM_APPROVED", true}, {"APPROVED_DATE", "2024-02-01"}});
  }

  // Counts by walking from First, so it works on any open dataset but leaves the cursor at Eof.
  std::int64_t Rows(TQuery& q) {
    std::int64_t n = 0;
    for (q.First(); !q.Eof(); q.Next()) ++n;
    return n;
  }

  TCompanyFixture fx;
  // Declared after fx, so members initialise in that order and the connection exists when q takes
  // it.
  TQuery q{&fx.Connection()};
};

TEST_F(QueryFixture, ParametersMatchWithoutRegardToCaseAndKeepTheirValues) {
  q.SQL().Add("SELECT * FROM LINES");
  q.SQL().Add("WHERE EMPCODE = :EMPCODE AND PERIOD = :Period");
  q.ParamByName("EmpCode").SetAsString("E1  ");  // trailing blanks are no part of the value
  q.ParamByName("PERIOD").SetAsString("202401");
  q.Open();
  // The three rows are E1's ALW and DED in cycle E and ALW in cycle M.
  EXPECT_EQ(Rows(q), 3);
  // :EMPCODE and :Period count once each, even though the later calls spell them differently.
  EXPECT_EQ(q.Params().size(), 2u);
  EXPECT_THROW(q.ParamByName("NOSUCH"), rtl::EDatabaseError);

  // A new text keeps the values of the names that remain; an unset one is NULL.
  q.SQL().Add("  AND CYCLE = :cycle");
  // Adding a line closes the query, so the new condition applies only on the next Open.
  EXPECT_FALSE(q.Active());
  q.Open();
  // :cycle was never set, so it is NULL and no row matches.
  EXPECT_EQ(Rows(q), 0);
  q.Close();
  q.ParamByName("CYCLE").SetAsString("M");
  q.Open();
  // Cycle M leaves only E1's ALW line of 202401.
  EXPECT_EQ(Rows(q), 1);

  // Reopening with another value compiles nothing new.
  EXPECT_TRUE(q.Prepared());
  q.Close();
  q.ParamByName("PERIOD").SetAsString("202402");
  q.Open();
  // No line of 202402 is in cycle M.
  EXPECT_TRUE(q.IsEmpty());
}

struct TDialectCase {
  std::vector<std::string> Lines;
  std::int64_t Rows;
};

class QueryDialect : public QueryFixture, public ::testing::WithParamInterface<TDialectCase> {};

TEST_P(QueryDialect, AcceptsTheSystemsSqlTexts) {
  for (const std::string& line : GetParam().Lines) q.SQL().Add(line);
  // FindParam returns null when the text has no such name, so only the date cases get values. The
  // range ends at 15:00 on 1 Feb so that the claim dated that day falls inside it: 2 rows.
  if (TParam* p = q.FindParam("FROM")) p->SetAsDateTime(EncodeDate(2024, 1, 31));
  if (TParam* p = q.FindParam("TO")) p->SetAsDateTime(EncodeDateTime(2024, 2, 1, 15, 0, 0, 0));
  q.Open();
  EXPECT_EQ(Rows(q), GetParam().Rows);
}

// Expected counts: two approved, one unapproved, two without PERIOD_TO_TRANSFER, one with DESC
// 'x', two in the date range, one on 31 Jan (:from matches FROM), and two employees in LINES.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryDialect,
    ::testing::Values(
        TDialectCase{{"SELECT * FROM CLAIMS.ADT WHERE \"CLAIM_APPROVED\" = TRUE"}, 2},
        TDialectCase{{"SELECT * FROM \"CLAIMS\" WHERE claim_approved = False;"}, 1},
        TDialectCase{{"SELECT * FROM CLAIMS WHERE ( [PERIOD_TO_TRANSFER] IS NULL )"}, 2},
        TDialectCase{{"SELECT CLAIMS.\"EMPCODE\", CLAIMS.\"DESC\" FROM CLAIMS", "WHERE ( CLAIMS.\"DESC\" = 'x' )"}, 1},
        // Dates compare with date parameters, also with a time of day.
        TDialectCase{{"SELECT * FROM CLAIMS WHERE APPROVED_DATE >= :FROM AND APPROVED_DATE <= :TO"}, 2},
        TDialectCase{{"SELECT * FROM CLAIMS WHERE APPROVED_DATE = :from"}, 1},
        TDialectCase{{"SELECT ABS(SUM(AMOUNT)) AS TOTAL, EMPCODE FROM LINES", "GROUP BY EMPCODE"}, 2}));

// The Edit changes the first row of the result, and the check below expects it to be E1's ALW line
// of 202401, cycle E.
TEST_F(QueryFixture, LiveResultsWriteBackToTheTable) {
  q.SQL().Add("SELECT * FROM LINES WHERE EMPCODE = :EMPCODE");
  q.ParamByName("EMPCODE").SetAsString("E1");
  q.Open();
  EXPECT_TRUE(q.Live());
  q.Edit();
  q.FieldByName("AMOUNT").SetAsFloat(10);
  q.Post();
  EXPECT_EQ(fx.Value("LINES", "AMOUNT", {{"EMPCODE", "E1"}, {"CODE", "ALW"}, {"PERIOD", "202401"}, {"CYCLE", "E"}})
                .AsDouble(),
            10);
  // NO and AMOUNT stay unset; the four key fields given are enough for the post to go through.
  q.Append();
  q.FieldByName("PERIOD").SetAsString("202403");
  q.FieldByName("CYCLE").SetAsString("E");
  q.FieldByName("EMPCODE").SetAsString("E1");
  q.FieldByName("CODE").SetAsString("NEW");
  q.Post();
  EXPECT_EQ(fx.Count("LINES", {{"CODE", "NEW"}}), 1);
  EXPECT_EQ(q.FieldByName("CODE").AsString(), "NEW");  // the cursor is on the new row
  // Five rows: E1's four plus the appended one.
  EXPECT_EQ(q.RecordCount(), 5);

  // Deleting every row of a result, as the error log is cleared.
  while (!q.IsEmpty()) q.Delete();
  // The appended row is deleted too, so only E2's line is left in the table.
  EXPECT_EQ(fx.Count("LINES", {{"EMPCODE", "E1"}}), 0);
  EXPECT_EQ(fx.Count("LINES"), 1);
}

TEST_F(QueryFixture, ComputedColumnsAndOtherResultsAreReadOnly) {
  q.SQL().Add("SELECT EMPCODE, AMOUNT * 2 AS TWICE FROM LINES WHERE CODE = 'DED'");
  q.Open();
  ASSERT_TRUE(q.Live());
  // The DED line holds -2, so TWICE reads -4.
  EXPECT_EQ(q.FieldByName("TWICE").AsFloat(), -4);
  EXPECT_FALSE(q.FieldByName("TWICE").CanModify());
  q.Edit();
  EXPECT_THROW(q.FieldByName("TWICE").SetAsFloat(1), rtl::EDatabaseError);
  // The table column of the same result can still be edited and posted.
  q.FieldByName("EMPCODE").SetAsString("E9");
  q.Post();
  EXPECT_EQ(fx.Count("LINES", {{"EMPCODE", "E9"}}), 1);

  // A grouped result maps to no single table row, so it is not live and Edit throws.
  TQuery grouped(&fx.Connection());
  grouped.SQL().Add("SELECT EMPCODE, SUM(AMOUNT) AS TOTAL FROM LINES GROUP BY EMPCODE");
  grouped.Open();
  EXPECT_FALSE(grouped.Live());
  EXPECT_THROW(grouped.Edit(), rtl::EDatabaseError);
}

TEST_F(QueryFixture, AnIndexOverTheResultServesFindKeyRangesAndMasterLinks) {
  q.SQL().Add("SELECT * FROM LINES");
  q.SetIndexFieldNames("PERIOD;CYCLE;EMPCODE;CODE");
  q.Open();
  std::vector<std::string> order;
  for (q.First(); !q.Eof(); q.Next())
    order.push_back(q.FieldByName("EMPCODE").AsString() + q.FieldByName("CODE").AsString());
  // Sorted by the four fields: the three 202401 cycle E lines, then cycle M, then 202402.
  EXPECT_EQ(order, (std::vector<std::string>{"E1ALW", "E1DED", "E2ALW", "E1ALW", "E1ALW"}));
  ASSERT_TRUE(q.FindKey({"202401", "E", "E1", "DED"}));
  EXPECT_EQ(q.FieldByName("AMOUNT").AsFloat(), -2);
  // The failed search leaves the cursor on the DED row it found before.
  EXPECT_FALSE(q.FindKey({"202401", "E", "E3"}));
  EXPECT_EQ(q.FieldByName("AMOUNT").AsFloat(), -2);
  // No key equals 202401 M exactly, so the cursor goes to the first row at or after it, E1's cycle
  // M line holding 3.
  q.FindNearest({"202401", "M"});
  EXPECT_EQ(q.FieldByName("AMOUNT").AsFloat(), 3);
  q.SetRange({"202401", "E"}, {"202401", "E"});
  // The range keeps the three 202401 cycle E lines.
  EXPECT_EQ(q.RecordCount(), 3);
  q.CancelRange();

  // A query following a table on one field, through its index.
  TTable header(&fx.Connection());
  header.SetTableName("LINES");
  header.SetIndexName("PRIMARY");
  header.Open();
  TQuery detail(&fx.Connection());
  detail.SQL().Add("SELECT * FROM CLAIMS");
  detail.SetIndexFieldNames("EMPCODE");
  detail.SetMasterSource(&header, "EMPCODE");
  detail.Open();
  // The header is on E2's line, so the detail shows E2's one claim.
  ASSERT_TRUE(header.FindKey({"202401", "E", "E2"}));
  EXPECT_EQ(detail.RecordCount(), 1);
  // The first header row belongs to E1, who has two claims.
  header.First();
  EXPECT_EQ(detail.RecordCount(), 2);
  EXPECT_EQ(detail.FieldByName("EMPCODE").AsString(), "E1");

  // Row filters apply to query results too.
  q.SetOnFilterRecord([](TDataSet& d) { return d.FieldByName("AMOUNT").AsFloat() > 3; });
  EXPECT_EQ(q.RecordCount(), 2);
  q.SetFilter("CODE = 'DED'");
  q.SetFiltered(true);
  q.SetOnFilterRecord(nullptr);
  // With the handler removed, only the text filter is left, and it matches the one DED line.
  EXPECT_EQ(q.RecordCount(), 1);
}

TEST_F(QueryFixture, ExecSqlReportsTheRowsChanged) {
  q.SQL().Add("UPDATE LINES SET AMOUNT = :AMOUNT");
  q.SQL().Add("WHERE EMPCODE = :EMPCODE");
  q.ParamByName("amount").SetAsFloat(7.25);
  q.ParamByName("empcode").SetAsString("E1");
  // E1 has four lines; the lowercase parameter names still match.
  EXPECT_EQ(q.ExecSQL(), 4);
  EXPECT_EQ(fx.Count("LINES", {{"AMOUNT", 7.25}}), 4);
  q.SQL().Clear();
  q.SQL().Add("DELETE FROM LINES.ADT WHERE CODE = 'DED'");
  // The .ADT suffix is accepted here too, and only one line has CODE DED.
  EXPECT_EQ(q.ExecSQL(), 1);
}

TEST_F(QueryFixture, ARepeatedColumnNameReadsTheFirstAndBadSqlNamesTheReason) {
  q.SQL().Add("SELECT EMPCODE, CODE AS EMPCODE FROM LINES WHERE CODE = 'DED'");
  q.Open();
  // Both columns are named EMPCODE; the first one wins, so the value is E1 and not DED.
  EXPECT_EQ(q.FieldByName("empcode").AsString(), "E1");
  q.SQL().Clear();
  q.SQL().Add("SELECT NOSUCH FROM LINES");
  try {
    q.Open();
    FAIL();
  } catch (const rtl::EDatabaseError& e) {
    // The message carries the engine's own reason, so the bad column can be found from it.
    EXPECT_NE(e.Message().find("no such column: NOSUCH"), std::string::npos) << e.Message();
  }
}

}  // namespace
}  // namespace payrun::platform::db

namespace payrun::platform::db {
namespace {

TEST(QueryConnection, APreparedQueryWorksAgainAfterReconnecting) {
  // Two separate databases with the same LINES table: a stays empty and b holds one row.
  test::TCompanyFixture a(test::TCompanyFixture::Empty), b(test::TCompanyFixture::Empty);
  a.CreateTable(Lines);
  b.CreateTable(Lines);
  b.Insert("LINES", {{"EMPCODE", "B1"}});
  TConnection c;
  c.Connect(a.Path());
  TQuery q(&c);
  q.SQL().Add("SELECT * FROM LINES");
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  c.Connect(b.Path());  // closes what was open on the first database
  EXPECT_FALSE(q.Active());
  // The same text opened again reads from b without being set up anew.
  q.Open();
  EXPECT_EQ(q.FieldByName("EMPCODE").AsString(), "B1");
}

}  // namespace
}  // namespace payrun::platform::db
