/*
 * Drives the tax steps installed on the transaction engine through one employee's cycles in a
 * seeded 2024 company. It checks the deduction returned and the TAXCAL_F, TAXCAL, P_DTRXAW and
 * EMP_TAXREF rows left behind. TTaxFixture seeds the bands and codes, and it installs the steps on
 * the first call to Engine. Its RunCycle makes sure the cycle's PCB line exists, runs the
 * statutory cycle, then calls LoadChildRelief, Tp1Relief and CalcTax in that order. Tables persist
 * across MoveTo, so later months see what earlier cycles wrote; this is how the yearly sums,
 * reruns and claims are checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "PcbTestData.h"
#include "StatutoryFixture.h"
#include "db/Tables.h"
#include "platform/db/Table.h"
#include "statutory/PcbFormula.h"
#include "statutory/TaxInstall.h"

namespace payrun::statutory {
namespace {

using test::TFieldValues;
using testing::M;
using testing::OfficialBands;
using testing::Rm;
using testing::TStatutoryFixture;
using testing::TStatutoryOptions;
using testing::Wages;

// A company of 2024 that taxes by the formula, seeded with the official
// bands, the "PCB" allowance code and the employee's standing "PCB" record;
// the runner takes an employee through the statutory steps and the tax
// steps of one cycle as the flow calls them.
class TTaxFixture {
 public:
  // By default the company is in January, taxes by the formula and has the PCB allowance code.
  // Passing false for pcbCode leaves that code out, which the special-run test relies on.
  explicit TTaxFixture(int month = 1, TFieldValues payPara = {{"PCB_BY_FORMULA", "T"}}, bool pcbCode = true)
      : Fx(TStatutoryOptions{2024, month, "2024", std::move(payPara)}) {
    for (const TTaxBandRow& row : OfficialBands()) {
      // Only the 2024 rows are copied, because the fixture's company and period are 2024.
      if (row.Year != 2024) continue;
      Fx.Run.Company.Insert("PCB_F", {{"YEAR", "2024"},
                                      {"TAX_CATEGORY", row.TaxCategory},
                                      {"TAXWAGE_FROM", row.TaxWageFrom.ToDouble()},
                                      {"TAXWAGE_TO", row.TaxWageTo.ToDouble()},
                                      {"F_M", row.M.ToDouble()},
                                      {"F_R", row.R.ToDouble()},
                                      {"F_B", row.B.ToDouble()},
                                      {"F_D", row.D.ToDouble()},
                                      {"F_S", row.S.ToDouble()},
                                      {"F_C", row.C.ToDouble()},
                                      {"F_DU", row.DU.ToDouble()},
                                      {"F_SU", row.SU.ToDouble()}});
    }
    // The PCB allowance code for the year; without it a special cycle deducts nothing and records
    // an error.
    if (pcbCode) Fx.Run.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", "PCB"}, {"YEAR", "2024"}});
  }

  // A single employee with a standing "PCB" record; `more` adds fields.
  void AddTaxpayer(const std::string& emp, const TFieldValues& more = {{"MARITAL_STATUS", "S"}},
                   bool standingPcb = true) {
    Fx.AddEmployee(emp, more);
    // FId is pre-incremented, so each standing record gets a distinct ID starting at 1.
    if (standingPcb) Fx.Run.Company.Insert("EMP_ALW", {{"EMP_NO", emp}, {"ALLOW_CODE", "PCB"}, {"ID", ++FId}});
  }

  engine::TTrxEng& Engine() {
    engine::TTrxEng& e = Fx.Engine();
    // The comma expression installs the steps and sets the flag together, so repeated calls never
    // install twice.
    if (!FInstalled) InstallTaxSteps(e), FInstalled = true;
    return e;
  }

  // The month of the next cycles.
  void MoveTo(int month) {
    Fx.Options.Month = month;
    Fx.Period = host::PeriodOf(2024, month);
    // Options, Period and the engine's FPeriod are updated together, so the lines and records of
    // the next cycle all carry the new period.
    Engine().FPeriod = Fx.Period;
  }

  // One cycle: salary (PCB and EPF wage) with `bonus` of it additional
  // remuneration. Returns the cycle's deduction.
  Currency RunCycle(const std::string& emp, const std::string& cycle, double salary, double bonus = 0) {
    // Fetched first so the steps are installed before the statutory cycle runs.
    engine::TTrxEng& e = Engine();
    // The cycle's "PCB" line, as the standing record brings it.
    const TFieldValues line = {{"PERIOD", Fx.Period}, {"CYCLE", cycle}, {"EMPCODE", emp}, {"ALLW_DED_CODE", "PCB"}};
    // The line is inserted only when absent. Running the same period and cycle again reuses it
    // instead of adding a second PCB line.
    if (Fx.Run.Company.Count("P_DTRXAW", line) == 0) {
      TFieldValues row = line;
      row.push_back({"NO", 1});
      row.push_back({"AMOUNT", 0.0});
      Fx.Run.Company.Insert("P_DTRXAW", row);
    }
    testing::TCycleWages w = Wages(salary);
    // The bonus is part of the salary passed in, not added to it: RunCycle(..., 10000, 5000) is
    // 5,000.00 normal pay plus a 5,000.00 bonus.
    w.Bonus = M(bonus);
    Fx.RunCycle(emp, cycle, w);
    e.Steps.LoadChildRelief(e);
    // The PCB wages are set after the statutory cycle and before Tp1Relief and CalcTax, which run
    // on them.
    e.FPcbWage = M(salary);
    e.FPcbBonusWage = M(bonus);
    e.Steps.Tp1Relief(e);
    e.Steps.CalcTax(e);
    // FPcb holds the deduction as a negative amount, so the tests compare it with -Rm(...).
    return e.FPcb;
  }

  std::vector<test::TRecord> ActiveRecords(const std::string& emp) {
    // Only active records, ordered by period and then tax type, so records[0] is the earliest
    // period.
    return Fx.Run.Company.Rows("TAXCAL_F", {{"EMPCODE", emp}, {"STATUS", "A"}}, "PERIOD, TAX_TYPE");
  }

  // A line of the current period.
  void AddLine(const std::string& emp, const std::string& cycle, const std::string& code, double amount) {
    Fx.Run.Company.Insert("P_DTRXAW", {{"PERIOD", Fx.Period},
                                       {"CYCLE", cycle},
                                       {"EMPCODE", emp},
                                       {"ALLW_DED_CODE", code},
                                       {"NO", 1},
                                       {"AMOUNT", amount}});
  }
  Currency LineAmount(const std::string& emp, const std::string& code) {
    // at(0) throws std::out_of_range when the period has no line of that code.
    return Fx.Run.Company.Rows("P_DTRXAW", {{"EMPCODE", emp}, {"PERIOD", Fx.Period}, {"ALLW_DED_CODE", code}})
        .at(0)["AMOUNT"]
        .AsCurrency();
  }

  // The active record of a period and type.
  test::TRecord Record(const std::string& emp, const std::string& period, const std::string& type) {
    // at(0) throws std::out_of_range when no active record of that period and type exists.
    return Fx.Run.Company.Rows("TAXCAL_F", {{"EMPCODE", emp}, {"PERIOD", period}, {"TAX_TYPE", type}, {"STATUS", "A"}})
        .at(0);
  }

  // Public so tests can read and write the company tables and the engine directly.
  TStatutoryFixture Fx;

 private:
  int FId = 0;
  bool FInstalled = false;
};

// ---- A normal month ---------------------------------------------------------------

// An employee code with a quote runs like any other: the statements take it
// as a parameter.
class NormalMonths : public ::testing::TestWithParam<const char*> {};

// 5,000.00 a month: January's P is 4450 + (5000 - 313.63) x 11 - 9000 = 47000.07, which gives
// 1320.00 for the year and 110.00 a month. By March the sums of the earlier months are Y 10000, K
// 1100 and X 220.00, with 9 months left.
TEST_P(NormalMonths, FiveThousandAMonthDeducts110EveryMonthWithOneActiveRecordPerMonth) {
  const std::string emp = GetParam();
  TTaxFixture fx;
  fx.AddTaxpayer(emp);
  for (int month = 1; month <= 3; ++month) {
    fx.MoveTo(month);
    EXPECT_EQ(fx.RunCycle(emp, "E", 5000), -Rm("110.00")) << "month " << month;
  }
  // February calculated again: still one active record, and March's sums
  // see February once.
  fx.MoveTo(2);
  // February is recalculated after March; the later March rerun must still count February only
  // once.
  EXPECT_EQ(fx.RunCycle(emp, "E", 5000), -Rm("110.00"));
  fx.MoveTo(3);
  EXPECT_EQ(fx.RunCycle(emp, "E", 5000), -Rm("110.00"));

  const std::vector<test::TRecord> records = fx.ActiveRecords(emp);
  // Reruns replace a month's active record, so three months leave exactly three.
  ASSERT_EQ(records.size(), 3u);
  const test::TRecord& jan = records[0];
  EXPECT_EQ(jan["PERIOD"].AsString(), "202401");
  EXPECT_EQ(jan["TAX_TYPE"].AsString(), "N");
  EXPECT_EQ(jan["DESCRIPTION"].AsString(), "Monthly Income Tax Calculation");
  EXPECT_EQ(jan["TAX_CATEGORY"].AsString(), "K1");
  EXPECT_EQ(jan["F_K1"].AsCurrency(), Rm("550"));
  EXPECT_EQ(jan["F_K2"].AsCurrency(), Rm("313.63"));
  EXPECT_EQ(jan["F_P"].AsCurrency(), Rm("47000.07"));
  EXPECT_EQ(jan["NETT_TAX_AMT"].AsCurrency(), Rm("110.00"));
  const test::TRecord& mar = records[2];
  EXPECT_EQ(mar["F_K"].AsCurrency(), Rm("1100"));
  EXPECT_EQ(mar["F_Y"].AsCurrency(), Rm("10000"));
  EXPECT_EQ(mar["F_X"].AsCurrency(), Rm("220.00"));
  EXPECT_EQ(mar["F_N"].AsCurrency(), Rm("9"));

  const std::vector<test::TRecord> summary = fx.Fx.Run.Company.Rows("TAXCAL", {{"EMPCODE", emp}});
  // One summary row per month, each described as normal PCB.
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_EQ(summary[0]["DESC"].AsString(), "Normal PCB");
  EXPECT_EQ(summary[0]["N_TAX"].AsCurrency(), Rm("110.00"));
  EXPECT_EQ(fx.Fx.Run.Company.Rows("P_DTRXAW", {{"EMPCODE", emp}, {"ALLW_DED_CODE", "PCB"}, {"PERIOD", "202403"}})
                .at(0)["AMOUNT"]
                .AsCurrency(),
            -Rm("110.00"));
}

// "O'NEIL" carries a quote into the statements; the tests pass only if the employee code is bound
// as a parameter.
INSTANTIATE_TEST_SUITE_P(TaxSteps, NormalMonths, ::testing::Values("E001", "O'NEIL"));

// ---- A bonus month ------------------------------------------------------------------

TEST(TaxSteps, BonusInTheEndMonthCycleTaxesTheWholeMonthAsNormalFormula) {
  // January, 5,000.00 salary and 5,000.00 bonus; EPF 1,100.00 of which 550.00
  // on the salary. "X": 110.00, year 1320.00. "B": Kt = 550, K2 =
  // cut(2900 / 11) = 263.63, P = 4450 + 4736.37 x 11 + 4450 - 9000 =
  // 52000.07, T = cut(2000.07 x 11 % + 1500) = 1720.00, A = 1720 - 1320 =
  // 400.00, N = 400 + 110 = 510.00.
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  // 10,000.00 with a 5,000.00 bonus: the normal part's 110.00 plus the bonus's 400.00 is deducted
  // as 510.00.
  EXPECT_EQ(fx.RunCycle("E001", "E", 10000, 5000), -Rm("510.00"));
  // A bonus month keeps two active records: X for the normal part and B for the whole month.
  ASSERT_EQ(fx.ActiveRecords("E001").size(), 2u);
  const test::TRecord whole = fx.Record("E001", "202401", "B");
  EXPECT_EQ(whole["F_YT"].AsCurrency(), Rm("5000"));
  EXPECT_EQ(whole["F_KT"].AsCurrency(), Rm("550"));
  EXPECT_EQ(whole["F_P"].AsCurrency(), Rm("52000.07"));
  EXPECT_EQ(whole["GROSS_TAX_AMT"].AsCurrency(), Rm("510.00"));
  EXPECT_EQ(fx.Record("E001", "202401", "X")["GROSS_TAX_AMT"].AsCurrency(), Rm("110.00"));
  const test::TRecord summary = fx.Fx.Run.Company.Rows("TAXCAL", {{"EMPCODE", "E001"}}).at(0);
  EXPECT_EQ(summary["DESC"].AsString(), "Calculate Bonus as normal formula");
  // B_FINAL_TAX is the whole month's tax less the normal part's yearly tax, 1720.00 - 1320.00;
  // N_TAX stays the normal part's 110.00.
  EXPECT_EQ(summary["B_FINAL_TAX"].AsCurrency(), Rm("400.00"));
  EXPECT_EQ(summary["N_TAX"].AsCurrency(), Rm("110.00"));

  // February without a bonus: the sums count January's whole month once.
  fx.MoveTo(2);
  fx.RunCycle("E001", "E", 5000);
  ASSERT_EQ(fx.ActiveRecords("E001").size(), 3u);
  const test::TRecord feb = fx.Record("E001", "202402", "N");
  // F_Y 10000 and F_K 1100 count January's whole month once, and F_X 510.00 is everything deducted
  // so far.
  EXPECT_EQ(feb["F_Y"].AsCurrency(), Rm("10000"));
  EXPECT_EQ(feb["F_K"].AsCurrency(), Rm("1100"));
  EXPECT_EQ(feb["F_X"].AsCurrency(), Rm("510.00"));
}

TEST(TaxSteps, ReliefOfTheNormalPartIsTheEpfOfTheWageWithoutTheBonus) {
  // 3,010.00 with a bonus of 1,000.00: the normal part's relief is the EPF
  // that 3,010.00 alone is charged (its own RM20 band), not a share of the
  // EPF on 4,010.00.
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  fx.AddTaxpayer("E002");
  fx.RunCycle("E001", "E", 4010, 1000);
  fx.RunCycle("E002", "E", 3010);
  // FEpfEe is negative and holds the EPF of the last cycle run, E002's 3,010.00. E001's X record
  // must show the same 333.00 even though its cycle was 4,010.00.
  const Currency alone = -fx.Engine().FEpfEe;
  EXPECT_EQ(fx.Record("E001", "202401", "X")["F_K1"].AsCurrency(), alone);
  EXPECT_EQ(fx.Record("E002", "202401", "N")["F_K1"].AsCurrency(), alone);
  EXPECT_EQ(alone, Rm("333"));
}

TEST(TaxSteps, BonusRunBeforeTheEndMonthRunsTheBonusFirstWithinTheReliefCap) {
  // A bonus cycle of 50,000.00 before the period has an "E" cycle: "Run Bonus
  // First". The normal part has nothing to tax; the whole month takes Kt up
  // to the cap only: P = 50000 - 4000 - 9000 = 37000.00, T = cut(2000 x 6 %
  // + 600) = 720.00, all of it on the bonus.
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  // Cycle "B" with the whole 50,000.00 as bonus; no "E" cycle exists yet for the period.
  EXPECT_EQ(fx.RunCycle("E001", "B", 50000, 50000), -Rm("720.00"));
  const test::TRecord whole = fx.Record("E001", "202401", "B");
  EXPECT_EQ(whole["F_KT"].AsCurrency(), Rm("4000"));
  EXPECT_EQ(whole["F_P"].AsCurrency(), Rm("37000"));
  const test::TRecord summary = fx.Fx.Run.Company.Rows("TAXCAL", {{"EMPCODE", "E001"}}).at(0);
  EXPECT_EQ(summary["DESC"].AsString(), "Run Bonus First");
  // The summary marks this path with OPTION "1"; the whole 720.00 lands on the bonus.
  EXPECT_EQ(summary["OPTION"].AsString(), "1");
  EXPECT_EQ(summary["B_FINAL_TAX"].AsCurrency(), Rm("720.00"));
  EXPECT_EQ(summary["TOTAL_TAX"].AsCurrency(), Rm("720.00"));
}

TEST(TaxSteps, NonResidentPaysTheFlatRateOnTheMonth) {
  // 2024: 30 % of 5,000.00.
  TTaxFixture fx;
  // IS_FOREIGN_TAX "T" switches the employee to the flat rate; the record shows category F and F_R
  // 30.
  fx.AddTaxpayer("E001", {{"MARITAL_STATUS", "S"}, {"IS_FOREIGN_TAX", "T"}});
  EXPECT_EQ(fx.RunCycle("E001", "E", 5000), -Rm("1500.00"));
  const test::TRecord jan = fx.Record("E001", "202401", "N");
  EXPECT_EQ(jan["TAX_CATEGORY"].AsString(), "F");
  EXPECT_EQ(jan["F_R"].AsCurrency(), Rm("30"));
}

TEST(TaxSteps, RerunOfTheMonthAfterTheBonusIsRemovedLeavesOneActiveNormalRecord) {
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  // A bonus month first, then the same month run again without the bonus.
  fx.RunCycle("E001", "E", 10000, 5000);
  EXPECT_EQ(fx.RunCycle("E001", "E", 5000), -Rm("110.00"));
  const std::vector<test::TRecord> records = fx.ActiveRecords("E001");
  // The earlier X and B records are no longer active; only the new N record is left.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["TAX_TYPE"].AsString(), "N");
  EXPECT_EQ(fx.Fx.Run.Company.Rows("TAXCAL", {{"EMPCODE", "E001"}}).at(0)["DESC"].AsString(), "Normal PCB");
}

// ---- Zakat, CP39 and employer-borne tax ---------------------------------------------

TEST(TaxSteps, ZakatAboveTheTaxClearsItAndTheNextMonthsCountTheWholeZakat) {
  // Tax 110.00, zakat 150.00: nothing deducted, 110.00 offset, 150.00 paid.
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  // IS_ZAKAT "T" is what makes the ZAKATSW line count as zakat.
  fx.Fx.Run.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", "ZAKATSW"}, {"YEAR", "2024"}, {"IS_ZAKAT", "T"}});
  fx.AddLine("E001", "E", "ZAKATSW", -150);
  EXPECT_EQ(fx.RunCycle("E001", "E", 5000), Currency());
  // The zakat offset is limited to the month's tax, so FZakat is -110.00, not the -150.00 paid.
  EXPECT_EQ(fx.Engine().FZakat, -Rm("110.00"));
  const test::TRecord jan = fx.Record("E001", "202401", "N");
  EXPECT_EQ(jan["GROSS_TAX_AMT"].AsCurrency(), Rm("110.00"));
  EXPECT_EQ(jan["CUR_ZAKAT_AMT"].AsCurrency(), Rm("150.00"));
  EXPECT_EQ(jan["NETT_TAX_AMT"].AsCurrency(), Currency());
  // February: T 1320.00 less Z 150.00 over 11 months: cut(106.36) = 106.36, 106.40.
  fx.MoveTo(2);
  // The cut 106.36 is then raised to 106.40, the next multiple of five sen.
  EXPECT_EQ(fx.RunCycle("E001", "E", 5000), -Rm("106.40"));
  EXPECT_EQ(fx.Record("E001", "202402", "N")["F_Z"].AsCurrency(), Rm("150.00"));
}

// Name labels the instance, Option is the CP39_IN_NETT_TAX_AMT company value, and Stops says
// whether the cycle must throw.
struct TCp39Case {
  const char* Name;
  const char* Option;
  bool Stops;
};

class Cp39 : public ::testing::TestWithParam<TCp39Case> {};

// A CP39 line of -110.00 equals the month's 110.00 tax, so it clears it.
TEST_P(Cp39, Cp39ThatClearsTheTaxStopsOnlyWithoutTheCompanyOption) {
  TTaxFixture fx(1, {{"PCB_BY_FORMULA", "T"}, {"CP39_IN_NETT_TAX_AMT", GetParam().Option}});
  fx.AddTaxpayer("E001");
  fx.AddLine("E001", "E", "CP39", -110);
  if (GetParam().Stops) {
    try {
      fx.RunCycle("E001", "E", 5000);
      // Reached only if RunCycle returned instead of throwing.
      FAIL() << "no stop";
    } catch (const ETaxError& error) {
      EXPECT_STREQ(error.what(),
                   "System is unable to process tax for Employee# E001 due to the option in Company Setup for "
                   "\"Include code CP39 in Nett Tax\" is currently disabled.");
    }
  } else {
    // With the option on, the cycle completes and nothing is deducted.
    EXPECT_EQ(fx.RunCycle("E001", "E", 5000), Currency());
  }
}

TEST(TaxSteps, StopLeavesTheMonthsRecordsAsTheLastCalculationLeftThem) {
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  // A clean run first writes January's record and summary with 110.00.
  fx.RunCycle("E001", "E", 5000);
  fx.AddLine("E001", "E", "CP39", -110);
  // Adding CP39 makes the rerun throw; the checks below show the stop does not touch the earlier
  // results.
  EXPECT_THROW(fx.RunCycle("E001", "E", 5000), ETaxError);
  const std::vector<test::TRecord> records = fx.ActiveRecords("E001");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["NETT_TAX_AMT"].AsCurrency(), Rm("110.00"));
  EXPECT_EQ(fx.Fx.Run.Company.Rows("TAXCAL", {{"EMPCODE", "E001"}}).at(0)["N_TAX"].AsCurrency(), Rm("110.00"));
}

INSTANTIATE_TEST_SUITE_P(TaxSteps, Cp39,
                         ::testing::Values(TCp39Case{"OptionOff", "F", true}, TCp39Case{"OptionOn", "T", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TaxSteps, EmployerBorneTaxIsWrittenPositiveOnItsLine) {
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  // A PCB_BYER line of 0 is what the employer-borne amount is written onto.
  fx.AddLine("E001", "E", "PCB_BYER", 0);
  fx.RunCycle("E001", "E", 5000);
  EXPECT_EQ(fx.Engine().FPcbEr, Rm("110.00"));
  EXPECT_EQ(fx.LineAmount("E001", "PCB_BYER"), Rm("110.00"));
  // The employer-borne amount is positive, while the employee's PCB line still shows -110.00.
  EXPECT_EQ(fx.LineAmount("E001", "PCB"), -Rm("110.00"));
}

// ---- Schedule method ---------------------------------------------------------------

TEST(TaxSteps, CompanyWithoutTheFormulaReadsTheScheduleAndRoundsUpToFiveSen) {
  // 5,000.00 less EPF 550.00 is read at 4,450.00 in the K1 column: 123.41,
  // deducted as 123.45. No calculation record is kept.
  TTaxFixture fx(1, {{"PCB_BY_FORMULA", "F"}});
  fx.AddTaxpayer("E001");
  // A single schedule band covering 4,450.00, with 123.41 in the K1 column.
  fx.Fx.Run.Company.Insert("PCB", {{"YEAR", "2024"}, {"TAXWAGE_FROM", 4000.0}, {"TAXWAGE_TO", 4999.99}, {"K1", 123.41},
                                   {"KA0", 50.0}});
  EXPECT_EQ(fx.RunCycle("E001", "E", 5000), -Rm("123.45"));
  // The schedule method writes only the summary, never a TAXCAL_F record.
  EXPECT_EQ(fx.Fx.Run.Company.Count("TAXCAL_F"), 0);
  const test::TRecord summary = fx.Fx.Run.Company.Rows("TAXCAL", {{"EMPCODE", "E001"}}).at(0);
  EXPECT_EQ(summary["DESC"].AsString(), "Normal PCB");
  EXPECT_EQ(summary["TAX_CATEGORY"].AsString(), "K1");
}

// ---- Gates and faults ---------------------------------------------------------------

TEST(TaxSteps, SpecialRunWithoutThePcbCodeDeductsNothingAndSaysSo) {
  // pcbCode false omits the PCB allowance code from the company.
  TTaxFixture fx(1, {{"PCB_BY_FORMULA", "T"}}, false);
  fx.AddTaxpayer("E001");
  // Cycle "S" with no PCB code deducts nothing, and exactly one error naming PCB is kept for the
  // employee.
  EXPECT_EQ(fx.RunCycle("E001", "S", 5000), Currency());
  const std::vector<std::string> errors = fx.Fx.ErrorsOf("E001");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("PCB"), std::string::npos) << errors[0];
  const test::TRecord jan = fx.Record("E001", "202401", "N");
  // The calculation still runs and records 110.00 gross, but the nett amount is zero.
  EXPECT_EQ(jan["GROSS_TAX_AMT"].AsCurrency(), Rm("110.00"));
  EXPECT_EQ(jan["NETT_TAX_AMT"].AsCurrency(), Currency());
}

TEST(TaxSteps, NoStandingPcbRecordNoTaxAndNothingWritten) {
  TTaxFixture fx;
  // standingPcb false: no EMP_ALW record with the PCB code for the employee.
  fx.AddTaxpayer("E001", {{"MARITAL_STATUS", "S"}}, false);
  EXPECT_EQ(fx.RunCycle("E001", "E", 5000), Currency());
  EXPECT_EQ(fx.Fx.Run.Company.Count("TAXCAL_F"), 0);
  // Without it nothing is calculated and neither tax table gets a row.
  EXPECT_EQ(fx.Fx.Run.Company.Count("TAXCAL"), 0);
}

TEST(TaxSteps, UnknownMaritalStatusStopsTheEmployeeNamingYearAndWritesNoRecord) {
  TTaxFixture fx;
  // "X" is not a marital status the steps know, so the cycle must stop.
  fx.AddTaxpayer("E001", {{"MARITAL_STATUS", "X"}});
  try {
    fx.RunCycle("E001", "E", 5000);
    FAIL() << "no error";
  } catch (const ETaxError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("E001"), std::string::npos) << message;
    EXPECT_NE(message.find("2024"), std::string::npos) << message;
  }
  EXPECT_EQ(fx.Fx.Run.Company.Count("TAXCAL_F"), 0);
}

TEST(TaxSteps, YearWithoutBandsStopsTheEmployee) {
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  // Removing every band leaves the year with nothing to calculate from.
  fx.Fx.Run.Company.Connection().Execute("DELETE FROM PCB_F");
  EXPECT_THROW(fx.RunCycle("E001", "E", 5000), ETaxError);
  EXPECT_EQ(fx.Fx.Run.Company.Count("TAXCAL_F"), 0);
}

// ---- Child relief -------------------------------------------------------------------

TEST(TaxSteps, ChildReliefUnitsFromTheLatestDeclarationAndTheYearsRates) {
  // Two children in A in full, one in B claimed half; A 1 / 0.5, B 4 / 2:
  // 2 x 1 + 1 x 2 = 4.0. The declaration of February stands for March; a
  // later one does not.
  TTaxFixture fx(3);
  // Married and "F" for WIFE_WORK_STATUS gives the KN category; the fixture's month 3 makes
  // February's declaration the latest one not after March.
  fx.AddTaxpayer("E001", {{"MARITAL_STATUS", "M"}, {"WIFE_WORK_STATUS", "F"}});
  fx.Fx.Run.Company.Insert("EMPCHILDRATE", {{"YEAR", "2024"}, {"CODE", "A"}, {"Rate100", 1.0}, {"Rate50", 0.5}});
  fx.Fx.Run.Company.Insert("EMPCHILDRATE", {{"YEAR", "2024"}, {"CODE", "B"}, {"Rate100", 4.0}, {"Rate50", 2.0}});
  fx.Fx.Run.Company.Insert("EMPCHILD", {{"EMP_NO", "E001"}, {"YEAR", "2024"}, {"PERIOD", "202401"}, {"ChildA100", 1.0}});
  fx.Fx.Run.Company.Insert("EMPCHILD",
                           {{"EMP_NO", "E001"}, {"YEAR", "2024"}, {"PERIOD", "202402"}, {"ChildA100", 2.0},
                            {"ChildB50", 1.0}});
  // The May declaration is later than March and must be ignored, as January's older one is.
  fx.Fx.Run.Company.Insert("EMPCHILD", {{"EMP_NO", "E001"}, {"YEAR", "2024"}, {"PERIOD", "202405"}, {"ChildA100", 9.0}});
  fx.RunCycle("E001", "E", 5000);
  EXPECT_EQ(fx.Engine().FChildRelief, Rm("4.0"));
  // The category carries the units as written, one decimal, after the KN prefix.
  EXPECT_EQ(fx.ActiveRecords("E001").at(0)["TAX_CATEGORY"].AsString(), "KN4.0");
}

TEST(TaxSteps, TenChildrenAndAHalfShareKeepTheirFullCategory) {
  // 10 children in full and one claimed half at 1 / 0.5: 10.5 units,
  // "KA10.5" (spouse without income) in the six characters of the record.
  TTaxFixture fx;
  // "N" for WIFE_WORK_STATUS gives the KA prefix: 10 x 1 + 1 x 0.5 = 10.5 units.
  fx.AddTaxpayer("E001", {{"MARITAL_STATUS", "M"}, {"WIFE_WORK_STATUS", "N"}});
  fx.Fx.Run.Company.Insert("EMPCHILDRATE", {{"YEAR", "2024"}, {"CODE", "A"}, {"Rate100", 1.0}, {"Rate50", 0.5}});
  fx.Fx.Run.Company.Insert("EMPCHILD", {{"EMP_NO", "E001"}, {"YEAR", "2024"}, {"PERIOD", "202401"},
                                        {"ChildA100", 10.0}, {"ChildA50", 1.0}});
  fx.RunCycle("E001", "E", 5000);
  const test::TRecord jan = fx.Record("E001", "202401", "N");
  EXPECT_EQ(jan["TAX_CATEGORY"].AsString(), "KA10.5");
  // 10.5 units x 2,000.00 = 21,000.00.
  EXPECT_EQ(jan["F_C"].AsCurrency(), Rm("21000"));  // 2,000.00 a unit
}

TEST(TaxSteps, NoChildDeclarationGivesNoUnits) {
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  fx.RunCycle("E001", "E", 5000);
  // With no EMPCHILD row the units stay zero.
  EXPECT_EQ(fx.Engine().FChildRelief, Currency());
}

// ---- TP1 ----------------------------------------------------------------------------

TEST(TaxSteps, OnlyApprovedReliefClaimsReduceTheTax) {
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  // A TP1 code without TYPE; its approved claim lands in FTaxWork1 and TP1_RELIEF.
  fx.Fx.Run.Company.Insert("PCBREF_TBL", {{"YEAR", "2024"}, {"REFUND_CODE", "LIFE"}, {"GROUP_CODE", "CPFEMPEE"},
                                          {"MAX_REFUND", 3000.0}, {"STATUS", "A"}, {"CATEGORY", "TP1"}});
  fx.Fx.Run.Company.Insert("EMP_TAXREF", {{"EMPCODE", "E001"}, {"YEAR", "2024"}, {"PERIOD", "202401"},
                                          {"REFUND_CODE", "LIFE"}, {"AMOUNT", 1000.0}, {"APPROVAL", "N"}, {"STATUS", "A"}});
  // With APPROVAL "N" the 1,000.00 claim is ignored.
  fx.RunCycle("E001", "E", 5000);
  EXPECT_EQ(fx.Engine().FTaxWork1, Currency());
  EXPECT_EQ(fx.ActiveRecords("E001").at(0)["TP1_RELIEF"].AsCurrency(), Currency());

  fx.Fx.Run.Company.Connection().Execute("UPDATE EMP_TAXREF SET APPROVAL = 'Y'");
  // After approval, the same January rerun counts it in full.
  fx.RunCycle("E001", "E", 5000);
  EXPECT_EQ(fx.Engine().FTaxWork1, Rm("1000"));
  EXPECT_EQ(fx.ActiveRecords("E001").at(0)["TP1_RELIEF"].AsCurrency(), Rm("1000"));
}

TEST(TaxSteps, DeductionClaimCountsWithinWhatIsLeftOfItsYearlyMaximum) {
  // A claim of 1,000.00 against a remaining maximum of 300.00: 300.00.
  TTaxFixture fx(2);
  fx.AddTaxpayer("E001");
  // TYPE "D" codes land in FTaxWork2 and F_LP1, as the checks below read them.
  fx.Fx.Run.Company.Insert("PCBREF_TBL", {{"YEAR", "2024"}, {"REFUND_CODE", "MED"}, {"MAX_REFUND", 800.0},
                                          {"STATUS", "A"}, {"TYPE", "D"}, {"IS_GROUP", "N"}, {"CATEGORY", "TP1"}});
  fx.Fx.Run.Company.Insert("EMP_TAXREF", {{"EMPCODE", "E001"}, {"YEAR", "2024"}, {"PERIOD", "202401"},
                                          {"REFUND_CODE", "MED"}, {"AMOUNT", 500.0}, {"APPROVAL", "Y"}, {"STATUS", "A"}});
  fx.Fx.Run.Company.Insert("EMP_TAXREF", {{"EMPCODE", "E001"}, {"YEAR", "2024"}, {"PERIOD", "202402"},
                                          {"REFUND_CODE", "MED"}, {"AMOUNT", 1000.0}, {"APPROVAL", "Y"}, {"STATUS", "A"}});
  // February: 800.00 less January's 500.00 leaves 300.00 of the 1,000.00 claimed.
  fx.RunCycle("E001", "E", 5000);
  EXPECT_EQ(fx.Engine().FTaxWork2, Rm("300"));
  EXPECT_EQ(fx.ActiveRecords("E001").at(0)["F_LP1"].AsCurrency(), Rm("300"));
}

// A yearly maximum of 2,400.00 with 2,200.00 used by January and February:
// 500.00 in the March mid-month cycle exempts 200.00; at the end of March,
// with the mid-month's 100.00 also used, 500.00 more exempts 100.00. A code
// without a maximum of the year exempts nothing.
TEST(TaxSteps, ExemptionsWithinWhatIsLeftOfTheYearlyMaximum) {
  TTaxFixture fx(3);
  fx.AddTaxpayer("E001");
  test::TCompanyFixture& c = fx.Fx.Run.Company;
  c.Insert("TAXEXMP_TBL", {{"YEAR", "2024"}, {"TAX_EXEMPT_CODE", "TRAVEL"}, {"MAX_EXEMPTION", 2400.0}, {"STATUS", "A"}});
  c.Insert("ALLOWNCE", {{"ALLOW_CODE", "TRV"}, {"YEAR", "2024"}, {"TAX_EXEMPT_CODE", "TRAVEL"}});
  // The lines use NO 2, so they are apart from the PCB line that RunCycle adds with NO 1.
  for (const auto& [period, cycle, amount] : {std::tuple{"202401", "E", 1100.0}, std::tuple{"202402", "E", 1100.0},
                                              std::tuple{"202403", "M", 100.0}, std::tuple{"202403", "E", 500.0}})
    c.Insert("P_DTRXAW", {{"PERIOD", period}, {"CYCLE", cycle}, {"EMPCODE", "E001"}, {"ALLW_DED_CODE", "TRV"},
                          {"NO", 2}, {"AMOUNT", amount}});
  // The steps are called directly here, so the employee is loaded per cycle instead of going
  // through RunCycle.
  engine::TTrxEng& e = fx.Engine();
  fx.Fx.LoadEmployee("E001", "M");
  // Mid-month: 2,400.00 - 2,200.00 = 200.00 left.
  EXPECT_EQ(e.Steps.CapTaxExemptions(e, {{"TRAVEL", Rm("500")}}), Rm("200"));
  fx.Fx.LoadEmployee("E001", "E");
  // End of month: the mid-month 100.00 also counts, leaving 2,400.00 - 2,300.00 = 100.00.
  EXPECT_EQ(e.Steps.CapTaxExemptions(e, {{"TRAVEL", Rm("500")}}), Rm("100"));
  // MEAL has no TAXEXMP_TBL row and TRAVEL asks for nothing, so the sum is 0.
  EXPECT_EQ(e.Steps.CapTaxExemptions(e, {{"MEAL", Rm("500")}, {"TRAVEL", Rm("0")}}), Rm("0"));
}

// Codes E1 and E2 of the group "EDU" share its maximum of 1,000.00.
void AddEducationGroup(TTaxFixture& fx, bool alimonyCode) {
  test::TCompanyFixture& c = fx.Fx.Run.Company;
  // The group row has CATEGORY "GROUP"; its codes point to it through GROUP_CODE and IS_GROUP "Y".
  c.Insert("PCBREF_TBL", {{"YEAR", "2024"}, {"REFUND_CODE", "EDU"}, {"MAX_REFUND", 1000.0}, {"STATUS", "A"},
                          {"TYPE", "D"}, {"IS_GROUP", "N"}, {"CATEGORY", "GROUP"}});
  for (const char* code : {"E1", "E2"})
    c.Insert("PCBREF_TBL", {{"YEAR", "2024"}, {"REFUND_CODE", code}, {"MAX_REFUND", 800.0}, {"STATUS", "A"},
                            {"TYPE", "D"}, {"IS_GROUP", "Y"}, {"GROUP_CODE", "EDU"}, {"CATEGORY", "TP1"}});
  // The ALIMONY code is optional so one test can show that grouped claims stop without it.
  if (alimonyCode)
    c.Insert("PCBREF_TBL", {{"YEAR", "2024"}, {"REFUND_CODE", "ALIMONY"}, {"MAX_REFUND", 4000.0}, {"STATUS", "A"},
                            {"TYPE", "D"}, {"IS_GROUP", "N"}, {"CATEGORY", "TP1"}});
  for (const auto& [period, code, amount] :
       {std::tuple{"202401", "E1", 600.0}, std::tuple{"202402", "E1", 300.0}, std::tuple{"202402", "E2", 400.0}})
    c.Insert("EMP_TAXREF", {{"EMPCODE", "E001"}, {"YEAR", "2024"}, {"PERIOD", period}, {"REFUND_CODE", code},
                            {"AMOUNT", amount}, {"APPROVAL", "Y"}, {"STATUS", "A"}});
}

TEST(TaxSteps, GroupedClaimsShareTheGroupsMaximum) {
  // 600.00 used in January; February claims 700.00 against 400.00 left.
  TTaxFixture fx(2);
  fx.AddTaxpayer("E001");
  AddEducationGroup(fx, true);
  fx.RunCycle("E001", "E", 5000);
  // 1,000.00 - 600.00 = 400.00 of February's 700.00 across E1 and E2.
  EXPECT_EQ(fx.Engine().FTaxWork2, Rm("400"));
}

TEST(TaxSteps, GroupedClaimsWithoutTheYearsAlimonyCodeStopTheEmployee) {
  TTaxFixture fx(2);
  fx.AddTaxpayer("E001");
  AddEducationGroup(fx, false);
  try {
    fx.RunCycle("E001", "E", 5000);
    FAIL() << "no stop";
  } catch (const ETaxError& error) {
    // The message names the missing alimony code, though the claims are for the EDU group.
    EXPECT_STREQ(error.what(), "TP1 Alimony payment is not found.");
  }
}

TEST(TaxSteps, C17ClaimAboveWhatIsLeftOfItsMaximumCountsAsRelief) {
  // Maximum 3,000.00, 2,500.00 claimed in January, 1,000.00 in February:
  // 500.00 is deducted within the maximum and 500.00 counts as relief.
  TTaxFixture fx(2);
  fx.AddTaxpayer("E001");
  fx.Fx.Run.Company.Insert("PCBREF_TBL", {{"YEAR", "2024"}, {"REFUND_CODE", "C17"}, {"MAX_REFUND", 3000.0},
                                          {"STATUS", "A"}, {"TYPE", "D"}, {"IS_GROUP", "N"}, {"CATEGORY", "TP1"}});
  for (const auto& [period, amount] : {std::pair{"202401", 2500.0}, std::pair{"202402", 1000.0}})
    fx.Fx.Run.Company.Insert("EMP_TAXREF", {{"EMPCODE", "E001"}, {"YEAR", "2024"}, {"PERIOD", period},
                                            {"REFUND_CODE", "C17"}, {"AMOUNT", amount}, {"APPROVAL", "Y"},
                                            {"STATUS", "A"}});
  fx.RunCycle("E001", "E", 5000);
  EXPECT_EQ(fx.Engine().FTaxWork1, Rm("500"));
  // 3,000.00 - 2,500.00 leaves 500.00 as a deduction, and the remaining 500.00 of the claim goes
  // to FTaxWork1.
  EXPECT_EQ(fx.Engine().FTaxWork2, Rm("500"));
}

TEST(TaxSteps, AutomaticSocsoClaimTakesWhatIsLeftOfTheYearlyMaximum) {
  // MAX_REFUND 350.00 with 340.00 claimed in January: February's claim is
  // 10.00 (the month's SOCSO and EIS exceed it), and it counts as a deduction.
  TTaxFixture fx(2, {{"PCB_BY_FORMULA", "T"}, {"IS_SOCSO_PCB", "T"}});
  fx.AddTaxpayer("E001");
  fx.Fx.Run.Company.Insert("PCBREF_TBL", {{"YEAR", "2024"}, {"REFUND_CODE", "SOCSO"}, {"MAX_REFUND", 350.0},
                                          {"STATUS", "A"}, {"TYPE", "D"}, {"IS_GROUP", "N"}, {"CATEGORY", "TP1"},
                                          {"DESCRIPTION", "SOCSO and EIS"}});
  fx.Fx.Run.Company.Insert("EMP_TAXREF", {{"EMPCODE", "E001"}, {"YEAR", "2024"}, {"PERIOD", "202401"},
                                          {"REFUND_CODE", "SOCSO"}, {"AMOUNT", 340.0}, {"APPROVAL", "Y"},
                                          {"STATUS", "A"}, {"IS_LOCK", 1}});
  fx.RunCycle("E001", "E", 5000);
  // The second run replaces the month's locked claim instead of adding another.
  fx.RunCycle("E001", "E", 5000);  // again: the month's locked claim is replaced
  const std::vector<test::TRecord> claims =
      fx.Fx.Run.Company.Rows("EMP_TAXREF", {{"EMPCODE", "E001"}, {"PERIOD", "202402"}});
  ASSERT_EQ(claims.size(), 1u);
  // 350.00 - 340.00 = 10.00, less than the month's SOCSO and EIS.
  EXPECT_EQ(claims[0]["AMOUNT"].AsCurrency(), Rm("10.00"));
  EXPECT_EQ(claims[0]["APPROVAL"].AsString(), "Y");
  EXPECT_EQ(claims[0]["REFERENCE"].AsString(), "System Auto-transfer From Modify Record");
  EXPECT_EQ(fx.Record("E001", "202402", "N")["F_LP1"].AsCurrency(), Rm("10.00"));
}

TEST(TaxSteps, SocsoReliefWithoutTheYearsCodeStopsTheEmployee) {
  TTaxFixture fx(1, {{"PCB_BY_FORMULA", "T"}, {"IS_SOCSO_PCB", "T"}});
  fx.AddTaxpayer("E001");
  try {
    fx.RunCycle("E001", "E", 5000);
    FAIL() << "no stop";
  } catch (const ETaxError& error) {
    // The company option is on, but the year has no SOCSO code in PCBREF_TBL, so the cycle stops.
    EXPECT_STREQ(error.what(), "TP1 Socso payment is not found.");
  }
}

TEST(TaxSteps, CompanyWithoutSocsoReliefNeverStopsOnTheSocsoClaim) {
  TTaxFixture fx;
  fx.AddTaxpayer("E001");
  engine::TTrxEng& e = fx.Engine();
  fx.Fx.LoadEmployee("E001", "E");
  // With IS_SOCSO_PCB off, the missing SOCSO code is never looked for.
  EXPECT_NO_THROW(e.Steps.Tp1SocsoRelief(e));
}

// Field handles are bound once, when the steps are installed, and every one
// names a field of its table.
TEST(TaxSteps, HandlesNameFieldsOfTheirTables) {
  TTaxFixture fx;
  engine::TTrxEng& e = fx.Engine();
  for (const engine::TFieldHandle& handle : e.FieldHandles()) {
    SCOPED_TRACE(handle.Table() + "." + handle.Field());
    // Both the table and its field must be found in the company table definitions.
    const platform::db::TTableDef* table = db::FindCompanyTable(handle.Table());
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->FindField(handle.Field()), nullptr);
  }
}

}  // namespace
}  // namespace payrun::statutory
