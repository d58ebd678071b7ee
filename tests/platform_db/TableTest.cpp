/*
 * Tests TTable walking, searching and writing over HDR and LINES rows in a company database.
 * SomeLines writes six lines out of key order; Key renders the current row as one string, and the
 * Walk helpers collect those strings in either direction. Each test sets the table name and the
 * index or field list before Open, then compares walks after changing the index, setting ranges,
 * filters, handlers or a master source. Other tests check where the cursor lands after Post,
 * Delete, Cancel and a failed search, the duplicate-key message, rows seen across datasets, and
 * the error for a missing table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/db/Cell.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

namespace payrun::platform::db {
namespace {

using rtl::Variant;
using test::TCompanyFixture;

// The unique key here is what the master link in DetailFollowsTheMastersCurrentRow follows.
const TTableDef Header{"HDR",
                       {{"PERIOD", TFieldType::String, 6},
                        {"CYCLE", TFieldType::String, 1},
                        {"EMPCODE", TFieldType::String, 12},
                        {"BASIC", TFieldType::Money, 0}},
                       {{"PRIMARY", {"PERIOD", "CYCLE", "EMPCODE"}, true}}};

// PRIMARY refuses duplicates; BYEMP and BYCODE give non-unique orders.
const TTableDef Lines{"LINES",
                      {{"PERIOD", TFieldType::String, 6},
                       {"CYCLE", TFieldType::String, 1},
                       {"EMPCODE", TFieldType::String, 12},
                       {"CODE", TFieldType::String, 8},
                       {"NO", TFieldType::Int32, 0},
                       {"AMOUNT", TFieldType::Money, 0}},
                      {{"PRIMARY", {"PERIOD", "CYCLE", "EMPCODE", "CODE", "NO"}, true},
                       {"BYEMP", {"EMPCODE"}, false},
                       {"BYCODE", {"CODE", "NO"}, false}}};

// The lines' fields with keys that need not be unique.
const TTableDef Keys{
    "KEYS",
    Lines.Fields,
    {{"ALL5", {"PERIOD", "CYCLE", "EMPCODE", "CODE", "NO"}, false}, {"BYCODE", {"CODE", "NO"}, false}}};

// "PERIOD|CYCLE|EMPCODE|CODE|NO" of the current row; "-" for an empty field.
std::string Key(TDataSet& t, const std::vector<std::string>& fields = {"PERIOD", "CYCLE", "EMPCODE", "CODE", "NO"}) {
  std::string s;
  for (const std::string& f : fields) {
    TField& field = t.FieldByName(f);
    // A null field shows as "-", so null and filled keys stay apart in the strings compared.
    s += (s.empty() ? "" : "|") + (field.IsNull() ? std::string("-") : field.AsString());
  }
  return s;
}

std::vector<std::string> WalkForward(TDataSet& t) {
  std::vector<std::string> keys;
  // Leaves the cursor at Eof.
  for (t.First(); !t.Eof(); t.Next()) keys.push_back(Key(t));
  return keys;
}

std::vector<std::string> WalkBackward(TDataSet& t) {
  std::vector<std::string> keys;
  // Runs from Last back until Bof, so its list is the forward list reversed.
  for (t.Last(); !t.Bof(); t.Prior()) keys.push_back(Key(t));
  return keys;
}

class TableFixture : public ::testing::Test {
 protected:
  // KEYS is not created here; only the test that needs it makes it.
  TableFixture() : fx(TCompanyFixture::Empty) {
    fx.CreateTable(Header);
    fx.CreateTable(Lines);
  }

  // Variant fields let a line be written with null key parts.
  void Line(const Variant& period, const Variant& cycle, const Variant& emp, const Variant& code, const Variant& no,
            double amount = 0) {
    fx.Insert("LINES",
              {{"PERIOD", period}, {"CYCLE", cycle}, {"EMPCODE", emp}, {"CODE", code}, {"NO", no}, {"AMOUNT", amount}});
  }

  // Lines of two employees in two periods, written out of order.
  void SomeLines() {
    Line("202402", "E", "E2", "BON", 1, 5);
    Line("202401", "E", "E2", "ALW", 1, 4);
    Line("202401", "E", "E1", "ALW", 2, 2);
    Line("202401", "E", "E1", "ALW", 1, 1);
    Line("202401", "M", "E1", "ALW", 1, 3);
    // The DED line has NO -1, a negative key value.
    Line("202402", "E", "E1", "DED", -1, 6);
  }

  TCompanyFixture fx;
};

TEST_F(TableFixture, WalksInIndexOrderWithTiesInRowOrder) {
  SomeLines();
  TTable t(&fx.Connection());
  // The .ADT suffix and a lowercase index name are both accepted.
  t.SetTableName("Lines.ADT");
  t.SetIndexName("primary");
  t.Open();
  std::vector<std::string> expected = {"202401|E|E1|ALW|1", "202401|E|E1|ALW|2",  "202401|E|E2|ALW|1",
                                       "202401|M|E1|ALW|1", "202402|E|E1|DED|-1", "202402|E|E2|BON|1"};
  EXPECT_EQ(WalkForward(t), expected);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(WalkBackward(t), expected);
  EXPECT_EQ(t.RecordCount(), 6);

  // A non-unique index: equal keys in the order the rows were written.
  t.SetIndexFieldNames("EMPCODE");
  // The four E1 lines come in the order they were written (ALW 2, ALW 1, cycle M, DED), then E2's
  // BON and ALW, also in write order.
  EXPECT_EQ(WalkForward(t), (std::vector<std::string>{"202401|E|E1|ALW|2", "202401|E|E1|ALW|1", "202401|M|E1|ALW|1",
                                                      "202402|E|E1|DED|-1", "202402|E|E2|BON|1", "202401|E|E2|ALW|1"}));
  // A field list that no index starts with still orders by those fields.
  t.SetIndexFieldNames("AMOUNT");
  std::vector<std::string> amounts;
  for (t.First(); !t.Eof(); t.Next()) amounts.push_back(t.FieldByName("AMOUNT").AsString());
  // AMOUNT is covered by no index, but the six amounts still come out 1 to 6.
  EXPECT_EQ(amounts, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_THROW(t.SetIndexName("NOPE"), rtl::EDatabaseError);
}

TEST_F(TableFixture, EmptyKeyFieldsSortFirstAndEveryWalkAgrees) {
  // Keys drawn from small sets with empty fields among them, many ties.
  fx.CreateTable(Keys);
  // A fixed seed makes the 120 rows the same on every run.
  std::mt19937 rng(7);
  const std::vector<Variant> periods = {Variant(), "202401", "202402"};
  const std::vector<Variant> cycles = {Variant(), "E", "M"};
  const std::vector<Variant> codes = {Variant(), "A", "B"};
  const std::vector<Variant> numbers = {Variant(), 1, 2};
  std::vector<std::pair<std::vector<TCell>, int>> rows;
  for (int i = 0; i < 120; ++i) {
    Variant p = periods[rng() % 3], c = cycles[rng() % 3], k = codes[rng() % 3], n = numbers[rng() % 3];
    // EMPCODE is always E1, so it never breaks a tie.
    fx.Insert("KEYS", {{"PERIOD", p}, {"CYCLE", c}, {"EMPCODE", "E1"}, {"CODE", k}, {"NO", n}});
  }
  TTable t(&fx.Connection());
  t.SetTableName("KEYS");
  t.SetIndexFieldNames("CODE;NO");  // non-unique index BYCODE
  t.Open();
  // What the order must be: null first, ties by row order.
  TTable natural(&fx.Connection());
  natural.SetTableName("KEYS");
  natural.Open();
  std::vector<std::tuple<std::string, std::string, int>> expected;  // (code, no, row) with "" < "A"
  int row = 0;
  for (natural.First(); !natural.Eof(); natural.Next(), ++row) {
    TField& no = natural.FieldByName("NO");
    // Null becomes "0" and a value becomes "1" plus its text, so null sorts before any code: "0" <
    // "1A" < "1B". For NO, "11" < "12" holds because the numbers have one digit.
    expected.emplace_back((natural.FieldByName("CODE").IsNull() ? "0" : "1" + natural.FieldByName("CODE").AsString()),
                          (no.IsNull() ? "0" : "1" + no.AsString()), row);
  }
  // Sorting the tuples gives the order the index must produce: code, then number, then row.
  std::sort(expected.begin(), expected.end());
  auto keys = [](TTable& d) { return Key(d, {"CODE", "NO"}); };
  std::vector<std::string> want;
  for (auto& [code, no, r] : expected)
    want.push_back((code == "0" ? "-" : code.substr(1)) + "|" + (no == "0" ? "-" : no.substr(1)));

  std::vector<std::string> forward, backward, forwardResumed, backwardResumed;
  for (t.First(); !t.Eof(); t.Next()) forward.push_back(keys(t));
  for (t.Last(); !t.Bof(); t.Prior()) backward.push_back(keys(t));
  // Refresh lets go of the walk, so every move starts again from the current key.
  for (t.First(); !t.Eof(); t.Refresh(), t.Next()) forwardResumed.push_back(keys(t));
  for (t.Last(); !t.Bof(); t.Refresh(), t.Prior()) backwardResumed.push_back(keys(t));
  EXPECT_EQ(forward, want);
  EXPECT_EQ(forwardResumed, want);
  std::reverse(want.begin(), want.end());
  EXPECT_EQ(backward, want);
  EXPECT_EQ(backwardResumed, want);

  // The same over the full key of five fields, with nulls in the middle.
  t.SetIndexName("ALL5");
  // Only the count and the agreement of the walks are checked here; no fixed order is given.
  std::vector<std::string> all = WalkForward(t), allResumed;
  for (t.First(); !t.Eof(); t.Refresh(), t.Next()) allResumed.push_back(Key(t));
  EXPECT_EQ(all.size(), 120u);
  EXPECT_EQ(allResumed, all);
  std::vector<std::string> back = WalkBackward(t);
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, all);
}

struct TRangeCase {
  std::vector<Variant> From, To;
  std::vector<std::string> Rows;
};

class TableRange : public TableFixture, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(TableRange, HoldsTheKeysBetweenBothEndsInclusive) {
  SomeLines();
  const TRangeCase& c = GetParam();
  TTable t(&fx.Connection());
  t.SetTableName("LINES");
  t.SetIndexFieldNames("PERIOD;CYCLE;EMPCODE;CODE;NO");
  t.Open();
  // Missing trailing key fields match every value, and both ends are inclusive.
  t.SetRange(c.From, c.To);
  EXPECT_EQ(WalkForward(t), c.Rows);
  std::vector<std::string> reversed(c.Rows.rbegin(), c.Rows.rend());
  EXPECT_EQ(WalkBackward(t), reversed);
  EXPECT_EQ(t.RecordCount(), static_cast<std::int64_t>(c.Rows.size()));
  t.CancelRange();
  // CancelRange brings back all six lines.
  EXPECT_EQ(t.RecordCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableRange,
    ::testing::Values(
        TRangeCase{{"202401", "E", "E1"}, {"202401", "E", "E1"}, {"202401|E|E1|ALW|1", "202401|E|E1|ALW|2"}},
        TRangeCase{{"202401", "E"},
                   {"202401", "M"},
                   {"202401|E|E1|ALW|1", "202401|E|E1|ALW|2", "202401|E|E2|ALW|1", "202401|M|E1|ALW|1"}},
        TRangeCase{{"202401", "E", "E1", "ALW", 2},
                   {"202402", "E", "E1"},
                   {"202401|E|E1|ALW|2", "202401|E|E2|ALW|1", "202401|M|E1|ALW|1", "202402|E|E1|DED|-1"}},
        TRangeCase{{"202401", "E", "E3"}, {"202401", "E", "E9"}, {}}, TRangeCase{{"202402"}, {"202401"}, {}}));

TEST_F(TableFixture, FindKeyPositionsOnTheFirstMatchAndLeavesTheCursorWhenNotFound) {
  SomeLines();
  TTable t(&fx.Connection());
  t.SetTableName("LINES");
  t.SetIndexFieldNames("PERIOD;CYCLE;EMPCODE;CODE;NO");
  t.Open();
  // A full five-field key finds exactly one row.
  EXPECT_TRUE(t.FindKey({"202401", "E", "E2", "ALW", 1}));
  EXPECT_EQ(Key(t), "202401|E|E2|ALW|1");
  EXPECT_FALSE(t.FindKey({"202401", "E", "E3"}));
  EXPECT_EQ(Key(t), "202401|E|E2|ALW|1");           // not found: the cursor stays
  EXPECT_TRUE(t.FindKey({"202401", "E", "E1  "}));  // trailing blanks are no part of a key
  EXPECT_EQ(Key(t), "202401|E|E1|ALW|1");
  t.Next();  // the walk goes on from the found row
  EXPECT_EQ(Key(t), "202401|E|E1|ALW|2");
  t.Next();  // and on past the rows equal to the key
  EXPECT_EQ(Key(t), "202401|E|E2|ALW|1");
  EXPECT_FALSE(t.FindKey({"202401", "e", "E1"}));  // text compares exactly

  // E1 has no code B, and B sorts after ALW, so the cursor moves to the next key, E2's ALW line.
  t.FindNearest({"202401", "E", "E1", "B"});
  EXPECT_EQ(Key(t), "202401|E|E2|ALW|1");
  EXPECT_FALSE(t.Eof());
  // No period is that late: Eof is set, and the cursor stays on the last row.
  t.FindNearest({"209912"});
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(Key(t), "202402|E|E2|BON|1");

  t.First();
  EXPECT_FALSE(t.FindKey({"202401", "E", "E3"}));
  EXPECT_EQ(Key(t), "202401|E|E1|ALW|1");  // the search failed: the cursor is where First put it

  t.SetRange({"202402"}, {"202402"});
  // The range also bounds searches: a key outside it is not found.
  EXPECT_FALSE(t.FindKey({"202401", "E", "E1"}));
  t.FindNearest({"202401"});
  // FindNearest to a key before the range lands on the first row inside it.
  EXPECT_EQ(Key(t), "202402|E|E1|DED|-1");
  // More values than index fields, or a text value for NO, throws instead of failing to match.
  EXPECT_THROW(t.FindKey({"202401", "E", "E1", "ALW", 1, "extra"}), rtl::EDatabaseError);
  EXPECT_THROW(t.FindKey({"202401", "E", "E1", "ALW", "one"}), rtl::EDatabaseError);
}

TEST_F(TableFixture, FilterTextAndFilterHandlerNarrowTheView) {
  SomeLines();
  // An extra E1 line with a null CODE, NO 3 and AMOUNT 0.
  Line("202401", "E", "E1", Variant(), 3);
  TTable t(&fx.Connection());
  t.SetTableName("LINES");
  t.SetIndexName("PRIMARY");
  t.Open();
  t.SetFilter("EMPCODE = 'E1' AND NO < 2");
  EXPECT_EQ(t.RecordCount(), 7);  // not Filtered yet
  t.SetFiltered(true);
  // NO < 2 drops the ALW 2 line and the NO 3 line.
  EXPECT_EQ(WalkForward(t), (std::vector<std::string>{"202401|E|E1|ALW|1", "202401|M|E1|ALW|1", "202402|E|E1|DED|-1"}));
  EXPECT_EQ(t.RecordCount(), 3);

  struct TFilterCase {
    const char* Text;
    int Rows;
  };
  // Filtered stays true, so each new text applies at once. CODE = '' and CODE IS NULL both find
  // the null-code line; 'alw' finds nothing because text compares by case; BON has 5, which is not
  // above 5, while DED has 6.
  for (const TFilterCase& c :
       {TFilterCase{"CODE = ''", 1}, TFilterCase{"CODE <> ''", 6}, TFilterCase{"code = 'alw'", 0},
        TFilterCase{"(CODE = 'BON' OR CODE = 'DED') AND NOT AMOUNT > 5", 1}, TFilterCase{"PERIOD >= '202402'", 2},
        TFilterCase{"CODE IS NULL", 1}, TFilterCase{"AMOUNT = 4.0", 1}, TFilterCase{"[NO] = -1", 1}}) {
    t.SetFilter(c.Text);
    EXPECT_EQ(t.RecordCount(), c.Rows) << c.Text;
    int walked = 0;
    for (t.First(); !t.Eof(); t.Next()) ++walked;
    EXPECT_EQ(walked, c.Rows) << c.Text;
  }
  // Both incomplete text and an unknown field are refused when the filter is set.
  EXPECT_THROW(t.SetFilter("EMPCODE = "), rtl::EDatabaseError);
  EXPECT_THROW(t.SetFilter("NOSUCH = 1"), rtl::EDatabaseError);
  EXPECT_EQ(t.Filter(), "[NO] = -1");  // a bad filter leaves the one before

  t.SetFiltered(false);
  // The text filter is off, so the handler alone decides: amounts 4, 3, 6 and 5 pass, and the E1
  // lines with 1, 2 and 0 do not.
  t.SetOnFilterRecord([](TDataSet& d) { return d.FieldByName("AMOUNT").AsFloat() >= 3; });
  EXPECT_EQ(WalkForward(t), (std::vector<std::string>{"202401|E|E2|ALW|1", "202401|M|E1|ALW|1", "202402|E|E1|DED|-1",
                                                      "202402|E|E2|BON|1"}));
  EXPECT_EQ(t.RecordCount(), 4);
  std::vector<std::string> back = WalkBackward(t);
  EXPECT_EQ(back.front(), "202402|E|E2|BON|1");
  EXPECT_EQ(back.back(), "202401|E|E2|ALW|1");
  EXPECT_TRUE(t.FindKey({"202401", "E", "E2"}));
  // E1's ALW lines hold 1 and 2, so the handler hides them from FindKey too.
  EXPECT_FALSE(t.FindKey({"202401", "E", "E1", "ALW"}));  // rejected by the handler
  EXPECT_TRUE(t.Locate("CODE", {"BON"}));
  // Locate skips rows the handler hides, and when it fails the cursor stays on BON.
  EXPECT_FALSE(t.Locate("CODE;NO", {"ALW", 2}));
  EXPECT_EQ(Key(t), "202402|E|E2|BON|1");
  t.SetOnFilterRecord(nullptr);
  EXPECT_EQ(t.RecordCount(), 7);
}

TEST_F(TableFixture, DetailFollowsTheMastersCurrentRow) {
  SomeLines();
  // Header rows: 202401 E E1, then 202401 E E3 with no lines, then 202402 E E1.
  fx.Insert("HDR", {{"PERIOD", "202401"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}});
  fx.Insert("HDR", {{"PERIOD", "202401"}, {"CYCLE", "E"}, {"EMPCODE", "E3"}});  // no lines
  fx.Insert("HDR", {{"PERIOD", "202402"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}});
  TTable header(&fx.Connection()), lines(&fx.Connection()), noHeader(&fx.Connection());
  header.SetTableName("HDR");
  header.SetIndexFieldNames("PERIOD;CYCLE;EMPCODE");
  lines.SetTableName("LINES");
  lines.SetIndexFieldNames("PERIOD;CYCLE;EMPCODE;CODE;NO");
  lines.SetMasterSource(&header, "PERIOD;CYCLE;EMPCODE");
  header.Open();
  lines.Open();

  ASSERT_TRUE(header.FindKey({"202401", "E", "E1"}));
  // The detail shows only the two 202401 E lines of E1.
  EXPECT_EQ(WalkForward(lines), (std::vector<std::string>{"202401|E|E1|ALW|1", "202401|E|E1|ALW|2"}));
  ASSERT_TRUE(header.FindKey({"202401", "E", "E1"}));  // the master moves, back to the same row
  EXPECT_FALSE(lines.FindKey({"202401", "E", "E1", "ZZZ"}));
  EXPECT_EQ(Key(lines), "202401|E|E1|ALW|1");  // following the master put the detail on its first row
  header.Next();  // E3: the detail follows without being told
  EXPECT_TRUE(lines.Eof() && lines.Bof());
  EXPECT_EQ(lines.RecordCount(), 0);
  header.Next();
  // The third header row is 202402 E E1, whose only line is DED.
  EXPECT_EQ(lines.FieldByName("CODE").AsString(), "DED");
  EXPECT_TRUE(lines.FindKey({"202402", "E", "E1", "DED"}));
  EXPECT_FALSE(lines.FindKey({"202401", "E", "E1", "ALW"}));  // another header's line

  // A new line belongs to the master's row.
  lines.Append();
  lines.FieldByName("CODE").SetAsString("OT");
  lines.FieldByName("NO").SetAsInteger(1);
  lines.Post();
  EXPECT_EQ(fx.Count("LINES", {{"PERIOD", "202402"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"CODE", "OT"}}), 1);
  // DED and OT both belong to the current header.
  EXPECT_EQ(lines.RecordCount(), 2);

  // An empty or closed master leaves the detail empty.
  header.SetRange({"209901"}, {"209901"});
  EXPECT_TRUE(lines.IsEmpty());
  header.CancelRange();
  EXPECT_FALSE(lines.IsEmpty());
  header.Close();
  EXPECT_TRUE(lines.IsEmpty());
}

TEST_F(TableFixture, PostDeleteAndCancelKeepTheCursorWhereTheClassicClientDoes) {
  SomeLines();
  TTable t(&fx.Connection());
  t.SetTableName("LINES");
  t.SetIndexName("PRIMARY");
  t.Open();
  ASSERT_TRUE(t.FindKey({"202401", "E", "E1", "ALW", 1}));
  // A changed key: the cursor stays on the posted row, and the walk goes on from its new place.
  t.Edit();
  t.FieldByName("PERIOD").SetAsString("202402");
  t.FieldByName("CODE").SetAsString("AAA");
  t.Post();
  EXPECT_EQ(Key(t), "202402|E|E1|AAA|1");
  t.Next();
  // AAA sorts before DED under the new period, so Next lands on DED.
  EXPECT_EQ(Key(t), "202402|E|E1|DED|-1");

  // Cancel gives back the row as it was.
  t.Edit();
  t.FieldByName("AMOUNT").SetAsFloat(99);
  t.Cancel();
  // DED's amount is still 6, both on screen and in the table.
  EXPECT_EQ(t.FieldByName("AMOUNT").AsFloat(), 6);
  EXPECT_EQ(fx.Value("LINES", "AMOUNT", {{"CODE", "DED"}}).AsDouble(), 6);

  // Moving while editing posts the edit.
  t.Edit();
  t.FieldByName("AMOUNT").SetAsFloat(7);
  t.Prior();
  EXPECT_EQ(fx.Value("LINES", "AMOUNT", {{"CODE", "DED"}}).AsDouble(), 7);

  // Delete goes to the next row, or to the new last row with Eof.
  ASSERT_TRUE(t.FindKey({"202401", "E", "E2"}));
  // At this point the next row is 202401 M E1 ALW 1.
  t.Delete();
  EXPECT_EQ(Key(t), "202401|M|E1|ALW|1");
  t.Last();
  // The last row is E2's BON line; removing it makes DED the new last row, with Eof set.
  t.Delete();
  EXPECT_EQ(Key(t), "202402|E|E1|DED|-1");
  EXPECT_TRUE(t.Eof());
  // No Next: each Delete already moves on to the following row.
  for (t.First(); !t.Eof();) t.Delete();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(fx.Count("LINES"), 0);

  // Edit on an empty table appends.
  t.Edit();
  // The dataset switches to inserting a new row.
  EXPECT_EQ(t.State(), TDataSetState::Insert);
  t.Cancel();
  EXPECT_EQ(fx.Count("LINES"), 0);
}

TEST_F(TableFixture, DuplicateKeyIsRefusedNamingIndexFieldsAndValues) {
  SomeLines();
  TTable t(&fx.Connection());
  t.SetTableName("LINES");
  t.Open();
  t.Append();
  for (auto [f, v] : std::vector<std::pair<const char*, Variant>>{
           {"PERIOD", "202401"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"CODE", "ALW"}, {"NO", 1}})
    t.FieldByName(f).SetAsVariant(v);
  try {
    t.Post();
    FAIL();
  } catch (const rtl::EDatabaseError& e) {
    // The message gives the index, the table, and each key field with its value: text in quotes,
    // numbers without.
    EXPECT_EQ(e.Message(),
              "Duplicate key in index PRIMARY of table LINES: PERIOD = '202401', CYCLE = 'E', EMPCODE = 'E1', "
              "CODE = 'ALW', NO = 1");
  }
  EXPECT_EQ(t.State(), TDataSetState::Insert);  // still there to correct
  t.FieldByName("NO").SetAsInteger(5);
  t.Post();
  // Six lines plus the one posted with NO 5.
  EXPECT_EQ(fx.Count("LINES"), 7);
}

TEST_F(TableFixture, AnotherDatasetSeesRowsWrittenBeforeItMoves) {
  SomeLines();
  // Reader and writer share one connection; only the reader has an index.
  TTable reader(&fx.Connection()), writer(&fx.Connection());
  reader.SetTableName("LINES");
  reader.SetIndexName("PRIMARY");
  writer.SetTableName("LINES");
  reader.Open();
  writer.Open();
  ASSERT_TRUE(reader.FindKey({"202401", "E", "E1", "ALW", 1}));
  writer.Append();
  writer.FieldByName("PERIOD").SetAsString("202401");
  writer.FieldByName("CYCLE").SetAsString("E");
  writer.FieldByName("EMPCODE").SetAsString("E1");
  writer.FieldByName("CODE").SetAsString("ALW");
  writer.FieldByName("NO").SetAsInteger(1);
  writer.FieldByName("AMOUNT").SetAsInteger(1);
  // The writer's key repeats a line the reader sits on, so Post is refused.
  EXPECT_THROW(writer.Post(), rtl::EDatabaseError);
  writer.FieldByName("NO").SetAsInteger(9);
  writer.Post();
  EXPECT_EQ(reader.FieldByName("AMOUNT").AsFloat(), 1);  // the reader's row is kept across the write
  reader.Next();
  EXPECT_EQ(Key(reader), "202401|E|E1|ALW|2");
  reader.Next();
  // The line written with NO 9 after the reader had opened still shows up in its walk.
  EXPECT_EQ(Key(reader), "202401|E|E1|ALW|9");
}

TEST_F(TableFixture, OpeningAMissingTableNamesIt) {
  TTable t(&fx.Connection());
  t.SetTableName("NOSUCH.ADT");
  try {
    t.Open();
    FAIL();
  } catch (const rtl::EDatabaseError& e) {
    // The message gives the name without its .ADT suffix.
    EXPECT_NE(e.Message().find("Table NOSUCH not found"), std::string::npos) << e.Message();
  }
  // A failed Open leaves the table closed.
  EXPECT_FALSE(t.Active());
}

}  // namespace
}  // namespace payrun::platform::db
