// The formula variables of the user's FORTRX row: one FORMULA row per
// source, the rows that cannot be carried out, and the leave year without
// a LEAVESET row.

#include <gtest/gtest.h>

#include <string>

#include "FormulaFixture.h"
#include "engine/core/TransactionScope.h"
#include "side/formula/FormulaRules.h"

namespace payrun::formula::testing {
namespace {

// Lines of every kind for E001 in the period and cycle "E", and headers of
// the mid-month and bonus cycles (no special cycle).
void AddPayOfThePeriod(TFormulaFixture& fx) {
  fx.AddHeader("E", {{"BASIC", 3000.0}, {"PAYDAY", 16.0}, {"DEPARTMENT", "SALES"}});
  fx.AddHeader("M", {{"PAYDAY", 15.0}});
  fx.AddHeader("B", {{"CPFEMPER", 130.0}, {"CPFEMPEE", -110.0}, {"TOTAL_CPF", 240.0}});
  fx.AddLine("BASIC", 2600.0, 1);
  fx.AddLine("BASIC", 400.0, 2);
  fx.AddLine("DED", -25.0, 1);
  auto line = [&](const char* table, const char* typeField, const char* type, test::TFieldValues more) {
    test::TFieldValues row = {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {typeField, type}};
    for (const auto& value : more) row.push_back(value);
    fx.Run.Company.Insert(table, row);
  };
  line("P_DTRXAS", "ABSENT_TYPE", "ABS-A", {{"FREQUENCY", 1.0}});
  line("P_DTRXAS", "ABSENT_TYPE", "ABS-B", {{"FREQUENCY", 2.0}});
  line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-C", {{"FREQUENCY", 1.0}, {"RATE", 100.0}});
  line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-L", {{"FREQUENCY", 2.5}, {"RATE", 95.5}});
  line("P_DTRXNH", "NPL_HOUR_TYPE", "NPL Hr-C", {{"FREQUENCY", 4.0}});
  line("P_DTRXSF", "SHIFT_STATUS", "NIGHT", {{"SHIFT_NO", 6.0}});
  line("P_DTRXOT", "OTTYPE", "1", {{"OTHRS", 7.5}});
  // Leave year 2023 runs from April 2023: March 2024 is its twelfth month.
  fx.Run.Company.Insert("LEAVESET",
                        {{"PERIOD", "2023"}, {"START_DATE", Date(2023, 4, 1)}, {"END_DATE", Date(2024, 3, 31)}});
  fx.Run.Company.Insert("EMP_LVTX", {{"FIN_PERIOD", "2023"},
                                     {"EMPCODE", "E001"},
                                     {"LEAVE_CODE", "AL"},
                                     {"YEAR", "2023"},
                                     {"MONTH", "12"},
                                     {"TXENTITLE", 1.5}});
  fx.Run.Company.Insert("EMP_LVTX", {{"FIN_PERIOD", "2023"},
                                     {"EMPCODE", "E001"},
                                     {"LEAVE_CODE", "AL"},
                                     {"YEAR", "2023"},
                                     {"MONTH", "11"},
                                     {"TXENTITLE", 9.0}});
}

struct TVariableCase {
  const char* Field;
  const char* Table;
  const char* FieldTable;
  const char* Variable;
  Variant Expected;
};

TEST(FillFormulaVariables, WritesOneVariablePerFormulaRowBySource) {
  TFormulaFixture fx(
      TFieldValues{{"DAYRATE_FMLR_CODE", "4"}, {"NPLRATE_FMLR_CODE", "1"}, {"HRS_WORK_PERYEAR", 2080.0}});
  AddPayOfThePeriod(fx);
  const TVariableCase cases[] = {
      {"VA01", "P_DTRXAW", "BASIC", "A01", Variant(2600.0)},  // the first line of the code
      {"VA02", "P_DTRXAW", "DED", "A02", Variant(-25.0)},
      {"VA03", "P_DTRXAW", "NONE", "A03", Variant(0.0)},  // no line: unchanged
      {"VA04", "P_DTRXAS", "", "A04", Variant(3.0)},
      {"VA05", "P_DTRXND", "RATE", "A05", Variant(100.0)},  // the line the table stands on
      {"VA06", "P_DTRXND", "", "A06", Variant(3.5)},
      {"VA07", "P_DTRXNH", "", "A07", Variant(4.0)},
      {"VA08", "P_DTRXSH", "NIGHT", "A08", Variant(6.0)},
      {"VA09", "P_DTRXSH", "DAY", "A09", Variant(0.0)},
      {"VA10", "P_DTRXOT", "1", "A10", Variant(7.5)},
      {"VA11", "P_DTRXOT", "2", "A11", Variant(0.0)},
      {"VA12", "P_HTRX", "BASIC", "A12", Variant(3000.0)},
      {"VA13", "EMPLOYEE", "DAYRATE_FMLR_CODE", "A13", Variant(22.0)},
      {"VA14", "EMPLOYEE", "NPLRATE_FMLR_CODE", "A14", Variant(26.0)},  // 12 + 14 work days
      {"VA15", "EMPLOYEE", "TOT_WAGES", "A15", Variant(3300.0)},
      {"VA16", "EMPLOYEE", "BASE_WAGE", "A16", Variant(3000.0)},
      {"VA17", "EMPLOYEE", "INCREMENT", "A17", Variant(300.0)},
      {"VA18", "EMPLOYEE", "HRS_WORK_PERYEAR", "A18", Variant(2080.0)},
      {"VA19", "EMP_CLD", "1STHALF", "A19", Variant(15.0)},
      {"VA20", "EMP_CLD", "2NDHALF", "A20", Variant(16.0)},
      {"VA21", "EMP_CLD", "TOTALDAY", "A21", Variant(31.0)},
      {"VA22", "EMP_CLD", "OTHER", "A22", Variant(0.0)},
      {"VA23", "EMPENT", "AL", "A23", Variant(1.5)},
      {"VA24", "EMPENT", "SL", "A24", Variant(0.0)},
      {"VA25", "OTH", "BCFFEMPER", "A25", Variant(130.0)},
      {"VA26", "OTH", "BCFFEMPEE", "A26", Variant(-110.0)},
      {"VA27", "OTH", "BTOTAL_CPF", "A27", Variant(240.0)},
      {"VA28", "OTH", "SCFFEMPER", "A28", Variant(0.0)},  // no special header
      {"VA29", "OTH", "STOTAL_CPF", "A29", Variant(0.0)},
      {"VA30", "UNKNOWN", "BASIC", "A30", Variant(0.0)},
      {"VA31", "P_DTRXAW", "' OR 1=1 --", "A31", Variant(0.0)},  // a key value, never SQL
      {"VA70", "P_HTRX", "BASIC", "A70", Variant(0.0)},          // always 0 at the end
      {"VB01", "OTH", "CYCLE", "B01", Variant("E")},
      {"VB02", "OTH", "PERIOD", "B02", Variant("202403")},
  };
  for (const TVariableCase& c : cases) fx.AddVariable(c.Field, c.Table, c.FieldTable);
  engine::TTrxEng& e = fx.Engine();
  e.FFirstHalfWorkDays = 12;
  e.FSecondHalfWorkDays = 14;
  e.Steps.FillFormulaVariables(e);

  ASSERT_EQ(fx.Run.Company.Count("FORTRX"), 1);
  for (const TVariableCase& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " " + c.Table + " " + c.FieldTable);
    const Variant stored = fx.Run.Company.Value("FORTRX", c.Variable, {{"USERID", "ADMIN"}});
    if (c.Expected.Type() == platform::rtl::TVarType::String)
      EXPECT_EQ(stored.AsString(), c.Expected.AsString());
    else
      EXPECT_DOUBLE_EQ(stored.AsDouble(), c.Expected.AsDouble());
  }
  // The engine's no-pay day line has not moved.
  EXPECT_EQ(e.Cat().tblDtrxND.FieldByName("NPL_DAY_TYPE").AsString(), "NPL Day-C");
}

TEST(FillFormulaVariables, ReplacesTheUsersRowForEveryEmployee) {
  TFormulaFixture fx;
  fx.AddHeader("E", {{"BASIC", 3000.0}});
  fx.Run.Company.Insert("FORTRX", {{"USERID", "ADMIN"}, {"A01", 1.0}, {"A02", 2.0}});
  fx.Run.Company.Insert("FORTRX", {{"USERID", "OTHER"}, {"A01", 5.0}});
  fx.AddVariable("VA01", "P_HTRX", "BASIC");
  engine::TTrxEng& e = fx.Engine();
  e.Steps.FillFormulaVariables(e);
  e.Steps.FillFormulaVariables(e);
  EXPECT_EQ(fx.Run.Company.Count("FORTRX", {{"USERID", "ADMIN"}}), 1);
  EXPECT_DOUBLE_EQ(fx.Run.Company.Value("FORTRX", "A01", {{"USERID", "ADMIN"}}).AsDouble(), 3000.0);
  // Replaced, not updated: A02 of the old row is gone.
  EXPECT_DOUBLE_EQ(fx.Run.Company.Value("FORTRX", "A02", {{"USERID", "ADMIN"}}).AsDouble(), 0.0);
  EXPECT_DOUBLE_EQ(fx.Run.Company.Value("FORTRX", "A01", {{"USERID", "OTHER"}}).AsDouble(), 5.0);
}

TEST(FillFormulaVariables, LeaveEntitlementWithoutALeaveYearIsZero) {
  TFormulaFixture fx;
  fx.AddHeader("E");
  // A leave year that does not hold March 2024, and a ledger row that a
  // stray leave year could reach.
  fx.Run.Company.Insert("LEAVESET",
                        {{"PERIOD", "2022"}, {"START_DATE", Date(2022, 1, 1)}, {"END_DATE", Date(2022, 12, 31)}});
  fx.Run.Company.Insert("EMP_LVTX", {{"FIN_PERIOD", "2022"},
                                     {"EMPCODE", "E001"},
                                     {"LEAVE_CODE", "AL"},
                                     {"YEAR", "2022"},
                                     {"MONTH", "27"},
                                     {"TXENTITLE", 4.0}});
  fx.AddVariable("VA01", "EMPENT", "AL");
  engine::TTrxEng& e = fx.Engine();
  e.Steps.FillFormulaVariables(e);
  EXPECT_DOUBLE_EQ(fx.Run.Company.Value("FORTRX", "A01", {{"USERID", "ADMIN"}}).AsDouble(), 0.0);
}

// ---- Rows that cannot be carried out ------------------------------------------------------

struct TBadRowCase {
  const char* Name;
  const char* Field;
  const char* Table;
  const char* FieldTable;
  const char* Detail;  // part of the message after the row
};

class BadFormulaRowTest : public ::testing::TestWithParam<TBadRowCase> {};

TEST_P(BadFormulaRowTest, StopsTheEmployeeWithAMessageNamingTheRow) {
  const TBadRowCase& c = GetParam();
  TFormulaFixture fx;
  fx.AddHeader("E", {{"BASIC", 3000.0}, {"DEPARTMENT", "SALES"}});
  fx.Run.Company.Insert("FORTRX", {{"USERID", "ADMIN"}, {"A01", 42.0}});
  fx.AddVariable("VA02", "P_HTRX", "BASIC");  // a good row: written, then rolled back
  fx.AddVariable(c.Field, c.Table, c.FieldTable);
  engine::TTrxEng& e = fx.Engine();
  std::string message;
  {
    engine::TTransactionScope employee(fx.Run.DataModule().AdsConnection1, {});
    try {
      e.Steps.FillFormulaVariables(e);
      FAIL() << "no error";
    } catch (const EFormulaVariableError& error) {
      message = error.what();
    }
  }
  const std::string row = std::string("Employee# E001 - Formula variable ") + c.Field + " (TABLE " + c.Table +
                          ", FIELDTABLE " + c.FieldTable + "): ";
  EXPECT_EQ(message.rfind(row, 0), 0u) << message;
  EXPECT_NE(message.find(c.Detail), std::string::npos) << message;
  // The employee is rolled back: the user's variables are those before.
  EXPECT_EQ(fx.Run.Company.Count("FORTRX", {{"USERID", "ADMIN"}}), 1);
  EXPECT_DOUBLE_EQ(fx.Run.Company.Value("FORTRX", "A01", {{"USERID", "ADMIN"}}).AsDouble(), 42.0);
  // The window is ready for the next employee.
  EXPECT_EQ(fx.Window().tblForTrx.State(), platform::db::TDataSetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadFormulaRowTest,
    ::testing::Values(TBadRowCase{"HeaderFieldMissing", "VA01", "P_HTRX", "NOFIELD", "NOFIELD"},
                      TBadRowCase{"EmployeeFieldMissing", "VA01", "EMPLOYEE", "NOFIELD", "NOFIELD"},
                      TBadRowCase{"VariableMissing", "VZ99", "P_HTRX", "BASIC", "FORTRX has no variable 'Z99'"},
                      TBadRowCase{"SqlInFieldTable", "VA01", "P_HTRX", "BASIC FROM P_HTRX; --", "not found"},
                      TBadRowCase{"TextReadAsANumber", "VA01", "P_HTRX", "DEPARTMENT", "'SALES'"},
                      TBadRowCase{"TextIntoAMoneyVariable", "VA01", "OTH", "CYCLE", "A01"}),
    [](const ::testing::TestParamInfo<TBadRowCase>& info) { return std::string(info.param.Name); });

TEST(FillFormulaVariables, RefusesAUserIdLongerThanTheRowKey) {
  TFormulaFixture fx;
  fx.Run.Params.UserId = "AVERYLONGUSER";
  fx.AddHeader("E");
  fx.AddVariable("VA01", "P_HTRX", "BASIC");
  engine::TTrxEng& e = fx.Engine();
  try {
    e.Steps.FillFormulaVariables(e);
    FAIL() << "no error";
  } catch (const EFormulaVariableError& error) {
    EXPECT_NE(std::string(error.what()).find("'AVERYLONGUSER' is longer than the 8 characters of FORTRX.USERID"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(fx.Run.Company.Count("FORTRX"), 0);
}

// ---- Rules without a database ----------------------------------------------------------------

TEST(FormulaRules, DaysOfARateFormulaCode) {
  struct {
    const char* Code;
    double Days;
  } cases[] = {{"1", 26}, {"3", 26}, {"4", 22}, {"5", 29}, {"2", 0}, {"", 0}, {"X", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_DOUBLE_EQ(RateCodeDays(c.Code, 12, 14, "202402"), c.Days);
  }
}

TEST(FormulaRules, MonthOfTheLeaveYear) {
  using platform::rtl::EncodeDate;
  EXPECT_EQ(LeaveMonthIndex("202403", EncodeDate(2024, 1, 1)), "03");
  EXPECT_EQ(LeaveMonthIndex("202403", EncodeDate(2023, 4, 1)), "12");
  EXPECT_EQ(LeaveMonthIndex("202401", EncodeDate(2024, 1, 15)), "01");
  EXPECT_EQ(LeaveMonthIndex("202410", EncodeDate(2024, 1, 1)), "10");
}

TEST(FormulaRules, ScriptLinesSplitAtEveryKindOfLineEnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ScriptLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(ScriptLines("a  \r\n\r\nb\r\n"), (V{"a  ", "", "b"}));
  EXPECT_EQ(ScriptLines(""), V{});
}

TEST(FormulaRules, ResultsTheEngineCanTake) {
  EXPECT_EQ(FormulaResultProblem("100"), "");
  EXPECT_EQ(FormulaResultProblem("-12.5"), "");
  EXPECT_EQ(FormulaResultProblem(" 1E3 "), "");
  EXPECT_NE(FormulaResultProblem(""), "");
  EXPECT_NE(FormulaResultProblem("  "), "");
  EXPECT_NE(FormulaResultProblem("abc"), "");
  EXPECT_NE(FormulaResultProblem("INF"), "");
  EXPECT_NE(FormulaResultProblem("NAN"), "");
  EXPECT_NE(FormulaResultProblem("1E16"), "");
  EXPECT_NE(FormulaResultProblem("-1E16"), "");
}

}  // namespace
}  // namespace payrun::formula::testing
