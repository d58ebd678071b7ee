/*
 * Tests the wage totals. It first checks the pure rules that classify allowance and deduction
 * lines and form the gross and nett. It then runs full calculations of one employee through the
 * real totals, split and year-to-date steps. TTotalsFixture enters the lines of a worked example
 * and replaces two engine steps with lambdas: one sets the allowance total, the other writes fixed
 * statutory figures and then calls the optional Statutory hook so a test can override them.
 * Results are read from the P_HTRX header and the YTDEMPL record. The last tests check that every
 * bound field resolves and that the no-pay total is known when the allowance totals run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/TotalsSteps.h"
#include "engine/WageTotals.h"

using namespace payrun;
using engine::TTrxEng;
using platform::rtl::Currency;
using test::TEngineFixture;

namespace {

Currency M(double value) { return Currency::FromDouble(value); }

TEST(WageTotalsRules, GrossAndNettOfTheWorkedExample) {
  // Basic 3000, allowances 500 with an "@$" allowance of 100, deductions
  // -250 with a "$" deduction of -50, no-pay -100.
  engine::TDeductionTotals lines;
  // "DED" -200 and "$DED" -50 make a TotalDeduction of -250, and "PCB" -80 goes to TaxLines.
  // NonGrossAdjust is -150: the "$DED" -50 plus the "@$ALW" 100 negated. "@NPL" counts in none of
  // the three.
  for (const auto& [code, amount] : std::vector<std::pair<std::string, double>>{
           {"ALW", 400}, {"@$ALW", 100}, {"DED", -200}, {"$DED", -50}, {"PCB", -80}, {"@NPL", -100}})
    engine::CountDeductionLine(code, M(amount), lines);
  EXPECT_EQ(lines.TotalDeduction, M(-250));
  EXPECT_EQ(lines.TaxLines, M(-80));
  EXPECT_EQ(lines.NonGrossAdjust, M(-150));

  // Gross = 3000 basic - 150 adjustment - 100 no-pay + 500 allowances = 3250.
  const Currency gross =
      engine::GrossWage({M(3000), lines.NonGrossAdjust, M(-100), {}, {}, {}, M(500), {}});
  EXPECT_EQ(gross, M(3250));
  // 3250 - 330 - 250 - 14.75 - 5.90 - 80 = 2569.35. The expected nett of 2719.35 is 150 higher, so
  // the -150 adjustment taken off the gross is added back here.
  const Currency nett = engine::NettWage(
      {gross, M(-330), {}, lines.TotalDeduction, M(-14.75), M(-5.90), lines.TaxLines, lines.NonGrossAdjust});
  EXPECT_EQ(nett, M(2719.35));
}

TEST(WageTotalsRules, WhereALineCounts) {
  struct TCase {
    const char* Code;
    double Amount;
    double Deduction, Tax, Adjust;
  };
  // A "$" deduction counts as both deduction and adjustment. A negative "@$" line becomes a plain
  // deduction with no adjustment, "CP39" counts as a tax line like "PCB", and a zero amount counts
  // nowhere.
  const TCase cases[] = {
      {"DED", -10, -10, 0, 0},   {"$DED", -10, -10, 0, -10}, {"@NPL", -10, 0, 0, 0},  {"PCB", -10, 0, -10, 0},
      {"CP39", 10, 0, 10, 0},    {"@$ALW", 10, 0, 0, -10},   {"ALW", 10, 0, 0, 0},    {"DED", 0, 0, 0, 0},
      {"@$ALW", -10, -10, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Code) + " " + std::to_string(c.Amount));
    engine::TDeductionTotals t;
    engine::CountDeductionLine(c.Code, M(c.Amount), t);
    EXPECT_EQ(t.TotalDeduction, M(c.Deduction));
    EXPECT_EQ(t.TaxLines, M(c.Tax));
    EXPECT_EQ(t.NonGrossAdjust, M(c.Adjust));
  }
  using K = engine::TAllowanceKind;
  // "BONUS" in any letter case is a bonus in the gross with flag 1 and an ordinary allowance with
  // flag 2. Tax codes and negative amounts are no allowance at all.
  EXPECT_EQ(engine::AllowanceKindOf("BONUS", M(100), 1), K::BonusInGross);
  EXPECT_EQ(engine::AllowanceKindOf("bonus", M(100), 1), K::BonusInGross);
  EXPECT_EQ(engine::AllowanceKindOf("BONUS", M(100), 2), K::Allowance);
  EXPECT_EQ(engine::AllowanceKindOf("CP39", M(100), 0), K::None);
  EXPECT_EQ(engine::AllowanceKindOf("PCB", M(100), 0), K::None);
  EXPECT_EQ(engine::AllowanceKindOf("ALW", M(-100), 0), K::None);
}

// An employee of the worked example, calculated with the real totals,
// split and year-to-date steps; the statutory figures come from doubles.
class TTotalsFixture : public TEngineFixture {
 public:
  TTotalsFixture() {
    AddEmployee("E1");
    AddHeader("E1", "E", 3000.0);
    // Every code of the example is defined for 2024 with IS_PCB_FREQ 1, the same value that
    // AllowanceKindOf takes as a bonus in the gross above.
    for (const char* code : {"ALW", "@$ALW", "DED", "$DED", "PCB", "@NPL", "BONUS"})
      Run.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", code}, {"YEAR", "2024"}, {"IS_PCB_FREQ", 1}});
    Line("ALW", 400);
    Line("@$ALW", 100);
    Line("DED", -200);
    Line("$DED", -50);
    Line("PCB", -80);
    Line("@NPL", -100);
    // The allowance totals belong to the item steps.
    Doubles["TotalAllowances"] = [](TTrxEng& e) { e.FTotalAllowance = 500; };
    // Captures this so that a Statutory hook set after construction is read when the step runs.
    // The fixed figures are written first, so the hook can override them.
    Doubles["CalcBaitulmal"] = [this](TTrxEng& e) {
      e.FEpfEe = M(-330);
      e.FEpfEr = M(390);
      e.FSocsoEe = M(-14.75);
      e.FSocsoEr = M(51.65);
      e.FEisEe = M(-5.90);
      e.FEisEr = M(5.90);
      e.FPcb = M(80);
      if (Statutory) Statutory(e);
    };
  }
  // no distinguishes several lines of the same code.
  void Line(const std::string& code, double amount, int no = 1) {
    Run.Company.Insert("P_DTRXAW", {{"PERIOD", "202403"},
                                    {"CYCLE", "E"},
                                    {"EMPCODE", "E1"},
                                    {"ALLW_DED_CODE", code},
                                    {"NO", no},
                                    {"AMOUNT", amount}});
  }
  TTrxEng& Real() {
    TTrxEng& e = Engine();
    engine::InstallTotalsSteps(e);
    return e;
  }
  double Header(const char* field) { return Run.Company.Value("P_HTRX", field, {{"EMPCODE", "E1"}}).AsDouble(); }
  double Ytd(const char* field) { return Run.Company.Value("YTDEMPL", field, {{"EMPCODE", "E1"}}).AsDouble(); }
  std::string YtdText(const char* field) {
    return Run.Company.Value("YTDEMPL", field, {{"EMPCODE", "E1"}}).AsString();
  }
  // An optional hook, empty by default, that runs after the fixed statutory figures.
  std::function<void(TTrxEng&)> Statutory;
};

TEST(WageTotalsSteps, TheHeaderOfTheWorkedExample) {
  TTotalsFixture fx;
  fx.Real();
  fx.Calculate("E1", "E");
  struct TField {
    const char* Name;
    double Value;
  };
  // TOTAL_CPF 720 = 330 + 390 by size, TOTAL_SOCSO 66.40 = 14.75 + 51.65 and TOTAL_EIS 11.80 =
  // 5.90 + 5.90. NPL_AMT is 0 because there are no day lines, while TOTAL_NPL holds the @NPL -100.
  // With no accounts, the whole nett goes to the bank.
  const TField expected[] = {
      {"BASIC", 3000},        {"TOTAL_ALLOWANCE", 500}, {"TOTAL_DEDUCTION", -250}, {"TOTAL_NPL", -100},
      {"NPL_AMT", 0},         {"GROSS_WAGE", 3250},     {"NETT_WAGE", 2719.35},    {"CPFEMPEE", -330},
      {"CPFEMPER", 390},      {"SOCSO", -14.75},        {"ERSOCSO", 51.65},        {"EIS", -5.90},
      {"TOTAL_CPF", 720},     {"TOTAL_SOCSO", 66.40},   {"TOTAL_EIS", 11.80},      {"PCB", 80},
      {"BANKAMT", 2719.35},   {"CASHAMT", 0},           {"CHEQAMT", 0},
  };
  for (const TField& f : expected) {
    SCOPED_TRACE(f.Name);
    EXPECT_NEAR(fx.Header(f.Name), f.Value, 1e-9);
  }
  // The record of the cycle, created by the split and completed.
  EXPECT_EQ(fx.YtdText("GRP_C_SHIFT"), "0");
  EXPECT_NEAR(fx.Ytd("GROSSWAGE"), 3250, 1e-9);
  EXPECT_NEAR(fx.Ytd("EMPLOYEECPF"), -330, 1e-9);
  EXPECT_NEAR(fx.Ytd("EMPLOYERCPF"), 390, 1e-9);
  EXPECT_NEAR(fx.Ytd("PCB"), 80, 1e-9);
}

// The gross adds the two stored values to the example: 3250 + 12.3456 + 12.35.
TEST(WageTotalsSteps, ShiftKeepsFourDecimalsAndOvertimeTwo) {
  TTotalsFixture fx;
  fx.Doubles["TotalAllowances"] = [](TTrxEng& e) {
    e.FTotalAllowance = 500;
    e.FShiftAmount = 12.3456;
    e.FOtAmount = 12.3456;
  };
  fx.Real();
  fx.Calculate("E1", "E");
  EXPECT_NEAR(fx.Header("SHIFTAMT"), 12.3456, 1e-9);
  EXPECT_NEAR(fx.Header("OTAMT"), 12.35, 1e-9);
  // The gross takes the header values as written (3274.6956), then is
  // written to 2 decimals.
  EXPECT_NEAR(fx.Header("GROSS_WAGE"), 3274.70, 1e-9);
}

// With FWL set on the header, CPF_WAGE is written as 0 although FEpfWage is 3000, while PCB_WAGE
// keeps the 3000.
TEST(WageTotalsSteps, ALevyOnTheHeaderClearsTheEpfWage) {
  TTotalsFixture fx;
  fx.Statutory = [](TTrxEng& e) {
    e.Cat().tblEmpHtrx.FieldByName("FWL").SetAsCurrency(M(34));
    e.FEpfWage = M(3000);
  };
  fx.Real();
  fx.Calculate("E1", "E");
  EXPECT_EQ(fx.Header("CPF_WAGE"), 0.0);
  EXPECT_NEAR(fx.Header("PCB_WAGE"), 3000, 1e-9);
}

TEST(WageTotalsSteps, ABonusInGrossIsNotAnAllowance) {
  TTotalsFixture fx;
  // BONUS 1000 is defined with the in-gross flag, so it raises the gross to 3250 + 1000 = 4250.
  fx.Line("BONUS", 1000);
  fx.Real();
  fx.Calculate("E1", "E");
  // Re-totalled from the lines: 400 + 100, the bonus in the gross only.
  EXPECT_NEAR(fx.Header("TOTAL_ALLOWANCE"), 500, 1e-9);
  EXPECT_NEAR(fx.Header("GROSS_WAGE"), 4250, 1e-9);
}

// XDED has no ALLOWNCE row. It is logged once, with error type 1, and still counts: -250 - 20 =
// -270.
TEST(WageTotalsSteps, AnUndefinedCodeIsLoggedOnceAndStillCounts) {
  TTotalsFixture fx;
  fx.Line("XDED", -20);
  fx.Real();
  fx.Calculate("E1", "E");
  EXPECT_NEAR(fx.Header("TOTAL_DEDUCTION"), -270, 1e-9);
  int logged = 0;
  for (const auto& error : fx.Engine().Errors())
    if (error.Message == "Employee# E1 - Undefined allowance/deduction: XDED. Period: 202403") {
      ++logged;
      EXPECT_EQ(error.ErrorType, 1);
    }
  EXPECT_EQ(logged, 1);
}

// CPFOWWAGE is rounded to 2 decimals and is kept only when the EPF wage is nonzero. SDFWAGE and
// PCBRELIEF are rounded to 2 (9.005 gives 9.01), SOCSO_WAGE and HRD are stored unrounded, and the
// header's PAYDAY lands in WORKDAY.
TEST(YearToDateSteps, FieldsAndTheirRounding) {
  struct TCase {
    const char* Name;
    double EpfWage;
    double CpfOwWage;
  };
  const TCase cases[] = {{"an EPF wage keeps the ordinary wage", 3000, 1234.57}, {"no EPF wage, no ordinary wage", 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTotalsFixture fx;
    fx.Statutory = [&c](TTrxEng& e) {
      e.Cat().tblEmpHtrx.FieldByName("PAYDAY").SetAsFloat(21.5);
      e.FEpfWage = M(c.EpfWage);
      e.FEpfOrdinaryWage = M(1234.5678);
      e.FSocsoWage = 1234.5678;
      e.FSdfWage = M(1234.5678);
      e.FPcbRelief = M(9.005);
      e.FHrdLevy = M(12.3456);
    };
    fx.Real();
    fx.Calculate("E1", "E");
    EXPECT_NEAR(fx.Ytd("CPFOWWAGE"), c.CpfOwWage, 1e-9);
    EXPECT_NEAR(fx.Ytd("WORKDAY"), 21.5, 1e-9);
    EXPECT_NEAR(fx.Ytd("SOCSO_WAGE"), 1234.5678, 1e-9);  // not rounded
    EXPECT_NEAR(fx.Ytd("SDFWAGE"), 1234.57, 1e-9);
    EXPECT_NEAR(fx.Ytd("PCBRELIEF"), 9.01, 1e-9);
    EXPECT_NEAR(fx.Ytd("HRD"), 12.3456, 1e-9);
    // Exactly one record exists after the run, so the year-to-date step fills in the existing
    // record rather than inserting a second.
    EXPECT_EQ(fx.Run.Company.Count("YTDEMPL", {{"EMPCODE", "E1"}}), 1);
  }
}

// The engine's statutory fields still hold E1's figures when E2 is calculated. E2's record must
// show 0 for each of them, so the year-to-date step must not carry over the previous employee's
// values.
TEST(YearToDateSteps, TheRecordNeverKeepsAnotherEmployeesFigures) {
  TTotalsFixture fx;
  fx.AddEmployee("E2");
  fx.AddHeader("E2", "C", 1000.0);
  fx.Real();
  fx.Calculate("E1", "E");
  fx.Calculate("E2", "C");  // a cycle without statutory steps
  auto ytd = [&](const char* field) {
    return fx.Run.Company.Value("YTDEMPL", field, {{"EMPCODE", "E2"}}).AsDouble();
  };
  for (const char* field : {"EMPLOYEECPF", "EMPLOYERCPF", "SOCSO_EE", "EIS", "PCB", "PCBRELIEF"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(ytd(field), 0.0);
  }
}

}  // namespace

namespace {

// After a full run, every field handle bound on an open dataset must resolve. const_cast is needed
// because FieldHandles yields const handles while Find is non-const.
TEST(TotalsStepsInstall, EveryBoundFieldExists) {
  TTotalsFixture fx;
  fx.Real();
  fx.Calculate("E1", "E");  // every dataset open as in a run
  for (const engine::TFieldHandle& handle : fx.Engine().FieldHandles()) {
    SCOPED_TRACE(handle.Table() + "." + handle.Field());
    // Queries other steps open only when they run are not checked here.
    if (!handle.DataSet().Active()) continue;
    EXPECT_NE(const_cast<engine::TFieldHandle&>(handle).Find(), nullptr);
  }
}

TEST(TotalsStepsInstall, TheNoPayTotalReachesTheAllowanceTotals) {
  // The allowance totals add this run's no-pay to the wage bases, so the
  // first calculation with no-pay already lowers the EPF wage.
  TTotalsFixture fx;
  // Starts at 1, so a lambda that never runs leaves a value the check rejects. The expected -100
  // is the @NPL line's amount.
  double seen = 1;
  fx.Doubles["TotalAllowances"] = [&seen](TTrxEng& e) {
    seen = e.FTotalNpl;
    e.FTotalAllowance = 500;
  };
  fx.Real();
  fx.Calculate("E1", "E");
  EXPECT_NEAR(seen, -100, 1e-9);
}

}  // namespace
