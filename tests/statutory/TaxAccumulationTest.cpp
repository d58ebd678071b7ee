/*
 * Checks how earlier months' tax records for a year are summed into the K, Y, LP, zakat and net
 * tax figures of a month, and which period codes bound those months. The expected totals leave out
 * the record of the year before, the "I" record, the "X" record and the current month's record,
 * and they add the "YYYY00" opening record to K and Y. The last test checks that
 * EarlierMonthsRange and OpeningPeriod give the period texts used by those sums.
 */
#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "statutory/TaxAccumulation.h"

namespace payrun::statutory {
namespace {

using testing::Rm;

// Builds one record from decimal texts. Zakat, KT, YT and LP1 default to "0", so most rows only
// need K1, Y1 and the net tax.
TTaxRecordFigures Record(const char* period, const char* type, const char* status, const char* k1, const char* y1,
                         const char* net, const char* zakat = "0", const char* kt = "0", const char* yt = "0",
                         const char* lp1 = "0") {
  TTaxRecordFigures r;
  r.Period = period;
  r.TaxType = type;
  r.Status = status;
  r.FK1 = Rm(k1);
  r.FKT = Rm(kt);
  r.FY1 = Rm(y1);
  r.FYT = Rm(yt);
  r.FLP1 = Rm(lp1);
  r.CurZakatAmt = Rm(zakat);
  r.NettTaxAmt = Rm(net);
  return r;
}

TEST(TaxAccumulation, EarlierMonthsOfTheYear) {
  const std::vector<TTaxRecordFigures> records = {
      Record("202400", "N", "A", "1000", "20000", "900"),  // previous employer: K and Y only
      Record("202312", "N", "A", "550", "5000", "110"),    // last year
      Record("202401", "N", "A", "550", "5000", "110", "50", "0", "0", "100"),
      Record("202401", "N", "I", "550", "5000", "999"),  // replaced by a later calculation
      // A bonus month: the "X" record is the salary part only; "B" counts.
      Record("202402", "X", "A", "550", "5000", "110"),
      Record("202402", "B", "A", "550", "5000", "510", "0", "550", "5000"),
      Record("202403", "N", "A", "550", "5000", "110"),  // the current month
  };
  // For March, January and February count, together with the opening period 202400.
  const TTaxAccumulated march = AccumulateEarlierMonths(records, 2024, 3);
  // K = 1000 + 550 + (550 + 550); Y = 20000 + 5000 + (5000 + 5000)
  EXPECT_EQ(march.K, Rm("2650"));
  EXPECT_EQ(march.Y, Rm("35000"));
  // LP and zakat come only from January's active row, 100 and 50.
  EXPECT_EQ(march.LP, Rm("100"));
  EXPECT_EQ(march.Zakat, Rm("50"));
  EXPECT_EQ(march.NetTax, Rm("620"));  // 110 + 510

  // January has no earlier month of the year, so only the opening row adds to K and Y. Its net tax
  // of 900 is not added to NetTax here or in March.
  const TTaxAccumulated january = AccumulateEarlierMonths(records, 2024, 1);
  EXPECT_EQ(january.K, Rm("1000"));
  EXPECT_EQ(january.Y, Rm("20000"));
  EXPECT_EQ(january.NetTax, Rm("0"));

  // An empty list gives zero sums.
  EXPECT_EQ(AccumulateEarlierMonths({}, 2024, 6).K, Rm("0"));
}

TEST(TaxAccumulation, PeriodRanges) {
  // For March the earlier months run from 202401 to 202402.
  EXPECT_EQ(EarlierMonthsRange(2024, 3).From, "202401");
  EXPECT_EQ(EarlierMonthsRange(2024, 3).To, "202402");
  EXPECT_EQ(EarlierMonthsRange(2024, 12).To, "202411");
  // January has no earlier month, so the range ends at the opening period 202400.
  EXPECT_EQ(EarlierMonthsRange(2024, 1).To, "202400");
  EXPECT_EQ(OpeningPeriod(2024), "202400");
}

}  // namespace
}  // namespace payrun::statutory
