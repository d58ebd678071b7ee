/*
 * Tests the no-pay rules and steps of the payroll engine. It first checks two pure functions: one
 * prices a line and one maps an absence rate code. It then runs full calculations of one employee
 * through the real no-pay and totals steps. TNoPayFixture builds the employee from a
 * TNoPaySettings case and replaces two engine steps with lambdas that load the case's salaries,
 * hours and decimals. It inserts input lines into the day (P_DTRXND), hour (P_DTRXNH) and absence
 * (P_DTRXAS) tables, installs the totals steps, calculates, and reads results back from those
 * rows, the P_HTRX header and YTDEMPL; TNoPayTotalsFixture stubs the three transfer steps so
 * entered rates reach the totals untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/NoPay.h"
#include "engine/TotalsSteps.h"

using namespace payrun;
using engine::TTrxEng;
using platform::rtl::Currency;
using test::TEngineFixture;

namespace {

// Wraps Currency::FromDouble so expected amounts can be written as plain numbers and compared with
// Currency results.
Currency M(double value) { return Currency::FromDouble(value); }

// The amount is the negated product of rate and frequency. 115.3846 × 2 = 230.7692 gives -230.77,
// while the rate already cut to 115.38 gives 230.76, so -230.76. An hour rate gives 11.94 × 1.5 =
// 17.91.
TEST(NoPayRules, AmountsOfTheTwoRoundings) {
  // The transfer rounds the product straight to cents; the totals first
  // take it to money.
  EXPECT_EQ(engine::NplLineAmount(115.3846, 2), M(-230.77));
  EXPECT_EQ(engine::NplLineAmount(115.38, 2), M(-230.76));
  EXPECT_EQ(engine::NplHourLineAmount(11.94, 1.5), M(-17.91));
  EXPECT_EQ(engine::NplLineAmount(10.0, 0), M(0));
  // A negative frequency is priced as it stands: a positive amount.
  EXPECT_EQ(engine::NplLineAmount(100.0, -1), M(100));
}

// AbsentFormulaCode is given "3" as the second argument. The table pins "90" to "3", "99" to "A",
// "10" to "L" and "11" to "P". "4" comes back as "4", and an empty premium gives an empty code
// rather than the "3" passed in.
TEST(NoPayRules, FormulaCodeOfTheAbsenceRates) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"90", "3"}, {"99", "A"}, {"10", "L"}, {"11", "P"}, {"4", "4"}, {"", ""}};
  for (const auto& [premium, code] : cases) {
    // Labels failures with the premium so a failing row of the loop can be told apart.
    SCOPED_TRACE(premium);
    EXPECT_EQ(engine::AbsentFormulaCode(premium, "3"), code);
  }
}

// One employee with the settings of a case, the real no-pay and totals
// steps and doubles for the settings the rates read.
struct TNoPaySettings {
  // The defaults form the baseline of every case: monthly pay type, code "3", 3000 in both months,
  // 8 hours a day, 2 rate decimals and premium "90". The fixture copies each field into an engine
  // field.
  std::string PayType = "M";
  std::string Code = "3";
  double SalaryNew = 3000, SalaryLast = 3000, NplBase = 0;
  double HoursPerDay = 8, FirstHalf = 0, SecondHalf = 0, PrevDays = 0, PayGroupHours = 0;
  int Decimals = 2;
  bool FormulaHour = false;
  std::string Premium = "90";
};

class TNoPayFixture : public TEngineFixture {
 public:
  explicit TNoPayFixture(const TNoPaySettings& s) {
    AddEmployee("E1", {{"PAY_TYPE", s.PayType}, {"NPLRATE_FMLR_CODE", s.Code}});
    AddHeader("E1", "E", 0.0);
    // Captures s by value because the lambda runs during Calculate, after the constructor has
    // returned. Callers pass temporaries such as TNoPaySettings{}, so a reference capture would
    // dangle.
    Doubles["LoadChildRelief"] = [s](TTrxEng& e) {
      e.FSalaryNew = M(s.SalaryNew);
      e.FSalaryLastMonth = M(s.SalaryLast);
      e.FHoursPerDay = s.HoursPerDay;
      e.FFirstHalfWorkDays = s.FirstHalf;
      e.FSecondHalfWorkDays = s.SecondHalf;
      e.FPrevPeriodWorkDays = s.PrevDays;
      e.FPayGroupHours = s.PayGroupHours;
      e.FNplRateDecimals = s.Decimals;
      e.FFormulaRateHourNpl = s.FormulaHour;
      e.FPremium = s.Premium;
    };
    // The base feeds the daily-paid rate. With a salary of 80, a base of 260 gives a day rate of
    // 90.
    Doubles["OtBaseOfNplItems"] = [s](TTrxEng& e) { e.FNplBase = M(s.NplBase); };
  }
  // Inserts one input line for employee E1, cycle E. typeField names the column that holds the
  // line type, since each table uses its own. The period defaults to the month Value reads, so a
  // "202402" line is never returned by Value.
  void Line(const char* table, const char* typeField, const char* type, double frequency,
            const char* period = "202403", double rate = 0) {
    Run.Company.Insert(table, {{"PERIOD", period},
                               {"CYCLE", "E"},
                               {"EMPCODE", "E1"},
                               {typeField, type},
                               {"FREQUENCY", frequency},
                               {"RATE", rate}});
  }
  // Installs the real totals steps on the engine before calculating, so the header totals come
  // from them.
  void Calc() {
    engine::InstallTotalsSteps(Engine());
    Calculate("E1", "E");
  }
  // Finds the row by period 202403 and type only; the fixture holds a single employee, so no
  // employee key is needed.
  double Value(const char* table, const char* typeField, const char* type, const char* field) {
    return Run.Company.Value(table, field, {{"PERIOD", "202403"}, {typeField, type}}).AsDouble();
  }
  double Header(const char* field) { return Run.Company.Value("P_HTRX", field, {{"EMPCODE", "E1"}}).AsDouble(); }
};

// Each case builds a fresh fixture and enters one day line at rate 0. It then checks the rate the
// step derived, the amount, and that the header's NPL_AMT equals that single amount.
TEST(NoPaySteps, RatesAndAmountsOfTheDayLines) {
  struct TCase {
    const char* Name;
    TNoPaySettings Settings;
    const char* Type;
    double Frequency, Rate, Amount;
  };
  // Copies the defaults and applies one change, so each case states only what differs from the
  // baseline.
  auto with = [](auto change) {
    TNoPaySettings s;
    change(s);
    return s;
  };
  // Code 1 divides 2200 by the days worked. Over the 20 current days (10 + 10) it gives 110 for C
  // and N; over the 22 previous days it gives 100 for L and O; with no previous days the L rate is
  // 0. Hourly-paid gives 8 hours × 10 = 80. A last-month salary of 2600 gives 100 where 3000 gives
  // 115.38.
  const TCase cases[] = {
      {"monthly, code 3", {}, "NPL Day-C", 2, 115.38, -230.76},
      {"monthly, code 3, six decimals", with([](auto& s) { s.Decimals = 6; }), "NPL Day-C", 2, 115.3846, -230.77},
      {"daily-paid adds the base's rate to the salary",
       with([](auto& s) { s.PayType = "D", s.SalaryNew = 80, s.SalaryLast = 80, s.NplBase = 260; }), "NPL Day-C", 1,
       90.00, -90.00},
      {"hourly-paid: hours per day times the salary",
       with([](auto& s) { s.PayType = "H", s.SalaryNew = 10, s.SalaryLast = 10; }), "NPL Day-C", 1, 80.00, -80.00},
      {"code 1, current days",
       with([](auto& s) { s.Code = "1", s.SalaryNew = s.SalaryLast = 2200, s.FirstHalf = s.SecondHalf = 10, s.PrevDays = 22; }),
       "NPL Day-C", 1, 110.00, -110.00},
      {"code 1, N on current days",
       with([](auto& s) { s.Code = "1", s.SalaryNew = s.SalaryLast = 2200, s.FirstHalf = s.SecondHalf = 10, s.PrevDays = 22; }),
       "NPL Day-N", 1, 110.00, -110.00},
      {"code 1, L on previous days",
       with([](auto& s) { s.Code = "1", s.SalaryNew = s.SalaryLast = 2200, s.FirstHalf = s.SecondHalf = 10, s.PrevDays = 22; }),
       "NPL Day-L", 1, 100.00, -100.00},
      {"code 1, O on previous days",
       with([](auto& s) { s.Code = "1", s.SalaryNew = s.SalaryLast = 2200, s.FirstHalf = s.SecondHalf = 10, s.PrevDays = 22; }),
       "NPL Day-O", 1, 100.00, -100.00},
      {"code 1 without previous days: 0", with([](auto& s) { s.Code = "1", s.FirstHalf = 20; }), "NPL Day-L", 1, 0, 0},
      {"L without a previous rate takes last month's salary", with([](auto& s) { s.SalaryLast = 2600; }),
       "NPL Day-L", 1, 100.00, -100.00},
      {"a negative frequency is priced as it stands", {}, "NPL Day-C", -1, 115.38, 115.38},
      {"N takes last month's salary", with([](auto& s) { s.SalaryLast = 2600; }), "NPL Day-N", 1, 100.00, -100.00},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNoPayFixture fx(c.Settings);
    // The rate is entered as 0 so the rate read back is the one the step derived.
    fx.Line("P_DTRXND", "NPL_DAY_TYPE", c.Type, c.Frequency);
    fx.Calc();
    EXPECT_NEAR(fx.Value("P_DTRXND", "NPL_DAY_TYPE", c.Type, "RATE"), c.Rate, 1e-9);
    EXPECT_NEAR(fx.Value("P_DTRXND", "NPL_DAY_TYPE", c.Type, "AMOUNT"), c.Amount, 1e-9);
    EXPECT_NEAR(fx.Header("NPL_AMT"), c.Amount, 1e-9);
    // Every type has its line, a type without days at 0.
    EXPECT_EQ(fx.Run.Company.Count("P_DTRXND", {{"PERIOD", "202403"}}), 4);
    EXPECT_EQ(fx.Run.Company.Count("P_DTRXNH", {{"PERIOD", "202403"}}), 2);
    EXPECT_EQ(fx.Run.Company.Count("P_DTRXAS", {{"PERIOD", "202403"}}), 4);
  }
}

// The "202402" C line carries last month's day rate of 95.50, and the L day line takes it as is.
// The L hour rate is 95.50 / 8 pay-group hours = 11.9375, which gives 11.94, so 2 hours give
// -23.88 on LATENESS_AMT.
TEST(NoPaySteps, PreviousRatesAndHourRatesFromTheDayRates) {
  TNoPaySettings s;
  s.PayType = "S";
  s.FormulaHour = true;
  s.PayGroupHours = 8;
  TNoPayFixture fx(s);
  // Frequency 0 with a rate: this line exists only to carry last month's rate.
  fx.Line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-C", 0, "202402", 95.50);
  fx.Line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-L", 1);
  fx.Line("P_DTRXNH", "NPL_HOUR_TYPE", "NPL Hr-L", 2);
  fx.Calc();
  EXPECT_NEAR(fx.Value("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-L", "RATE"), 95.50, 1e-9);
  EXPECT_NEAR(fx.Value("P_DTRXNH", "NPL_HOUR_TYPE", "NPL Hr-L", "RATE"), 11.94, 1e-9);
  EXPECT_NEAR(fx.Value("P_DTRXNH", "NPL_HOUR_TYPE", "NPL Hr-L", "AMOUNT"), -23.88, 1e-9);
  // "NPL Hr-C" derives from this month's day rate: 115.38 / 8.
  EXPECT_NEAR(fx.Value("P_DTRXNH", "NPL_HOUR_TYPE", "NPL Hr-C", "RATE"), 14.42, 1e-9);
  EXPECT_NEAR(fx.Header("LATENESS_AMT"), -23.88, 1e-9);
}

// With PayGroupHours left at 0 no hour rate can be derived. The entered C hour line gets rate 0,
// and an error is logged for both hour types, including L, which had no input line.
TEST(NoPaySteps, NoPayGroupHoursLogsBothHourLines) {
  TNoPaySettings s;
  s.PayType = "S";
  s.FormulaHour = true;
  TNoPayFixture fx(s);
  fx.Line("P_DTRXNH", "NPL_HOUR_TYPE", "NPL Hr-C", 2);
  fx.Calc();
  EXPECT_EQ(fx.Value("P_DTRXNH", "NPL_HOUR_TYPE", "NPL Hr-C", "RATE"), 0.0);
  std::vector<std::string> messages;
  // Collects the engine's error messages so each expected text can be searched for in any order.
  for (const auto& error : fx.Engine().Errors()) messages.push_back(error.Message);
  for (const char* type : {"NPL Hr-C", "NPL Hr-L"}) {
    const std::string expected =
        std::string("Employee# E1 - Pay group: PG1 working hours is not set. ") + type + " not calculated.";
    EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end()) << expected;
  }
}

// FResetInputs is set on the engine before the calculation. The entered day frequency and the
// absence amount then come back as 0, and TOTAL_NPL is 0 with them.
TEST(NoPaySteps, ResetInputsClearsEveryFrequency) {
  TNoPayFixture fx(TNoPaySettings{});
  fx.Line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-C", 2);
  fx.Line("P_DTRXAS", "ABSENT_TYPE", "Absent-C", 1);
  fx.Engine().FResetInputs = true;
  fx.Calc();
  EXPECT_EQ(fx.Value("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-C", "FREQUENCY"), 0.0);
  EXPECT_EQ(fx.Value("P_DTRXAS", "ABSENT_TYPE", "Absent-C", "AMOUNT"), 0.0);
  EXPECT_EQ(fx.Header("TOTAL_NPL"), 0.0);
}

// Salary 80 with base 260 gives a C rate of 90, and last month's 70 gives an O rate of 80. One day
// of each sums to -170.
TEST(NoPaySteps, AbsenceOfADailyPaidEmployee) {
  TNoPaySettings s;
  s.PayType = "D";
  s.SalaryNew = 80;
  s.SalaryLast = 70;
  s.NplBase = 260;
  TNoPayFixture fx(s);
  fx.Line("P_DTRXAS", "ABSENT_TYPE", "Absent-C", 1);
  fx.Line("P_DTRXAS", "ABSENT_TYPE", "Absent-O", 1);
  fx.Calc();
  EXPECT_NEAR(fx.Value("P_DTRXAS", "ABSENT_TYPE", "Absent-C", "RATE"), 90.00, 1e-9);
  // "Absent-O" takes the daily part from last month's salary.
  EXPECT_NEAR(fx.Value("P_DTRXAS", "ABSENT_TYPE", "Absent-O", "RATE"), 80.00, 1e-9);
  EXPECT_NEAR(fx.Header("ABSENT_AMT"), -170.00, 1e-9);
}

// The totals, from lines whose rates stand: the transfers are left out.
class TNoPayTotalsFixture : public TNoPayFixture {
 public:
  // Defines "@NPL" in ALLOWNCE for 2024, so the entered @NPL lines carry a defined code.
  TNoPayTotalsFixture() : TNoPayFixture(TNoPaySettings{}) {
    Run.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", "@NPL"}, {"YEAR", "2024"}});
  }
  // Adds an entered no-pay amount as an allowance/deduction line. no numbers the line so several
  // lines of one code can coexist.
  void Npl(double amount, int no) {
    Run.Company.Insert("P_DTRXAW", {{"PERIOD", "202403"},
                                    {"CYCLE", "E"},
                                    {"EMPCODE", "E1"},
                                    {"ALLW_DED_CODE", "@NPL"},
                                    {"NO", no},
                                    {"AMOUNT", amount}});
  }
  // The three transfer steps are replaced with no-ops after InstallTotalsSteps. The rates entered
  // on the lines therefore stand, and only the totals are exercised.
  void CalcTotals() {
    TTrxEng& e = Engine();
    engine::InstallTotalsSteps(e);
    for (engine::TStep* step : {&e.Steps.TransferNplDays, &e.Steps.TransferNplHours, &e.Steps.TransferAbsence})
      *step = [](TTrxEng&) {};
    Calculate("E1", "E");
  }
  double Ytd(const char* field) { return Run.Company.Value("YTDEMPL", field, {{"EMPCODE", "E1"}}).AsDouble(); }
};

TEST(NoPayTotals, EveryNplLineCounts) {
  struct TCase {
    std::vector<double> Entered;
    double TotalNpl;
  };
  // Two days at 115.38 give an NPL_AMT of -230.76 in every case. TOTAL_NPL adds each entered @NPL
  // amount: -230.76 - 50 = -280.76, then - 20 = -300.76.
  const TCase cases[] = {{{}, -230.76}, {{-50}, -280.76}, {{-50, -20}, -300.76}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entered.size());
    TNoPayTotalsFixture fx;
    fx.Line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-C", 2, "202403", 115.38);
    int no = 1;
    for (double amount : c.Entered) fx.Npl(amount, no++);
    fx.CalcTotals();
    EXPECT_NEAR(fx.Header("NPL_AMT"), -230.76, 1e-9);
    EXPECT_NEAR(fx.Header("TOTAL_NPL"), c.TotalNpl, 1e-9);
    // The "@NPL" lines are no deductions.
    EXPECT_EQ(fx.Header("TOTAL_DEDUCTION"), 0.0);
  }
}

// NPLDAY counts both day lines, 2 + 1 = 3, while ABSENTDAY is 2, from the C line alone. Every
// absence day is priced at 100, so ABSENT_AMT is -300. TOTAL_NPL sums the day -300, the absence
// -300 and the stored hour amount -11.94.
TEST(NoPayTotals, DayCountsAndStoredLateness) {
  TNoPayTotalsFixture fx;
  fx.Line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-C", 2, "202403", 100);
  fx.Line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-N", 1, "202403", 100);
  fx.Line("P_DTRXAS", "ABSENT_TYPE", "Absent-C", 2, "202403", 100);
  fx.Line("P_DTRXAS", "ABSENT_TYPE", "Absent-L", 1, "202403", 100);
  // The stored amount -11.94 differs from frequency 1 × rate 12, so the totals reveal whether the
  // line is priced again.
  fx.Run.Company.Insert("P_DTRXNH", {{"PERIOD", "202403"},
                                     {"CYCLE", "E"},
                                     {"EMPCODE", "E1"},
                                     {"NPL_HOUR_TYPE", "NPL Hr-C"},
                                     {"FREQUENCY", 1.0},
                                     {"RATE", 12.0},
                                     {"AMOUNT", -11.94}});
  fx.CalcTotals();
  EXPECT_EQ(fx.Ytd("NPLDAY"), 3.0);
  EXPECT_EQ(fx.Ytd("ABSENTDAY"), 2.0);
  // The hour line is taken as stored, not priced again.
  EXPECT_NEAR(fx.Header("LATENESS_AMT"), -11.94, 1e-9);
  EXPECT_NEAR(fx.Header("ABSENT_AMT"), -300, 1e-9);
  EXPECT_NEAR(fx.Header("TOTAL_NPL"), -300 - 300 - 11.94, 1e-9);
}

}  // namespace
