/*
 * Runs the overtime item steps against a test company. TransferOvertime prices the employee's
 * overtime lines and feeds the wage bases, TotalRateItemLines sums the lines into the engine's
 * overtime total, and CollectItemBases gathers the bases. The constructor writes parameters, the
 * employee, the header and the overtime types. Ready then prepares the engine and sets the salary
 * and the 8 hours a day that pricing reads. Ot reads one field of the employee's March 2024 line
 * by type and cycle. The last test runs a whole calculation with the real steps and checks the
 * header and year-to-date totals.
 */
#include <gtest/gtest.h>

#include <string>

#include "ItemBasesFixture.h"
#include "engine/TotalsSteps.h"

using namespace payrun;
using engine::TTrxEng;
using platform::rtl::Currency;
using test::Money;
using test::TFieldValues;
using test::TItemBasesFixture;

namespace {

// A monthly employee with 2,496 hours a year, 12 salaries a year, ceiling
// mode "0" and three overtime types: 1 (factor 1.5, current salary, SOCSO
// and EPF ordinary wage), 2 (set to 0 after lines were entered), 3 (2.0).
class TOvertimeFixture : public TItemBasesFixture {
 public:
  explicit TOvertimeFixture(TFieldValues para = {}, TFieldValues employee = {}) {
    // Extra parameters are appended after the defaults, so a test can pass a field such as
    // NO_MTH_SALARY again with another value.
    TFieldValues p = {{"NO_MTH_SALARY", 12.0}, {"OT_CEILING_BASIC", "0"}};
    p.insert(p.end(), para.begin(), para.end());
    Para(p);
    TFieldValues emp = {{"HRS_WORK_PERYEAR", 2496.0}};
    emp.insert(emp.end(), employee.begin(), employee.end());
    AddEmployee("E1", emp);
    Header("E1", "E");
    OtType(1, 1.5, {{"OT_STATUS", "C"}, {"IS_SOCSO", "T"}, {"IS_FUND", "O"}});
    OtType(2, 0);
    OtType(3, 2.0, {{"OT_STATUS", "C"}});
  }
  // Prepare must run before the engine's salary and hours a day are set, since it returns the
  // engine that receives them.
  TTrxEng& Ready(double salary = 3000) {
    TTrxEng& e = Prepare("E1");
    e.FSalaryNew = Money(salary);
    e.FHoursPerDay = 8;
    return e;
  }
  double Ot(const char* type, const char* field, const char* emp = "E1", const char* cycle = "E") {
    return LineValue("P_DTRXOT", field, {{"EMPCODE", emp}, {"OTTYPE", type}, {"CYCLE", cycle}, {"PERIOD", "202403"}});
  }
};

TEST(OvertimeSteps, TransferPricesActiveTypesAndZeroesInactiveOnes) {
  for (const char* decimals : {"2", "6"}) {
    SCOPED_TRACE(decimals);
    // CODE5 takes the rate decimals; "2" and "6" give the two roundings checked below.
    TOvertimeFixture fx(TFieldValues{{"CODE5", decimals}});
    fx.OtLine("E1", "1", 10);
    fx.OtLine("E1", "2", 5, {{"OTRATE", 9.0}, {"OTAMT", 45.0}});
    fx.OtLine("E1", "9", 4, {{"OTRATE", 10.0}, {"OTAMT", 40.0}});  // a type the year does not list
    TTrxEng& e = fx.Ready();
    items::TransferOvertime(e);
    const bool six = std::string(decimals) == "6";
    // Type 1 is priced at 3,000 x 12 / 2,496 x 1.5.
    EXPECT_DOUBLE_EQ(fx.Ot("1", "OTRATE"), six ? 21.6346 : 21.63);
    EXPECT_DOUBLE_EQ(fx.Ot("1", "OTAMT"), six ? 216.35 : 216.30);
    EXPECT_DOUBLE_EQ(fx.Ot("1", "OTFACTOR"), 1.5);
    // The line's OT_TYPE is copied from the type's OT_STATUS "C".
    EXPECT_EQ(fx.Run.Company.Value("P_DTRXOT", "OT_TYPE", {{"OTTYPE", "1"}}).AsString(), "C");
    // Type 2 has factor 0, so its 5 hours stay but the entered rate of 9 and amount of 45 are set
    // to 0.
    EXPECT_DOUBLE_EQ(fx.Ot("2", "OTHRS"), 5);
    EXPECT_DOUBLE_EQ(fx.Ot("2", "OTRATE"), 0);
    EXPECT_DOUBLE_EQ(fx.Ot("2", "OTAMT"), 0);
    // Type 3 had no line, so one is created with no hours and priced at 14.423 x 2.
    EXPECT_DOUBLE_EQ(fx.Ot("3", "OTHRS"), 0);  // created
    EXPECT_DOUBLE_EQ(fx.Ot("3", "OTRATE"), six ? 28.8462 : 28.85);
    // Type 9 is not listed for the year, so its entered amount is kept.
    EXPECT_DOUBLE_EQ(fx.Ot("9", "OTAMT"), 40);
    // Only the line of type 1 feeds its bases.
    const Currency amount = Money(six ? 216.35 : 216.30);
    // Type 1 is flagged for SOCSO and for EPF ordinary wage, so its amount lands in both; no type
    // here feeds the PCB base.
    EXPECT_EQ(e.FEpfWage, amount);
    EXPECT_EQ(e.FEpfOrdinaryWage, amount);
    EXPECT_DOUBLE_EQ(e.FSocsoWage, amount.ToDouble());
    EXPECT_EQ(e.FPcbWage, Money(0));
  }
}

TEST(OvertimeSteps, ClearInputsEmptiesTheHours) {
  TOvertimeFixture fx;
  fx.OtLine("E1", "1", 10);
  TTrxEng& e = fx.Ready();
  // Resetting inputs clears the hours, and so the amount, while the rate is still priced.
  e.FResetInputs = true;
  items::TransferOvertime(e);
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTHRS"), 0);
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTAMT"), 0);
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTRATE"), 21.63);
}

TEST(OvertimeSteps, NegativeHoursStayOnTheLineButNotInTheHeaderTotal) {
  TOvertimeFixture fx;
  fx.OtLine("E1", "1", -10);
  fx.OtLine("E1", "3", 2);
  TTrxEng& e = fx.Ready();
  items::TransferOvertime(e);
  // The line keeps -10 x 21.63.
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTAMT"), -216.30);
  items::TotalRateItemLines(e);
  // Only the type 3 line, 2 x 28.85 = 57.70, reaches the total; the negative line is left out.
  EXPECT_NEAR(e.FOtAmount, 57.70, 1e-9);
}

TEST(OvertimeSteps, SelfEmployedGetsNoRate) {
  // PAY_TYPE "SE" prices every overtime line at 0.
  TOvertimeFixture fx(TFieldValues{}, {{"PAY_TYPE", "SE"}});
  fx.OtLine("E1", "1", 10);
  TTrxEng& e = fx.Ready();
  items::TransferOvertime(e);
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTRATE"), 0);
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTAMT"), 0);
}

TEST(OvertimeSteps, LastMonthsRateUnderModeT) {
  TOvertimeFixture fx(TFieldValues{{"CODE1", "T"}});
  fx.OtType(4, 1.5, {{"OT_STATUS", "N"}});
  // These February lines supply last month's rates under CODE1 "T".
  fx.OtLine("E1", "1", 1, {{"OTFACTOR", 2.0}, {"OT_TYPE", "C"}, {"OTRATE", 99.0}}, "202402");
  fx.OtLine("E1", "2", 1, {{"OTFACTOR", 1.5}, {"OT_TYPE", "C"}, {"OTRATE", 30.0}}, "202402");
  fx.OtLine("E1", "4", 10);
  TTrxEng& e = fx.Ready(5000);
  items::TransferOvertime(e);
  // Type 4 (factor 1.5) takes the 30 of February's factor-1.5 line, not the 99 of the factor-2
  // line, so 10 hours pay 300. Type 1 has OT_STATUS "C" and is still priced on the current 5,000:
  // 5,000 x 12 / 2,496 x 1.5 = 36.06.
  EXPECT_DOUBLE_EQ(fx.Ot("4", "OTRATE"), 30);
  EXPECT_DOUBLE_EQ(fx.Ot("4", "OTAMT"), 300);
  // A type of the current salary is priced from it.
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTRATE"), 36.06);
}

TEST(OvertimeSteps, OldSalaryBasisUnlessTheSalaryIsStable) {
  TOvertimeFixture fx(TFieldValues{{"CODE1", "F"}});
  fx.OtType(4, 1.0, {{"OT_STATUS", "N"}});
  fx.OtLine("E1", "4", 1);
  TTrxEng& e = fx.Ready(3000);
  // Under CODE1 "F" with an unstable salary, the old salary basis is used: 2,496 x 12 / 2,496 = 12
  // at factor 1.
  e.FOtBaseSalary = Money(2496);
  items::TransferOvertime(e);
  EXPECT_DOUBLE_EQ(fx.Ot("4", "OTRATE"), 12);
  // With the stable flag set, the current salary is used: 3,000 x 12 / 2,496 = 14.42.
  e.FProgressionStale = true;
  items::TransferOvertime(e);
  EXPECT_DOUBLE_EQ(fx.Ot("4", "OTRATE"), 14.42);
}

TEST(OvertimeSteps, MissingCeilingIsZeroAndLogged) {
  // An empty company mode and a classification with no OTCEILING record leave the ceiling
  // undefined.
  TOvertimeFixture fx(TFieldValues{{"OT_CEILING_BASIC", ""}}, {{"CLASSIFICATION_CODE", "NONE"}});
  fx.OtLine("E1", "1", 10);
  TTrxEng& e = fx.Ready();
  items::TransferOvertime(e);
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTRATE"), 0);
  EXPECT_TRUE(fx.Logged("Employee# E1 - OT ceiling is undefined"));
}

TEST(OvertimeSteps, ClassificationRecordOverridesTheCompany) {
  TOvertimeFixture fx(TFieldValues{}, {{"CLASSIFICATION_CODE", "OPS"}});
  // The OPS record's mode "3" with a fixed rate of 8 replaces the company's mode "0", so type 3
  // prices at 8 x 2 = 16.
  fx.Run.Company.Insert("OTCEILING", {{"CODE", "OPS"}, {"OT_CEILING_BASIC", "3"}, {"FIXRATE", 8.0}});
  fx.OtLine("E1", "3", 1);
  TTrxEng& e = fx.Ready();
  items::TransferOvertime(e);
  EXPECT_DOUBLE_EQ(fx.Ot("3", "OTRATE"), 16);
}

TEST(OvertimeSteps, ZeroDivisorsGiveZeroAndAnErrorLine) {
  TOvertimeFixture fx(TFieldValues{}, {{"PAY_TYPE", "H"}, {"HRS_WORK_PERYEAR", 0.0}});
  fx.OtLine("E1", "1", 10);
  TTrxEng& e = fx.Ready(10);
  // A zero hours-per-year gives a rate of 0 and a logged line instead of an exception.
  EXPECT_NO_THROW(items::TransferOvertime(e));
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTRATE"), 0);
  EXPECT_TRUE(fx.Logged("Employee# E1 - Hours Work/Yr is undefined; the overtime rate is 0."));
}

TEST(OvertimeSteps, MonthsSalaryZeroGivesZero) {
  // The later NO_MTH_SALARY of 0 replaces the default 12.
  TOvertimeFixture fx(TFieldValues{{"NO_MTH_SALARY", 0.0}});
  fx.OtLine("E1", "1", 10);
  TTrxEng& e = fx.Ready();
  items::TransferOvertime(e);
  EXPECT_DOUBLE_EQ(fx.Ot("1", "OTRATE"), 0);
  EXPECT_TRUE(fx.Logged("Employee# E1 - Number of monthly salaries is undefined"));
}

// Two daily-paid employees rated on last month's figures: the second has
// none, and the first one's are not carried to it.
TEST(OvertimeSteps, TwoEmployeesInOneRunKeepTheirOwnFigures) {
  TItemBasesFixture fx;
  fx.Para({{"NO_MTH_SALARY", 12.0}, {"PREV_MTH_OT", "2"}, {"OT_CEILING_BASIC", "0"}});
  for (const char* emp : {"E1", "E2"}) {
    fx.AddEmployee(emp, {{"PAY_TYPE", "D"}, {"HRS_WORK_PERYEAR", 2496.0}});
    // Both employees get a March header of 2,000 basic over 20 pay days; only E1 gets February
    // figures below.
    fx.Header(emp, "E", 2000, 20);
    fx.OtLine(emp, "1", 1);
  }
  fx.OtType(1, 1.5, {{"OT_STATUS", "C"}});
  fx.Run.Company.Insert("YTDEMPL", {{"EMPCODE", "E1"}, {"PERIOD", "202402"}, {"CYCLE", "E"}, {"OTWAGE", 250.0}});
  fx.Header("E1", "E", 2750, 25, "202402");
  fx.AllowanceBase["E1"] = Money(100);

  // E1 is priced at (2,750 + 250) / 25 days / 8 hours x 1.5 = 22.5. E2 has no February figures and
  // uses March: 2,000 / 20 / 8 x 1.5 = 18.75.
  const double expected[] = {1.5 * 3000 / 8 / 25, 1.5 * 2000 / 8 / 20};
  int i = 0;
  for (const char* emp : {"E1", "E2"}) {
    SCOPED_TRACE(emp);
    TTrxEng& e = fx.Prepare(emp);
    e.FSalaryNew = Money(80);
    e.FHoursPerDay = 8;
    items::CollectItemBases(e, "");
    // E2's base is 0, which shows that E1's 100 does not carry over to the next employee in the
    // run.
    EXPECT_EQ(e.FOtBaseAllowances, Money(i == 0 ? 100 : 0));
    EXPECT_EQ(e.FOtWage, e.FOtBaseAllowances);
    items::TransferOvertime(e);
    // The tolerance of 0.005 covers the rate being rounded to two decimals.
    EXPECT_NEAR(fx.LineValue("P_DTRXOT", "OTRATE", {{"EMPCODE", emp}}), expected[i], 0.005);
    ++i;
  }
}

TEST(OvertimeSteps, HiredOnTheFirstDayIsHiredWithinThePeriod) {
  TItemBasesFixture fx;
  fx.Para({{"NO_MTH_SALARY", 12.0}, {"PREV_MTH_OT", "2"}});
  // The hire date is 1 March, the first day of the period.
  fx.AddEmployee("E1", {{"PAY_TYPE", "D"}, {"HRS_WORK_PERYEAR", 2496.0}, {"HIRED_DATE", test::Date(2024, 3, 1)}});
  fx.Header("E1", "E", 2000, 20);
  fx.Header("E1", "E", 2750, 25, "202402");
  fx.Run.Company.Insert("YTDEMPL", {{"EMPCODE", "E1"}, {"PERIOD", "202402"}, {"CYCLE", "E"}, {"OTWAGE", 250.0}});
  fx.OtType(1, 1.5, {{"OT_STATUS", "C"}});
  fx.OtLine("E1", "1", 1);
  TTrxEng& e = fx.Prepare("E1");
  e.FHoursPerDay = 8;
  items::TransferOvertime(e);
  // A hire on the first day counts as within the period, so March's figures are used instead of
  // February's 22.5.
  EXPECT_NEAR(fx.LineValue("P_DTRXOT", "OTRATE", {{"EMPCODE", "E1"}}), 1.5 * 2000 / 8 / 20, 0.005);
}

TEST(OvertimeSteps, OvertimeIntoTheNoPayAndGrpBases) {
  TOvertimeFixture fx;
  fx.OtType(5, 1.0, {{"OT_STATUS", "C"}, {"IS_NPL", "T"}, {"IS_GRP", "T"}});
  // 2 hours at the entered rate of 10 give 20.
  fx.OtLine("E1", "5", 2, {{"OTRATE", 10.0}});
  fx.OtLine("E1", "9", 2, {{"OTRATE", 10.0}});  // unlisted: no base
  TTrxEng& e = fx.Ready();
  // Collecting the "OTNPL" bases also prices type 5's line. Its 20 goes to both the NPL base and
  // the GRP allowances, while the unlisted type 9 adds nothing.
  items::CollectItemBases(e, "OTNPL");
  EXPECT_EQ(e.FNplBase, Money(20));
  EXPECT_EQ(e.FGrpBaseAllowances, Money(20));
  EXPECT_DOUBLE_EQ(fx.Ot("5", "OTAMT"), 20);
}

}  // namespace

namespace {

// The whole calculation of one employee with the real item and totals
// steps: the lines are priced in the calculation's order and their totals
// reach the header and the year-to-date record.
TEST(OvertimeSteps, CalculationWritesTheHeaderTotals) {
  TItemBasesFixture fx;
  fx.Para({{"NO_MTH_SALARY", 12.0}, {"OT_CEILING_BASIC", "0"}, {"RD_CEILING_BASIC", "0"}, {"RD_RATE_FMLR_CODE", "3"}});
  fx.AddEmployee("E1", {{"HRS_WORK_PERYEAR", 2496.0}, {"NPLRATE_FMLR_CODE", "3"}});
  fx.Header("E1", "E", 2600);
  fx.OtType(1, 1.5, {{"OT_STATUS", "C"}, {"IS_NPL", "T"}});
  fx.OtLine("E1", "1", 2);
  fx.Run.Company.Insert("PPARA_RD", {{"YEAR", "2024"}, {"STATUS", 1}, {"RD_DESC", "RD1"}, {"RD_RATE", 1.0},
                                     {"RD_TYPE", "C"}, {"IS_OT", "T"}});
  fx.Run.Company.Insert("P_DTRXRD",
                        {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"RESTDAY_TYPE", "1"},
                         {"FREQUENCY", 1.0}, {"RATE", 100.0}});
  fx.Run.Company.Insert("PPARA_SF", {{"YEAR", "2024"}, {"SHIFT_STATUS", 1}, {"SHIFT_DESC", "SF1"}, {"RATE", 10.0}});
  fx.Run.Company.Insert("P_DTRXSF",
                        {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"SHIFT_STATUS", "1"}, {"SHIFT_NO", 4.0}});
  // The step registered as LoadChildRelief is replaced by one that sets the salary and 8 hours a
  // day.
  fx.Doubles["LoadChildRelief"] = [](TTrxEng& e) {
    e.FSalaryNew = Money(2600);
    e.FHoursPerDay = 8;
  };
  // Real returns the engine with the real steps, and the totals steps are installed on it before
  // Calculate runs.
  TTrxEng& e = fx.Real();
  engine::InstallTotalsSteps(e);
  fx.Calculate("E1", "E");
  auto header = [&](const char* field) { return fx.LineValue("P_HTRX", field, {{"EMPCODE", "E1"}}); };
  // The rest day (100) counts in the overtime rate: 1.5 x 2,700 x 12 / 2,496.
  EXPECT_DOUBLE_EQ(fx.LineValue("P_DTRXOT", "OTRATE", {{"EMPCODE", "E1"}}), 19.47);
  // 2 hours x 19.47 = 38.94.
  EXPECT_DOUBLE_EQ(header("OTAMT"), 38.94);
  EXPECT_DOUBLE_EQ(header("RESTAMT"), 100);
  // 4 shifts at 10 = 40.
  EXPECT_DOUBLE_EQ(header("SHIFTAMT"), 40);
  // Type 1 is flagged IS_NPL, so its whole amount reaches the NPL base.
  EXPECT_EQ(e.FNplBase, Money(38.94));
  // The year-to-date overtime wage holds 100, the rest-day amount, not the 38.94 of overtime.
  EXPECT_DOUBLE_EQ(fx.LineValue("YTDEMPL", "OTWAGE", {{"EMPCODE", "E1"}}), 100);
  EXPECT_DOUBLE_EQ(fx.LineValue("YTDEMPL", "GRP_BASIC", {{"EMPCODE", "E1"}}), 2600);
}

}  // namespace
