/*
 * Table-driven checks of the HRD levy, Baitulmal and zakat rules, with amounts written as ringgit
 * doubles through M and compared as Currency, so a failure prints both amounts and the case name.
 * Each cycle case passes the cycle wage together with what earlier cycles already took, and
 * expects only the difference. For example, 1500 earlier plus 1500 now is 3000 at 1 %, which is
 * 30, less the 10 already levied, giving 20.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EpfTestSupport.h"
#include "statutory/BaitulmalRules.h"
#include "statutory/LevyRules.h"
#include "statutory/ZakatRules.h"

namespace payrun::statutory {
namespace {

using testing::M;

TEST(HrdLevy, MinimumMaximumAndSettlement) {
  struct TCase {
    const char* Name;
    bool Liable;
    RateBp Rate;
    double Min;
    double Max;
    double Cycle;
    double EarlierWage;
    double EarlierLevy;
    double Levy;
  };
  // Rate is in basis points, so 100 is 1 % and 3000 gives 30.00. The ceiling compares the month's
  // total, so 2000 earlier plus 4000 now is 6000, above 5000, and the earlier 20 comes back as
  // -20.
  const std::vector<TCase> cases{
      {"raised to the minimum", true, 100, 2, 0, 150, 0, 0, 2.00},
      {"above the minimum", true, 100, 2, 0, 3000, 0, 0, 30.00},
      {"no wage", true, 100, 2, 0, 0, 0, 0, 0},
      {"not liable", false, 100, 2, 0, 3000, 0, 0, 0},
      {"above the wage ceiling", true, 100, 0, 5000, 6000, 0, 0, 0},
      {"at the wage ceiling", true, 100, 0, 5000, 5000, 0, 0, 50.00},
      {"no ceiling", true, 100, 0, 0, 6000, 0, 0, 60.00},
      {"no rate", true, 0, 2, 0, 3000, 0, 0, 0},
      {"end-month after a mid-month levy", true, 100, 0, 0, 1500, 1500, 10, 20.00},
      {"half a sen rounds away from zero", true, 100, 0, 0, 1234.50, 0, 0, 12.35},
      {"a period wage cut to nothing gives the levy back", true, 100, 2, 0, -1500, 1500, 15, -15.00},
      {"a negative period wage counts as zero", true, 100, 2, 0, -2000, 1500, 15, -15.00},
      {"over the ceiling after a mid-month levy", true, 100, 0, 5000, 4000, 2000, 20, -20.00},
  };
  for (const TCase& c : cases) {
    // The brace initialisation is positional, so the TCase columns must keep this order.
    THrdInput in{c.Liable, c.Rate, M(c.Min), M(c.Max), M(c.Cycle), M(c.EarlierWage), M(c.EarlierLevy)};
    EXPECT_EQ(HrdLevy(in), M(c.Levy)) << c.Name;
  }
}

TEST(HrdLevy, MidMonthLevyBelongsToTheEndMonthHeader) {
  EXPECT_TRUE(HrdLevyGoesToEndMonth('M', 'A'));
  EXPECT_FALSE(HrdLevyGoesToEndMonth('M', 'M'));  // leaves by the mid-month date
  EXPECT_FALSE(HrdLevyGoesToEndMonth('E', 'A'));
  EXPECT_EQ(ForeignWorkerLevy(), Currency());
}

TEST(Baitulmal, Bands) {
  // Deductions are negative and each band's upper edge is inclusive: 300 gives 0, 300.01 gives -1,
  // and a negative wage gives 0.
  const std::vector<std::pair<double, double>> cases{{0, 0},     {300, 0},      {300.01, -1}, {1000, -1}, {1000.01, -2},
                                                     {2000, -2}, {2000.01, -4}, {50000, -4},  {-100, 0}};
  for (auto [wage, amount] : cases) EXPECT_EQ(BaitulmalBand(M(wage)), M(amount)) << wage;
}

TEST(Baitulmal, SettlementAgainstEarlierCycles) {
  struct TCase {
    const char* Name;
    bool Standing;
    double Cycle;
    double EarlierWage;
    double EarlierAmount;
    double Amount;
  };
  // 500 plus 1200 earlier stays in the -2 band already deducted, so nothing more is taken. A total
  // of -1200 plus 1500, which is 300, falls to band 0, so the earlier -2 comes back as +2.
  const std::vector<TCase> cases{
      {"first cycle", true, 1500, 0, 0, -2},
      {"end-month raises the band", true, 1500, 1500, -2, -2},
      {"same band as before: nothing more", true, 500, 1200, -2, 0},
      {"no standing record", false, 1500, 0, 0, 0},
      {"no wage and nothing before", true, 0, 0, 0, 0},
      {"wage of zero after an earlier deduction gives it back", true, 0, 0, -2, 2},
      {"wage cut below the first band gives it back", true, -1200, 1500, -2, 2},
  };
  for (const TCase& c : cases) {
    TBaitulmalInput in{c.Standing, M(c.Cycle), M(c.EarlierWage), M(c.EarlierAmount)};
    EXPECT_EQ(BaitulmalAmount(in), M(c.Amount)) << c.Name;
  }
  EXPECT_EQ(BaitulmalCodeMissingMessage("E0001"), "Employee# E0001 - Deduction code BAITULSW is undefined");
}

TEST(Zakat, PercentageAndOffset) {
  EXPECT_EQ(PercentageZakat(M(100), 250), M(-2.50));
  // A rate of 250 is 2.5 %, so 3.08625 rounds up to 3.09.
  EXPECT_EQ(PercentageZakat(M(123.45), 250), M(-3.09));  // 3.08625
  EXPECT_EQ(PercentageZakat(M(0), 250), Currency());
  // The result is the sizes 2.50 + 100 + 50. The tax left after it floors at zero.
  EXPECT_EQ(ZakatOffset(M(-2.50), M(-100), M(50)), M(152.50));
  EXPECT_EQ(TaxAfterZakat(M(200), M(152.50)), M(47.50));
  EXPECT_EQ(TaxAfterZakat(M(100), M(152.50)), Currency());
}

}  // namespace
}  // namespace payrun::statutory
