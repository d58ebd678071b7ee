/*
 * Checks the statutory money rounding helpers against small tables of decimal strings. The helpers
 * cover cutting to cents, rounding up to five sen, half-away rounding, the ten-ringgit minimum,
 * cut division, band tax (exact and to four decimals) and percentages. Each row converts both
 * sides with Rm and streams its input into the failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "platform/rtl/Exceptions.h"
#include "statutory/TaxRounding.h"

namespace payrun::statutory {
namespace {

using testing::Rm;

struct TRoundCase {
  const char* In;
  const char* Out;
};

// Cutting never rounds up: 12.3499 still gives 12.34. Negatives move toward zero (-12.349 to
// -12.34), and anything under a cent becomes 0 on either side.
TEST(TaxRounding, TruncCentsCutsTowardZero) {
  const TRoundCase cases[] = {{"12.349", "12.34"}, {"12.3499", "12.34"}, {"12.34", "12.34"}, {"-12.349", "-12.34"},
                              {"0.0099", "0"},     {"-0.0099", "0"},     {"0", "0"}};
  for (const auto& c : cases) EXPECT_EQ(TruncCents(Rm(c.In)), Rm(c.Out)) << c.In;
}

// Any fraction over a multiple of five sen moves up: 12.3001 gives 12.35 and 12.96 gives 13.00,
// while exact multiples such as 12.35 stay. Negatives move away from zero, so -123.41 becomes
// -123.45.
TEST(TaxRounding, RoundUpFiveSenGoesToTheNextMultipleAwayFromZero) {
  const TRoundCase cases[] = {
      {"12.34", "12.35"},  {"12.36", "12.40"},   {"12.35", "12.35"},     {"12.30", "12.30"},
      {"12.341", "12.35"}, {"12.3001", "12.35"}, {"12.96", "13.00"},     {"0.01", "0.05"},
      {"0", "0"},          {"123.41", "123.45"}, {"-123.41", "-123.45"}, {"-12.35", "-12.35"},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundUpFiveSen(Rm(c.In)), Rm(c.Out)) << c.In;
}

TEST(TaxRounding, RoundCentsHalfAwayFromZero) {
  const TRoundCase cases[] = {
      {"2.675", "2.68"}, {"2.674", "2.67"}, {"-2.675", "-2.68"}, {"0.005", "0.01"}, {"1296.369", "1296.37"}};
  for (const auto& c : cases) EXPECT_EQ(RoundCents(Rm(c.In)), Rm(c.Out)) << c.In;
}

// Amounts under 10.00 give 0, 10.00 itself is kept, and zero or negative amounts give 0.
TEST(TaxRounding, MinimumDeductionIsTenRinggit) {
  const TRoundCase cases[] = {{"9.99", "0"}, {"10.00", "10.00"}, {"10.01", "10.01"}, {"0", "0"}, {"-5", "0"}};
  for (const auto& c : cases) EXPECT_EQ(ApplyMinimumPcb(Rm(c.In)), Rm(c.Out)) << c.In;
}

TEST(TaxRounding, DivisionCutsTheExactQuotient) {
  EXPECT_EQ(DivideTruncCents(Rm("3450"), 11), Rm("313.63"));       // 313.6363
  EXPECT_EQ(DivideTruncCents(Rm("41150.01"), 12), Rm("3429.16"));  // 3429.1675
  EXPECT_EQ(DivideTruncCents(Rm("-158.80"), 12), Rm("-13.23"));    // -13.2333
  // 0.0299 / 3 = 0.00996...: a quotient rounded to four decimals first
  // (0.0100) would give a cent.
  EXPECT_EQ(DivideTruncCents(Rm("0.0299"), 3), Rm("0"));
  // A zero divisor throws EConvertError rather than returning an amount.
  EXPECT_THROW(DivideTruncCents(Rm("1"), 0), platform::rtl::EConvertError);
}

// Each row's expectations follow (first - second) x third % + fourth. Tax is cut toward zero from
// the exact result, and Tax4 is rounded half away from zero to four decimals.
TEST(TaxRounding, BandTaxIsExactBeforeTheCut) {
  struct TCase {
    const char* P;
    const char* M;
    const char* R;
    const char* B;
    const char* Tax;
    const char* Tax4;
  } cases[] = {
      // (47000.07 - 35000) x 6 % + 600 = 720.0042 + 600
      {"47000.07", "35000", "6", "600", "1320.00", "1320.0042"},
      // 1.51 x 24.5 % = 0.36995: rounded to four decimals first it would be
      // 0.3700 and cut to 0.37; exactly it is cut to 0.36.
      {"100001.51", "100000", "24.5", "0", "0.36", "0.37"},
      // -400 + 0.36995 = -399.63005, cut toward zero.
      {"100001.51", "100000", "24.5", "-400", "-399.63", "-399.6301"},
      // 0.01 x 24.5 % = 0.00245: half away from zero to four decimals.
      {"100000.01", "100000", "24.5", "0", "0", "0.0025"},
      // (23040 - 20000) x 3 % - 250 = 91.20 - 250
      {"23040.00", "20000", "3", "-250", "-158.80", "-158.80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BandTax(Rm(c.P), Rm(c.M), Rm(c.R), Rm(c.B)), Rm(c.Tax)) << c.P << " " << c.R;
    EXPECT_EQ(BandTaxFourDecimals(Rm(c.P), Rm(c.M), Rm(c.R), Rm(c.B)), Rm(c.Tax4)) << c.P << " " << c.R;
  }
}

// Round and cut differ only in the last cent: 1296.369 gives 1296.37 rounded and 1296.36 cut. A
// negative base rounds symmetrically, so -3.08625 gives -3.09.
TEST(TaxRounding, PercentOfAmount) {
  // 30 % of 4321.23 = 1296.369
  EXPECT_EQ(PercentRoundCents(Rm("4321.23"), Rm("30")), Rm("1296.37"));
  EXPECT_EQ(PercentTruncCents(Rm("4321.23"), Rm("30")), Rm("1296.36"));
  // 2.5 % of 123.45 = 3.08625
  EXPECT_EQ(PercentRoundCents(Rm("123.45"), Rm("2.5")), Rm("3.09"));
  EXPECT_EQ(PercentRoundCents(Rm("-123.45"), Rm("2.5")), Rm("-3.09"));
}

}  // namespace
}  // namespace payrun::statutory
