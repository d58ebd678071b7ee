/*
 * Checks the EPF rules as plain functions with no company data. CalcEpfShares takes a TEpfInput
 * built from a table of cases and returns what this cycle adds after earlier cycles. The
 * primitives cover ringgit rounding, wage bands, rounding methods, voluntary and combined shares,
 * class rates, percent conversion, fund kinds, age, row choice and the mid-month switch. RateBp is
 * in hundredths of a percent, so 1300 is 13 %, and employee amounts come back negative.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EpfTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "statutory/EpfRules.h"

namespace payrun::statutory {
namespace {

using testing::M;

// The statutory row of the tests: 13 % employer up to RM5,000, 12 % above,
// 11 % employee on both sides.
TEpfRateRow PartARow() { return {M(5000), 1200, 1100, 1300, 1100}; }
// Citizens from 60: employer 4 %, no employee share.
TEpfRateRow Over60Row() { return {M(5000), 400, 0, 400, 0}; }

// CycleBonus is the part of CycleWage that is bonus, and EarlierBonus is bonus paid in earlier
// cycles. Earlier holds what those cycles charged, NoRound is EPF_NO_ROUND, and the last three
// fields are the expected results.
struct TEpfCase {
  const char* Name;
  TEpfRateRow Row;
  std::string FundLevy;
  Currency CycleWage;
  Currency CycleBonus;
  Currency EarlierBonus;
  TEpfEarlier Earlier;
  bool NoRound;
  TVoluntary EmployeeVoluntary;
  Currency Employer;
  Currency Employee;
  Currency EmployeeVoluntaryResult;
};

// Arguments run wage, employee share, employer share, the reverse of the order the cases list
// expected shares.
TEpfEarlier Earlier(double wage, double employee, double employer) {
  TEpfEarlier e;
  e.CpfOwWage = M(wage);
  e.EmployeeCpf = M(employee);
  e.EmployerCpf = M(employer);
  return e;
}

// A voluntary amount fixed in ringgit, with no rate.
TVoluntary FixedAmount(double amount) { return {true, 0, M(amount)}; }

// Shares round up to whole ringgit: RM10.01 sits in the RM20 band, where 2.60 and 2.20 both give
// 3. The rate follows the ordinary wage. 6,000 with a 2,000 bonus leaves 4,000 ordinary and keeps
// 13 %, 780; 7,000 with 1,000 bonus leaves 6,000 and takes 12 %, 840. An earlier 1,500 bonus in a
// 6,500 month leaves 5,000, so 845 less 660.
std::vector<TEpfCase> EpfCases() {
  const TEpfEarlier none;
  const TVoluntary noVol;
  // 1,000 earlier less 500 now leaves 500, giving 65 and 55, so the cycle returns the rest. Less
  // 1,500, the period counts as zero and everything is returned. CLASS12 on the 1,020 band gives
  // 40.80 and 56.10, so 41 and 57. CUSTOM4 uses the exact 1,010: 131.30 and 111.10 give 132 and
  // 112.
  return {
      {"ten ringgit is below the threshold", PartARow(), "CLASS1", M(10), {}, {}, none, false, noVol, M(0), M(0), M(0)},
      {"one sen above ten pays on the RM20 band",
       PartARow(),
       "CLASS1",
       M(10.01),
       {},
       {},
       none,
       false,
       noVol,
       M(3),
       M(-3),
       M(0)},
      {"RM20 band edge, on it", PartARow(), "CLASS1", M(1000), {}, {}, none, false, noVol, M(130), M(-110), M(0)},
      {"RM20 band edge, one sen above",
       PartARow(),
       "CLASS1",
       M(1000.01),
       {},
       {},
       none,
       false,
       noVol,
       M(133),
       M(-113),
       M(0)},
      {"RM5,000 keeps 13 %", PartARow(), "CLASS1", M(5000), {}, {}, none, false, noVol, M(650), M(-550), M(0)},
      {"one sen above RM5,000: band 5,100 at 12 %",
       PartARow(),
       "CLASS1",
       M(5000.01),
       {},
       {},
       none,
       false,
       noVol,
       M(612),
       M(-561),
       M(0)},
      {"RM100 band edge, on it", PartARow(), "CLASS1", M(5100), {}, {}, none, false, noVol, M(612), M(-561), M(0)},
      {"RM100 band edge, one sen above",
       PartARow(),
       "CLASS1",
       M(5100.01),
       {},
       {},
       none,
       false,
       noVol,
       M(624),
       M(-572),
       M(0)},
      {"above RM20,000 with EPF_NO_ROUND: exact wage",
       PartARow(),
       "CLASS1",
       M(25000.50),
       {},
       {},
       none,
       true,
       noVol,
       M(3001),
       M(-2751),
       M(0)},
      {"above RM20,000 without EPF_NO_ROUND: band 25,100",
       PartARow(),
       "CLASS1",
       M(25000.50),
       {},
       {},
       none,
       false,
       noVol,
       M(3012),
       M(-2761),
       M(0)},
      {"over 60: employer 4 %, no employee share",
       Over60Row(),
       "CLASS1",
       M(3000),
       {},
       {},
       none,
       false,
       noVol,
       M(120),
       M(0),
       M(0)},
      {"bonus over RM5,000 keeps the ordinary wage's 13 %",
       PartARow(),
       "CLASS1",
       M(6000),
       M(2000),
       {},
       none,
       false,
       noVol,
       M(780),
       M(-660),
       M(0)},
      {"bonus cycle after the end-month cycle",
       PartARow(),
       "CLASS1",
       M(2000),
       M(2000),
       {},
       Earlier(4000, -440, 520),
       false,
       noVol,
       M(260),
       M(-220),
       M(0)},
      {"ordinary wage above RM5,000 with a bonus takes 12 %",
       PartARow(),
       "CLASS1",
       M(7000),
       M(1000),
       {},
       none,
       false,
       noVol,
       M(840),
       M(-770),
       M(0)},
      {"earlier bonus counts against the ordinary wage",
       PartARow(),
       "CLASS1",
       M(1000),
       {},
       M(1500),
       Earlier(5500, -605, 660),
       false,
       noVol,
       M(845 - 660),
       M(-715 + 605),
       M(0)},
      {"mid-month cycle", PartARow(), "CLASS1", M(1500), {}, {}, none, false, noVol, M(195), M(-165), M(0)},
      {"end-month cycle settles the mid-month one",
       PartARow(),
       "CLASS1",
       M(1500),
       {},
       {},
       Earlier(1500, -165, 195),
       false,
       noVol,
       M(195),
       M(-165),
       M(0)},
      {"end-month after a mid-month cycle without EPF",
       PartARow(),
       "CLASS1",
       M(1500),
       {},
       {},
       Earlier(1500, 0, 0),
       false,
       noVol,
       M(390),
       M(-330),
       M(0)},
      {"a cut in the period wage gives back",
       PartARow(),
       "CLASS1",
       M(-500),
       {},
       {},
       Earlier(1000, -110, 130),
       false,
       noVol,
       M(65 - 130),
       M(-55 + 110),
       M(0)},
      {"negative period wage counts as zero",
       PartARow(),
       "CLASS1",
       M(-1500),
       {},
       {},
       Earlier(1000, -110, 130),
       false,
       noVol,
       M(-130),
       M(110),
       M(0)},
      {"CLASS3: employee 5.5 %, flat employer RM5",
       PartARow(),
       "CLASS3",
       M(1000),
       {},
       {},
       none,
       false,
       noVol,
       M(5),
       M(-55),
       M(0)},
      {"CLASS3 after an earlier cycle paid the flat amount",
       PartARow(),
       "CLASS3",
       M(1000),
       {},
       {},
       Earlier(1000, -55, 5),
       false,
       noVol,
       M(0),
       M(-55),
       M(0)},
      {"CLASS14: 7 % of RM100 is RM7", PartARow(), "CLASS14", M(100), {}, {}, none, false, noVol, M(5), M(-7), M(0)},
      {"CLASS2: 12 % and 11 % from 2012",
       PartARow(),
       "CLASS2",
       M(1000),
       {},
       {},
       none,
       false,
       noVol,
       M(120),
       M(-110),
       M(0)},
      {"CLASS12: 4 % and 5.5 %", PartARow(), "CLASS12", M(1010), {}, {}, none, false, noVol, M(41), M(-57), M(0)},
      {"CUSTOM4 computes on the exact wage",
       PartARow(),
       "CUSTOM4",
       M(1010),
       {},
       {},
       none,
       false,
       noVol,
       M(132),
       M(-112),
       M(0)},
      {"fixed employee voluntary RM50",
       PartARow(),
       "CLASS1",
       M(1000),
       {},
       {},
       none,
       false,
       FixedAmount(50),
       M(130),
       M(-110),
       M(-50)},
      {"fixed voluntary settles against earlier cycles",
       PartARow(),
       "CLASS1",
       M(1000),
       {},
       {},
       [] {
         // The fixed RM50 was already taken, so no more voluntary is deducted, while the shares
         // still settle: 13 % of 2,000 is 260, less 130.
         TEpfEarlier e = Earlier(1000, -110, 130);
         e.EmployeeCpfVol = M(-50);
         return e;
       }(),
       false,
       FixedAmount(50),
       M(130),
       M(-110),
       M(0)},
  };
}

// The voluntary wage is set equal to the EPF wage, both for this cycle and for earlier ones.
TEpfInput InputOf(const TEpfCase& c) {
  TEpfInput in;
  in.FundLevy = c.FundLevy;
  in.Year = 2025;
  in.Row = c.Row;
  in.CycleWage = c.CycleWage;
  in.CycleVolWage = c.CycleWage;
  in.CycleBonus = c.CycleBonus;
  in.EarlierBonus = c.EarlierBonus;
  in.Earlier = c.Earlier;
  in.Earlier.VolOwWage = c.Earlier.CpfOwWage;
  in.EmployeeVoluntary = c.EmployeeVoluntary;
  in.Options.NoRound = c.NoRound;
  return in;
}

TEST(EpfShares, TableOfCases) {
  for (const TEpfCase& c : EpfCases()) {
    SCOPED_TRACE(c.Name);
    TEpfResult r = CalcEpfShares(InputOf(c));
    EXPECT_EQ(r.Employer, c.Employer) << r.Employer.ToString();
    EXPECT_EQ(r.Employee, c.Employee) << r.Employee.ToString();
    EXPECT_EQ(r.EmployeeVoluntary, c.EmployeeVoluntaryResult) << r.EmployeeVoluntary.ToString();
    EXPECT_EQ(r.EmployerVoluntary, Currency());
  }
}

TEST(EpfShares, ThresholdLooksAtEarlierCyclesToo) {
  // A small end-month wage after a mid-month cycle that charged: still settled.
  TEpfInput in;
  in.Year = 2025;
  in.FundLevy = "CLASS1";
  in.Row = PartARow();
  // RM5 alone would pay nothing; the threshold is judged on the period wage.
  in.CycleWage = M(5);
  in.Earlier = Earlier(1000, -110, 130);
  TEpfResult r = CalcEpfShares(in);
  EXPECT_EQ(r.PeriodWage, M(1005));
  EXPECT_EQ(r.Employer, M(133 - 130));  // band 1,020
  EXPECT_EQ(r.Employee, M(-113 + 110));
}

TEST(EpfShares, RatesBefore2012IgnoreTheSalaryLimit) {
  TEpfInput in;
  in.Year = 2011;
  in.FundLevy = "CLASS2";
  in.Row = PartARow();
  in.CycleWage = M(1000);
  TEpfResult r = CalcEpfShares(in);
  EXPECT_EQ(r.Rates.Employer, 1200);  // EMP_R%1, and CLASS2 keeps the table's rate before 2012
  EXPECT_EQ(r.Employer, M(120));
  EXPECT_EQ(r.Employee, M(-110));
}

TEST(EpfShares, VoluntaryRateUnderResComputesThatPartyOnTheExactWage) {
  TEpfInput in;
  in.Year = 2025;
  in.FundLevy = "CLASS1";
  in.Row = PartARow();
  in.CycleWage = M(1010);
  in.CycleVolWage = M(1010);
  in.EmployeeVoluntary = {false, 200, {}};
  // Under RES, the party with a voluntary rate, here the employee, works on the exact wage while
  // the other stays on the band.
  in.Options.RoundMethod = "RES";
  TEpfResult r = CalcEpfShares(in);
  EXPECT_TRUE(r.EmployeeExact);
  EXPECT_FALSE(r.EmployerExact);
  EXPECT_EQ(r.Employee, M(-112));          // 11 % of 1,010.00 = 111.10
  EXPECT_EQ(r.Employer, M(133));           // 13 % of the band 1,020
  EXPECT_EQ(r.EmployeeVoluntary, M(-21));  // 2 % of the band 1,020 = 20.40
}

TEST(EpfShares, CombinedModeReportsTheVoluntaryPartInsideTheShares) {
  TEpfInput in;
  in.Year = 2025;
  in.FundLevy = "CLASS1";
  in.Row = PartARow();
  in.CycleWage = M(1010);
  in.CycleVolWage = M(1010);
  in.EmployeeVoluntary = {false, 200, {}};
  in.EmployerVoluntary = {false, 100, {}};
  // These options run combined mode with RT: each voluntary rate joins its share rate before one
  // rounding, 11 + 2 and 13 + 1, and then the earlier 10 and 20 are settled.
  in.Options = {false, "RT", true};
  in.Earlier = Earlier(0, -10, 20);
  TEpfResult r = CalcEpfShares(in);
  EXPECT_EQ(r.Employee, M(-133 + 10));  // 13 % of 1,020 = 132.60
  EXPECT_EQ(r.Employer, M(143 - 20));   // 14 % of 1,020 = 142.80
  EXPECT_EQ(r.EmployeeVoluntary, Currency());
  EXPECT_EQ(r.EmployerVoluntary, Currency());
}

TEST(EpfShares, CombinedFlatClassAddsTheEmployersVoluntaryAmount) {
  TEpfInput in;
  in.Year = 2025;
  in.FundLevy = "CLASS4";
  in.Row = PartARow();
  in.CycleWage = M(1000);
  in.CycleVolWage = M(1000);
  in.EmployerVoluntary = FixedAmount(20);
  // The employer's fixed RM20 is added to the flat RM5, giving 25, and nothing is reported apart.
  in.Options = {false, "RTC", true};
  TEpfResult r = CalcEpfShares(in);
  EXPECT_EQ(r.Employer, M(25));
  EXPECT_EQ(r.Employee, M(-110));
  EXPECT_EQ(r.EmployerVoluntary, Currency());
}

// ---- Primitives -------------------------------------------------------------

TEST(EpfPrimitives, CeilRinggit) {
  // Rounds toward positive infinity, so -1.5 becomes -1 and one ten-thousandth becomes 1.
  const std::vector<std::pair<double, double>> cases{{110.01, 111}, {110.00, 110}, {0, 0}, {0.0001, 1}, {-1.5, -1}};
  for (auto [x, expected] : cases) EXPECT_EQ(CeilRinggit(M(x)), M(expected)) << x;
}

TEST(EpfPrimitives, WageBand) {
  struct TCase {
    double Wage;
    bool NoRound;
    double Band;
  };
  // RM20 steps up to 5,000 and RM100 steps above. Over 20,000, NoRound takes the next whole
  // ringgit, so 20,000.01 gives 20,001 rather than 20,100.
  const std::vector<TCase> cases{
      {0.01, false, 20},       {20, false, 20},          {20.01, false, 40},      {4999.99, false, 5000},
      {5000, false, 5000},     {5000.01, false, 5100},   {5100, false, 5100},     {20000, true, 20000},
      {20000.01, true, 20001}, {20000.01, false, 20100}, {25000.50, true, 25001}, {25000.50, false, 25100},
  };
  for (const TCase& c : cases) EXPECT_EQ(EpfWageBand(c.NoRound, M(c.Wage)), M(c.Band)) << c.Wage << " " << c.NoRound;
}

TEST(EpfPrimitives, EveryBandAndRateRoundsOnTheExactProduct) {
  // Every band of the statutory schedule against every class rate: the share
  // is the smallest whole ringgit at or above rate x band / 100, decided in
  // whole numbers (band in ringgit x rate in hundredths of a percent).
  const std::vector<RateBp> rates{1300, 1200, 1100, 900, 800, 700, 650, 600, 550, 400, 200};
  std::vector<std::int64_t> bands;
  for (std::int64_t b = 20; b <= 5000; b += 20) bands.push_back(b);
  for (std::int64_t b = 5100; b <= 20000; b += 100) bands.push_back(b);
  for (std::int64_t band : bands) {
    for (RateBp rate : rates) {
      std::int64_t hundredths = band * rate;  // rate x band / 100 in ten-thousandths of a ringgit
      // Integer ceiling: band 1,020 at 1300 is 1,326,000, and (1,326,000 + 9,999) / 10,000 = 133.
      std::int64_t expected = (hundredths + 9999) / 10000;
      ASSERT_EQ(EpfShare(false, false, Currency::FromInt(band), rate), Currency::FromInt(expected))
          << band << " at " << rate;
      // Any wage inside the band pays the band's share.
      ASSERT_EQ(EpfShare(false, false, Currency::FromInt(band) - Currency::FromRaw(100), rate),
                Currency::FromInt(expected))
          << band << " less one sen at " << rate;
    }
  }
}

TEST(EpfPrimitives, VoluntaryShareByMethod) {
  struct TCase {
    const char* Method;
    bool NoRound;
    bool Exact;
    double Wage;
    RateBp Rate;
    double Share;
  };
  // RTH and RTL round the exact 111.10 up and down. RT rounds the 1,020-band 112.20 up to 113
  // unless Exact is set. With NoRound, RT uses 25,001, so 2,750.11 gives 2,751.
  const std::vector<TCase> cases{
      {"RTH", false, false, 1010, 1100, 112},    {"RTL", false, false, 1010, 1100, 111},
      {"RT", false, false, 1010, 1100, 113},     {"RT", false, true, 1010, 1100, 112},
      {"RT", true, false, 25000.50, 1100, 2751}, {"RT", false, false, 25000.50, 1100, 2761},
      {"", false, false, 100, 700, 7},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(VoluntaryShare(c.Method, c.NoRound, c.Exact, M(c.Wage), c.Rate), M(c.Share)) << c.Method << c.Wage;
  // A fixed amount passes through with its sen; a 2 % rate on 1,000 gives 20.
  EXPECT_EQ(VoluntaryAmount(FixedAmount(50.25), "RT", false, false, M(1000)), M(50.25));
  EXPECT_EQ(VoluntaryAmount({false, 200, {}}, "RT", false, false, M(1000)), M(20));
}

TEST(EpfPrimitives, CombinedShareByMethod) {
  struct TCase {
    const char* Method;
    bool Exact;
    double W;
    double V;
    TVoluntary Vol;
    double Share;
  };
  const TVoluntary twoPercent{false, 200, {}};
  const std::vector<TCase> cases{
      {"RT", false, 1010, 1010, twoPercent, 133},       // 13 % of 1,020
      {"RT", false, 1010, 1000, twoPercent, 133},       // 113 + 20
      {"RT", false, 1010, 1010, FixedAmount(50), 163},  // 113 + 50
      {"RT", false, 1010, 900, FixedAmount(50), 163},   // S(W) + 50
      {"RTC", false, 1010, 1010, twoPercent, 134},      // 113 + ceil(20.20)
      {"RTC", false, 1010, 1010, FixedAmount(50), 163},
      {"RES", true, 1010, 1010, twoPercent, 132},          // ceil(111.10 + 20.20)
      {"RES", false, 1010, 1010, twoPercent, 134},         // 113 + 21
      {"RES", true, 1010, 1010, FixedAmount(50.50), 162},  // ceil(111.10 + 50.50)
      {"RES", false, 1010, 1010, FixedAmount(50.50), 163.50},
      {"", false, 1010, 1010, FixedAmount(50), 113},  // the fixed amount is not part of it
      {"RTL", false, 1010, 1010, twoPercent, 131},    // 111 + 20
  };
  // W is the EPF wage and V the voluntary wage, with the employee rate fixed at 11 %.
  for (const TCase& c : cases) {
    EXPECT_EQ(CombinedShare(c.Method, false, false, c.Exact, M(c.W), M(c.V), 1100, c.Vol), M(c.Share))
        << c.Method << " exact " << c.Exact << " V " << c.V;
  }
}

TEST(EpfPrimitives, ClassRates) {
  struct TCase {
    const char* Fund;
    int Year;
    RateBp Employer;
    RateBp Employee;
    bool Flat;
  };
  const std::vector<TCase> cases{
      {"CLASS1", 2025, 1300, 1100, false}, {"CLASS2", 2025, 1200, 1100, false}, {"CLASS2", 2011, 1300, 1100, false},
      {"CLASS3", 2025, 1300, 550, true},   {"CLASS4", 2025, 1300, 1100, true},  {"CLASS5", 2025, 600, 550, false},
      {"CLASS6", 2025, 650, 550, false},   {"CLASS7", 2025, 1300, 1100, false}, {"CLASS8", 2025, 1200, 800, false},
      {"CLASS9", 2025, 1300, 800, false},  {"CLASS10", 2025, 600, 400, false},  {"CLASS11", 2025, 650, 400, false},
      {"CLASS12", 2025, 400, 550, false},  {"CLASS13", 2025, 400, 1100, false}, {"CLASS14", 2025, 1300, 700, true},
      {"CUSTOM1", 2025, 1300, 900, false},
  };
  for (const TCase& c : cases) {
    // Each class gets employer 1300 and the employee rate; CUSTOM1 keeps the 900 it is given.
    // CLASS2 takes 12 % in 2025 but 13 % in 2011, and CLASS3, CLASS4 and CLASS14 mark the employer
    // share flat.
    TEpfClassRates r = EpfClassRates(c.Fund, c.Year, 1300, c.Fund == std::string("CUSTOM1") ? 900 : 1100);
    EXPECT_EQ(r.Employer, c.Employer) << c.Fund << " " << c.Year;
    EXPECT_EQ(r.Employee, c.Employee) << c.Fund;
    EXPECT_EQ(r.FlatEmployer, c.Flat) << c.Fund;
  }
}

TEST(EpfPrimitives, PercentRateFromTheTables) {
  EXPECT_EQ(PercentRate(13), 1300);
  EXPECT_EQ(PercentRate(5.5), 550);
  EXPECT_EQ(PercentRate(0.075), 8);  // hundredths of a percent, half away from zero
  EXPECT_EQ(PercentRate(-2.5), -250);
}

// ---- Category, age and row ------------------------------------------------

TEST(EpfCategory, FundKindAndTableCategory) {
  struct TCase {
    const char* Fund;
    EEpfFund Kind;
    const char* Category;
  };
  const std::vector<TCase> cases{
      {"", EEpfFund::None, ""},          {"NONE", EEpfFund::None, "NONE"},         {"CLASS1", EEpfFund::Class, "S"},
      {"CLASS14", EEpfFund::Class, "S"}, {"CUSTOM4", EEpfFund::Custom, "CUSTOM4"}, {"XYZ", EEpfFund::Other, "XYZ"},
  };
  // Empty text and NONE are both None. CLASS1 and CLASS14 use category S, while CUSTOM4 and XYZ
  // keep their own code.
  for (const TCase& c : cases) {
    EXPECT_EQ(EpfFundKind(c.Fund), c.Kind) << c.Fund;
    if (c.Kind != EEpfFund::None) {
      EXPECT_EQ(EpfTableCategory(c.Fund), c.Category) << c.Fund;
    }
  }
}

TEST(EpfCategory, AgeInPeriod) {
  // Age is months over 12 to two decimals: 720 months is 60.00, and 721 / 12 = 60.083 gives 60.08.
  // A birth on 30 June gives the same 60.08.
  EXPECT_EQ(AgeInPeriod(2024, 6, 1964, 6), M(60.00));
  EXPECT_EQ(AgeInPeriod(2024, 7, 1964, 6), M(60.08));
  EXPECT_EQ(AgeInPeriod(2024, 1, 1964, 6), M(59.58));  // 715 months
  EXPECT_EQ(AgeInPeriod(2024, 2, 1964, 6), M(59.67));  // 59.666...
  EXPECT_EQ(AgeInPeriod("202407", platform::rtl::EncodeDate(1964, 6, 30)), M(60.08));
  // No date of birth: no age, the caller reports it.
  EXPECT_FALSE(AgeInPeriod("202407", platform::rtl::NoDate).has_value());
}

TEST(EpfCategory, FindEpfRow) {
  const std::vector<TAgeBandRow> rows{
      {M(0), M(60), "2", ""},
      {M(60), M(75), "1", ""},
      {M(75), M(0), "3", ""},
  };
  struct TCase {
    int Year;
    double Age;
    bool TypeOne;
    std::optional<std::size_t> Row;
  };
  // The upper bound is inclusive, so 60.00 stays in row 0. TypeOne picks row "1" whatever the age,
  // in 2011 age 80 still gets row 0, and age 0 finds no row.
  const std::vector<TCase> cases{
      {2025, 30, false, 0}, {2025, 60.00, false, 0}, {2025, 60.08, false, 1}, {2025, 75, false, 1},
      {2025, 80, false, 2}, {2025, 30, true, 1},     {2011, 80, false, 0},    {2025, 0, false, std::nullopt},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FindEpfRow(rows, c.Year, M(c.Age), c.TypeOne), c.Row) << c.Year << " " << c.Age;
  EXPECT_FALSE(FindEpfRow({}, 2025, M(30), false).has_value());
  EXPECT_EQ(EpfTableMissingMessage("E0001", 2024), "Employee# E0001 - Unable to locate EPF table 2024");
}

TEST(EpfCategory, AgeTypeReadAsANumber) {
  // Type text is read as a number, so "01" and " 1" count as 1, while "10", letters, empty text
  // and "1A" do not.
  const std::vector<std::pair<const char*, bool>> cases{{"1", true},   {"01", true}, {" 1", true}, {"2", false},
                                                        {"10", false}, {"A", false}, {"", false},  {"1A", false}};
  for (auto [text, one] : cases) EXPECT_EQ(IsAgeTypeOne(text), one) << "'" << text << "'";
}

TEST(EpfCategory, MidMonthSwitch) {
  struct TCase {
    const char* Employee;
    const char* Company;
    bool Deducts;
  };
  // An employee "T", "F" or "N" decides alone; blank or "D" defers to the company, which must be
  // "T".
  const std::vector<TCase> cases{{"T", "F", true}, {"F", "T", false}, {"N", "T", false}, {"", "T", true},
                                 {"D", "T", true}, {"", "F", false},  {"D", "", false}};
  for (const TCase& c : cases) EXPECT_EQ(MidMonthDeducts(c.Employee, c.Company), c.Deducts) << c.Employee << c.Company;
  // E and B always contribute. M contributes only with the switch on or when the second argument
  // is 'M'.
  EXPECT_TRUE(ContributesInCycle('E', 'A', false));
  EXPECT_TRUE(ContributesInCycle('B', 'A', false));
  EXPECT_FALSE(ContributesInCycle('M', 'A', false));
  EXPECT_TRUE(ContributesInCycle('M', 'A', true));
  EXPECT_TRUE(ContributesInCycle('M', 'M', false));  // leaves by the mid-month date
}

}  // namespace
}  // namespace payrun::statutory
