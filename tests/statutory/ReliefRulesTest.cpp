#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "statutory/ReliefRules.h"

namespace payrun::statutory {
namespace {

using testing::Rm;

TEST(ReliefRules, ChildReliefUnits) {
  const std::array<TChildRate, 5> rates = {{{Rm("1"), Rm("0.5")},
                                            {Rm("4"), Rm("2")},
                                            {Rm("1"), Rm("0.5")},
                                            {Rm("0"), Rm("0")},  // no rate row for D
                                            {Rm("2.5"), Rm("1.25")}}};
  struct TCase {
    std::array<TChildCount, 5> Counts;
    const char* Units;
  } cases[] = {
      // Two children of A in full and one of B claimed half: 2 x 1 + 1 x 2 = 4.0
      {{{{Rm("2"), Rm("0")}, {Rm("0"), Rm("1")}, {}, {}, {}}}, "4"},
      // One half child of A: 0.5
      {{{{Rm("0"), Rm("1")}, {}, {}, {}, {}}}, "0.5"},
      // Category without rates counts nothing
      {{{{}, {}, {}, {Rm("3"), Rm("1")}, {}}}, "0"},
      // 10 children of A in full
      {{{{Rm("10"), Rm("0")}, {}, {}, {}, {}}}, "10"},
      // E: 1 x 2.5 + 1 x 1.25
      {{{{}, {}, {}, {}, {Rm("1"), Rm("1")}}}, "3.75"},
      {{{}}, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChildReliefUnits(c.Counts, rates), Rm(c.Units)) << c.Units;
}

TEST(ReliefRules, ExemptionWithinItsYearlyMaximum) {
  struct TCase {
    const char* Amount;
    const char* Max;
    const char* Used;
    const char* Exempt;
  } cases[] = {
      {"500", "2400", "2200", "200"},                                  // the maximum is reached this month
      {"500", "2400", "0", "500"},    {"500", "2400", "1900", "500"},  // exactly at the maximum
      {"500", "2400", "2400", "0"},   {"500", "2400", "2600", "0"},    // already over: nothing more, not negative
      {"500", "0", "0", "0"},                                          // no maximum row
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CapTaxExemption(Rm(c.Amount), Rm(c.Max), Rm(c.Used)), Rm(c.Exempt))
        << c.Amount << " " << c.Max << " " << c.Used;
  }
}

TEST(ReliefRules, Tp1ClaimsWithinTheirMaxima) {
  struct TCase {
    const char* Claim;
    const char* Max;
    const char* Used;
    const char* Counted;
  } cases[] = {
      {"1000", "1000", "700", "300"},                                 // 300.00 left of the year's maximum
      {"200", "1000", "700", "200"},  {"300", "1000", "700", "300"},  // max = claim + used: max - used
      {"200", "1000", "1000", "0"},   {"200", "1000", "1200", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CapTp1Claim(Rm(c.Claim), Rm(c.Max), Rm(c.Used)), Rm(c.Counted))
        << c.Claim << " " << c.Max << " " << c.Used;
  }
  // Codes and groups of the month: 300 + 150 + 0 (nothing claimed) + 0 (used up)
  EXPECT_EQ(Tp1Deductions({{Rm("1000"), Rm("1000"), Rm("700")},
                           {Rm("150"), Rm("2500"), Rm("0")},
                           {Rm("0"), Rm("500"), Rm("0")},
                           {Rm("-50"), Rm("500"), Rm("0")},
                           {Rm("100"), Rm("500"), Rm("500")}}),
            Rm("450"));
}

TEST(ReliefRules, AlimonySharesTheSpouseCapFrom2016) {
  struct TCase {
    int Year;
    const char* WifeWork;
    const char* Claim;
    const char* Spouse;
    const char* Allowed;
  } cases[] = {
      {2024, "F", "3000", "0", "3000"},  // spouse with income: no spouse relief to share
      {2024, "T", "3000", "4000", "0"},  // spouse relief takes the whole 4,000
      {2024, "T", "3000", "2500", "1500"}, {2024, "", "1000", "2500", "1000"},
      {2015, "T", "3000", "4000", "3000"},  // before 2016 no reduction
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AlimonyClaim(c.Year, c.WifeWork, Rm(c.Claim), Rm(c.Spouse), Rm("4000")), Rm(c.Allowed))
        << c.Year << " " << c.WifeWork << " " << c.Claim;
  }
}

TEST(ReliefRules, C17ClaimAboveItsMaximumIsRelief) {
  EXPECT_EQ(C17ReliefExcess(Rm("500"), Rm("3000"), Rm("1000")), Rm("0"));
  EXPECT_EQ(C17ReliefExcess(Rm("500"), Rm("3000"), Rm("2800")), Rm("300"));
  EXPECT_EQ(C17ReliefExcess(Rm("500"), Rm("3000"), Rm("3000")), Rm("500"));
  EXPECT_EQ(C17ReliefExcess(Rm("500"), Rm("3000"), Rm("3500")), Rm("500"));
}

TEST(ReliefRules, AutomaticSocsoClaim) {
  struct TCase {
    int Year;
    const char* Max;
    const char* Used;
    const char* Socso;
    const char* Eis;
    const char* Amount;
  } cases[] = {
      {2024, "350", "340", "-29.75", "-11.90", "10"},   // 350.00 with 340.00 claimed
      {2024, "350", "0", "-29.75", "-11.90", "41.65"},  // SOCSO and EIS from 2022
      {2021, "250", "0", "-29.75", "-11.90", "29.75"},  // SOCSO only before
      {2024, "350", "350", "-29.75", "-11.90", "0"},   {2024, "350", "360", "-29.75", "-11.90", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AutoSocsoClaimAmount(c.Year, Rm(c.Max), Rm(c.Used), Rm(c.Socso), Rm(c.Eis)), Rm(c.Amount))
        << c.Year << " " << c.Used;
  }
  EXPECT_EQ(std::string(Tp1SocsoNotFoundMessage), "TP1 Socso payment is not found.");
  EXPECT_EQ(std::string(Tp1AlimonyNotFoundMessage), "TP1 Alimony payment is not found.");
}

TEST(ReliefRules, ClearingTheSocsoClaim) {
  EXPECT_TRUE(SocsoClaimNeedsClearing(Rm("0"), Rm("3000")));
  EXPECT_TRUE(SocsoClaimNeedsClearing(Rm("3000"), Rm("-1")));
  EXPECT_FALSE(SocsoClaimNeedsClearing(Rm("3000"), Rm("3000")));
  EXPECT_EQ(ClearedSocsoClaim(2024, Rm("-14.75"), Rm("-5.90")), Rm("20.65"));
  EXPECT_EQ(ClearedSocsoClaim(2021, Rm("-14.75"), Rm("-5.90")), Rm("14.75"));
  EXPECT_FALSE(ClearedSocsoClaim(2024, Rm("0"), Rm("0")).has_value());
}

}  // namespace
}  // namespace payrun::statutory
