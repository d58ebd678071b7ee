#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "statutory/TaxCategory.h"
#include "statutory/TaxOptions.h"
#include "statutory/TaxSchedule.h"

namespace payrun::statutory {
namespace {

using testing::Rm;

// A few bands of a made-up schedule, RM5 wide as the published ones are.
std::vector<TScheduleRow> Schedule() {
  auto row = [](const char* from, const char* to, const char* k1, const char* ka2, const char* kn2) {
    TScheduleRow r;
    r.Year = 2008;
    r.TaxWageFrom = Rm(from);
    r.TaxWageTo = Rm(to);
    r.Columns = {{"K1", Rm(k1)}, {"KA2", Rm(ka2)}, {"KN2", Rm(kn2)}};
    return r;
  };
  return {row("4500.01", "4505.00", "180.00", "95.00", "130.00"),
          row("4505.01", "4510.00", "181.00", "96.00", "131.00"),
          row("4910.01", "4915.00", "230.00", "140.00", "175.00")};
}

TEST(TaxSchedule, LookupByWageBandAndColumn) {
  const auto rows = Schedule();
  EXPECT_EQ(LookupScheduleTax(rows, 2008, Rm("4505.00"), "K1"), Rm("180.00"));  // top of the band
  EXPECT_EQ(LookupScheduleTax(rows, 2008, Rm("4505.01"), "K1"), Rm("181.00"));
  EXPECT_EQ(LookupScheduleTax(rows, 2008, Rm("4502.50"), ScheduleColumn("M", "T", Rm("2"))), Rm("95.00"));
  EXPECT_EQ(LookupScheduleTax(rows, 2008, Rm("4502.50"), ScheduleColumn("W", "", Rm("2"))), Rm("130.00"));
  EXPECT_EQ(LookupScheduleTax(rows, 2008, Rm("4502.50"), "KA9"), Rm("0"));  // no such column
  EXPECT_EQ(LookupScheduleTax(rows, 2008, Rm("9999.00"), "K1"), Rm("0"));   // no band
  EXPECT_EQ(LookupScheduleTax(rows, 2007, Rm("4502.50"), "K1"), Rm("0"));   // other year
}

TEST(TaxSchedule, TaxableWageAndTheBonusReading) {
  // Monthly cap RM500 before the yearly one applies: 5000 - min(550, 500) = 4500.
  EXPECT_EQ(ScheduleTaxableWage(Rm("5000"), Rm("550"), ScheduleReliefCap(2008, "0")), Rm("4500"));
  EXPECT_EQ(ScheduleTaxableWage(Rm("5000"), Rm("550"), Rm("6000")), Rm("4450"));
  EXPECT_EQ(ScheduleTaxableWage(Rm("300"), Rm("550"), Rm("500")), Rm("0"));
  // Bonus 5000 less its EPF 550: 4450 / 12 = 370.8333 -> 370.83.
  EXPECT_EQ(ScheduleBonusLookupWage(Rm("4500"), Rm("4450")), Rm("4870.83"));
}

TEST(TaxSchedule, BonusMonthFromTwoReadings) {
  // Normal month 4,502.50: K1 180.00. With a bonus read at 4,912.50: 230.00.
  // Tax on the bonus (230 - 180) x 12 = 600.00; the month 780.00.
  const auto rows = Schedule();
  const Currency n = LookupScheduleTax(rows, 2008, Rm("4502.50"), "K1");
  const Currency t = LookupScheduleTax(rows, 2008, ScheduleBonusLookupWage(Rm("4502.50"), Rm("4920")), "K1");
  const TScheduleBonusTax tax = ScheduleBonusTax(2008, n, t);
  EXPECT_EQ(tax.BFinalTax, Rm("600.00"));
  EXPECT_EQ(tax.Tax, Rm("780.00"));
}

}  // namespace
}  // namespace payrun::statutory
