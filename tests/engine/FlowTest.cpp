/*
 * Drives the engine through TEngineFixture, whose steps are trace doubles. Most tests compare the
 * space-separated list of step names that one calculation calls with the flow expected for its
 * cycle, run mode and employee data. The string constants name groups of steps in trace order, and
 * Join builds the expected text from them. Other tests check the status set by PrepareEmployee,
 * the values written to the P_HTRX header, the error messages the engine collects, failure on a
 * missing step, the resetting of per-employee state, the CYCLE register, and that the engine's
 * bound fields exist in the table definitions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EngineFixture.h"
#include "db/Tables.h"
#include "engine/core/EngineSteps.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun;
using engine::TTrxEng;
using platform::rtl::Currency;
using test::Date;
using test::TEngineFixture;

namespace {

// The steps of the flow in groups, as the trace shows them.
const std::string Prepare =
    "LoadPayGroupDates LoadPayTypeHours LoadWorkDays LoadPayGroupHours CheckProgressionAge LoadSalaries "
    "LoadEmployeeRates LoadStatutoryCategories LoadChildRelief HasFormulaLines";
// HasFormulaLines appears both here and at the end of Prepare, because the trace records each call
// of that step.
const std::string Lines =
    "TransferRecurringItems HasFormulaLines TransferShift RecalculateAllowanceLines OtBaseOfAllowances TransferRestDay "
    "TransferOvertime OtBaseOfNplItems TransferNplDays TransferNplHours TransferAbsence";
// A second pass starts at RecalculateAllowanceLines; the recurring-item and shift transfers are
// not repeated.
const std::string SecondPassLines =
    "RecalculateAllowanceLines OtBaseOfAllowances TransferRestDay TransferOvertime OtBaseOfNplItems "
    "TransferNplDays TransferNplHours TransferAbsence";
const std::string Totals = "TotalDeductions TotalNpl TotalAllowances WriteLineTotals AdjustSocsoWage";
const std::string EndMonth =
    "GatherEarlierCycles CalcEpf CalcForeignLevy CalcHrdLevy CalcSocso CalcEis Tp1Relief CalcTax CalcBaitulmal";
// A mid-month cycle drops CalcForeignLevy, and without an end-month header it also drops
// CalcHrdLevy.
const std::string MidMonthWithEndHeader =
    "GatherEarlierCycles CalcEpf CalcHrdLevy CalcSocso CalcEis Tp1Relief CalcTax CalcBaitulmal";
const std::string MidMonthAlone = "GatherEarlierCycles CalcEpf CalcSocso CalcEis Tp1Relief CalcTax CalcBaitulmal";
const std::string Tail = "WriteStatutoryAmounts WriteFinalTotals CarryNegativeNett SplitPayment WriteYtd";
// Used when a formula pass follows, so CarryNegativeNett runs only in the final pass.
const std::string TailWithoutCarry = "WriteStatutoryAmounts WriteFinalTotals SplitPayment WriteYtd";

// Empty parts are skipped so that no double spaces appear.
std::string Join(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& p : parts)
    if (!p.empty()) text += (text.empty() ? "" : " ") + p;
  return text;
}

TEST(EngineFlow, StepsRunInTheOrderOfTheCycle) {
  struct TCase {
    const char* Name;
    std::string Cycle;
    test::TFieldValues Employee;
    bool EndHeader;
    std::string Expected;
  };
  // Weekly cycle "1" follows the end-of-month flow. A mid-month employee who left on the 10th,
  // before the mid date of the 15th, also gets it. "S" runs the mid-month-with-end-header
  // statutory steps even without that header. Bonus runs only the two allowance-line steps.
  // Commission and an unknown cycle skip the statutory group. An empty SOCSO class adds
  // Tp1SocsoRelief before Tp1Relief.
  const TCase cases[] = {
      {"end of month", "E", {}, false, Join({Prepare, Lines, Totals, EndMonth, Tail})},
      {"weekly cycle 1", "1", {}, false, Join({Prepare, Lines, Totals, EndMonth, Tail})},
      {"mid-month, left in the first half",
       "M",
       {{"TERMINATION_DATE", Date(2024, 3, 10)}, {"LAST_PAYMENT_DATE", Date(2024, 3, 10)}},
       false,
       Join({Prepare, Lines, Totals, EndMonth, Tail})},
      {"mid-month with an end-month header", "M", {}, true,
       Join({Prepare, Lines, Totals, MidMonthWithEndHeader, Tail})},
      {"mid-month without an end-month header", "M", {}, false, Join({Prepare, Lines, Totals, MidMonthAlone, Tail})},
      {"special", "S", {}, false, Join({Prepare, Lines, Totals, MidMonthWithEndHeader, Tail})},
      {"bonus", "B", {}, false,
       Join({Prepare, "RecalculateAllowanceLines OtBaseOfAllowances", Totals, MidMonthWithEndHeader, Tail})},
      {"commission", "C", {}, false, Join({Prepare, Lines, Totals, Tail})},
      {"unknown cycle", "X", {}, false, Join({Prepare, Lines, Totals, Tail})},
      {"no SOCSO or EIS class",
       "E",
       {{"SOCSO_CLASS", ""}, {"EIS_CLASS", "5"}},
       false,
       Join({Prepare, Lines, Totals,
             "GatherEarlierCycles CalcEpf CalcForeignLevy CalcHrdLevy CalcSocso CalcEis Tp1SocsoRelief Tp1Relief "
             "CalcTax CalcBaitulmal",
             Tail})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new fixture per case, so no rows or trace carry over between cases.
    TEngineFixture fx;
    fx.AddEmployee("E1", c.Employee);
    fx.AddHeader("E1", c.Cycle);
    // The end-month header is added alongside the cycle's own header.
    if (c.EndHeader) fx.AddHeader("E1", "E");
    EXPECT_EQ(fx.Calculate("E1", c.Cycle), c.Expected);
  }
}

TEST(EngineFlow, TheFormulaPassRunsInEveryRunModeAndCarriesTheNegativeNettOnce) {
  struct TCase {
    const char* Name;
    const char* Cycle;
    bool Batch, FormulaLines;
    int OtAdjustState;
    std::string Expected;
  };
  // When there are formula lines or the OT adjustment state is 2, the first pass ends with
  // TailWithoutCarry and a second pass follows. Batch mode does not change the sequence; without
  // either condition there is a single pass with the full Tail.
  const std::string firstPass = Join({Prepare, Lines, Totals, EndMonth});
  const std::string secondPass =
      Join({"EvaluateUserFormulas AdvanceFormula", SecondPassLines, Totals, EndMonth, Tail});
  // A bonus run's formula pass values the bonus lines and feeds them into
  // the wage bases exactly as its first pass does.
  const std::string bonusLines = "RecalculateAllowanceLines OtBaseOfAllowances";
  const std::string bonusFirstPass = Join({Prepare, bonusLines, Totals, MidMonthWithEndHeader});
  const std::string bonusSecondPass =
      Join({"EvaluateUserFormulas AdvanceFormula", bonusLines, Totals, MidMonthWithEndHeader, Tail});
  const TCase cases[] = {
      {"batch with formula lines", "E", true, true, 0, Join({firstPass, TailWithoutCarry, secondPass})},
      {"batch with the OT adjustment", "E", true, false, 2, Join({firstPass, TailWithoutCarry, secondPass})},
      {"batch without either", "E", true, false, 0, Join({firstPass, Tail})},
      {"not batch, formula lines", "E", false, true, 0, Join({firstPass, TailWithoutCarry, secondPass})},
      {"not batch, the OT adjustment", "E", false, false, 2, Join({firstPass, TailWithoutCarry, secondPass})},
      {"not batch, neither", "E", false, false, 0, Join({firstPass, Tail})},
      {"bonus run with formula lines", "B", false, true, 0,
       Join({bonusFirstPass, TailWithoutCarry, bonusSecondPass})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEngineFixture fx;
    fx.AddEmployee("E1");
    fx.AddHeader("E1", c.Cycle);
    fx.FormulaLines = c.FormulaLines;
    const int state = c.OtAdjustState;
    // The state is set from inside TransferRecurringItems, the first step of Lines, so it is in
    // place when the first pass ends.
    fx.Doubles["TransferRecurringItems"] = [state](TTrxEng& e) { e.FOtAdjustState = static_cast<std::int16_t>(state); };
    // Engine() builds the engine here, so the flag is set before Calculate reuses the same engine.
    fx.Engine().FBatchMode = c.Batch;
    EXPECT_EQ(fx.Calculate("E1", c.Cycle), c.Expected);
  }
}

TEST(EngineFlow, ANewJoinerWithoutAHeaderGetsOneAndOthersAreLeftAlone) {
  TEngineFixture fx;
  fx.AddEmployee("JOIN", {{"HIRED_DATE", Date(2024, 3, 15)}, {"PAY_TYPE", "S"}});
  fx.AddEmployee("LATE", {{"HIRED_DATE", Date(2024, 4, 2)}});
  fx.AddEmployee("GONE", {{"TERMINATION_DATE", Date(2024, 1, 31)}});

  // Removing the last word of Prepare drops HasFormulaLines. An employee hired after the period,
  // or one who left before it, stops at that point.
  EXPECT_EQ(fx.Calculate("LATE", "E"), Join({Prepare.substr(0, Prepare.rfind(' '))}));
  EXPECT_EQ(fx.Calculate("GONE", "E"), Join({Prepare.substr(0, Prepare.rfind(' '))}));
  // Neither of the two skipped employees got a header.
  EXPECT_EQ(fx.Run.Company.Count("P_HTRX"), 0);

  const std::string joiner = fx.Calculate("JOIN", "E");
  // Only the trace up to the first HasFormulaLines is compared; for a joiner without a header it
  // contains the extra transfer steps and ComputeBasic.
  EXPECT_EQ(joiner.substr(0, joiner.find(" HasFormulaLines")),
            Join({Prepare.substr(0, Prepare.rfind(' ')),
                  "TransferRecurringItems TransferServicePointLine TransferClaims ComputeBasic"}));
  const auto headers = fx.Run.Company.Rows("P_HTRX", {{"EMPCODE", "JOIN"}});
  ASSERT_EQ(headers.size(), 1u);
  // The header's BASIC comes from the ComputeBasic double, which returns 1234.
  EXPECT_EQ(headers[0]["BASIC"].AsCurrency(), Currency::FromInt(1234));
  EXPECT_EQ(headers[0]["CYCLE"].AsString(), "E");
}

TEST(EngineFlow, EmploymentStatusFollowsTheDatesOfThePeriod) {
  struct TCase {
    const char* Cycle;
    test::TFieldValues Employee;
    const char* Status;
  };
  // Traced against the period of 1–31 March with mid date 15th. Cycle M with hire on the 15th
  // gives C and hire on the 16th gives NA. Cycle E with hire on the 16th gives C, and hire on 1
  // April gives NA. Termination on the 1st or 15th gives M, on the 16th gives N, and on 20
  // February gives T, or NT if the last payment falls in March. An empty hire date gives N.
  const TCase cases[] = {
      {"E", {}, "N"},
      {"M", {{"HIRED_DATE", Date(2024, 3, 15)}}, "C"},
      {"M", {{"HIRED_DATE", Date(2024, 3, 16)}}, "NA"},
      {"E", {{"HIRED_DATE", Date(2024, 3, 16)}}, "C"},
      {"E", {{"HIRED_DATE", Date(2024, 4, 1)}}, "NA"},
      {"E", {{"HIRED_DATE", Date(2024, 3, 1)}}, "C"},
      {"E", {{"TERMINATION_DATE", Date(2024, 3, 1)}}, "M"},
      {"E", {{"TERMINATION_DATE", Date(2024, 3, 15)}}, "M"},
      {"E", {{"TERMINATION_DATE", Date(2024, 3, 16)}}, "N"},
      {"E", {{"TERMINATION_DATE", Date(2024, 2, 20)}}, "T"},
      {"E", {{"TERMINATION_DATE", Date(2024, 2, 20)}, {"LAST_PAYMENT_DATE", Date(2024, 3, 5)}}, "NT"},
      {"E",
       {{"IS_SEMI_MTH", "T"}, {"TERMINATION_DATE", Date(2024, 3, 10)}, {"LAST_PAYMENT_DATE", Date(2024, 3, 20)}},
       "NT"},
      {"M",
       {{"IS_SEMI_MTH", "T"}, {"TERMINATION_DATE", Date(2024, 3, 10)}, {"LAST_PAYMENT_DATE", Date(2024, 3, 20)}},
       "M"},
      {"E", {{"IS_SEMI_MTH", "T"}, {"TERMINATION_DATE", Date(2024, 3, 10)}}, "M"},
      {"E", {{"HIRED_DATE", platform::rtl::Variant()}}, "N"},
  };
  int n = 0;
  TEngineFixture fx;
  // Every employee is added before Engine() creates the run context, because its datasets read a
  // snapshot of the rows.
  for (const TCase& c : cases) fx.AddEmployee("S" + std::to_string(++n), c.Employee);
  TTrxEng& e = fx.Engine();
  n = 0;
  for (const TCase& c : cases) {
    const std::string emp = "S" + std::to_string(++n);
    SCOPED_TRACE(emp);
    ASSERT_TRUE(e.Cat().qryEmp.Locate("EMP_NO", {platform::rtl::Variant(emp)}));
    e.FCycle = c.Cycle;
    e.FEmpNo = emp;
    // Only preparation runs, so EmployeeStatus shows what PrepareEmployee alone decides.
    engine::PrepareEmployee(e);
    EXPECT_EQ(engine::EmployeeStatus(e), c.Status);
  }
}

// CalcSocso sets negative SOCSO and PCB amounts, which the write double stores. E2's commission
// flow skips CalcSocso but still writes, so its zeros show that E1's amounts were cleared between
// employees.
TEST(EngineFlow, ACommissionEmployeeAfterAnEndMonthOneShowsNoStatutoryFigures) {
  TEngineFixture fx;
  fx.AddEmployee("E1");
  fx.AddEmployee("E2");
  fx.AddHeader("E1", "E");
  fx.AddHeader("E2", "C");
  fx.Doubles["CalcSocso"] = [](TTrxEng& e) {
    e.FSocsoEe = Currency::FromInt(-15);
    e.FPcb = Currency::FromInt(-50);
  };
  fx.Doubles["WriteStatutoryAmounts"] = [](TTrxEng& e) {
    e.Cat().tblEmpHtrx.FieldByName("SOCSO").SetAsCurrency(e.FSocsoEe);
    e.Cat().tblEmpHtrx.FieldByName("PCB").SetAsCurrency(e.FPcb);
  };
  fx.Calculate("E1", "E");
  fx.Calculate("E2", "C");
  EXPECT_EQ(fx.Run.Company.Value("P_HTRX", "SOCSO", {{"EMPCODE", "E1"}}).AsCurrency(), Currency::FromInt(-15));
  EXPECT_EQ(fx.Run.Company.Value("P_HTRX", "SOCSO", {{"EMPCODE", "E2"}}).AsCurrency(), Currency());
  EXPECT_EQ(fx.Run.Company.Value("P_HTRX", "PCB", {{"EMPCODE", "E2"}}).AsCurrency(), Currency());
}

TEST(EngineFlow, MidMonthLevyLandsOnTheEndMonthHeaderAndNotTheForeignLevy) {
  TEngineFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "M");
  fx.AddHeader("E1", "E");
  fx.Doubles["CalcHrdLevy"] = [](TTrxEng& e) { e.FHrdLevy = Currency::FromDouble(12.345); };
  fx.Calculate("E1", "M");
  // 12.345 is rounded to 12.35 and lands in SDF of the E header, not of the M header being
  // calculated.
  EXPECT_EQ(fx.Run.Company.Value("P_HTRX", "SDF", {{"CYCLE", "E"}}).AsCurrency(), Currency::FromDouble(12.35));
  // FWL of the mid-month header stays zero, because the mid-month flow has no foreign-levy step.
  EXPECT_EQ(fx.Run.Company.Value("P_HTRX", "FWL", {{"CYCLE", "M"}}).AsCurrency(), Currency());
}

TEST(EngineFlow, TheHeaderGetsRoundedRatesAndNoEmptyMoneyField) {
  TEngineFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  fx.Doubles["LoadEmployeeRates"] = [](TTrxEng& e) {
    e.FDailyRate = Currency::FromDouble(115.3846);
    e.FHourlyRate = Currency::FromDouble(14.4231);
  };
  fx.Calculate("E1", "E");
  const auto header = fx.Run.Company.Rows("P_HTRX", {{"EMPCODE", "E1"}});
  ASSERT_EQ(header.size(), 1u);
  // 115.3846 becomes 115.38 and 14.4231 becomes 14.42, that is, two decimals.
  EXPECT_EQ(header[0]["DAILY_RATE"].AsCurrency(), Currency::FromDouble(115.38));
  EXPECT_EQ(header[0]["HOURLY_RATE"].AsCurrency(), Currency::FromDouble(14.42));
  // GROSS_WAGE is written as zero rather than left null, while NVC below stays null.
  EXPECT_FALSE(header[0]["GROSS_WAGE"].IsNull());
  EXPECT_EQ(header[0]["GROSS_WAGE"].AsCurrency(), Currency());
  EXPECT_TRUE(header[0]["NVC"].IsNull());
}

TEST(EngineFlow, DivisorsTheRateFormulasNeedAreReportedExactly) {
  TEngineFixture fx;
  // Work code W for 2024 has the value 0.
  fx.Run.Company.Insert("YRCODE", {{"YRCODE", "2024"}, {"CODE", "W"}, {"VALUE", 0.0}});
  fx.AddEmployee("E1", {{"NPLRATE_FMLR_CODE", "6"}, {"DAYRATE_FMLR_CODE", "2"}});
  fx.AddEmployee("E2", {{"DAYRATE_FMLR_CODE", "A"}, {"IS_CP22A_OLD", "W"}});
  fx.AddEmployee("E3", {{"DAYRATE_FMLR_CODE", "A"}});
  fx.AddEmployee("E4", {{"DAYRATE_FMLR_CODE", "6"}, {"HRS_WORK_PERYEAR", 2496.0}});
  for (const char* emp : {"E1", "E2", "E3", "E4"}) fx.AddHeader(emp, "E");
  for (const char* emp : {"E1", "E2", "E3", "E4"}) fx.Calculate(emp, "E");
  std::vector<std::string> messages;
  for (const auto& entry : fx.Engine().Errors()) messages.push_back(entry.Message);
  // E1's codes 6 and 2 each need a divisor that is not set. For E2, code A reads work code W,
  // whose value is 0. For E3, code A finds no work code at all. E4 has its hours and yields no
  // message. The messages follow the order of calculation.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Employee# E1 - Hours Work/Yr is undefined.",
                          "Employee# E1 - Days Work/Wk is undefined.",
                          "Employee# E2 - Year 2024 work code : W is undefined.",
                          "Employee# E3 - Year 2024 work code is undefined.",
                      }));
}

TEST(EngineFlow, AStepNotBuiltFailsTheEmployeeNamingTheStep) {
  TEngineFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  TTrxEng& e = fx.Engine();
  // Cleared after Engine() installs the trace doubles, so nothing replaces the empty step.
  e.Steps.CalcEis = nullptr;
  try {
    fx.Calculate("E1", "E");
    FAIL() << "the calculation went on without its EIS step";
  } catch (const engine::EStepNotAvailable& error) {
    EXPECT_EQ(error.Step(), "CalcEis");
    // The message names both the employee and the step.
    EXPECT_EQ(std::string(error.what()),
              "Employee# E1 - The pay step CalcEis is not available in this build of the pay-run library yet; "
              "the employee was not paid.");
  }
}

TEST(EngineFlow, BadEmployeeDataIsNamedAndNothingOfThePreviousEmployeeRemains) {
  TEngineFixture fx;
  fx.AddEmployee("E1", {{"PAY_TYPE", "D"}});
  fx.AddEmployee("E2", {{"PAY_TYPE", ""}});
  fx.AddEmployee("E3", {{"PAY_GROUP", "NOPE"}});
  for (const char* emp : {"E1", "E2", "E3"}) fx.AddHeader(emp, "E");
  // The real pay-group step is not built yet; this one finds PG1 only.
  fx.Doubles["LoadPayGroupDates"] = [](TTrxEng& e) {
    // Any pay group other than PG1 leaves the start date unset.
    if (e.FPayGroup == "PG1") e.FPayGroupStart = platform::rtl::EncodeDate(2024, 3, 1);
  };
  // The February YTD row supplies E1's previous OT wage of 250.
  fx.Run.Company.Insert("YTDEMPL", {{"EMPCODE", "E1"}, {"PERIOD", "202402"}, {"CYCLE", "E"}, {"OTWAGE", 250.0}});
  fx.Calculate("E1", "E");
  TTrxEng& e = fx.Engine();
  EXPECT_EQ(e.FPrevOtWage, Currency::FromInt(250));
  EXPECT_THROW(
      {
        try {
          fx.Calculate("E2", "E");
        } catch (const platform::rtl::EPayrunError& error) {
          // The message is checked here, then rethrown so that EXPECT_THROW sees the exception
          // type.
          EXPECT_EQ(std::string(error.what()), "Employee# E2 - Pay type is empty; the employee was not calculated.");
          throw;
        }
      },
      platform::rtl::EPayrunError);
  fx.Calculate("E3", "E");
  // Zero means the double set nothing for NOPE, and nothing carried over from E1.
  EXPECT_EQ(e.FPayGroupStart, 0) << "the previous employee's pay-group dates do not carry over";
  EXPECT_EQ(e.FPrevOtWage, Currency());
}

TEST(EngineFlow, TheCycleRegisterIsRefreshedOrAppended) {
  TEngineFixture fx;
  fx.Run.Company.Insert("CYCLE", {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"DEDUCT_FUND", "F"}, {"FLAG", "Q"}});
  TTrxEng& e = fx.Engine();
  e.FCycle = "E";
  e.FDeductFund = true;
  // An existing E row is updated: DEDUCT_FUND becomes "T" from FDeductFund, and the empty
  // FCycleFlag leaves FLAG as it was. The call returns true because the row existed.
  EXPECT_TRUE(engine::RegisterCycle(e));
  EXPECT_EQ(fx.Run.Company.Value("CYCLE", "DEDUCT_FUND", {{"CYCLE", "E"}}).AsString(), "T");
  EXPECT_EQ(fx.Run.Company.Value("CYCLE", "FLAG", {{"CYCLE", "E"}}).AsString(), "Q") << "an empty flag leaves it";

  e.FCycle = "B";
  e.FCycleFlag = "C";
  // Without "APPEND" a missing cycle adds no row and returns false.
  EXPECT_FALSE(engine::RegisterCycle(e));
  EXPECT_EQ(fx.Run.Company.Count("CYCLE", {{"CYCLE", "B"}}), 0);
  // With "APPEND" the missing row is inserted carrying FCycleFlag, but the call still returns
  // false. The next call finds the row and returns true without adding a second one.
  EXPECT_FALSE(engine::RegisterCycle(e, "APPEND"));
  EXPECT_EQ(fx.Run.Company.Value("CYCLE", "FLAG", {{"CYCLE", "B"}}).AsString(), "C");
  EXPECT_TRUE(engine::RegisterCycle(e, "APPEND"));
  EXPECT_EQ(fx.Run.Company.Count("CYCLE"), 2);
}

}  // namespace

namespace {

TEST(EngineFlow, EveryBoundFieldExistsInTheTableDefinitions) {
  TEngineFixture fx;
  fx.AddEmployee("E1");
  fx.AddHeader("E1", "E");
  fx.Calculate("E1", "E");
  const auto& handles = fx.Engine().FieldHandles();
  // A non-empty list ensures the loop below checks something.
  ASSERT_FALSE(handles.empty());
  for (const engine::TFieldHandle& handle : handles) {
    const platform::db::TTableDef* table = db::FindCompanyTable(handle.Table());
    ASSERT_NE(table, nullptr) << handle.Table();
    const bool found = std::any_of(table->Fields.begin(), table->Fields.end(), [&](const auto& field) {
      // Fields are matched without regard to case, as in the table definitions.
      return platform::rtl::SameText(field.Name, handle.Field());
    });
    EXPECT_TRUE(found) << handle.Table() << "." << handle.Field();
  }
}

}  // namespace
