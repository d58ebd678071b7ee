/*
 * Checks the statutory band search and the SOCSO and EIS charge calculations against the published
 * contribution tables and against small hand-built tables. ReadPublished parses each CSV on its
 * own, apart from LoadBandCsv, so the walk test can compare the band that the loader and FindBand
 * pick with what the file says, row by row. The other tests pin the band edges, the missing-band
 * result and its message, the amounts for each contribution type, and how a cycle's charge settles
 * against amounts already on record.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EpfTestSupport.h"
#include "statutory/BandSearch.h"
#include "statutory/BandTables.h"
#include "statutory/EisRules.h"
#include "statutory/SocsoRules.h"

namespace payrun::statutory {
namespace {

using testing::M;

// Paths are built from the PAYRUN_SOURCE_DIR define, so the tests do not depend on the working
// directory.
std::string DataFile(const std::string& name) {
  return std::string(PAYRUN_SOURCE_DIR) + "/tests/statutory/data/" + name;
}

// A row as published, read here with nothing but a split on commas (the
// amounts come before the quoted provenance).
struct TPublishedRow {
  Currency From;
  Currency To;  // 0: no upper bound
  bool Open = false;
  Currency Er1, Ee1, Er2;
};

std::vector<TPublishedRow> ReadPublished(const std::string& name, bool socso) {
  std::ifstream file(DataFile(name));
  EXPECT_TRUE(file.good()) << name;
  std::vector<TPublishedRow> rows;
  std::string line;
  // Discards the header line before reading data rows.
  std::getline(file, line);
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    // Stops after five fields, so commas inside the trailing provenance text never add fields or
    // shift them.
    for (std::string part; f.size() < 5 && std::getline(ss, part, ',');) f.push_back(part);
    TPublishedRow r;
    r.From = M(std::stod(f[0]));
    // An empty upper bound marks the open top row, and its To is left at zero.
    r.Open = f[1].empty();
    r.To = r.Open ? Currency() : M(std::stod(f[1]));
    r.Er1 = M(std::stod(f[2]));
    r.Ee1 = M(std::stod(f[3]));
    // EIS files carry no second employer amount, so Er2 stays zero for them.
    r.Er2 = socso ? M(std::stod(f[4])) : Currency();
    rows.push_back(r);
  }
  return rows;
}

// Every row of the official tables through the loader and the band search:
// the first cent of the band, a fraction of a cent above the band below, the
// middle and the top of the band, and far above the ceiling band.
TEST(BandSearch, WalksEveryRowOfTheOfficialTables) {
  struct TTable {
    const char* File;
    bool Socso;
    std::size_t Rows;
  };
  const std::vector<TTable> tables{{"socso_2022.csv", true, 55},
                                   {"socso_2024.csv", true, 65},
                                   {"eis_2022.csv", false, 55},
                                   {"eis_2024.csv", false, 65}};
  const Currency sen = M(0.01);
  const Currency halfSen = M(0.005);
  for (const TTable& t : tables) {
    SCOPED_TRACE(t.File);
    const std::vector<TPublishedRow> published = ReadPublished(t.File, t.Socso);
    const std::vector<TBandRow> rows = LoadBandCsv(DataFile(t.File));
    // The fixed row counts make a truncated or padded file fail here, before any band is checked.
    ASSERT_EQ(published.size(), t.Rows);
    ASSERT_EQ(rows.size(), t.Rows);
    for (std::size_t i = 0; i < published.size(); ++i) {
      const TPublishedRow& p = published[i];
      std::vector<Currency> wages{p.From + sen, p.From + halfSen};
      if (p.Open) {
        // An open row has no top to probe, so twice its start and one million are checked instead.
        wages.push_back(p.From + p.From);
        wages.push_back(M(1000000));
      } else {
        wages.push_back(p.To);
        // The midpoint is taken on raw values with integer division, so it truncates rather than
        // rounds.
        wages.push_back(Currency::FromRaw((p.From.Raw() + p.To.Raw()) / 2));
      }
      for (Currency wage : wages) {
        SCOPED_TRACE("row " + std::to_string(i + 1) + " wage " + wage.ToString());
        std::optional<std::size_t> found = FindBand(rows, wage);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, i);
        // Contribution type "1" with the later fields left empty, so the charge is the plain band
        // amount for this wage.
        TBandInput in{"202501", "1", wage, {}, {}, {}};
        TBandCharge first = t.Socso ? CalcSocsoCharge(rows, in) : CalcEisCharge(rows, in);
        EXPECT_EQ(first.Employer, p.Er1);
        // The employee share comes back negated, as a deduction.
        EXPECT_EQ(first.Employee, -p.Ee1);
        EXPECT_FALSE(first.BandMissing);
        if (t.Socso) {
          // Type "2" charges only the employer's second amount, and the employee pays nothing.
          in.Type = "2";
          TBandCharge second = CalcSocsoCharge(rows, in);
          EXPECT_EQ(second.Employer, p.Er2);
          EXPECT_EQ(second.Employee, Currency());
        }
      }
    }
  }
}

// Three adjacent closed bands whose sixth amount is zero; each call returns a fresh copy.
std::vector<TBandRow> SmallTable() {
  return {
      {M(0), M(30), M(0.40), M(0.10), M(0.30), M(0)},
      {M(30.01), M(50), M(0.70), M(0.20), M(0.50), M(0)},
      {M(50.01), M(70), M(1.10), M(0.30), M(0.80), M(0)},
  };
}

TEST(BandSearch, EdgesOfTheBands) {
  std::vector<TBandRow> open = SmallTable();
  // A To of zero makes this an open top row starting just above the last closed band.
  open.push_back({M(70.01), M(0), M(1.50), M(0.40), M(1.10), M(0)});
  struct TCase {
    const char* Name;
    bool OpenTop;
    double Wage;
    std::optional<std::size_t> Row;
  };
  // 30.005 lands in the second band, so a wage in the gap between one row's top and the next row's
  // start takes the higher band; a zero wage finds nothing even though the first row starts at
  // zero.
  const std::vector<TCase> cases{
      {"first cent", false, 0.0001, 0},
      {"top of the first band", false, 30, 0},
      {"fraction of a cent between rows", false, 30.005, 1},
      {"first cent of the second band", false, 30.01, 1},
      {"top of the last band", false, 70, 2},
      {"above the last band pays the last band", false, 70.01, 2},
      {"far above the last band", false, 100000, 2},
      {"open top row", true, 70.005, 3},
      {"far above an open top row", true, 100000, 3},
      {"zero wage", false, 0, std::nullopt},
      {"negative wage", false, -5, std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(FindBand(c.OpenTop ? open : SmallTable(), M(c.Wage)), c.Row) << c.Name;
}

TEST(BandSearch, AWageNoRowHoldsIsNotFound) {
  const std::vector<TBandRow> fromThirty{{M(30.01), M(50), M(0.70), M(0.20), M(0.50), M(0)}};
  EXPECT_FALSE(FindBand(fromThirty, M(10)).has_value());
  EXPECT_FALSE(FindBand({}, M(10)).has_value());

  // Amounts of 5 and -1 are on record, yet a missing band leaves both unreversed.
  TBandCharge charge = CalcSocsoCharge(fromThirty, {"202501", "1", M(10), {}, M(5), M(-1)});
  EXPECT_TRUE(charge.BandMissing);
  EXPECT_EQ(charge.Employer, Currency());  // nothing charged and nothing given back
  EXPECT_EQ(charge.Employee, Currency());
  EXPECT_EQ(BandMissingMessage("E0001", "SOCSO", M(10.5)),
            "Employee# E0001 - Unable to locate SOCSO band for wage 10.5");
}

TEST(BandSearch, AmountsByContributionType) {
  const TBandRow row{M(30.01), M(50), M(0.70), M(0.20), M(0.50), M(0.90)};
  struct TCase {
    const char* Type;
    double Er;
    double Ee;
  };
  // Type "3" uses the row's sixth amount, and an empty or unknown type yields zero on both sides.
  const std::vector<TCase> cases{{"1", 0.70, -0.20}, {"2", 0.50, 0}, {"3", 0.90, 0}, {"", 0, 0}, {"4", 0, 0}};
  for (const TCase& c : cases) {
    TContribution a = BandAmounts(row, c.Type);
    EXPECT_EQ(a.Employer, M(c.Er)) << c.Type;
    EXPECT_EQ(a.Employee, M(c.Ee)) << c.Type;
  }
}

TEST(BandSearch, Settlement) {
  const std::vector<TBandRow> rows = SmallTable();
  // No wage in the cycle nor before: nothing, even with amounts on record.
  TBandCharge none = CalcEisCharge(rows, {"202501", "1", {}, {}, M(0.40), M(-0.10)});
  EXPECT_EQ(none.Employer, Currency());
  // A period wage brought to zero gives the earlier amounts back.
  TBandCharge back = CalcEisCharge(rows, {"202501", "1", M(-40), M(40), M(0.70), M(-0.20)});
  EXPECT_FALSE(back.BandMissing);
  EXPECT_EQ(back.Employer, M(-0.70));
  EXPECT_EQ(back.Employee, M(0.20));
}

}  // namespace
}  // namespace payrun::statutory
