/*
 * Runs the payroll engine's statutory steps through TStatutoryFixture and checks the EPF, SOCSO,
 * EIS, HRD levy, foreign levy and Baitulmal amounts each cycle produces, plus the earlier-cycle
 * totals, field handles and zakat sources the steps read. A cycle's expected amounts are what that
 * cycle adds: a later cycle in the period charges the month's total less what earlier cycles
 * charged, so many expectations are written as differences. Employee shares are negative and
 * employer shares positive. Where a test reads the error list, it expects none unless the test is
 * about a reported error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StatutoryFixture.h"
#include "db/Tables.h"
#include "statutory/EarlierCycles.h"
#include "statutory/ZakatSteps.h"

namespace payrun::statutory {
namespace {

using test::TFieldValues;
using testing::M;
using testing::TStatutoryFixture;
using testing::TStatutoryOptions;
using testing::Wages;

// Employee code for tests with one employee; ForEachCase names its employees by case index
// instead.
const char* const Emp = "E001";
// Empty list that the error checks compare against.
const std::vector<std::string> NoErrors;

// ---- EPF through the step, on the rows of the CPF table -------------------------

struct TEpfCycle {
  // One cycle on the case's employee: its code (M mid-month, E end-month, B bonus in these cases),
  // its wage, and the EPF amounts that cycle is expected to add.
  const char* Cycle;
  double Wage;
  double Employer;
  double Employee;
  double EmployeeVoluntary = 0;
  double Bonus = 0;  // of the wage
};

// Field values for the employee record, company PayPara1 values, and cycles run in order on that
// one employee, so later cycles settle against earlier ones.
struct TEpfStepCase {
  const char* Name;
  TFieldValues Employee;
  TFieldValues PayPara1;
  std::vector<TEpfCycle> Cycles;
};

// Wages go to RM20 or RM100 bands and shares round up to whole ringgit. RM1,010 sits in the
// RM1,020 band: 13 % is 132.60, giving 133, and 11 % is 112.20, giving 113. In the bonus case, E
// charges 13 % of 4,500 = 585. B then lifts the month to 5,500, where 12 % gives 660, so B adds
// 75. CLASS3's flat RM5 is charged in M only, while E adds 5.5 % of 2,000 = 110 less the 55
// already taken.
std::vector<TEpfStepCase> EpfStepCases() {
  // Company switch that lets M deduct EPF; without it M charges nothing and E charges the whole
  // month.
  const TFieldValues midMonthEpf = {{"DEDUCT_MID_CPF", "T"}};
  return {
      {"RM10 is below the threshold", {}, {}, {{"E", 10, 0, 0}}},
      {"RM1,000 on its own band", {}, {}, {{"E", 1000, 130, -110}}},
      {"RM1,010 on the RM1,020 band", {}, {}, {{"E", 1010, 133, -113}}},
      {"RM20 band edge: RM4,980.00 stays", {}, {}, {{"E", 4980, 648, -548}}},
      {"RM20 band edge: RM4,980.01 takes RM5,000", {}, {}, {{"E", 4980.01, 650, -550}}},
      {"RM5,000.00 at 13 %", {}, {}, {{"E", 5000, 650, -550}}},
      {"RM5,000.01 on the RM5,100 band at 12 %", {}, {}, {{"E", 5000.01, 612, -561}}},
      {"RM100 band edge: RM5,100.01 takes RM5,200", {}, {}, {{"E", 5100.01, 624, -572}}},
      {"above RM20,000 on the RM100 band", {}, {}, {{"E", 25000.50, 3012, -2761}}},
      {"above RM20,000 exact under EPF_NO_ROUND", {}, {{"EPF_NO_ROUND", "T"}}, {{"E", 25000.50, 3001, -2751}}},
      {"over 60: employer 4 %, no employee share", {{"DOB", testing::Date(1960, 1, 10)}}, {}, {{"E", 3000, 120, 0}}},
      // The employer's rate follows the month's whole wage, bonus included.
      {"a bonus that takes the month above RM5,000 moves the employer to 12 %",
       {},
       {},
       {{"E", 5500, 660, -605, 0, 1000}}},
      {"a bonus cycle that takes the month above RM5,000 settles at 12 %",
       {},
       {},
       {{"E", 4500, 585, -495}, {"B", 1000, 660 - 585, -605 + 495, 0, 1000}}},
      {"mid-month then end-month settlement",
       {},
       midMonthEpf,
       {{"M", 1500, 195, -165}, {"E", 1500, 390 - 195, -330 + 165}}},
      {"no mid-month EPF without the switch: the end-month cycle charges the month",
       {},
       {},
       {{"M", 1500, 0, 0}, {"E", 1500, 390, -330}}},
      {"the employee's own switch overrides the company's", {{"IS_MID_DEDUCT_EPF", "T"}}, {}, {{"M", 1500, 195, -165}}},
      {"CLASS3: employee 5.5 %, employer a flat RM5 settled once",
       {{"FUND_LEVY", "CLASS3"}},
       midMonthEpf,
       {{"M", 1000, 5, -55}, {"E", 1000, 0, -110 + 55}}},
      {"fixed voluntary amount",
       {{"VOLNTRY_FIXED", "T"}, {"EE_VOLNTRY_FUND", 50.0}},
       {},
       {{"E", 3000, 390, -330, -50}}},
      {"a negative period wage pays nothing", {}, {}, {{"E", -500, 0, 0}}},
      {"employment ending by the mid date is charged in the mid-month cycle",
       {{"TERMINATION_DATE", testing::Date(2025, 1, 10)}},
       {},
       {{"M", 1500, 195, -165}}},
  };
}

// Runs a table of cases with one company per set of options (one at a
// time), each case an employee of its own: every employee of a company is in
// before its first calculation. run(fixture, employee, case index).
void ForEachCase(const std::vector<TStatutoryOptions>& options, const std::vector<TFieldValues>& employees,
                 const std::function<void(TStatutoryFixture&, const std::string&, std::size_t)>& run) {
  // Cases that agree on year, month, band tables and PayPara1 values get the same key and so share
  // one company.
  auto key = [](const TStatutoryOptions& o) {
    std::string k = std::to_string(o.Year) + "/" + std::to_string(o.Month) + "/" + o.BandTables;
    for (const auto& [field, value] : o.PayPara1) k += ";" + field + "=" + value.AsString();
    return k;
  };
  // std::map orders the groups by key text, so companies are built in key order, not case order;
  // indices within a group stay ascending.
  std::map<std::string, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < options.size(); ++i) groups[key(options[i])].push_back(i);
  for (const auto& [k, cases] : groups) {
    // The first case's options stand for the group, which matches it on every keyed field.
    TStatutoryFixture fx(options[cases.front()]);
    // Codes use the index across the whole table, so they stay unique inside a shared company.
    for (std::size_t i : cases) fx.AddEmployee("E" + std::to_string(i), employees[i]);
    for (std::size_t i : cases) run(fx, "E" + std::to_string(i), i);
  }
}

// Only PayPara1 varies here, so cases with the same switches run in one company.
TEST(EpfStep, ChargesTheMonthOnTheCpfRowsAndSettlesEarlierCycles) {
  const std::vector<TEpfStepCase> cases = EpfStepCases();
  std::vector<TStatutoryOptions> options;
  std::vector<TFieldValues> employees;
  for (const TEpfStepCase& c : cases) {
    options.push_back(TStatutoryOptions{.PayPara1 = c.PayPara1});
    employees.push_back(c.Employee);
  }
  ForEachCase(options, employees, [&](TStatutoryFixture& fx, const std::string& emp, std::size_t i) {
    SCOPED_TRACE(cases[i].Name);
    for (const TEpfCycle& cycle : cases[i].Cycles) {
      SCOPED_TRACE(cycle.Cycle);
      testing::TCycleWages wages = Wages(cycle.Wage);
      // Bonus is part of the cycle wage, not added to it: 5,500 with 1,000 bonus gives 12 % of
      // 5,500 = 660.
      wages.Bonus = M(cycle.Bonus);
      const testing::TCycleResult r = fx.RunCycle(emp, cycle.Cycle, wages);
      EXPECT_EQ(r.EpfEr, M(cycle.Employer));
      EXPECT_EQ(r.EpfEe, M(cycle.Employee));
      EXPECT_EQ(r.VolEe, M(cycle.EmployeeVoluntary));
    }
    // ErrorsOf keeps this employee's messages apart from those of other cases in the same company.
    EXPECT_EQ(fx.ErrorsOf(emp), NoErrors);
  });
}

// With EPFCHECK "T" the step must use the row whose age type reads as the number 1; RM1,000 must
// yield 100 and -50 from that row.
TEST(EpfStep, EpfCheckTakesTheAgeTypeOneRowAndSkipsNonNumericTypes) {
  TStatutoryFixture fx;
  // "0A" sorts first in key order but is not a number: it is not type 1.
  fx.AddCpfRow("CUSTOM1", "0A", 0, 0, 20, 20, 20, 20);
  fx.AddCpfRow("CUSTOM1", "1", 0, 0, 10, 5, 10, 5);
  fx.AddEmployee(Emp, {{"FUND_LEVY", "CUSTOM1"}, {"EPFCHECK", "T"}});
  const testing::TCycleResult r = fx.RunCycle(Emp, "E", Wages(1000));
  EXPECT_EQ(r.EpfEr, M(100));
  EXPECT_EQ(r.EpfEe, M(-50));
  EXPECT_EQ(fx.Errors(), NoErrors);
}

// ---- SOCSO and EIS through the steps, on the official tables ------------------

struct TBandCycle {
  // SOCSO and EIS amounts one cycle is expected to add.
  const char* Cycle;
  double Wage;
  double SocsoEr, SocsoEe, EisEr, EisEe;
};

// Options travel with each case, so a different period or table set lands in a company of its own.
struct TSocsoEisCase {
  const char* Name;
  TStatutoryOptions Options;
  TFieldValues Employee;
  std::vector<TBandCycle> Cycles;
};

std::vector<TSocsoEisCase> SocsoEisCases() {
  // Default options; the January 2025 dates below fall in their period.
  const TStatutoryOptions jan2025;
  const TStatutoryOptions midMonth{.PayPara1 = {{"DEDUCT_MID_SOCSO", "T"}, {"DEDUCT_MID_EIS", "T"}}};
  // The same 2022 tables run under August 2022 and June 2024, whose cases expect different top
  // rows.
  const TStatutoryOptions aug2022{.Year = 2022, .Month = 8, .BandTables = "2022"};
  const TStatutoryOptions jun2024{.Year = 2024, .Month = 6, .BandTables = "2022"};
  // RM6,000 and RM6,500 pay the same ceiling row. In the mid-month case, M charges the RM1,500 row
  // and E the RM3,000 row less that; EIS gives 5.90 - 2.90 = 3.00.
  return {
      {"RM5,900 below the RM6,000 ceiling", jan2025, {}, {{"E", 5900, 102.35, -29.25, 11.70, -11.70}}},
      {"RM6,000 at the ceiling", jan2025, {}, {{"E", 6000, 104.15, -29.75, 11.90, -11.90}}},
      {"RM6,500 above the ceiling pays the ceiling band", jan2025, {}, {{"E", 6500, 104.15, -29.75, 11.90, -11.90}}},
      {"second category from 60: employer only, no EIS",
       jan2025,
       {{"DOB", testing::Date(1960, 1, 10)}},
       {{"E", 3000, 36.90, 0, 0, 0}}},
      {"202208: RM3,900.00 by the band search", aug2022, {}, {{"E", 3900, 67.35, -19.25, 7.70, -7.70}}},
      {"202208: RM3,900.01 on the fixed row with the employer's 69.05",
       aug2022,
       {},
       {{"E", 3900.01, 69.05, -19.75, 7.90, -7.90}}},
      {"202406: RM5,000 and above on the fixed 4900.01 row", jun2024, {}, {{"E", 7000, 86.65, -24.75, 9.90, -9.90}}},
      {"before 2016 the SOCSO class is the type, without age bands; RM3,000 and above on the 2900.01 row",
       TStatutoryOptions{.Year = 2015, .Month = 3, .SocsoAgeBands = false},
       {{"EIS_CLASS", ""}},
       {{"E", 4200, 51.65, -14.75, 0, 0}}},
      {"mid-month then end-month settlement",
       midMonth,
       {},
       {{"M", 1500, 25.35, -7.25, 2.90, -2.90}, {"E", 1500, 51.65 - 25.35, -14.75 + 7.25, 5.90 - 2.90, -5.90 + 2.90}}},
      {"no mid-month SOCSO or EIS without the switch",
       jan2025,
       {},
       {{"M", 1500, 0, 0, 0, 0}, {"E", 1500, 51.65, -14.75, 5.90, -5.90}}},
      {"employment ending by the mid date is charged in the mid-month cycle",
       jan2025,
       {{"TERMINATION_DATE", testing::Date(2025, 1, 15)}},
       {{"M", 1500, 25.35, -7.25, 2.90, -2.90}}},
      {"SOCSO and EIS classes outside the schemes",
       jan2025,
       {{"SOCSO_CLASS", "5"}, {"EIS_CLASS", ""}},
       {{"E", 3000, 0, 0, 0, 0}}},
  };
}

// Same shape as the EPF test, but each case brings its whole options.
TEST(SocsoEisSteps, ChargeTheOfficialBandsAndSettleEarlierCycles) {
  const std::vector<TSocsoEisCase> cases = SocsoEisCases();
  std::vector<TStatutoryOptions> options;
  std::vector<TFieldValues> employees;
  for (const TSocsoEisCase& c : cases) {
    options.push_back(c.Options);
    employees.push_back(c.Employee);
  }
  ForEachCase(options, employees, [&](TStatutoryFixture& fx, const std::string& emp, std::size_t i) {
    SCOPED_TRACE(cases[i].Name);
    for (const TBandCycle& cycle : cases[i].Cycles) {
      SCOPED_TRACE(cycle.Cycle);
      const testing::TCycleResult r = fx.RunCycle(emp, cycle.Cycle, Wages(cycle.Wage));
      EXPECT_EQ(r.SocsoEr, M(cycle.SocsoEr));
      EXPECT_EQ(r.SocsoEe, M(cycle.SocsoEe));
      EXPECT_EQ(r.EisEr, M(cycle.EisEr));
      EXPECT_EQ(r.EisEe, M(cycle.EisEe));
    }
    EXPECT_EQ(fx.ErrorsOf(emp), NoErrors);
  });
}

// A foreign worker covered from the 16th of January pays on the working
// days left in the month, read from the employee's calendar; without a
// calendar record on that date the wage is 0 and the calendar is reported.
TEST(SocsoEisSteps, CoverageFromMidMonthProratesTheSocsoWageByTheCalendar) {
  TStatutoryFixture fx;
  fx.AddEmployee("F1", {{"EffectiveDateSSFW", testing::Date(2025, 1, 16)}});
  fx.AddEmployee("F2", {{"EffectiveDateSSFW", testing::Date(2025, 1, 16)}});
  // 16 to 31 January: 12 full days, 2 half days, 2 rest days = 13 days.
  for (int day = 16; day <= 31; ++day)
    fx.Run.Company.Insert("EMP_CLD", {{"EMP_NO", "F1"},
                                      {"DATE", testing::Date(2025, 1, day)},
                                      {"WORKCODE", day <= 27 ? "F" : day <= 29 ? "H" : "O"}});
  // Calls AdjustSocsoWage on the loaded engine with the coverage date and wage set by hand, so
  // only the proration is exercised. 3,100 over January's 31 days is 100 a day, and 13 days give
  // 1,300.
  engine::TTrxEng& e = fx.Engine();
  fx.LoadEmployee("F1", "E");
  e.FSsfwEffective = platform::rtl::EncodeDate(2025, 1, 16);
  e.FSocsoWage = 3100;
  e.Steps.AdjustSocsoWage(e);
  EXPECT_DOUBLE_EQ(e.FSocsoWage, 1300);
  EXPECT_EQ(fx.ErrorsOf("F1"), NoErrors);

  // F2 has no calendar rows, so the wage drops to 0 and the error names the coverage date.
  fx.LoadEmployee("F2", "E");
  e.FSsfwEffective = platform::rtl::EncodeDate(2025, 1, 16);
  e.FSocsoWage = 3100;
  e.Steps.AdjustSocsoWage(e);
  EXPECT_DOUBLE_EQ(e.FSocsoWage, 0);
  EXPECT_EQ(fx.ErrorsOf("F2"), std::vector<std::string>{"Employee# F2 - Working Calendar is undefined. Date 16/01/2025"});
}

// Every band of the official tables as seeded in a company (amounts stored as
// doubles) charges its published amounts at its upper limit, and one sen
// above the band before it.
TEST(SocsoEisSteps, EveryOfficialBandThroughTheSteps) {
  TStatutoryFixture fx;
  fx.AddEmployee(Emp);
  const std::string data = std::string(PAYRUN_SOURCE_DIR) + "/tests/statutory/data/";
  // LoadBandCsv returns the bands in lower-bound order, with each lower bound one sen above the
  // band before.
  const std::vector<TBandRow> socso = LoadBandCsv(data + "socso_2024.csv");
  const std::vector<TBandRow> eis = LoadBandCsv(data + "eis_2024.csv");
  // Rows are paired by index, so both tables must list the same bands in the same order.
  ASSERT_EQ(socso.size(), eis.size());
  for (std::size_t i = 0; i < socso.size(); ++i) {
    // The open top band has a zero WagesTo, so RM1,000 above its lower bound stands in for its
    // upper end.
    const Currency top = socso[i].WagesTo.IsZero() ? socso[i].WagesFrom + M(1000) : socso[i].WagesTo;
    // Each band is tried at its first and last wage; a band starting at 0.00 is tried at one sen.
    for (Currency wage : {std::max(socso[i].WagesFrom, M(0.01)), top}) {
      SCOPED_TRACE(wage.ToString());
      testing::TCycleWages w = Wages(wage.ToDouble());
      const testing::TCycleResult r = fx.RunCycle(Emp, "E", w);
      EXPECT_EQ(r.SocsoEr, socso[i].Type1Er);
      // Tables hold employee shares as positive amounts, and the steps return them negated.
      EXPECT_EQ(r.SocsoEe, -socso[i].Type1Ee);
      EXPECT_EQ(r.EisEr, eis[i].Type1Er);
      EXPECT_EQ(r.EisEe, -eis[i].Type1Ee);
    }
  }
  EXPECT_EQ(fx.Errors(), NoErrors);
}

// ---- Levies -----------------------------------------------------------------

struct THrdCase {
  const char* Name;
  TFieldValues PayPara1;
  // Each cycle code is paired with its SDF wage, and Levies gives the expected levy for the cycle
  // at the same index.
  std::vector<std::pair<const char*, double>> Cycles;  // cycle, SDF wage
  std::vector<double> Levies;
};

TEST(HrdLevyStep, MinimumCeilingAndSettlement) {
  // 1 % of RM150 is RM1.50, lifted to the RM2 SDF_MIN. With SDF_MAX at 5,000, a RM6,000 wage owes
  // nothing, while no SDF_MAX leaves 1 % of 6,000 = 60.
  const std::vector<THrdCase> cases = {
      {"RM150 at 1 % is raised to the RM2 minimum", {{"SDF", 1.0}, {"SDF_MIN", 2.0}}, {{"E", 150}}, {2.00}},
      {"no SDF wage, no levy", {{"SDF", 1.0}, {"SDF_MIN", 2.0}}, {{"E", 0}}, {0}},
      {"above SDF_MAX nothing is due", {{"SDF", 1.0}, {"SDF_MAX", 5000.0}}, {{"E", 6000}}, {0}},
      {"SDF_MAX 0 has no ceiling", {{"SDF", 1.0}}, {{"E", 6000}}, {60.00}},
      {"the end-month cycle settles the mid-month levy", {{"SDF", 1.0}}, {{"M", 1000}, {"E", 2000}}, {10.00, 20.00}},
  };
  for (const THrdCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStatutoryFixture fx(TStatutoryOptions{.PayPara1 = c.PayPara1});
    fx.AddEmployee(Emp);
    for (std::size_t i = 0; i < c.Cycles.size(); ++i) {
      // Gross wage stays RM1,000 and only the SDF wage changes, so the levy follows the SDF wage.
      testing::TCycleWages w = Wages(1000);
      w.Sdf = M(c.Cycles[i].second);
      EXPECT_EQ(fx.RunCycle(Emp, c.Cycles[i].first, w).Hrd, M(c.Levies[i]));
    }
  }
}

TEST(HrdLevyStep, OnlyForAnEmployeeLiableToIt) {
  TStatutoryFixture fx(TStatutoryOptions{.PayPara1 = {{"SDF", 1.0}}});
  // IS_HRD "F" takes the employee out even though the company rate is 1 %.
  fx.AddEmployee(Emp, {{"IS_HRD", "F"}});
  EXPECT_EQ(fx.RunCycle(Emp, "E", Wages(3000)).Hrd, M(0));
}

TEST(ForeignLevyStep, WritesNoLevyOnTheHeader) {
  TStatutoryFixture fx;
  fx.AddEmployee(Emp);
  // The cycle's header already carries a levy of 34, and the step must leave both the engine value
  // and that field at zero.
  fx.Run.Company.Insert("P_HTRX", {{"PERIOD", "202501"}, {"CYCLE", "E"}, {"EMPCODE", Emp}, {"FWL", 34.0}});
  fx.RunCycle(Emp, "E", Wages(3000));
  EXPECT_EQ(fx.Engine().FForeignLevy, M(0));
  EXPECT_EQ(fx.Engine().Cat().tblEmpHtrx.FieldByName("FWL").AsCurrency(), M(0));
}

// ---- Baitulmal ----------------------------------------------------------------

double BaitulmalLine(TStatutoryFixture& fx, const char* cycle) {
  // Amount of the BAITULSW line written for the given cycle.
  return fx.Run.Company.Value("P_DTRXAW", "AMOUNT", {{"CYCLE", cycle}, {"ALLW_DED_CODE", "BAITULSW"}}).AsDouble();
}

TEST(BaitulmalStep, BandsOfThePeriodWageOnTheCycleLine) {
  // The cases mark the band edges: up to 300.00 nothing, then 1 up to 1,000.00, 2 up to 2,000.00
  // and 4 above that, each deducted as a negative.
  const std::vector<std::pair<double, double>> cases = {{300.00, 0},   {300.01, -1}, {1000, -1},
                                                        {1000.01, -2}, {2000, -2},   {2000.01, -4}};
  for (const auto& [wage, amount] : cases) {
    SCOPED_TRACE(wage);
    TStatutoryFixture fx;
    fx.AddEmployee(Emp);
    fx.AddBaitulmalRecord(Emp);
    EXPECT_EQ(fx.RunCycle(Emp, "E", Wages(wage)).Baitulmal, M(amount));
    // A zero amount writes no line at all rather than a zero line.
    EXPECT_EQ(fx.Run.Company.Count("P_DTRXAW", {{"ALLW_DED_CODE", "BAITULSW"}}), amount == 0 ? 0 : 1);
    if (amount != 0) {
      EXPECT_DOUBLE_EQ(BaitulmalLine(fx, "E"), amount);
    }
  }
}

TEST(BaitulmalStep, AWageOfZeroAfterAnEarlierDeductionSettlesItBack) {
  TStatutoryFixture fx;
  fx.AddEmployee(Emp);
  fx.AddBaitulmalRecord(Emp);
  EXPECT_EQ(fx.RunCycle(Emp, "M", Wages(1500)).Baitulmal, M(-2));
  testing::TCycleWages reversal = Wages(1500);
  // This Baitulmal wage of -1,500 cancels the period's wage, so E gives back the 2 taken in M and
  // writes a line of +2.
  reversal.Baitulmal = M(-1500);
  EXPECT_EQ(fx.RunCycle(Emp, "E", reversal).Baitulmal, M(2));
  EXPECT_DOUBLE_EQ(BaitulmalLine(fx, "E"), 2.0);
}

TEST(BaitulmalStep, NothingWithoutTheStandingRecord) {
  TStatutoryFixture fx;
  fx.AddEmployee(Emp);
  EXPECT_EQ(fx.RunCycle(Emp, "E", Wages(2500)).Baitulmal, M(0));
  // Without the standing record, no line of any code is written.
  EXPECT_EQ(fx.Run.Company.Count("P_DTRXAW"), 0);
}

TEST(BaitulmalStep, AMissingDeductionCodeIsReportedAndNothingIsDeducted) {
  // The company lacks BAITULSW while the employee still has a record, so the step reports it as
  // error type 1 and deducts nothing.
  TStatutoryFixture fx(TStatutoryOptions{.BaitulmalCode = false});
  fx.AddEmployee(Emp);
  fx.AddBaitulmalRecord(Emp);
  EXPECT_EQ(fx.RunCycle(Emp, "E", Wages(2500)).Baitulmal, M(0));
  EXPECT_EQ(fx.Run.Company.Count("P_DTRXAW"), 0);
  ASSERT_EQ(fx.Engine().Errors().size(), 1u);
  EXPECT_EQ(fx.Engine().Errors()[0].Message, "Employee# E001 - Deduction code BAITULSW is undefined");
  EXPECT_EQ(fx.Engine().Errors()[0].ErrorType, 1);
}

// ---- Bad input and the faults mended -----------------------------------------------

TEST(ContributionSteps, NoEpfRowIsReportedAndSocsoAndEisStillSettleTheMonth) {
  TStatutoryFixture fx(TStatutoryOptions{.PayPara1 = {{"DEDUCT_MID_SOCSO", "T"}, {"DEDUCT_MID_EIS", "T"}}});
  // A custom category without CPF rows for the year.
  fx.AddEmployee(Emp, {{"FUND_LEVY", "CUSTOM9"}});
  // M charges SOCSO and EIS on 1,500, and E charges the RM3,000 rows less that; EPF stays zero
  // because CUSTOM9 has no rows.
  fx.RunCycle(Emp, "M", Wages(1500));
  const testing::TCycleResult r = fx.RunCycle(Emp, "E", Wages(1500));
  EXPECT_EQ(r.EpfEr, M(0));
  EXPECT_EQ(r.EpfEe, M(0));
  EXPECT_EQ(r.SocsoEr, M(51.65 - 25.35));
  EXPECT_EQ(r.SocsoEe, M(-14.75 + 7.25));
  EXPECT_EQ(r.EisEr, M(3.00));
  EXPECT_EQ(r.EisEe, M(-3.00));
  const std::vector<std::string> errors = fx.Errors();
  // Searched for rather than compared whole, since other messages may sit in the list.
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Employee# E001 - Unable to locate EPF table 2025"), errors.end());
}

TEST(ContributionSteps, AFundCodeOutsideNoneClassAndCustomChargesNothing) {
  TStatutoryFixture fx;
  fx.AddEmployee(Emp, {{"FUND_LEVY", "LEVY1"}});
  // The totals step clears the EPF wages of such a code.
  testing::TCycleWages w = Wages(3000);
  w.Epf = w.Vol = M(0);
  const testing::TCycleResult r = fx.RunCycle(Emp, "E", w);
  EXPECT_EQ(r.EpfEr, M(0));
  EXPECT_EQ(r.EpfEe, M(0));
  // LEVY1 does not touch SOCSO: RM3,000 still pays 51.65.
  EXPECT_EQ(r.SocsoEr, M(51.65));
}

TEST(ContributionSteps, AYearWithoutSocsoOrEisAgeBandsIsReported) {
  // No SOCSO or EIS age bands, so both charge nothing and are reported in that order, while EPF
  // still gives 13 % of 3,000 = 390.
  TStatutoryFixture fx(TStatutoryOptions{.SocsoAgeBands = false, .EisAgeBands = false});
  fx.AddEmployee(Emp);
  const testing::TCycleResult r = fx.RunCycle(Emp, "E", Wages(3000));
  EXPECT_EQ(r.SocsoEr, M(0));
  EXPECT_EQ(r.EisEr, M(0));
  EXPECT_EQ(r.EpfEr, M(390));
  EXPECT_EQ(fx.Errors(), (std::vector<std::string>{"Employee# E001 - Unable to locate SOCSO table 2025",
                                                   "Employee# E001 - Unable to locate EIS table 2025"}));
}

TEST(ContributionSteps, AnEmptyDateOfBirthIsReportedAndNoAgeIsMadeUp) {
  TStatutoryFixture fx;
  // An empty Variant for DOB: every age-based share stays zero and the only error is the missing
  // date.
  fx.AddEmployee(Emp, {{"DOB", platform::rtl::Variant()}});
  const testing::TCycleResult r = fx.RunCycle(Emp, "E", Wages(3000));
  EXPECT_FALSE(fx.Engine().FAgeKnown);
  EXPECT_EQ(r.EpfEr, M(0));
  EXPECT_EQ(r.EpfEe, M(0));
  EXPECT_EQ(r.SocsoEr, M(0));
  EXPECT_EQ(r.EisEr, M(0));
  EXPECT_EQ(fx.Errors(), std::vector<std::string>{"Employee# E001 - Date of birth is undefined"});
}

TEST(ContributionSteps, AgeAndCategoriesOfTheEmployee) {
  TStatutoryFixture fx;
  // Born January 1965 and paid in January 2025 is 720 months, so age 60.00. SOCSO_CLASS "2" maps
  // to SOCSO2, but EIS_CLASS "4" maps to NONE.
  fx.AddEmployee(Emp, {{"DOB", testing::Date(1965, 1, 31)}, {"SOCSO_CLASS", "2"}, {"EIS_CLASS", "4"}});
  fx.LoadEmployee(Emp, "E");
  const engine::TTrxEng& e = fx.Engine();
  EXPECT_TRUE(e.FAgeKnown);
  EXPECT_EQ(e.FAge, M(60));
  EXPECT_EQ(e.FSocsoCategory, "SOCSO2");
  EXPECT_EQ(e.FEisCategory, "NONE");
}

TEST(ContributionSteps, AWageNoBandHoldsIsReportedNamingTableAndWage) {
  // An empty BandTables seeds no bands, so the inserted 30.01-to-50 band is the only one and RM20
  // falls below it.
  TStatutoryFixture fx(TStatutoryOptions{.BandTables = ""});
  // Tables whose first band starts above the wage.
  for (const char* table : {"SOCSO", "EIS"})
    fx.Run.Company.Insert(table, {{"WAGES_FROM", 30.01}, {"WAGES_TO", 50.0}, {"TYPE1_ER", 0.7}, {"TYPE1_EE", 0.2}});
  fx.AddEmployee(Emp);
  const testing::TCycleResult r = fx.RunCycle(Emp, "E", Wages(20));
  EXPECT_EQ(r.SocsoEr, M(0));
  EXPECT_EQ(r.EisEr, M(0));
  EXPECT_EQ(fx.Errors(), (std::vector<std::string>{"Employee# E001 - Unable to locate SOCSO band for wage 20",
                                                   "Employee# E001 - Unable to locate EIS band for wage 20"}));
}

// ---- The earlier cycles ------------------------------------------------------------

TEST(EarlierCycles, GatheredForEveryEmployeeAndRepeatable) {
  TStatutoryFixture fx(TStatutoryOptions{.PayPara1 = {{"DEDUCT_MID_CPF", "T"}, {"SDF", 1.0}}});
  fx.AddEmployee(Emp, {{"FUND_LEVY", "NONE"}});
  fx.AddBaitulmalRecord(Emp);
  fx.RunCycle(Emp, "M", Wages(1500));
  fx.LoadEmployee(Emp, "E");
  engine::TTrxEng& e = fx.Engine();
  e.Steps.GatherEarlierCycles(e);
  // A second call gives 1,500, not 3,000, so gathering replaces the totals rather than adding to
  // them.
  e.Steps.GatherEarlierCycles(e);
  EXPECT_EQ(e.FEarlier.CpfOwWage, M(1500));
  EXPECT_EQ(e.FEarlier.SocsoWage, M(1500));
  EXPECT_EQ(e.FEarlier.SocsoEr, M(0));  // no mid-month SOCSO without its switch
  // HRD is 1 % of 1,500, and Baitulmal -2 is the band holding 1,500.
  EXPECT_EQ(e.FEarlier.Hrd, M(15));
  EXPECT_EQ(e.FEarlier.Baitulmal, M(-2));
  EXPECT_EQ(e.FEarlierSocsoWage, 1500.0);
  EXPECT_EQ(e.FEarlierEisWage, 1500.0);
  // The current cycle's own record is never an earlier one.
  fx.LoadEmployee(Emp, "M");
  e.Steps.GatherEarlierCycles(e);
  // From M, the only record is M itself, so nothing counts as earlier.
  EXPECT_EQ(e.FEarlier.CpfOwWage, M(0));
}

TEST(EarlierCycles, ABonusCycleKeptApartSharesOnlyGrossAndEpfWage) {
  TStatutoryFixture fx;
  // FLAG "L" on the B cycle keeps the bonus cycle apart from M and E.
  fx.Run.Company.Insert("CYCLE", {{"PERIOD", "202501"}, {"CYCLE", "B"}, {"FLAG", "L"}});
  fx.AddEmployee(Emp);
  fx.RunCycle(Emp, "B", Wages(2000));
  fx.RunCycle(Emp, "M", Wages(1000));
  fx.LoadEmployee(Emp, "E");
  engine::TTrxEng& e = fx.Engine();
  e.Steps.GatherEarlierCycles(e);
  // From E, B's 2,000 and M's 1,000 count as EPF and gross wage, but only M's wage counts for
  // SOCSO.
  EXPECT_EQ(e.FEarlier.CpfOwWage, M(3000));
  EXPECT_EQ(e.FEarlier.GrossWage, M(3000));
  EXPECT_EQ(e.FEarlier.SocsoWage, M(1000));
  EXPECT_EQ(e.FEarlier.EmployerCpf, M(0));  // the bonus cycle's EPF is its own
  fx.LoadEmployee(Emp, "B");
  e.Steps.GatherEarlierCycles(e);
  // From B, M's record gives only its EPF wage and no SOCSO wage.
  EXPECT_EQ(e.FEarlier.CpfOwWage, M(1000));
  EXPECT_EQ(e.FEarlier.SocsoWage, M(0));
}

// A cycle reading its own code gets nothing. Without Apart, every other code gives everything.
// With Apart, bonus and non-bonus cycles share only gross and EPF wage, while E reading M still
// gets everything.
TEST(EarlierCycles, PartOfAnotherCyclesRecord) {
  struct TCase {
    const char* Current;
    const char* Record;
    bool Apart;
    EEarlierPart Part;
  };
  const std::vector<TCase> cases = {
      {"E", "M", false, EEarlierPart::All},
      {"E", "E", false, EEarlierPart::Nothing},
      {"B", "E", false, EEarlierPart::All},
      {"E", "M", true, EEarlierPart::All},
      {"E", "B", true, EEarlierPart::GrossAndEpfWage},
      {"B", "E", true, EEarlierPart::GrossAndEpfWage},
      {"B", "B", true, EEarlierPart::Nothing},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Current) + " reading " + c.Record);
    EXPECT_EQ(EarlierPart(c.Current, c.Record, c.Apart), c.Part);
  }
}

// Field handles are bound once, when the steps are installed, and every one
// names a field of its table.
TEST(ContributionSteps, HandlesNameFieldsOfTheirTables) {
  TStatutoryFixture fx;
  engine::TTrxEng& e = fx.Engine();
  // Built before the loop so that any handles it binds are among those checked.
  TZakatSource zakat(e);
  ASSERT_FALSE(e.FieldHandles().empty());
  for (const engine::TFieldHandle& handle : e.FieldHandles()) {
    SCOPED_TRACE(handle.Table() + "." + handle.Field());
    // Each handle must name a company table the database layer defines and a field of that table.
    const platform::db::TTableDef* table = db::FindCompanyTable(handle.Table());
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->FindField(handle.Field()), nullptr);
  }
}

// ---- Zakat sources of the tax step ----------------------------------------------------

TEST(ZakatSource, LinesOfThePeriodByCyclePercentageAndTp1Claims) {
  TStatutoryFixture fx;
  test::TCompanyFixture& c = fx.Run.Company;
  fx.AddEmployee(Emp);
  fx.AddEmployee("E002");
  // ZAKAT and ZAKAT2 are zakat codes for 2025; ALW1 is not, so its line is ignored.
  for (const char* code : {"ZAKAT", "ZAKAT2"})
    c.Insert("ALLOWNCE", {{"ALLOW_CODE", code}, {"YEAR", "2025"}, {"IS_ZAKAT", "T"}});
  c.Insert("ALLOWNCE", {{"ALLOW_CODE", "ALW1"}, {"YEAR", "2025"}, {"IS_ZAKAT", "F"}});
  auto line = [&](const char* emp, const char* period, const char* cycle, const char* code, double amount) {
    c.Insert("P_DTRXAW",
             {{"EMPCODE", emp}, {"PERIOD", period}, {"CYCLE", cycle}, {"ALLW_DED_CODE", code}, {"AMOUNT", amount}});
  };
  line(Emp, "202501", "E", "ZAKAT", -50);
  line(Emp, "202501", "M", "ZAKAT2", -30);
  line(Emp, "202501", "E", "ALW1", 100);
  // The December 2024 line and E002's line must stay out of Emp's totals.
  line(Emp, "202412", "E", "ZAKAT", -70);
  line("E002", "202501", "E", "ZAKAT", -90);
  // IS_PCB "P" makes Emp's zakat a percentage: 2.5 becomes 250 hundredths of a percent. E002's
  // record lacks it and yields no rate.
  c.Insert("EMP_ALW", {{"EMP_NO", Emp}, {"ALLOW_CODE", "ZAKAT"}, {"ID", 1}, {"IS_PCB", "P"}, {"AMT", 2.5}});
  c.Insert("EMP_ALW", {{"EMP_NO", "E002"}, {"ALLOW_CODE", "ZAKAT"}, {"ID", 2}, {"AMT", 40.0}});
  c.Insert("PCBREF_TBL", {{"YEAR", "2025"},
                          {"REFUND_CODE", "ZK1"},
                          {"GROUP_CODE", "ZAKAT"},
                          {"TYPE", "R"},
                          {"IS_GROUP", "N"},
                          {"STATUS", "A"}});
  auto claim = [&](const char* approval, double amount) {
    c.Insert("EMP_TAXREF", {{"EMPCODE", Emp},
                            {"YEAR", "2025"},
                            {"PERIOD", "202501"},
                            {"REFUND_CODE", "ZK1"},
                            {"AMOUNT", amount},
                            {"APPROVAL", approval}});
  };
  // Only the approved claim counts: 20, not 520.
  claim("Y", 20);
  claim("N", 500);

  fx.LoadEmployee(Emp, "E");
  TZakatSource zakat(fx.Engine());
  const TZakatLines lines = zakat.Lines();
  EXPECT_EQ(lines.Cycle, M(-50));
  EXPECT_EQ(lines.OtherCycles, M(-30));
  EXPECT_EQ(zakat.PercentRate(), std::optional<RateBp>(250));
  EXPECT_EQ(zakat.Tp1Claims(), M(20));

  // The same source now reports E002, so it reads whichever employee the engine has loaded.
  fx.LoadEmployee("E002", "E");
  EXPECT_EQ(zakat.Lines().Cycle, M(-90));
  EXPECT_EQ(zakat.PercentRate(), std::nullopt);  // a fixed zakat, not a percentage
  EXPECT_EQ(zakat.Tp1Claims(), M(0));
}

}  // namespace
}  // namespace payrun::statutory
