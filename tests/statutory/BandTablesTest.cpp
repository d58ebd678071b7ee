/*
 * Checks how band tables are read from text. ParseMoneyText turns decimal text into a Currency
 * held in ten-thousandths. ParseBandCsv maps a SOCSO-style or an EIS-style header onto TBandRow
 * lists ordered by lower bound. Bad money text, a missing column and empty input raise
 * EConvertError, and a missing file raises EOSError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EpfTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "statutory/BandTables.h"

namespace payrun::statutory {
namespace {

using platform::rtl::EConvertError;
using platform::rtl::EOSError;
using testing::M;

// Raw is in ten-thousandths, so "0.40" is 4000 and "0.0001" is 1. Empty text is zero, and spaces
// or a bare leading dot are accepted. A fifth decimal, a comma, an exponent, a lone sign or a
// second dot is rejected.
TEST(BandTables, MoneyTextIsReadExactly) {
  const std::vector<std::pair<const char*, std::int64_t>> good{
      {"0.40", 4000}, {"5000.00", 50000000}, {"", 0}, {" 12 ", 120000}, {"-1.5", -15000}, {"0.0001", 1}, {".5", 5000}};
  for (auto [text, raw] : good) EXPECT_EQ(ParseMoneyText(text).Raw(), raw) << text;
  for (const char* bad : {"abc", "1,000", "1.23456", "-", "1.2.3", "1e3"})
    EXPECT_THROW(ParseMoneyText(bad), EConvertError) << bad;
}

// The rows arrive out of order, with CRLF endings and a quoted cell holding a comma and doubled
// quotes, yet they must still split right and come back sorted by lower bound.
TEST(BandTables, SocsoLayoutToTableRows) {
  const std::string csv =
      "wages_from,wages_to,first_category_employer,first_category_employee,second_category_employer,provenance\r\n"
      "30.00,50.00,0.70,0.20,0.50,\"a, quoted \"\"note\"\"\"\r\n"
      "0.00,30.00,0.40,0.10,0.30,x\r\n"
      "50.00,,1.10,0.30,0.80,x\r\n";
  std::vector<TBandRow> rows = ParseBandCsv(csv);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].WagesFrom, M(0));  // the first band starts at 0.00; rows come out in order
  EXPECT_EQ(rows[0].WagesTo, M(30));
  // The file's 30.00 lower bound comes back one sen above where the previous band ends, so no wage
  // falls into two bands.
  EXPECT_EQ(rows[1].WagesFrom, M(30.01));
  EXPECT_EQ(rows[1].Type1Er, M(0.70));
  EXPECT_EQ(rows[1].Type1Ee, M(0.20));
  EXPECT_EQ(rows[1].Type2Er, M(0.50));
  EXPECT_EQ(rows[2].WagesFrom, M(50.01));
  EXPECT_EQ(rows[2].WagesTo, Currency());  // the ceiling band
}

// The EIS layout may order its columns freely. Its one share pair fills the first-category fields
// and leaves the second-category employer share at zero.
TEST(BandTables, EisLayoutAndErrors) {
  std::vector<TBandRow> rows = ParseBandCsv("employee,employer,wages_to,wages_from\n0.10,0.15,50.00,30.00\n");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Type1Er, M(0.15));
  EXPECT_EQ(rows[0].Type1Ee, M(0.10));
  EXPECT_EQ(rows[0].Type2Er, Currency());

  EXPECT_THROW(ParseBandCsv("wages_from,wages_to,employer\n0,30,0.05\n"), EConvertError);  // no employee column
  EXPECT_THROW(ParseBandCsv(""), EConvertError);
  try {
    ParseBandCsv("wages_from,wages_to,employer,employee\n0,30,0.05,0.05\n30,50,x,0.10\n");
    FAIL() << "bad amount accepted";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadBandCsv(std::string(PAYRUN_SOURCE_DIR) + "/tests/statutory/data/no_such_table.csv"), EOSError);
}

}  // namespace
}  // namespace payrun::statutory
