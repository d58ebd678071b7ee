/*
 * Tests the PCB band lookup over the official tables and the CSV readers that load them. The
 * lookup tests check that a band's upper edge stays in the lower band and that the yearly tax runs
 * on across each edge. They also check reliefs by category and disability, lookups that find
 * nothing, and rows given in any order. The CSV tests parse the band and constants files, check
 * exact money text and quoted fields, and check that error messages name the bad column or line.
 */
#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "platform/rtl/Exceptions.h"
#include "statutory/BandTables.h"
#include "statutory/PcbTableCsv.h"
#include "statutory/TaxBand.h"
#include "statutory/TaxRounding.h"

namespace payrun::statutory {
namespace {

using testing::OfficialBands;
using testing::ReadDataFile;
using testing::Rm;

// A P exactly on an edge takes the lower band, and one cent more moves to the next band. For
// example, 5000.00 gives M 0, R 0 and B 0, while 5000.01 gives M 5000, R 1 and B -400.
TEST(TaxBand, BandEdgesBelongToTheLowerBand) {
  // Each case holds the category, the income P, and the expected band start M, rate R and base tax
  // B.
  struct TCase {
    const char* Category;
    const char* P;
    const char* M;
    const char* R;
    const char* B;
  } cases[] = {
      {"K1", "0.00", "0", "0", "0"},
      {"K1", "5000.00", "0", "0", "0"},
      {"K1", "5000.01", "5000", "1", "-400"},
      {"K1", "20000.00", "5000", "1", "-400"},
      {"K1", "20000.01", "20000", "3", "-250"},
      {"K1", "35000.00", "20000", "3", "-250"},
      {"K1", "35000.01", "35000", "6", "600"},
      {"K1", "50000.00", "35000", "6", "600"},
      {"K1", "50000.01", "50000", "11", "1500"},
      {"K1", "70000.01", "70000", "19", "3700"},
      {"K1", "100000.00", "70000", "19", "3700"},
      {"K1", "100000.01", "100000", "25", "9400"},
      {"K1", "400000.01", "400000", "26", "84400"},
      {"K1", "600000.01", "600000", "28", "136400"},
      {"K1", "2000000.00", "600000", "28", "136400"},
      {"K1", "2000000.01", "2000000", "30", "528400"},
      {"K1", "987654321.00", "2000000", "30", "528400"},
      {"KA", "5000.01", "5000", "1", "-800"},  // spouse rebate too
      {"KA", "20000.01", "20000", "3", "-650"},
      {"KA", "35000.01", "35000", "6", "600"},  // no rebate above 35,000
      {"KN", "5000.01", "5000", "1", "-400"},
      {"KN", "35000.00", "20000", "3", "-250"},
  };
  for (const auto& c : cases) {
    const TTaxBand band = LookupTaxBand(OfficialBands(), 2024, c.Category, Rm(c.P));
    // ASSERT ends the test at the first band not found, so M, R and B are never compared for a
    // missing band.
    ASSERT_TRUE(band.Found) << c.Category << " " << c.P;
    EXPECT_EQ(band.M, Rm(c.M)) << c.Category << " " << c.P;
    EXPECT_EQ(band.R, Rm(c.R)) << c.Category << " " << c.P;
    EXPECT_EQ(band.B, Rm(c.B)) << c.Category << " " << c.P;
  }
}

// Each B is the tax at the top of the band below it: the yearly tax runs on
// without a step across every edge above RM35,000, and steps up by the
// rebates at RM35,000 (RM400, and RM800 with the spouse's).
TEST(TaxBand, YearlyTaxAcrossEachEdge) {
  // Each case holds an edge, the yearly tax expected exactly there, and the tax expected one cent
  // above it.
  struct TCase {
    const char* Category;
    const char* Edge;
    const char* TaxAtEdge;
    const char* TaxOneCentAbove;
  } cases[] = {
      // 15000 x 1 % - 400 = -250; -250 + 0.01 x 3 % = -249.9997
      {"K1", "20000.00", "-250.00", "-249.99"},
      // 15000 x 3 % - 250 = 200; 600 + 0.01 x 6 % = 600.0006
      {"K1", "35000.00", "200.00", "600.00"},
      {"KN", "35000.00", "200.00", "600.00"},
      // 15000 x 3 % - 650 = -200
      {"KA", "35000.00", "-200.00", "600.00"},
      // 600 + 15000 x 6 % = 1500
      {"K1", "50000.00", "1500.00", "1500.00"},
      // 1500 + 20000 x 11 % = 3700
      {"K1", "70000.00", "3700.00", "3700.00"},
      // 3700 + 30000 x 19 % = 9400
      {"KA", "100000.00", "9400.00", "9400.00"},
      // 9400 + 300000 x 25 % = 84400
      {"K1", "400000.00", "84400.00", "84400.00"},
      // 84400 + 200000 x 26 % = 136400
      {"KN", "600000.00", "136400.00", "136400.00"},
      // 136400 + 1400000 x 28 % = 528400; 528400 + 0.01 x 30 % = 528400.003
      {"K1", "2000000.00", "528400.00", "528400.00"},
  };
  const Currency cent = Rm("0.01");
  for (const auto& c : cases) {
    for (int above = 0; above < 2; ++above) {
      // The first pass uses the edge itself, since a default Currency is zero. The second pass
      // adds one cent.
      const Currency p = Rm(c.Edge) + (above ? cent : Currency());
      const TTaxBand band = LookupTaxBand(OfficialBands(), 2024, c.Category, p);
      // The expectations drop the digits below a cent toward zero. For example, -249.9997 gives
      // -249.99, 600.0006 gives 600.00 and 528400.003 gives 528400.00.
      EXPECT_EQ(BandTax(p, band.M, band.R, band.B), Rm(above ? c.TaxOneCentAbove : c.TaxAtEdge))
          << c.Category << " " << p.ToString();
    }
  }
}

// The reliefs do not depend on the band, so every lookup passes ReliefLookupIncome as the income.
// D is 9000 for every category. S is 4000 for KA only, and C is 2000 for KA and KN. DU is 6000 in
// 2024 and 7000 in 2025 for a disabled employee. SU (5000, then 6000) appears only for KA with a
// disabled spouse.
TEST(TaxBand, ReliefsByCategoryAndDisability) {
  struct TCase {
    int Year;
    const char* Category;
    bool Disabled;
    bool DisabledSpouse;
    const char* D;
    const char* S;
    const char* Q;
    const char* DU;
    const char* SU;
  } cases[] = {
      {2024, "K1", false, false, "9000", "0", "0", "0", "0"},
      {2024, "KA", false, false, "9000", "4000", "2000", "0", "0"},
      {2024, "KN", false, false, "9000", "0", "2000", "0", "0"},
      {2024, "K1", true, false, "9000", "0", "0", "6000", "0"},
      {2024, "KA", true, true, "9000", "4000", "2000", "6000", "5000"},
      {2024, "KN", false, true, "9000", "0", "2000", "0", "0"},  // no spouse relief with a working spouse
      {2025, "KA", true, true, "9000", "4000", "2000", "7000", "6000"},
  };
  for (const auto& c : cases) {
    const TTaxBand band =
        LookupTaxBand(OfficialBands(), c.Year, c.Category, ReliefLookupIncome, c.Disabled, c.DisabledSpouse);
    ASSERT_TRUE(band.Found);
    EXPECT_EQ(band.D, Rm(c.D)) << c.Year << c.Category;
    EXPECT_EQ(band.S, Rm(c.S)) << c.Year << c.Category;
    // The case's Q column is compared with the band's C field.
    EXPECT_EQ(band.C, Rm(c.Q)) << c.Year << c.Category;
    EXPECT_EQ(band.DU, Rm(c.DU)) << c.Year << c.Category;
    EXPECT_EQ(band.SU, Rm(c.SU)) << c.Year << c.Category;
  }
}

// A failed lookup gives Found false and zero figures. Here a negative income, a year without rows
// (2022), a category without rows ("F") and an empty category all find nothing.
TEST(TaxBand, NothingFitsGivesZeros) {
  const TTaxBand negative = LookupTaxBand(OfficialBands(), 2024, "K1", Rm("-0.01"));
  EXPECT_FALSE(negative.Found);
  EXPECT_TRUE(negative.M.IsZero() && negative.R.IsZero() && negative.B.IsZero() && negative.D.IsZero());
  EXPECT_FALSE(LookupTaxBand(OfficialBands(), 2022, "K1", Rm("50000")).Found);
  EXPECT_FALSE(LookupTaxBand(OfficialBands(), 2024, "F", Rm("50000")).Found);
  EXPECT_TRUE(HasTaxBands(OfficialBands(), 2026, "KN"));
  EXPECT_FALSE(HasTaxBands(OfficialBands(), 2022, "KN"));
  EXPECT_FALSE(HasTaxBands(OfficialBands(), 2024, ""));
}

// Inserting each row at the front reverses the 2024 K1 rows. The lookup still picks the band
// starting at 70000 for 75000, so it does not depend on row order.
TEST(TaxBand, RowsNeedNotBeInOrder) {
  std::vector<TTaxBandRow> rows;
  for (const TTaxBandRow& r : OfficialBands())
    if (r.Year == 2024 && r.TaxCategory == "K1") rows.insert(rows.begin(), r);
  const TTaxBand band = LookupTaxBand(rows, 2024, "K1", Rm("75000"));
  EXPECT_EQ(band.M, Rm("70000"));
  EXPECT_EQ(band.B, Rm("3700"));
}

// The 2024 band file has 10 rows. The first starts above 0, and the last starts above 2000000 with
// no upper edge. The second row's B2 of -800 is the same value as KA's B at 5000.01 above.
TEST(PcbTableCsv, ReadsTheOfficialFiles) {
  const auto bands = ParsePcbBandsCsv(ReadDataFile("pcb_bands_2024.csv"));
  ASSERT_EQ(bands.size(), 10u);
  EXPECT_EQ(bands.front().PAbove, Rm("0"));
  EXPECT_EQ(bands.back().PAbove, Rm("2000000"));
  EXPECT_FALSE(bands.back().PUpto.has_value());
  EXPECT_EQ(bands[1].B2, Rm("-800"));
  EXPECT_EQ(bands[1].Years, (std::vector<int>{2023, 2024, 2025, 2026}));

  // The constants file has 4 rows; index 1 is 2024. Index 2 carries DU 7000 and SU 6000, the same
  // values as the 2025 relief case above.
  const auto constants = ParsePcbConstantsCsv(ReadDataFile("pcb_constants.csv"));
  ASSERT_EQ(constants.size(), 4u);
  EXPECT_EQ(constants[1].Year, 2024);
  EXPECT_EQ(constants[1].EpfReliefCap, Rm("4000"));
  EXPECT_EQ(constants[1].NonResidentRate, Rm("30"));
  EXPECT_EQ(constants[1].MinimumDeduction, Rm("10"));
  EXPECT_EQ(constants[2].DU, Rm("7000"));
  EXPECT_EQ(constants[2].SU, Rm("6000"));

  // 4 years x 3 categories x 10 bands
  EXPECT_EQ(OfficialBands().size(), 120u);
}

// Raw is the amount times 10000. For example, "1234.5" gives 12345000 and "0.0001" gives 1.
// Surrounding spaces and a leading "+" are accepted, and an empty text gives 0. A fifth decimal is
// accepted only when it is zero, as in "1.23450". A lone sign or point, letters, a second point or
// a nonzero fifth decimal raise EConvertError.
TEST(PcbTableCsv, MoneyTextIsExact) {
  struct TCase {
    const char* Text;
    std::int64_t Raw;
  } cases[] = {{"1234.5", 12345000}, {"-400", -4000000}, {"0.00", 0},   {" 7 ", 70000},
               {"0.0001", 1},        {"1.23450", 12345}, {"+2", 20000}, {"528400", 5284000000}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseMoneyText(c.Text).Raw(), c.Raw) << c.Text;
  for (const char* bad : {"-", "12a", "1.23456", "1.2.3", "."})
    EXPECT_THROW(ParseMoneyText(bad), platform::rtl::EConvertError) << bad;
}

TEST(PcbTableCsv, QuotedFieldsKeepTheirCommas) {
  // A quoted field keeps its comma, a doubled quote inside quotes becomes one quote, and two
  // adjacent commas give an empty field.
  const auto f = SplitCsvLine(R"(1,"a, b","say ""x""",,end)");
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[1], "a, b");
  EXPECT_EQ(f[2], "say \"x\"");
  EXPECT_EQ(f[3], "");
}

TEST(PcbTableCsv, BadFilesNameTheProblem) {
  try {
    ParsePcbBandsCsv("p_above,p_upto,M\n0,5000,0\n");
    FAIL() << "a missing column must raise";
  } catch (const platform::rtl::EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("R_percent"), std::string::npos) << e.what();
  }
  try {
    ParsePcbBandsCsv(
        "p_above,p_upto,M,R_percent,B_category1,B_category2,B_category3,applies_to_years\n"
        "0,5000,0,x,0,0,0,2024\n");
    FAIL() << "a bad number must raise";
  } catch (const platform::rtl::EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ParsePcbConstantsCsv(""), platform::rtl::EConvertError);
}

}  // namespace
}  // namespace payrun::statutory
