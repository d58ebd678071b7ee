/*
 * Tests how table fields store, convert and refuse values, using an empty fixture database that
 * holds one table with a field of each type. FieldFixture creates that table and opens it through
 * a TTable. Stored reads the same column back through a separate SQL query, so a test can compare
 * what the field API wrote with what the database really holds. Each case runs one cycle of
 * append, set and post. FieldStorage checks the stored form and the value read back after
 * reopening, and FieldBadValue checks the error text and that the row can still be posted.
 */
#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

namespace payrun::platform::db {
namespace {

using rtl::Currency;
using rtl::EncodeDate;
using rtl::EncodeDateTime;
using rtl::EncodeTime;
using rtl::Variant;
using test::TCompanyFixture;

// One field of each kind.
const TTableDef Kinds{"KINDS",
                      {{"ID", TFieldType::AutoInc, 0},
                       {"S", TFieldType::String, 6},
                       {"M", TFieldType::Money, 0},
                       {"D", TFieldType::Double, 0},
                       {"I", TFieldType::Int32, 0},
                       {"H", TFieldType::Int16, 0},
                       {"L", TFieldType::Logical, 0},
                       {"DT", TFieldType::Date, 0},
                       {"TM", TFieldType::Time, 0},
                       {"TS", TFieldType::DateTime, 0},
                       {"MEMO", TFieldType::Memo, 0}},
                      {}};

class FieldFixture : public ::testing::Test {
 protected:
  // Members are built in declaration order, and table's initializer uses fx's connection, so fx
  // must stay declared before table.
  FieldFixture() : fx(TCompanyFixture::Empty) {
    fx.CreateTable(Kinds);
    table.SetTableName("kinds.adt");
    table.Open();
  }

  // The storage class and text of what the database holds in a field.
  std::pair<std::string, std::string> Stored(const std::string& field) {
    // The query reads the first row of KINDS, which is the single row each test posts.
    TQuery q(&fx.Connection());
    // The field name is quoted as an identifier, and CAST to TEXT gives the database's own text
    // form, which is why a money value of 3000 shows as "3000.0" here but reads back as "3000".
    q.SQL().Add("SELECT typeof(\"" + field + "\") AS K, CAST(\"" + field + "\" AS TEXT) AS V FROM KINDS");
    q.Open();
    return {q.FieldByName("K").AsString(), q.FieldByName("V").AsString()};
  }

  TCompanyFixture fx;
  TTable table{&fx.Connection()};
};

// One value written through SetAsVariant, with the storage class and raw text expected in the
// database and the AsString expected after reopening.
struct TStoreCase {
  const char* Field;
  Variant Value;
  const char* Class;   // storage class in the database
  const char* Stored;  // stored text
  const char* Read;    // AsString after reading back
};

class FieldStorage : public FieldFixture, public ::testing::WithParamInterface<TStoreCase> {};

TEST_P(FieldStorage, StoresInTheDocumentedFormAndReadsBack) {
  const TStoreCase& c = GetParam();
  table.Append();
  table.FieldByName(c.Field).SetAsVariant(c.Value);
  table.Post();
  EXPECT_EQ(Stored(c.Field), std::make_pair(std::string(c.Class), std::string(c.Stored)));
  // Closing and reopening makes the final read come from the database rather than from the edit
  // buffer.
  table.Close();
  table.Open();
  EXPECT_EQ(table.FieldByName(c.Field).AsString(), c.Read);
}

// Dates are stored as year-month-day text but read back in the day/month/year display form, for
// example "2024-01-31" shown as "31/01/2024". A logical field is stored as 1 or 0 and shown as
// True or False.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldStorage,
    ::testing::Values(TStoreCase{"S", "E001  ", "text", "E001", "E001"},  // trailing blanks are no part of the value
                      TStoreCase{"S", "   ", "null", "", ""},             // an empty text is the empty field
                      TStoreCase{"S", 12.5, "text", "12.5", "12.5"},      // a number into text is its text
                      TStoreCase{"S", true, "text", "T", "T"},
                      TStoreCase{"M", 10.123456, "real", "10.1235", "10.1235"},  // money keeps four decimals
                      TStoreCase{"M", "12.50", "real", "12.5", "12.5"},
                      TStoreCase{"M", Currency::FromInt(3000), "real", "3000.0", "3000"},
                      TStoreCase{"D", 0.1, "real", "0.1", "0.1"}, TStoreCase{"I", "42", "integer", "42", "42"},
                      TStoreCase{"H", -7, "integer", "-7", "-7"}, TStoreCase{"L", true, "integer", "1", "True"},
                      TStoreCase{"L", "F", "integer", "0", "False"},
                      TStoreCase{"DT", Variant::FromDate(EncodeDate(2024, 1, 31)), "text", "2024-01-31", "31/01/2024"},
                      TStoreCase{"DT", "31/01/2024", "text", "2024-01-31", "31/01/2024"},  // the date format
                      TStoreCase{"DT", "2024-02-29", "text", "2024-02-29", "29/02/2024"},
                      TStoreCase{"DT", Variant::FromDate(0), "null", "", ""},  // 0 is no date
                      TStoreCase{"TM", Variant::FromDate(EncodeTime(8, 30, 5, 0)), "text", "08:30:05", "08:30:05"},
                      TStoreCase{"TS", Variant::FromDate(EncodeDateTime(2024, 1, 31, 8, 30, 15, 250)), "text",
                                 "2024-01-31 08:30:15.250", "31/01/2024 08:30:15"},
                      TStoreCase{"MEMO", "two  ", "text", "two  ", "two  "}));

// A posted row with no values set leaves each listed field null, and every accessor then returns
// its zero form. The fields H, TM and MEMO are not checked.
TEST_F(FieldFixture, EmptyFieldsReadAsZeroEmptyFalseAndNoDate) {
  table.Append();
  table.Post();
  for (const char* f : {"S", "M", "D", "I", "L", "DT", "TS"}) {
    TField& field = table.FieldByName(f);
    EXPECT_TRUE(field.IsNull()) << f;
    EXPECT_EQ(field.AsString(), "") << f;
    EXPECT_EQ(field.AsInteger(), 0) << f;
    EXPECT_EQ(field.AsFloat(), 0) << f;
    EXPECT_FALSE(field.AsBoolean()) << f;
    EXPECT_EQ(field.AsDateTime(), rtl::NoDate) << f;
  }
  EXPECT_EQ(table.FieldByName("ID").AsInteger(), 1);  // the database numbers an autoinc field
}

// Rounding here goes half to even: 2.5 becomes 2 and 3.5 becomes 4.
TEST_F(FieldFixture, ReadsConvertAsTheClassicClient) {
  table.Append();
  table.FieldByName("S").SetAsString("yes");
  table.FieldByName("M").SetAsFloat(2.5);
  table.FieldByName("D").SetAsFloat(3.5);
  table.FieldByName("DT").SetAsDateTime(EncodeDate(2024, 3, 9));
  table.Post();
  EXPECT_TRUE(table.FieldByName("S").AsBoolean());  // text starting with T or Y
  EXPECT_EQ(table.FieldByName("M").AsCurrency(), Currency::FromDouble(2.5));
  EXPECT_EQ(table.FieldByName("M").AsInteger(), 2);  // half to even, as Round
  EXPECT_EQ(table.FieldByName("D").AsInteger(), 4);
  EXPECT_EQ(table.FieldByName("DT").AsVariant().AsDateTime(), EncodeDate(2024, 3, 9));
  // The date format is set on the connection, so it changes both display and parsing for the table
  // that is already open, while the stored text stays year-month-day.
  fx.Connection().SetDateFormat("MM/DD/CCYY");
  EXPECT_EQ(table.FieldByName("DT").AsString(), "03/09/2024");
  table.Edit();
  table.FieldByName("DT").SetAsString("12/25/2024");
  table.Post();
  EXPECT_EQ(Stored("DT").second, "2024-12-25");
}

struct TBadCase {
  const char* Field;
  Variant Value;
  const char* Reason;
};

class FieldBadValue : public FieldFixture, public ::testing::WithParamInterface<TBadCase> {};

// The refusal must name the table, the field and the value and give a reason. It must also leave
// the field null while keeping the rest of the edit buffer, here MEMO, so the row can still be
// posted.
TEST_P(FieldBadValue, IsRefusedNamingTableFieldAndValueAndLeavesTheRowUsable) {
  const TBadCase& c = GetParam();
  table.Append();
  table.FieldByName("MEMO").SetAsString("KEEP");
  try {
    table.FieldByName(c.Field).SetAsVariant(c.Value);
    // This line is reached only if no exception was thrown.
    FAIL() << "accepted " << c.Value.AsString();
  } catch (const rtl::EDatabaseError& e) {
    std::string m = e.Message();
    EXPECT_NE(m.find("KINDS"), std::string::npos) << m;
    EXPECT_NE(m.find(std::string("field ") + c.Field), std::string::npos) << m;
    EXPECT_NE(m.find(c.Value.AsString()), std::string::npos) << m;
    EXPECT_NE(m.find(c.Reason), std::string::npos) << m;
  }
  EXPECT_TRUE(table.FieldByName(c.Field).IsNull());
  table.Post();  // the rest of the row is still there to post
  EXPECT_EQ(fx.Count("KINDS"), 1);
  EXPECT_EQ(fx.Value("KINDS", "MEMO").AsString(), "KEEP");
}

// For example, 70000 is beyond what a 16-bit field holds, and February has no 31st.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldBadValue,
    ::testing::Values(TBadCase{"S", "E0000001", "longer than 6 characters"}, TBadCase{"M", "abc", "not a valid number"},
                      TBadCase{"I", "12x", "not a valid number"}, TBadCase{"H", 70000, "out of the range"},
                      TBadCase{"DT", "31/02/2024", "not a valid date"}, TBadCase{"L", "maybe", "not a valid boolean"}));

// The text is 12 bytes, but the six letters fit a field of width 6, so the limit counts characters
// rather than bytes.
TEST_F(FieldFixture, WidthCountsCharactersNotBytes) {
  table.Append();
  table.FieldByName("S").SetAsString("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // six accented letters
  table.Post();
  EXPECT_EQ(Stored("S").second.size(), 12u);
}

// FindField returns null for an unknown name, while FieldByName throws an error naming both the
// field and the table. The count of 11 matches the fields in Kinds.
TEST_F(FieldFixture, FieldsAreFoundByNameInAnyCase) {
  EXPECT_EQ(&table.FieldByName("memo"), table.FindField("Memo"));
  EXPECT_EQ(table.FindField("NOPE"), nullptr);
  try {
    table.FieldByName("NOPE");
    FAIL();
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_NE(e.Message().find("NOPE"), std::string::npos);
    EXPECT_NE(e.Message().find("KINDS"), std::string::npos);
  }
  EXPECT_EQ(table.FieldByName("M").DataType(), TFieldType::Money);
  EXPECT_EQ(table.FieldByName("S").Size(), 6);
  EXPECT_EQ(table.FieldCount(), 11);
}

// After Post the table is no longer in edit or insert state, so setting a field throws until Edit
// or Append is called.
TEST_F(FieldFixture, SettingNeedsEditOrInsertState) {
  table.Append();
  table.Post();
  EXPECT_THROW(table.FieldByName("S").SetAsString("X"), rtl::EDatabaseError);
}

}  // namespace
}  // namespace payrun::platform::db
