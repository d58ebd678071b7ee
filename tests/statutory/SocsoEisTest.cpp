/*
 * Tests the SOCSO and EIS contribution charges against the official band tables read from CSV, the
 * mapping of classes to categories and their error messages, SOCSO wage proration by effective
 * date, and contribution type by age. Table loads each CSV once and shares it across tests. Each
 * TChargeCase row drives CalcSocsoCharge or CalcEisCharge with a period, a contribution type, the
 * cycle wage and the figures of an earlier cycle of the month, then checks the employer and
 * employee amounts. JuneCalendar and the lambdas in SocsoProration supply the day codes that
 * ProrateSocsoWage counts.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EpfTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "statutory/BandTables.h"
#include "statutory/EisRules.h"
#include "statutory/SocsoRules.h"

namespace payrun::statutory {
namespace {

using platform::rtl::EncodeDate;
using testing::M;

// Caches by file name in a function-local static map, so a CSV is parsed at most once per test
// binary; the returned reference stays valid because inserting into a std::map never moves
// existing elements.
const std::vector<TBandRow>& Table(const std::string& name) {
  static std::map<std::string, std::vector<TBandRow>> tables;
  auto it = tables.find(name);
  if (it == tables.end())
    it = tables.emplace(name, LoadBandCsv(std::string(PAYRUN_SOURCE_DIR) + "/tests/statutory/data/" + name)).first;
  return it->second;
}

// One charge case: Period is YYYYMM text, Type is the contribution type "1" to "3", the Earlier
// fields are a prior cycle of the same month that the charge settles against, and Er and Ee are
// the expected amounts, with employee amounts negative.
struct TChargeCase {
  const char* Name;
  const char* Table;
  const char* Period;
  const char* Type;
  double CycleWage;
  double EarlierWage;
  double EarlierEr;
  double EarlierEe;
  double Er;
  double Ee;
};

TEST(SocsoCharge, OfficialTableCases) {
  // The settling cases work by difference: the two 1500 cycles together fall in the band charged
  // 51.65 and -14.75, so the end-month cycle owes 51.65 - 25.35 and -14.75 + 7.25. When the
  // mid-month cycle charged nothing, the end-month cycle is charged the full band.
  const std::vector<TChargeCase> cases{
      {"below the RM6,000 ceiling", "socso_2024.csv", "202501", "1", 5900, 0, 0, 0, 102.35, -29.25},
      {"one sen into the last band below the ceiling", "socso_2024.csv", "202501", "1", 5900.01, 0, 0, 0, 104.15,
       -29.75},
      {"at the ceiling", "socso_2024.csv", "202501", "1", 6000, 0, 0, 0, 104.15, -29.75},
      {"above the ceiling", "socso_2024.csv", "202501", "1", 6000.01, 0, 0, 0, 104.15, -29.75},
      {"far above the ceiling", "socso_2024.csv", "202501", "1", 25000, 0, 0, 0, 104.15, -29.75},
      {"RM5,000 ceiling of 2022, below", "socso_2022.csv", "202301", "1", 4900, 0, 0, 0, 84.85, -24.25},
      {"RM5,000 ceiling of 2022, at", "socso_2022.csv", "202301", "1", 5000, 0, 0, 0, 86.65, -24.75},
      {"RM5,000 ceiling of 2022, above", "socso_2022.csv", "202301", "1", 5000.01, 0, 0, 0, 86.65, -24.75},
      {"up to 202409 the 4900.01 row from RM5,000", "socso_2024.csv", "202409", "1", 5500, 0, 0, 0, 86.65, -24.75},
      {"from 202410 the band search", "socso_2024.csv", "202410", "1", 5500, 0, 0, 0, 95.35, -27.25},
      {"202208 at RM3,900.00: band search", "socso_2022.csv", "202208", "1", 3900, 0, 0, 0, 67.35, -19.25},
      {"202208 above RM3,900: the 3900.01 row at 69.05", "socso_2022.csv", "202208", "1", 3900.01, 0, 0, 0, 69.05,
       -19.75},
      {"202208 above RM3,900, type 3: 88.80", "socso_2022.csv", "202208", "3", 4500, 0, 0, 0, 88.80, 0},
      {"second category: employer only", "socso_2024.csv", "202501", "2", 3000, 0, 0, 0, 36.90, 0},
      {"mid-month cycle", "socso_2024.csv", "202501", "1", 1500, 0, 0, 0, 25.35, -7.25},
      {"end-month cycle settles the mid-month one", "socso_2024.csv", "202501", "1", 1500, 1500, 25.35, -7.25,
       51.65 - 25.35, -14.75 + 7.25},
      {"end-month after a mid-month cycle without SOCSO", "socso_2024.csv", "202501", "1", 1500, 1500, 0, 0, 51.65,
       -14.75},
  };
  for (const TChargeCase& c : cases) {
    // Tags every failure in this iteration with the case name, since all cases share one loop.
    SCOPED_TRACE(c.Name);
    TBandCharge r = CalcSocsoCharge(
        Table(c.Table), {c.Period, c.Type, M(c.CycleWage), M(c.EarlierWage), M(c.EarlierEr), M(c.EarlierEe)});
    // Each official case must find its band; a missing band would otherwise show only as zero
    // amounts.
    EXPECT_FALSE(r.BandMissing);
    EXPECT_EQ(r.Employer, M(c.Er));
    EXPECT_EQ(r.Employee, M(c.Ee));
  }
}

// In the periods tested here, a wage with no band of its own still resolves to a fixed row picked
// by its WagesFrom: 2500 in 200505 gets the 1900.01 row at 33.35, and 3500 in 201605 gets the
// 2900.01 row at 51.65. In 200506 the charge follows the wage band (2000 gives 33.35, 1850 gives
// 31.65).
TEST(SocsoCharge, FixedRowsOfTheOldestPeriods) {
  // A table of those years: the fixed rows are found by their first cent.
  const std::vector<TBandRow> rows{
      {M(1800.01), M(1900), M(31.65), M(9.25), M(22.60), M(0)},
      {M(1900.01), M(2000), M(33.35), M(9.75), M(23.80), M(0)},
      {M(2900.01), M(3000), M(51.65), M(14.75), M(36.90), M(0)},
  };
  struct TCase {
    const char* Period;
    double Wage;
    double Er;
  };
  const std::vector<TCase> cases{{"200505", 2500, 33.35},
                                 {"200505", 1999.99, 33.35},
                                 {"201605", 3500, 51.65},
                                 {"200506", 2000, 33.35},
                                 {"200506", 1850, 31.65}};
  for (const TCase& c : cases) {
    // Empty earlier-cycle figures mean no prior cycle in the month, so the whole charge falls on
    // this one.
    TBandCharge r = CalcSocsoCharge(rows, {c.Period, "1", M(c.Wage), {}, {}, {}});
    EXPECT_EQ(r.Employer, M(c.Er)) << c.Period << " " << c.Wage;
  }
  // The fixed row missing from the table: reported, not silently zero.
  EXPECT_TRUE(CalcSocsoCharge(rows, {"202409", "1", M(5500), {}, {}, {}}).BandMissing);
}

TEST(EisCharge, OfficialTableCases) {
  // EIS employee amounts mirror the employer ones in every case here; in the settling case the
  // expected 3.00 after 2.90 implies a 5.90 band for the combined 3000.
  const std::vector<TChargeCase> cases{
      {"below the RM6,000 ceiling", "eis_2024.csv", "202501", "1", 5900, 0, 0, 0, 11.70, -11.70},
      {"one sen into the last band below the ceiling", "eis_2024.csv", "202501", "1", 5900.01, 0, 0, 0, 11.90, -11.90},
      {"above the ceiling", "eis_2024.csv", "202501", "1", 6000.01, 0, 0, 0, 11.90, -11.90},
      {"up to 202208 the 3900.01 row from RM4,000", "eis_2022.csv", "202208", "1", 5000, 0, 0, 0, 7.90, -7.90},
      {"202209 on: band search", "eis_2022.csv", "202209", "1", 5000, 0, 0, 0, 9.90, -9.90},
      {"up to 202409 the 4900.01 row from RM5,000", "eis_2024.csv", "202409", "1", 5500, 0, 0, 0, 9.90, -9.90},
      {"from 202410 the band search", "eis_2024.csv", "202410", "1", 5500, 0, 0, 0, 10.90, -10.90},
      {"mid-month cycle", "eis_2024.csv", "202501", "1", 1500, 0, 0, 0, 2.90, -2.90},
      {"end-month cycle settles the mid-month one", "eis_2024.csv", "202501", "1", 1500, 1500, 2.90, -2.90, 3.00,
       -3.00},
  };
  for (const TChargeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBandCharge r = CalcEisCharge(Table(c.Table),
                                  {c.Period, c.Type, M(c.CycleWage), M(c.EarlierWage), M(c.EarlierEr), M(c.EarlierEe)});
    EXPECT_FALSE(r.BandMissing);
    EXPECT_EQ(r.Employer, M(c.Er));
    EXPECT_EQ(r.Employee, M(c.Ee));
  }
}

// Classes outside the tested valid ones map to "NONE": for SOCSO "5", "0" and empty; for EIS "4"
// and empty.
TEST(SocsoEisCategory, ClassesAndMessages) {
  const std::vector<std::pair<const char*, const char*>> socso{
      {"1", "SOCSO1"}, {"4", "SOCSO4"}, {"5", "NONE"}, {"", "NONE"}, {"0", "NONE"}};
  for (auto [cls, cat] : socso) EXPECT_EQ(SocsoCategory(cls), cat) << cls;
  const std::vector<std::pair<const char*, const char*>> eis{{"1", "EIS1"}, {"3", "EIS3"}, {"4", "NONE"}, {"", "NONE"}};
  for (auto [cls, cat] : eis) EXPECT_EQ(EisCategory(cls), cat) << cls;
  EXPECT_EQ(SocsoTableMissingMessage("E0001", 2024), "Employee# E0001 - Unable to locate SOCSO table 2024");
  EXPECT_EQ(EisTableMissingMessage("E0001", 2024), "Employee# E0001 - Unable to locate EIS table 2024");
}

// A June 2024 calendar: full days, half days on Saturdays, Sundays off.
std::optional<std::string> JuneCalendar(platform::rtl::TDateTime day, bool withGap) {
  // Yields no code outside June 2024, and none on the 16th when withGap is set, which the
  // proration test uses to simulate a missing calendar record.
  platform::rtl::DateParts d = platform::rtl::DecodeDate(day);
  if (d.Year != 2024 || d.Month != 6) return std::nullopt;
  if (withGap && d.Day == 16) return std::nullopt;
  int weekDay = platform::rtl::DayOfWeek(day);
  // DayOfWeek 1 is the Sunday and 7 the Saturday here, giving "O" for off and "H" for half day.
  if (weekDay == 1) return "O";
  if (weekDay == 7) return "H";
  return "F";
}

// Worked numbers: from the 16th every day full gives 15 of 30 days, 3000 x 15 / 30 = 1500; with
// the week calendar, 10 full + 2 x 0.5 + 3 x 0 = 11 days gives 1100; from the 30th, 1000 / 30 =
// 33.333 rounds to 33.33.
TEST(SocsoProration, ByEffectiveDate) {
  // Returns "F" for any June day, whatever the year, and nothing otherwise.
  auto allFull = [](platform::rtl::TDateTime day) -> std::optional<std::string> {
    platform::rtl::DateParts d = platform::rtl::DecodeDate(day);
    if (d.Month != 6) return std::nullopt;
    return "F";
  };
  auto weekly = [](platform::rtl::TDateTime day) { return JuneCalendar(day, false); };
  auto gap = [](platform::rtl::TDateTime day) { return JuneCalendar(day, true); };
  // Hired well before June 2024, so the hiring-day rule does not apply to these cases.
  const auto hired = EncodeDate(2023, 1, 1);
  struct TCase {
    const char* Name;
    platform::rtl::TDateTime Effective;
    platform::rtl::TDateTime Hired;
    TWorkCodeOf Calendar;
    double Wage;
    double Prorated;
    bool Missing;
  };
  const std::vector<TCase> cases{
      // 15 full days of 30.
      {"from the 16th, every day full", EncodeDate(2024, 6, 16), hired, allFull, 3000, 1500, false},
      // From Sunday 16 June 2024: 10 weekdays, 2 Saturdays, 3 Sundays = 11 days of 30.
      {"from the 16th, week calendar", EncodeDate(2024, 6, 16), hired, weekly, 3000, 1100, false},
      {"rounded to the sen", EncodeDate(2024, 6, 30), hired, allFull, 1000, 33.33, false},
      {"no calendar record on the effective date", EncodeDate(2024, 6, 16), hired, gap, 3000, 0, true},
      {"no effective date: unchanged", 0, hired, allFull, 1234.5678, 1234.5678, false},
      {"effective on the hiring day: unchanged", EncodeDate(2024, 6, 16), EncodeDate(2024, 6, 16) + 0.5, allFull,
       1234.5678, 1234.5678, false},
      {"effective date outside the period: to the sen", EncodeDate(2024, 5, 16), hired, allFull, 1234.5678, 1234.57,
       false},
  };
  for (const TCase& c : cases) {
    // A missing calendar record on the effective date yields wage 0 and CalendarMissing, not the
    // unprorated wage; an effective date of 0 leaves the wage unrounded, while one outside the
    // period only rounds it to the sen.
    TProration r = ProrateSocsoWage(M(c.Wage), c.Effective, c.Hired, "202406", c.Calendar);
    EXPECT_EQ(r.Wage, M(c.Prorated)) << c.Name;
    EXPECT_EQ(r.CalendarMissing, c.Missing) << c.Name;
  }
}

}  // namespace
}  // namespace payrun::statutory

namespace payrun::statutory {
namespace {

// A row whose upper bound is 0 matches any age from its lower bound: 60.00 still falls in the
// first band, while 60.08 falls in the open-ended second one and gets type "2".
TEST(SocsoEisCategory, ContributionTypeByAge) {
  const std::vector<TAgeBandRow> socsoRows{{M(0), M(60), "1", "1"}, {M(60), M(0), "2", "2"}};
  struct TCase {
    int Year;
    double Age;
    const char* Class;
    const char* Type;
  };
  const std::vector<TCase> cases{{2025, 30, "1", "1"},
                                 {2025, 60.00, "1", "1"},
                                 {2025, 60.08, "1", "2"},
                                 {2015, 70, "1", "1"},
                                 {2025, 0, "3", "3"}};
  for (const TCase& c : cases) {
    TSocsoType t = SocsoContributionType(socsoRows, c.Year, M(c.Age), c.Class);
    EXPECT_EQ(t.Type, c.Type) << c.Year << " " << c.Age;
    EXPECT_FALSE(t.TableMissing);
  }
  // From the 2025 cases an empty table is reported as missing, but not for 2015, where the age
  // rows are not consulted and age 70 keeps type "1".
  EXPECT_TRUE(SocsoContributionType({}, 2025, M(30), "1").TableMissing);
  EXPECT_FALSE(SocsoContributionType({}, 2015, M(30), "1").TableMissing);

  // For EIS the open-ended band from 60 has an empty type, so those ages get no EIS rather than an
  // error.
  const std::vector<TAgeBandRow> eisRows{{M(18), M(60), "1", "1"}, {M(60), M(0), "2", ""}};
  EXPECT_EQ(EisContributionType(eisRows, M(30)).Type, std::optional<std::string>("1"));
  EXPECT_FALSE(EisContributionType(eisRows, M(61)).Type.has_value());  // empty WAGE1_3: no EIS
  EXPECT_FALSE(EisContributionType(eisRows, M(17)).Type.has_value());  // no band: no EIS
  // An age below every band gives no type without flagging the table; only an empty row set sets
  // TableMissing.
  EXPECT_FALSE(EisContributionType(eisRows, M(17)).TableMissing);
  EXPECT_TRUE(EisContributionType({}, M(30)).TableMissing);
}

}  // namespace
}  // namespace payrun::statutory
