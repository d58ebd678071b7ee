/*
 * Tests the csv import and export of table rows on TCompanyFixture databases. Import parses text
 * with CsvToRows under the file name in.csv and hands the rows to ImportCsv, optionally replacing
 * the table. Export reads rows, with optional conditions, and writes them with RowsToCsv. The
 * cases cover round trips, canonical value forms, filters, byte order marks and CR LF line ends,
 * replacement, and malformed files whose errors must leave the seeded tables untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableRows.h"
#include "support/CompanyFixture.h"

namespace payrun::app {
namespace {

using test::TCompanyFixture;

std::string Export(TCompanyFixture& fx, const std::string& table, const std::vector<TCondition>& where = {}) {
  return RowsToCsv(ReadRows(fx.Connection(), TableDefinition(table), where));
}

// With replace false, the rows are added to what the table already holds.
void Import(TCompanyFixture& fx, const std::string& table, const std::string& csv, bool replace = false) {
  // The same name goes to both parsing and import, so every error message begins with in.csv.
  ImportCsv(fx.Connection(), TableDefinition(table), CsvToRows(csv, "in.csv"), "in.csv", replace);
}

// Text with commas, quotes, a line break and blanks at the ends; money with
// four decimals and negative; dates, a date-time, a whole number and empty
// fields, already in the canonical form, so the export gives the file back.
const std::string ClaimsCsv =
    "EMPCODE,YEAR,PERIOD,REFUND_CODE,AMOUNT,STATUS,APPROVAL,REFUND_DATE,REFERENCE,REMARKS,APPROVED_DATE,IS_LOCK,"
    "MODIFIED_BY,MODIFIED_DATE\n"
    "E001,2025,202501,C17,1250.50,A,Y,2025-01-31,\"Ref, with comma\",\"He said \"\"yes\"\"\",2025-02-01,1,ADMIN,"
    "2025-02-01 10:15:30.250\n"
    "E001,2025,202502,SOCSO,-0.1234,A,Y,2025-02-28,\"two\nlines\",\" padded\",,0,,\n"
    "E002,2025,202501,C17,0.00,,,,,,,,,\n";

// Two separate databases are used. The export of the first, imported into the second, must give
// the same bytes again.
TEST(TableCsv, ATableExportedAndImportedElsewhereExportsToTheSameBytes) {
  TCompanyFixture first, second;
  Import(first, "EMP_TAXREF", ClaimsCsv);
  const std::string exported = Export(first, "EMP_TAXREF");
  EXPECT_EQ(exported, ClaimsCsv);
  Import(second, "EMP_TAXREF", exported);
  EXPECT_EQ(Export(second, "EMP_TAXREF"), exported);
}

TEST(TableCsv, ValuesAreWrittenInOneFormWhateverTheirSpellingInTheFile) {
  TCompanyFixture fx;
  // The spellings 1.000 and .5e0 are accepted as numbers and written back as 1 and 0.5.
  Import(fx, "EMPCHILDRATE", "YEAR,CODE,Rate100,Rate50\n2025,A,1.000,.5e0\n");
  // The money value 5000, written without decimals, comes back with two decimals as 5000.00.
  Import(fx, "CPF", "YEAR,CPF_CAT,CPF_AGE_TYPE,SALARY_TO1,FRACTOR1_3\n2025,S,1,5000,7\n");
  EXPECT_EQ(Export(fx, "EMPCHILDRATE"), "YEAR,CODE,Rate100,Rate50\n2025,A,1,0.5\n");
  EXPECT_NE(Export(fx, "CPF", {{"YEAR", "2025"}}).find("\n2025,S,1,,,,,,,,,5000.00,"), std::string::npos);
}

TEST(TableCsv, ExportTakesOnlyTheRowsThatMeetEveryCondition) {
  TCompanyFixture fx;
  Import(fx, "EMPCHILDRATE", "YEAR,CODE,Rate100\n2024,A,1\n2025,A,1\n2025,B,2\n");
  EXPECT_EQ(Export(fx, "EMPCHILDRATE", {{"YEAR", "2025"}, {"CODE", "B"}}), "YEAR,CODE,Rate100,Rate50\n2025,B,2,\n");
  // An unknown column in a condition is rejected, and so is a non-numeric value for a numeric
  // column.
  EXPECT_THROW(Export(fx, "EMPCHILDRATE", {{"NOPE", "1"}}), ETableDataError);
  EXPECT_THROW(Export(fx, "EMPCHILDRATE", {{"Rate100", "one"}}), ETableDataError);
  // A table name that is not a known definition, here one carrying extra SQL text, is refused by
  // TableDefinition itself.
  EXPECT_THROW(TableDefinition("EMPCHILDRATE; DROP TABLE CPF"), ETableDataError);
}

TEST(TableCsv, AByteOrderMarkAndCrLfLineEndsReadLikePlainLines) {
  TCompanyFixture plain, windows;
  Import(plain, "EMP_TAXREF", ClaimsCsv);
  // The UTF-8 byte order mark is followed by the file with every LF turned into CR LF.
  std::string crlf = "\xEF\xBB\xBF";
  for (char c : ClaimsCsv) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Import(windows, "EMP_TAXREF", crlf);
  // The line break inside the quoted REFERENCE is part of the value: CR LF there.
  std::string expected = ClaimsCsv;
  // 9 is the length of "two\nlines".
  expected.replace(expected.find("two\nlines"), 9, "two\r\nlines");
  // Only the quoted line break keeps its CR LF. The line ends between rows come back as plain LF.
  EXPECT_EQ(Export(windows, "EMP_TAXREF"), expected);
}

TEST(TableCsv, ReplaceDeletesTheTablesRowsInTheSameTransaction) {
  TCompanyFixture fx;
  Import(fx, "EMPCHILDRATE", "YEAR,CODE,Rate100\n2025,A,1\n2025,B,2\n");
  // With replace, the old B row is deleted and A takes the new value 3.
  Import(fx, "EMPCHILDRATE", "YEAR,CODE,Rate100\n2025,A,3\n", true);
  EXPECT_EQ(Export(fx, "EMPCHILDRATE"), "YEAR,CODE,Rate100,Rate50\n2025,A,3,\n");
}

struct TBadCsv {
  const char* Name;
  const char* Table;
  std::string Csv;
  std::string Message;  // the whole message
};

class BadCsv : public ::testing::TestWithParam<TBadCsv> {};

// Both tables are seeded and exported first, so a failed import can be shown to have written
// nothing to either of them.
TEST_P(BadCsv, StopsWithRowColumnValueAndReasonAndWritesNothing) {
  TCompanyFixture fx;
  Import(fx, "EMPCHILDRATE", "YEAR,CODE,Rate100\n2025,A,1\n");
  Import(fx, "EMP_TAXREF", "EMPCODE,YEAR,PERIOD,REFUND_CODE\nE001,2025,202501,C1\n");
  const std::string childBefore = Export(fx, "EMPCHILDRATE"), claimsBefore = Export(fx, "EMP_TAXREF");
  try {
    Import(fx, GetParam().Table, GetParam().Csv);
    FAIL() << "imported";
  } catch (const ETableDataError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().Message);
  }
  EXPECT_EQ(Export(fx, "EMPCHILDRATE"), childBefore);
  EXPECT_EQ(Export(fx, "EMP_TAXREF"), claimsBefore);
}

// Each case gives the table, the file text and the whole expected message, and its Name becomes
// the generated test name. Row numbers count the header line as row 1. DuplicateKeyInTable clashes
// with the A row that the test body seeds. WholeNumberOutOfRange shows IS_LOCK is held to the
// range named in its message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCsv,
    ::testing::Values(
        TBadCsv{"MissingKeyColumn", "EMPCHILDRATE", "YEAR,Rate100\n2025,1\n",
                "in.csv row 1: missing column CODE (part of the key of EMPCHILDRATE)"},
        TBadCsv{"UnknownColumn", "EMPCHILDRATE", "YEAR,CODE,RATE\n2025,B,1\n",
                "in.csv row 1, column 3 \"RATE\": unknown column; the table EMPCHILDRATE has no such field"},
        TBadCsv{"ColumnTwice", "EMPCHILDRATE", "YEAR,CODE,code\n2025,B,C\n",
                "in.csv row 1, column 3 \"code\": the column appears twice"},
        TBadCsv{"ValueTooLong", "EMPCHILDRATE", "YEAR,CODE\n2025,B\n2025,CATEGORY9\n",
                "in.csv row 3, column CODE, value \"CATEGORY9\": longer than 8 characters"},
        TBadCsv{"MoreValuesThanColumns", "EMPCHILDRATE", "YEAR,CODE,Rate100\n2025,B,1,5\n",
                "in.csv row 2: 4 values, the header has 3 columns"},
        TBadCsv{"NotANumber", "EMPCHILDRATE", "YEAR,CODE,Rate100\n2025,B,one\n",
                "in.csv row 2, column Rate100, value \"one\": not a number"},
        TBadCsv{"MoneyWithFiveDecimals", "EMP_TAXREF", "EMPCODE,YEAR,PERIOD,REFUND_CODE,AMOUNT\nE2,2025,202501,C1,1.23456\n",
                "in.csv row 2, column AMOUNT, value \"1.23456\": more than four decimals"},
        TBadCsv{"MoneyWithComma", "EMP_TAXREF", "EMPCODE,YEAR,PERIOD,REFUND_CODE,AMOUNT\nE2,2025,202501,C1,\"1,000\"\n",
                "in.csv row 2, column AMOUNT, value \"1,000\": not an amount (digits with up to four decimals)"},
        TBadCsv{"BadDate", "EMP_TAXREF", "EMPCODE,YEAR,PERIOD,REFUND_CODE,REFUND_DATE\nE2,2025,202501,C1,2025-02-30\n",
                "in.csv row 2, column REFUND_DATE, value \"2025-02-30\": not a date (YYYY-MM-DD)"},
        TBadCsv{"DateInAnotherForm", "EMP_TAXREF", "EMPCODE,YEAR,PERIOD,REFUND_CODE,REFUND_DATE\nE2,2025,202501,C1,01/02/2025\n",
                "in.csv row 2, column REFUND_DATE, value \"01/02/2025\": not a date (YYYY-MM-DD)"},
        TBadCsv{"WholeNumberOutOfRange", "EMP_TAXREF", "EMPCODE,YEAR,PERIOD,REFUND_CODE,IS_LOCK\nE2,2025,202501,C1,40000\n",
                "in.csv row 2, column IS_LOCK, value \"40000\": whole number out of range -32768 to 32767"},
        TBadCsv{"DuplicateKeyInFile", "EMPCHILDRATE", "YEAR,CODE\n2025,B\n2025,C\n2025,B\n",
                "in.csv row 4, columns YEAR, CODE, value \"2025, B\": duplicate key, also in row 2"},
        TBadCsv{"DuplicateKeyInTable", "EMPCHILDRATE", "YEAR,CODE\n2025,B\n2025,A\n",
                "in.csv row 3, columns YEAR, CODE, value \"2025, A\": duplicate key, the table already has a row with it"},
        TBadCsv{"UnclosedQuote", "EMPCHILDRATE", "YEAR,CODE\n2025,\"B\n",
                "in.csv: row 2: error parsing data while strict checking enabled (a quote must close its field and be "
                "followed by a comma or the end of the line)"},
        TBadCsv{"EmptyFile", "EMPCHILDRATE", "", "in.csv: empty file; the first line must name the columns"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace payrun::app
