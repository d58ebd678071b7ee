/*
 * Tests of the payroll engine's run state over a run fixture: per-year tax constants, run options
 * read from the year's PAYPARA1 record, mid-month deduction flags, the buffered error list and the
 * per-employee reset. Each test inserts its rows into the fixture's company database first and
 * only then asks for the engine. The engine is built once, on first use, and dropped in TearDown.
 * Reads that depend on the year need PositionYear before them, so that PAYPARA1 sits on that
 * year's record and the engine knows whether a record was found.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/RunFixture.h"
#include "engine/core/TrxEng.h"
#include "platform/db/Table.h"

using payrun::engine::TTrxEng;
using payrun::platform::rtl::Currency;
using payrun::platform::rtl::Variant;
using payrun::test::TFieldValues;
using payrun::test::TRunFixture;

namespace {

// An engine over a bound catalogue of a run for March 2024.
class EngineState : public ::testing::Test {
 protected:
  // Built lazily so a test can insert rows before the engine exists; the year argument counts only
  // on the first call, and later calls return the same engine.
  TTrxEng& Engine(int year = 2024) {
    if (!FEngine) FEngine = std::make_unique<TTrxEng>(fx.DataModule(), fx.BoundPayMod(), year);
    return *FEngine;
  }
  // Positions PAYPARA1 on `year` as the per-employee set-up does.
  void PositionYear(TTrxEng& e, const std::string& year) {
    // FindKey's result, true only when a record for the year exists, becomes the engine's
    // year-parameters flag, and the table's cursor stays on that record for the reads that follow.
    e.SetHasYearParameters(e.Cat().tblPayPara1.FindKey({Variant(year)}));
  }
  // Destroys the engine at the end of each test, so no engine outlives the test that built it.
  void TearDown() override { FEngine.reset(); }

  TRunFixture fx;
  std::unique_ptr<TTrxEng> FEngine;
};

TEST_F(EngineState, TaxYearConstantsFollowTheYearTable) {
  struct TCase {
    int Year;
    int Limit, Above, CapMonth, CapYear;
  };
  // Each row is the year, then the expected table limit, rate above, monthly cap and yearly cap;
  // for 2000 all four are expected to be zero.
  const TCase cases[] = {
      {2000, 0, 0, 0, 0},           {2001, 16000, 29, 416, 5000}, {2002, 22600, 28, 416, 5000},
      {2003, 22600, 28, 416, 5000}, {2004, 21000, 28, 416, 5000}, {2005, 21000, 28, 416, 5000},
      {2006, 21000, 28, 500, 6000}, {2008, 21000, 28, 500, 6000}, {2009, 21000, 27, 500, 6000},
      {2010, 21000, 26, 500, 6000}, {2018, 21000, 26, 500, 6000}, {2019, 21000, 26, 500, 4000},
      {2026, 21000, 26, 500, 4000},
  };
  TTrxEng& e = Engine();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Year);
    // The same engine is reused across years, so each call must overwrite all four constants
    // rather than keep the previous year's values.
    e.SetTaxYearConstants(c.Year);
    EXPECT_EQ(e.FTaxTableLimit, Currency::FromInt(c.Limit));
    EXPECT_EQ(e.FTaxRateAbove, Currency::FromInt(c.Above));
    EXPECT_EQ(e.FReliefCapMonth, Currency::FromInt(c.CapMonth));
    EXPECT_EQ(e.FReliefCapYear, Currency::FromInt(c.CapYear));
  }
}

TEST_F(EngineState, RunOptionsComeFromTheYearsRecordAndNeverFromAnotherYear) {
  const TFieldValues options = {{"HIRE_TERMINATE_PRORATE", "A"}, {"PREMIUM", 1.5}, {"EPF_NO_ROUND", "T"},
                                {"IS_SOCSO_PCB", "t"},           {"VOL_ROUND_METHOD", "RES"},
                                {"NO_MTH_SALARY", 13.0},         {"USER_DEFINE_DAY", 26.0},
                                {"CODE5", "6"},                  {"HIRE_TRMT_FLATDAY", "1"},
                                {"SDF_MAX", 500.0},              {"SDF", 0.01}};
  TFieldValues y2023 = options;
  // YEAR goes in front of the options so that the row is keyed on 2023.
  y2023.insert(y2023.begin(), {"YEAR", "2023"});
  fx.Company.Insert("PAYPARA1", y2023);
  TTrxEng& e = Engine();

  PositionYear(e, "2023");
  e.LoadRunOptions();
  e.LoadLevyAndFlatDay();
  EXPECT_EQ(e.FProrateFormula, "A");
  EXPECT_EQ(e.FPremium, "1.5");
  EXPECT_TRUE(e.FEpfNoRound);
  // The row holds a lower-case "t", which must read as off.
  EXPECT_FALSE(e.FSocsoPcb) << "a flag is on for exactly \"T\"";
  EXPECT_TRUE(e.FVolRoundRes);
  EXPECT_EQ(e.FMonthsSalary, 13.0);
  EXPECT_EQ(e.FUserDefineDay, 26.0);
  // CODE5 "6" gives six decimals for the overtime rate and a matching format string, while the
  // no-pay rate keeps two decimals.
  EXPECT_EQ(e.FOtRateDecimals, 6);
  EXPECT_EQ(e.FOtRateFormat, "0.000000");
  EXPECT_EQ(e.FNplRateDecimals, 2);
  EXPECT_EQ(e.FNplRateFormat, "0.00");
  EXPECT_EQ(e.FFlatDayDecimals, 2);
  EXPECT_EQ(e.FSdfMax, Currency::FromInt(500));

  // 2024 has no record: every option is empty, false or 0 again.
  PositionYear(e, "2024");
  // Reloading with the cursor on a missing year must replace 2023's values; decimals fall back to
  // 2 for overtime and 4 for flat days.
  e.LoadRunOptions();
  e.LoadLevyAndFlatDay();
  EXPECT_EQ(e.FProrateFormula, "");
  EXPECT_EQ(e.FPremium, "");
  EXPECT_FALSE(e.FEpfNoRound);
  EXPECT_FALSE(e.FVolRoundRes);
  EXPECT_EQ(e.FMonthsSalary, 0.0);
  EXPECT_EQ(e.FUserDefineDay, 0.0);
  EXPECT_EQ(e.FOtRateDecimals, 2);
  EXPECT_EQ(e.FFlatDayDecimals, 4);
  EXPECT_EQ(e.FSdfMax, Currency());
}

TEST_F(EngineState, AFieldTheDatabaseLacksReadsAsEmpty) {
  fx.Company.Insert("PAYPARA1", {{"YEAR", "2024"}, {"PREMIUM", 1.5}, {"EPF_NO_ROUND", "T"}});
  // The column is dropped after the row is written, so the engine reads a record that lacks this
  // field.
  fx.Company.Connection().Execute("ALTER TABLE PAYPARA1 DROP COLUMN EPF_NO_ROUND");
  TTrxEng& e = Engine();
  PositionYear(e, "2024");
  // Checks that the record itself is found, so the false flag below comes from the missing field
  // and not from a missing year.
  ASSERT_TRUE(e.HasYearParameters());
  e.LoadRunOptions();
  EXPECT_EQ(e.FPremium, "1.5");
  EXPECT_FALSE(e.FEpfNoRound);
}

TEST_F(EngineState, MidMonthDeductionTakesTheEmployeeValueUnlessItIsDefaultOrEmpty) {
  struct TCase {
    const char* Employee;
    const char* Company;
    bool Deducted;
  };
  // An employee value of "D" or empty defers to the company, "T" turns deduction on whatever the
  // company says, and "F" or any other value turns it off; the company side is on only for "T".
  const TCase cases[] = {
      {"D", "T", true},  {"D", "F", false}, {"", "T", true},  {"", "", false},
      {"T", "F", true},  {"T", "", true},   {"F", "T", false}, {"X", "T", false},
  };
  fx.Company.Insert("PAYPARA1", {{"YEAR", "2024"}});
  int n = 0;
  for (const TCase& c : cases) {
    // Employees are E1, E2, ... in case order, matching the Locate calls below.
    const std::string emp = "E" + std::to_string(++n);
    fx.Company.Insert("EMPLOYEE", {{"EMP_NO", emp},
                                  {"IS_MID_DEDUCT_EPF", c.Employee},
                                  {"IS_MID_DEDUCT_SOCSO", c.Employee},
                                  {"IS_MID_DEDUCT_EIS", c.Employee}});
  }
  TTrxEng& e = Engine();
  auto& employees = e.Cat().qryEmp;
  // The engine's employee query is replaced with an unfiltered select of all employees, so each
  // inserted one can be located.
  employees.SQL().Clear();
  employees.SQL().Add("SELECT * FROM EMPLOYEE ORDER BY EMP_NO");
  employees.SetOnFilterRecord(nullptr);
  employees.Open();
  auto& para = e.Cat().tblPayPara1;
  n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("employee '") + c.Employee + "' company '" + c.Company + "'");
    ASSERT_TRUE(employees.Locate("EMP_NO", {Variant("E" + std::to_string(++n))}));
    // Each case rewrites the company flags on the 2024 row and then positions the table on it
    // again, so the engine reads the values just posted.
    ASSERT_TRUE(para.FindKey({Variant("2024")}));
    para.Edit();
    para.FieldByName("DEDUCT_MID_CPF").SetAsString(c.Company);
    para.FieldByName("DEDUCT_MID_SOCSO").SetAsString(c.Company);
    para.FieldByName("DEDUCT_MID_EIS").SetAsString(c.Company);
    para.Post();
    PositionYear(e, "2024");
    EXPECT_EQ(e.MidMonthEpf(), c.Deducted);
    EXPECT_EQ(e.MidMonthSocso(), c.Deducted);
    EXPECT_EQ(e.MidMonthEis(), c.Deducted);
  }
}

TEST_F(EngineState, ErrorListKeepsOrderAndTheLogHoldsEachDistinctMessageOnce) {
  TTrxEng& e = Engine();
  // 300 copies of one message and two others give 302 list entries but only three distinct
  // messages.
  for (int i = 0; i < 300; ++i) e.LogError("Employee# E1 - Hours Work/Yr is undefined.");
  e.LogError("Employee# E2 - Days Work/Wk is undefined.");
  e.LogError("Employee# E3 - Year 2024 work code is undefined.", 1);
  ASSERT_EQ(e.Errors().size(), 302u);
  EXPECT_EQ(e.ErrorCount(), 302);
  // Ids grow in logging order.
  EXPECT_LT(e.Errors()[0].Id, e.Errors()[1].Id);
  EXPECT_EQ(fx.Company.Count("ERRORLOG"), 0) << "nothing is written before the flush";

  // FlushErrors writes each distinct message once, under the user ADMIN, and then empties the
  // list.
  e.FlushErrors();
  EXPECT_TRUE(e.Errors().empty());
  const auto rows = fx.Company.Rows("ERRORLOG", {{"USERID", "ADMIN"}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["MSG"].AsString(), "Employee# E1 - Hours Work/Yr is undefined.");
  // The third row is the message that was logged with error type 1.
  EXPECT_EQ(rows[2]["ErrorType"].AsInteger(), 1);

  // The same messages in a later flush add nothing.
  e.LogError("Employee# E2 - Days Work/Wk is undefined.");
  e.FlushErrors();
  // A message already in the log is not written again, so the count stays at three.
  EXPECT_EQ(fx.Company.Count("ERRORLOG"), 3);
}

TEST_F(EngineState, ResettingTheEmployeeLeavesNothingOfThePrevious) {
  TTrxEng& e = Engine();
  e.FPayGroupStart = 45000;
  e.FWorkCodeDays = 26;
  e.FPrevOtWage = Currency::FromInt(100);
  e.FSocsoEe = Currency::FromInt(-10);
  e.FEarlierSocsoWage = 2000;
  e.FGross = Currency::FromInt(3000);
  e.FEmpNo = "E1";
  // Per-employee totals and counts go back to zero or an empty Currency, while the employee number
  // belongs to the run context and is kept.
  e.ResetEmployee();
  EXPECT_EQ(e.FPayGroupStart, 0);
  EXPECT_EQ(e.FWorkCodeDays, 0);
  EXPECT_EQ(e.FPrevOtWage, Currency());
  EXPECT_EQ(e.FSocsoEe, Currency());
  EXPECT_EQ(e.FEarlierSocsoWage, 0);
  EXPECT_EQ(e.FGross, Currency());
  EXPECT_EQ(e.FEmpNo, "E1") << "the run context stays";
}

}  // namespace
