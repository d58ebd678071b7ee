#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllowanceLinesFixture.h"

using namespace payrun;
using engine::TTrxEng;
using platform::rtl::Currency;
using platform::rtl::Variant;
using test::TAllowanceFixture;

namespace {

// Runs the allowance-line steps inside a real engine through TAllowanceFixture. Each test seeds a
// company, calculates one employee and checks line amounts in P_DTRXAW, header fields in P_HTRX,
// engine fields and what the fixture's doubles recorded. The groups cover totals by sign and
// special code, clearing of computed lines, the formula pass, the OT adjustment, recurring amounts
// in the fixed rates, leave and prorated lines, tax exemptions, and codes with a quote. Tests that
// need a fresh start per case build a new fixture inside the loop.
Currency M(double v) { return Currency::FromDouble(v); }

// Must match the engine's logged text exactly, since Logged compares whole messages. The period is
// always 202403 here.
const std::string Undefined(const std::string& emp, const std::string& code) {
  return "Employee# " + emp + " - Undefined allowance/deduction: " + code + ". Period: 202403";
}

// ---- Totals ---------------------------------------------------------------------

TEST(AllowanceTotals, SignsAndSpecialCodes) {
  struct TCase {
    const char* Name;
    const char* Code;
    double Amount;
    double Allowance, Deduction, NonGross, TaxLines, BonusInGross;
    bool Logged;
  };
  // Notable rows: "$DED" at -200 is a deduction and also -200 in NonGross, while "@$ALW" at 300 is
  // an allowance but -300 in NonGross. PCB and CP39 reach TaxLines only, and @NPL reaches no total
  // in either direction. BONUS1 (frequency 1) goes to BonusInGross instead of Allowance, while
  // BONUS2 (frequency 2) is an allowance. NOPE has no ALLOWNCE row, yet still counts as a
  // deduction and is logged.
  const TCase cases[] = {
      {"allowance", "ALW", 100, 100, 0, 0, 0, 0, false},
      {"deduction", "DED", -100, 0, -100, 0, 0, 0, false},
      {"kept out of the bases, paid", "ABS", 100, 100, 0, 0, 0, 0, false},
      {"kept out of the bases, deducted", "ABS", -100, 0, 0, 0, 0, 0, false},
      {"missing from the code table", "NOPE", -50, 0, -50, 0, 0, 0, true},
      {"taken off the gross", "$DED", -200, 0, -200, -200, 0, 0, false},
      {"paid outside the gross", "@$ALW", 300, 300, 0, -300, 0, 0, false},
      {"no-pay deduction", "@NPL", -120, 0, 0, 0, 0, 0, false},
      {"no-pay refund", "@NPL", 50, 0, 0, 0, 0, 0, false},
      {"tax", "PCB", -80, 0, 0, 0, -80, 0, false},
      {"tax instalment paid back", "CP39", 30, 0, 0, 0, 30, 0, false},
      {"bonus as additional remuneration", "BONUS1", 1000, 0, 0, 0, 0, 1000, false},
      {"bonus paid as an allowance", "BONUS2", 1000, 1000, 0, 0, 0, 0, false},
      {"null amount", "ALW", 0, 0, 0, 0, 0, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new fixture per case, so no line, code or logged error of one case reaches the next.
    TAllowanceFixture fx;
    fx.AddEmployee("E1");
    fx.AddHeader("E1", "E");
    for (const char* code : {"ALW", "DED", "$DED", "@$ALW", "@NPL", "PCB", "CP39"}) fx.AddCode(code);
    // ABS is both kept out of the bases and taxable. The PcbWage check below stays at 3000, so the
    // keep-out flag wins.
    fx.AddCode("ABS", {{"IS_ABSENT", "X"}, {"IS_PCB", "T"}});
    fx.AddCode("BONUS1", {{"IS_PCB_FREQ", 1}});
    fx.AddCode("BONUS2", {{"IS_PCB_FREQ", 2}});
    // The "null amount" case stores a null Variant and expects it to count as zero everywhere.
    fx.AddLine("E1", "E", c.Code, std::string(c.Name) == "null amount" ? Variant() : Variant(c.Amount));
    fx.Calculate("E1", "E");
    TTrxEng& e = fx.Engine();
    EXPECT_DOUBLE_EQ(e.FTotalAllowance, c.Allowance);
    EXPECT_DOUBLE_EQ(e.FTotalDeduction, c.Deduction);
    EXPECT_EQ(e.FNonGrossAdjust, M(c.NonGross));
    EXPECT_EQ(e.FTaxLines, M(c.TaxLines));
    EXPECT_EQ(e.FPcbFreqBonus, M(c.BonusInGross));
    EXPECT_DOUBLE_EQ(fx.Header("E1", "E", "TOTAL_ALLOWANCE"), c.Allowance);
    EXPECT_EQ(fx.Logged(Undefined("E1", c.Code)), c.Logged ? 1 : 0);
    // The code kept out of the bases feeds none, whatever its flags.
    EXPECT_EQ(e.FPcbWage, M(3000));
  }
}

TEST(AllowanceTotals, TheNoPayOfThisCalculationEntersTheWageBases) {
  TAllowanceFixture fx;
  fx.AddEmployee("E1");
  // The header still shows the no-pay of the last run.
  fx.AddHeader("E1", "E", 3000, {{"TOTAL_NPL", -500.0}});
  // This calculation's no-pay is -100, while the header still holds -500 from an earlier run.
  // Every wage base must use -100: 3000 - 100 = 2900.
  fx.Doubles["TotalNpl"] = [](TTrxEng& e) { e.FTotalNpl = -100; };
  fx.Calculate("E1", "E");
  TTrxEng& e = fx.Engine();
  for (Currency base : {e.FPcbWage, e.FEpfWage, e.FEpfOrdinaryWage, e.FVolWage, e.FVolOrdinaryWage, e.FSdfWage})
    EXPECT_EQ(base, M(2900));
  // SOCSO and EIS wages are doubles, so they are checked apart from the Currency bases.
  EXPECT_DOUBLE_EQ(e.FSocsoWage, 2900);
  EXPECT_DOUBLE_EQ(e.FEisWage, 2900);
  EXPECT_DOUBLE_EQ(fx.Header("E1", "E", "PCB_WAGE"), 2900);
}

TEST(AllowanceTotals, ACodeKeptOutOfTheBasesCountsTheSameInBothAllowanceTotals) {
  TAllowanceFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  fx.AddCode("ABS", {{"IS_ABSENT", "X"}});
  fx.AddCode("ALW");
  fx.AddLine("E1", "E", "ABS", 100.0);
  fx.AddLine("E1", "E", "ALW", 50.0);
  // The final totals re-total the allowances after the statutory steps.
  fx.Calculate("E1", "E");
  // ABS 100 plus ALW 50 gives 150 in the re-totalled header. The gross is 3000 + 150 = 3150.
  EXPECT_DOUBLE_EQ(fx.Header("E1", "E", "TOTAL_ALLOWANCE"), 150);
  EXPECT_DOUBLE_EQ(fx.Header("E1", "E", "GROSS_WAGE"), 3150);
}

TEST(AllowanceTotals, AnUndefinedCodeIsLoggedOncePerLineAndCalculation) {
  TAllowanceFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  fx.AddCode("FORM", {{"FORMULA_CODE", "F1"}});
  fx.FormulaValues["FORM"] = "10";
  // Two lines of one undefined code, and a formula line: the totals run in
  // both passes and again in the final totals of each.
  fx.AddLine("E1", "E", "NOPE", -20.0, 1);
  fx.AddLine("E1", "E", "NOPE", -30.0, 2);
  // FORM makes the formula pass run, so the totals are computed more than once in one calculation.
  // The log must still hold one message per NOPE line.
  fx.AddLine("E1", "E", "FORM", 0.0);
  fx.Calculate("E1", "E");
  EXPECT_EQ(fx.Logged(Undefined("E1", "NOPE")), 2);
  // Undefined lines still count: -20 + -30 = -50.
  EXPECT_DOUBLE_EQ(fx.Header("E1", "E", "TOTAL_DEDUCTION"), -50);
  // The next calculation of the employee reports them again.
  fx.Calculate("E1", "E");
  EXPECT_EQ(fx.Logged(Undefined("E1", "NOPE")), 4);
}

// ---- Clearing computed lines ------------------------------------------------------

TEST(AllowanceLines, ClearingZeroesTheLinesTheEngineComputes) {
  TAllowanceFixture fx(test::TFieldValues{{"AUDIT", "T"}});
  // U1 has NK_NO and the fund codes MOSQ and CDAC, while U2 has MOSQ only. Both get -12 on each of
  // five codes and 70 of ALW.
  fx.AddEmployee("U1", {{"NK_NO", "T"}, {"RFUND_CODE1", "MOSQ"}, {"RFUND_CODE2", "CDAC"}});
  fx.AddEmployee("U2", {{"RFUND_CODE1", "MOSQ"}});
  fx.AddCode("UNION");
  fx.AddCode("ADJU");
  fx.AddCode("MOSQ");
  fx.AddCode("SINDA");
  fx.AddCode("CDAC");
  fx.AddCode("ALW");
  Variant v(-12.0);
  for (const char* emp : {"U1", "U2"}) {
    fx.AddHeader(emp, "E");
    for (const char* code : {"UNION", "ADJU", "MOSQ", "SINDA", "CDAC"}) fx.AddLine(emp, "E", code, v);
    fx.AddLine(emp, "E", "ALW", 70.0);
  }
  // U1 has an advance line, so its formula pass runs; U2 has none.
  fx.Run.Company.Insert("ADVANCE", {{"ALLW_DED_CODE", "ADV"}});
  fx.AddLine("U1", "E", "ADV", 500.0);
  fx.FormulaValues["ADV"] = "-400";
  fx.Calculate("U1", "E");
  fx.Calculate("U2", "E");
  struct TCase {
    const char* Emp;
    const char* Code;
    double Amount;
  };
  // Results: for U1, UNION, ADJU, MOSQ and CDAC are zeroed, SINDA keeps -12, ALW keeps 70 and ADV
  // takes the formula's -400. For U2, only ADJU is zeroed, while UNION and MOSQ keep -12.
  const TCase cases[] = {
      {"U1", "UNION", 0},   {"U1", "ADJU", 0},   {"U1", "MOSQ", 0},   {"U1", "CDAC", 0},
      {"U1", "SINDA", -12}, {"U1", "ALW", 70},   {"U1", "ADV", -400}, {"U2", "UNION", -12},
      {"U2", "ADJU", 0},    {"U2", "MOSQ", -12}, {"U2", "ALW", 70},
  };
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(fx.Amount(c.Emp, "E", c.Code), c.Amount) << c.Emp << " " << c.Code;
  // Only U1's advance line is evaluated, and U2 runs no formula at all.
  EXPECT_EQ(fx.Evaluated, (std::vector<std::string>{"ADVANCE:ADV@U1"}));
}

TEST(AllowanceLines, LastMonthsNegativeNettIsBroughtInOnceInItsCycle) {
  struct TCase {
    const char* Name;
    const char* PayMonthly;
    bool Audit;
    double MidMonth, EndMonth;
  };
  // A -300 record for March lands at month end (cycle E) when IS_PAY_MONTHLY is "T" and mid-month
  // (cycle M) when it is "F". Without AUDIT it lands nowhere.
  const TCase cases[] = {
      {"paid at month end", "T", true, 0, -300},
      {"paid mid-month", "F", true, -300, 0},
      {"without audit", "T", false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAllowanceFixture fx(test::TFieldValues{{"AUDIT", c.Audit ? "T" : "F"}});
    fx.AddEmployee("E1");
    fx.AddHeader("E1", "M", 1500);
    fx.AddHeader("E1", "E", 1500);
    fx.AddCode("ADJU");
    fx.AddRecord("E1", "ADJU", -300, c.PayMonthly,
                 {{"START_MTH", 3}, {"START_YEAR", 2024}, {"END_MTH", 3}, {"END_YEAR", 2024}});
    // A record of the month before is not this month's.
    fx.AddRecord("E1", "ADJU", -999, c.PayMonthly,
                 {{"START_MTH", 2}, {"START_YEAR", 2024}, {"END_MTH", 2}, {"END_YEAR", 2024}});
    fx.Calculate("E1", "M");
    fx.Calculate("E1", "E");
    // Calculated again: still one line, not a second one.
    fx.Calculate("E1", "E");
    EXPECT_DOUBLE_EQ(fx.Amount("E1", "M", "ADJU"), c.MidMonth);
    EXPECT_DOUBLE_EQ(fx.Amount("E1", "E", "ADJU"), c.EndMonth);
    // After recalculating cycle E there is at most one ADJU line in it.
    EXPECT_LE(fx.Run.Company.Count("P_DTRXAW", {{"ALLW_DED_CODE", "ADJU"}, {"CYCLE", "E"}}), 1);
    EXPECT_DOUBLE_EQ(fx.Header("E1", "E", "TOTAL_DEDUCTION"), c.EndMonth);
    EXPECT_DOUBLE_EQ(fx.Header("E1", "M", "TOTAL_DEDUCTION"), c.MidMonth);
  }
}

// ---- The formula pass -------------------------------------------------------------

TEST(AllowanceLines, AFormulaLineIsPaidOutsideBatchRuns) {
  // Both batch and non-batch runs expect the same amounts and a single formula evaluation.
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "not batch");
    TAllowanceFixture fx;
    fx.AddEmployee("E1");
    fx.AddHeader("E1", "E");
    fx.AddCode("MEAL", {{"FORMULA_CODE", "F1"}, {"IS_PCB", "T"}});
    fx.AddCode("ALW");
    fx.AddLine("E1", "E", "MEAL", 99.0);
    fx.AddLine("E1", "E", "ALW", 100.0);
    // "250.005" rounds to 250.01 and replaces the line's 99. The total becomes 250.01 + 100 =
    // 350.01, and because MEAL is taxable, the PCB wage is 3000 + 250.01.
    fx.FormulaValues["MEAL"] = "250.005";
    fx.Calculate("E1", "E", batch);
    EXPECT_DOUBLE_EQ(fx.Amount("E1", "E", "MEAL"), 250.01);
    EXPECT_DOUBLE_EQ(fx.Header("E1", "E", "TOTAL_ALLOWANCE"), 350.01);
    EXPECT_DOUBLE_EQ(fx.Header("E1", "E", "PCB_WAGE"), 3250.01);
    EXPECT_EQ(fx.FormulaVariablesFilled, 1);
    EXPECT_EQ(fx.Evaluated, (std::vector<std::string>{":MEAL@E1"}));
  }
}

TEST(AllowanceLines, LeaveLinesAreNotFormulaLines) {
  TAllowanceFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  // %ANL has a formula code but is priced as a leave line: 45.678 is stored as 45.68 and it is
  // never evaluated.
  fx.AddCode("%ANL", {{"FORMULA_CODE", "F1"}});
  fx.AddCode("MEAL", {{"FORMULA_CODE", "F1"}});
  fx.AddLine("E1", "E", "%ANL", 0.0);
  fx.AddLine("E1", "E", "MEAL", 0.0);
  fx.FormulaValues["MEAL"] = "12";
  fx.LeaveAmount = 45.678;
  fx.Calculate("E1", "E");
  EXPECT_EQ(fx.Evaluated, (std::vector<std::string>{":MEAL@E1"}));
  EXPECT_DOUBLE_EQ(fx.Amount("E1", "E", "%ANL"), 45.68);
  EXPECT_DOUBLE_EQ(fx.Amount("E1", "E", "MEAL"), 12);
}

TEST(AllowanceLines, ABonusFormulaGetsItsTaxAndEpfBaseInTheBonusRun) {
  TAllowanceFixture fx;
  fx.AddEmployee("E1");
  // Basic is 0 in bonus cycle B, so every wage checked below equals the 1000 bonus.
  fx.AddHeader("E1", "B", 0);
  fx.AddCode("BONUS",
             {{"FORMULA_CODE", "F1"}, {"IS_PCB", "T"}, {"IS_PCB_FREQ", 1}, {"IS_FUND", "O"}, {"IS_BONUS", "T"}});
  fx.AddLine("E1", "B", "BONUS", 0.0);
  fx.FormulaValues["BONUS"] = "1000";
  fx.Calculate("E1", "B");
  TTrxEng& e = fx.Engine();
  EXPECT_DOUBLE_EQ(fx.Amount("E1", "B", "BONUS"), 1000);
  EXPECT_EQ(e.FPcbWage, M(1000));
  EXPECT_EQ(e.FPcbBonusWage, M(1000));
  EXPECT_EQ(e.FEpfBonusWage, M(1000));
  EXPECT_EQ(e.FBonusWage, M(1000));
  EXPECT_DOUBLE_EQ(fx.Header("E1", "B", "PCB_WAGE"), 1000);
  EXPECT_DOUBLE_EQ(fx.Header("E1", "B", "CPF_WAGE"), 1000);
  EXPECT_DOUBLE_EQ(fx.Header("E1", "B", "GROSS_WAGE"), 1000);
}

// ---- The OT adjustment ---------------------------------------------------------------

TEST(AllowanceLines, TheOtAdjustmentIsDueInItsCycle) {
  struct TCase {
    const char* Name;
    const char* PayMonthly;
    const char* Cycle;
    test::TFieldValues Term;
    double Amount;
  };
  // No term fields at all: the record is undated.
  const test::TFieldValues always = {};
  const test::TFieldValues march = {{"START_MTH", 3}, {"START_YEAR", 2024}, {"END_MTH", 3}, {"END_YEAR", 2024}};
  const test::TFieldValues april = {{"START_MTH", 4}, {"START_YEAR", 2024}, {"END_MTH", 5}, {"END_YEAR", 2024}};
  // An undated record is due only in its own cycle: month end (cycle E) for "T", mid-month (cycle
  // M) for "F". A March term is due in 202403, and an April–May term is not.
  const TCase cases[] = {
      {"undated, month end, cycle E", "T", "E", always, 40}, {"undated, month end, cycle M", "T", "M", always, 0},
      {"undated, mid-month, cycle M", "F", "M", always, 40}, {"dated in the period", "T", "E", march, 40},
      {"dated after the period", "T", "E", april, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAllowanceFixture fx;
    fx.AddEmployee("E1");
    fx.AddHeader("E1", c.Cycle);
    // The adjustment of 40 comes from the code's AMT. The record itself carries 0.
    fx.AddCode("@$OTADJU", {{"AMT", 40.0}});
    fx.AddRecord("E1", "@$OTADJU", 0, c.PayMonthly, c.Term);
    fx.Calculate("E1", c.Cycle);
    // Without a formula code, one calculation runs one pass.
    ASSERT_EQ(fx.Passes.size(), 1u);
    EXPECT_EQ(fx.Passes[0].OtAdjustment, M(c.Amount));
    // Never a line.
    EXPECT_EQ(fx.Run.Company.Count("P_DTRXAW"), 0);
  }
}

TEST(AllowanceLines, NothingOfThePreviousEmployeeCarriesOver) {
  TAllowanceFixture fx;
  for (const char* emp : {"E1", "E2"}) {
    fx.AddEmployee(emp);
    fx.AddHeader(emp, "E");
    fx.AddRecord(emp, "@$OTADJU", 0, "T");
    fx.AddLine(emp, "E", "NOPE", -5.0);
  }
  // The formula code adds a second pass. The first pass has no adjustment, and the second takes
  // the formula value.
  fx.AddCode("@$OTADJU", {{"FORMULA_CODE", "F1"}});
  // Different values per employee, so a value carried over from E1 would show up in E2's second
  // pass as 77.
  fx.FormulaValues["E1/@$OTADJU"] = "77";
  fx.FormulaValues["E2/@$OTADJU"] = "5";

  fx.Calculate("E1", "E");
  ASSERT_EQ(fx.Passes.size(), 2u);
  EXPECT_EQ(fx.Passes[0].OtAdjustment, Currency());
  EXPECT_EQ(fx.Passes[1].OtAdjustment, M(77));

  fx.Calculate("E2", "E");
  ASSERT_EQ(fx.Passes.size(), 2u);
  EXPECT_EQ(fx.Passes[0].OtAdjustment, Currency());
  EXPECT_EQ(fx.Passes[1].OtAdjustment, M(5));
  // Each NOPE line is logged once, under its own employee.
  EXPECT_EQ(fx.Logged(Undefined("E1", "NOPE")), 1);
  EXPECT_EQ(fx.Logged(Undefined("E2", "NOPE")), 1);
}

// ---- Recurring amounts in the rates ------------------------------------------------

TEST(AllowanceLines, TheFixedOtRateTakesTheMonthlyAmountOnceForTwoLinesOfACode) {
  // Fixed OT rate with TRAVEL prorated and a 400 monthly record. Two 150 lines give OT and
  // rest-day bases of 400, not 300.
  TAllowanceFixture fx(test::TFieldValues{{"IS_FIX_OT", "T"}});
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  fx.AddCode("TRAVEL", {{"IS_OT", "T"}, {"IS_RD", "T"}});
  fx.Run.Company.Insert("PPARA_PR", {{"PRORATE_CODE", "TRAVEL"}});
  fx.AddRecord("E1", "TRAVEL", 400, "T");
  fx.AddLine("E1", "E", "TRAVEL", 150.0, 1);
  fx.AddLine("E1", "E", "TRAVEL", 150.0, 2);
  fx.Calculate("E1", "E");
  ASSERT_EQ(fx.Passes.size(), 1u);
  EXPECT_EQ(fx.Passes[0].OtSum, M(400));
  EXPECT_EQ(fx.Passes[0].RdBase, M(400));
}

TEST(AllowanceLines, TheFullRecurringAmountOfACode) {
  struct TCase {
    const char* Name;
    bool Prorated;
    double RecordAmount;
    test::TFieldValues Term;
    const char* ServiceCode;
    double Expected;
  };
  const test::TFieldValues always = {};
  const test::TFieldValues ended = {{"EFFDATE", TAllowanceFixture::Date(2023, 1, 1)},
                                    {"ENDDATE", TAllowanceFixture::Date(2024, 2, 29)}};
  // The full amount replaces the line's 150 only when the code is prorated and a record is in
  // force with an amount. Failing that, the employee's service amount (275) is used when SVC is
  // their service code, and otherwise the line amount.
  const TCase cases[] = {
      {"not a prorated code: the line", false, 400, always, "", 150},
      {"prorated: the record in force", true, 400, always, "", 400},
      {"prorated, the record has ended: the line", true, 400, ended, "", 150},
      {"prorated, no amount: the line", true, 0, always, "", 150},
      {"prorated service code without amount: the service amount", true, 0, always, "SVC", 275},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAllowanceFixture fx(test::TFieldValues{{"IS_FIX_NPL", "T"}});
    // SERVICE_CODE is empty except in the last case, so TOTAL_SERVAMT 275 matters only there.
    fx.AddEmployee("E1", {{"SERVICE_CODE", c.ServiceCode}, {"TOTAL_SERVAMT", 275.0}});
    fx.AddHeader("E1", "E");
    fx.AddCode("SVC", {{"IS_NPL", "T"}});
    if (c.Prorated) fx.Run.Company.Insert("PPARA_PR", {{"PRORATE_CODE", "SVC"}});
    fx.AddRecord("E1", "SVC", c.RecordAmount, "T", c.Term);
    fx.AddLine("E1", "E", "SVC", 150.0, 1);
    fx.Calculate("E1", "E");
    ASSERT_EQ(fx.Passes.size(), 1u);
    EXPECT_EQ(fx.Passes[0].NplBase, M(c.Expected));
  }
}

TEST(AllowanceLines, AMidMonthOtRateCountsTheMonthEndAllowanceAndTheEndMonthOneTakesItOnce) {
  struct TCase {
    const char* Cycle;
    double OtSum, TopUp;
  };
  // The allowance is paid at month end (300) with a mid-month part (100).
  const TCase cases[] = {{"M", 100, 300}, {"E", 300, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cycle);
    // Two MEAL records, 100 mid-month ("F") and 300 month end ("T"). In cycle M the OT sum is the
    // 100 line with a 300 top-up, and in cycle E it is 300 with no top-up.
    TAllowanceFixture fx(test::TFieldValues{{"IS_MID_END", "T"}});
    fx.AddEmployee("E1");
    fx.AddHeader("E1", "M");
    fx.AddHeader("E1", "E");
    fx.AddCode("MEAL", {{"IS_OT", "T"}});
    fx.AddRecord("E1", "MEAL", 100, "F");
    fx.AddRecord("E1", "MEAL", 300, "T");
    fx.AddLine("E1", "M", "MEAL", 100.0, 1);
    fx.AddLine("E1", "E", "MEAL", 300.0, 2);
    fx.Calculate("E1", c.Cycle);
    ASSERT_EQ(fx.Passes.size(), 1u);
    EXPECT_EQ(fx.Passes[0].OtSum, M(c.OtSum));
    EXPECT_EQ(fx.Passes[0].TopUp, M(c.TopUp));
    EXPECT_EQ(fx.Engine().FOtTopUp, M(c.TopUp));
  }
}

// ---- Special lines ------------------------------------------------------------------

TEST(AllowanceLines, TheServiceAndDueProratedLinesArePriced) {
  TAllowanceFixture fx;
  fx.AddEmployee("E1", {{"SERVICE_CODE", "SVC"}});
  fx.AddHeader("E1", "E");
  for (const char* code : {"SVC", "PRO", "FPRO", "ALW"}) fx.AddCode(code);
  // FPRO2 has a formula code and, like PRO, is listed as prorated.
  fx.Run.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", "FPRO2"}, {"YEAR", "2024"}, {"FORMULA_CODE", "F"}});
  for (const char* code : {"PRO", "FPRO2"}) fx.Run.Company.Insert("PPARA_PR", {{"PRORATE_CODE", code}});
  fx.AddRecord("E1", "PRO", 500, "T");    // ID 1: due at month end
  fx.AddRecord("E1", "PRO", 500, "F");    // ID 2: mid-month only
  fx.AddRecord("E1", "PRO", 0, "T");      // ID 3: no amount
  fx.AddRecord("E1", "FPRO2", 500, "T");  // ID 4: a formula code
  fx.AddLine("E1", "E", "SVC", 10.0, 0);
  fx.AddLine("E1", "E", "PRO", 10.0, 1);
  fx.AddLine("E1", "E", "PRO", 10.0, 2);
  fx.AddLine("E1", "E", "PRO", 10.0, 3);
  fx.AddLine("E1", "E", "FPRO2", 10.0, 4);
  fx.AddLine("E1", "E", "ALW", 10.0, 1);
  // Only PRO NO 1 and the service line SVC/0 are priced. PRO NO 2 (mid-month only), PRO NO 3 (no
  // amount), FPRO2 (formula code) and ALW are not. The list repeats because the formula pass
  // prices them again.
  fx.Calculate("E1", "E");
  // The formula pass prices them again.
  EXPECT_EQ(fx.ProratedLinesPriced, (std::vector<std::string>{"PRO/1", "SVC/0", "PRO/1", "SVC/0"}));
}

TEST(AllowanceLines, ProtectedLinesOfTheProfilesAreLeftAlone) {
  for (const char* profile : {"YUL", "OTHER"}) {
    SCOPED_TRACE(profile);
    TAllowanceFixture fx;
    fx.AddEmployee("E1");
    fx.AddHeader("E1", "E");
    fx.AddCode("%ANL");
    // The NO -1 line is the one expected to be left alone under YUL, while the NO 1 line is always
    // priced.
    fx.AddLine("E1", "E", "%ANL", 5.0, -1);
    fx.AddLine("E1", "E", "%ANL", 5.0, 1);
    fx.LeaveAmount = 80;
    fx.Engine();
    host::LibraryValues().CustomerProfileCode = profile;
    fx.Calculate("E1", "E");
    // Under YUL one leave line is priced and NO -1 keeps 5. Under any other profile both are
    // priced and NO -1 becomes 80.
    EXPECT_EQ(fx.LeaveLinesPriced.size(), std::string(profile) == "YUL" ? 1u : 2u);
    EXPECT_DOUBLE_EQ(fx.Run.Company.Value("P_DTRXAW", "AMOUNT", {{"NO", -1}}).AsDouble(),
                     std::string(profile) == "YUL" ? 5 : 80);
    // The profile is library-wide, so it is cleared before the next iteration and later tests.
    host::LibraryValues().CustomerProfileCode.clear();
  }
}

// ---- Tax exemptions -------------------------------------------------------------------

TEST(AllowanceLines, TheExemptPartIsTakenOffTheTaxBases) {
  TAllowanceFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  // TRV is a regular taxable code with exemption TX1, while AWD is additional remuneration
  // (frequency 1) with TX2. The hook answers 200 each time it is asked.
  fx.AddCode("TRV", {{"IS_PCB", "T"}, {"TAX_EXEMPT_CODE", "TX1"}});
  fx.AddCode("AWD", {{"IS_PCB", "T"}, {"IS_PCB_FREQ", 1}, {"TAX_EXEMPT_CODE", "TX2"}});
  fx.AddLine("E1", "E", "TRV", 300.0);
  fx.AddLine("E1", "E", "AWD", 1000.0);
  fx.Exempt = M(200);
  fx.Calculate("E1", "E");
  TTrxEng& e = fx.Engine();
  // One ask per code, each with that line's full amount.
  ASSERT_EQ(fx.ExemptionsAsked.size(), 2u);
  EXPECT_EQ(fx.ExemptionsAsked[0].at("TX1"), M(300));
  EXPECT_EQ(fx.ExemptionsAsked[1].at("TX2"), M(1000));
  // 3000 + 300 + 1000 less both exempt parts.
  EXPECT_EQ(e.FPcbWage, M(3900));
  // Additional remuneration: 1000 - 200 = 800 for PCB bonus wage and 200 as its exempt part. Both
  // exempt parts make 400, so the PCB wage is 4300 - 400 = 3900.
  EXPECT_EQ(e.FPcbBonusWage, M(800));
  EXPECT_EQ(e.FAddPayExempt, M(200));
  EXPECT_DOUBLE_EQ(e.FTaxExempt, 400);
}

TEST(AllowanceLines, TheYearsExemptionsAreCappedByTheirMaximum) {
  TAllowanceFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  fx.AddCode("TRV", {{"IS_PCB", "T"}, {"TAX_EXEMPT_CODE", "TX1"}});
  // The year's TX1 exemptions are capped at 2400.
  fx.Run.Company.Insert("TAXEXMP_TBL",
                        {{"YEAR", "2024"}, {"TAX_EXEMPT_CODE", "TX1"}, {"MAX_EXEMPTION", 2400.0}, {"STATUS", "A"}});
  // January's 2000 line and this month's mid-month 200 line have already used 2200, leaving 200.
  fx.Run.Company.Insert("P_DTRXAW", {{"PERIOD", "202401"},
                                     {"CYCLE", "E"},
                                     {"EMPCODE", "E1"},
                                     {"ALLW_DED_CODE", "TRV"},
                                     {"NO", 1},
                                     {"AMOUNT", 2000.0}});
  fx.Run.Company.Insert("P_DTRXAW", {{"PERIOD", "202403"},
                                     {"CYCLE", "M"},
                                     {"EMPCODE", "E1"},
                                     {"ALLW_DED_CODE", "TRV"},
                                     {"NO", 1},
                                     {"AMOUNT", 200.0}});
  // The function is called directly, with employee, period and cycle set by hand, so no
  // calculation runs.
  TTrxEng& e = fx.Engine();
  e.FEmpNo = "E1";
  e.FPeriod = "202403";
  e.FCycle = "E";
  // 2,200 used by earlier months and the mid-month cycle, 500 this cycle.
  EXPECT_EQ(items::CapTaxExemptionsOfYear(e, {{"TX1", M(500)}}), M(200));
  // 100 fits within the 200 left and passes whole. Negative amounts and a code with no cap entry
  // give zero.
  EXPECT_EQ(items::CapTaxExemptionsOfYear(e, {{"TX1", M(100)}}), M(100));
  EXPECT_EQ(items::CapTaxExemptionsOfYear(e, {{"TX1", M(-100)}, {"NONE", M(50)}}), Currency());
}

// ---- Codes with a quote --------------------------------------------------------------

TEST(AllowanceLines, ACodeWithAQuoteIsFoundLikeAnyOther) {
  TAllowanceFixture fx(test::TFieldValues{{"IS_FIX_OT", "T"}});
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  // The quote appears in the code's flags, the prorate table, the record, the line and the formula
  // key. All must be found: OT sum 400 in the second pass, amount 150 and no undefined-code log.
  fx.AddCode("O'T", {{"IS_OT", "T"}, {"FORMULA_CODE", "F1"}});
  fx.Run.Company.Insert("PPARA_PR", {{"PRORATE_CODE", "O'T"}});
  fx.AddRecord("E1", "O'T", 400, "T");
  fx.AddLine("E1", "E", "O'T", 150.0, 1);
  fx.FormulaValues["O'T"] = "150";
  fx.Calculate("E1", "E");
  ASSERT_EQ(fx.Passes.size(), 2u);
  EXPECT_EQ(fx.Passes[1].OtSum, M(400));
  EXPECT_DOUBLE_EQ(fx.Amount("E1", "E", "O'T"), 150);
  EXPECT_EQ(fx.Logged(Undefined("E1", "O'T")), 0);
}

}  // namespace
