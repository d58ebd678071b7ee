/*
 * Checks how a pay run writes transfer and batch inputs into an employee's pay lines, by running
 * TDriverFixture and reading rows back. AddAllowance inserts an earlier allowance line for period
 * 202403, cycle E, with a chosen NO. AllowanceLines renders the allowance lines so a test can see
 * which earlier lines a run kept, replaced or added. The cases cover which NO values are cleaned
 * per operation, switch 1, BASIC derived from PAYDAY by pay type, imported year-to-date values,
 * batch summary columns and ALLOW_TRX rows.
 */
#include <gtest/gtest.h>

#include "DriverFixture.h"

using namespace payrun;
using payrun::test::TDriverFixture;
using platform::rtl::Variant;

namespace {

// The allowance lines of an employee as "CODE:NO:AMOUNT", in key order.
std::vector<std::string> AllowanceLines(TDriverFixture& fx, const std::string& code) {
  std::vector<std::string> lines;
  // Rows come sorted by code, then NO.
  for (const auto& row : fx.Company.Rows("P_DTRXAW", {{"EMPCODE", code}}, "ALLW_DED_CODE;NO"))
    lines.push_back(row["ALLW_DED_CODE"].AsString() + ":" + std::to_string(row["NO"].AsInteger()) + ":" +
                    row["AMOUNT"].AsString());
  return lines;
}

void AddAllowance(TDriverFixture& fx, const std::string& code, const std::string& allowance, int no, double amount) {
  fx.Company.Insert("P_DTRXAW", {{"EMPCODE", code},
                                 {"PERIOD", "202403"},
                                 {"CYCLE", "E"},
                                 {"ALLW_DED_CODE", allowance},
                                 {"NO", no},
                                 {"AMOUNT", amount}});
}

}  // namespace

// "DEDUCT" cleans the first employee with -888; the first allowance row
// moves the marker to -777, which then cleans the second employee.
TEST(TransferMarker, DeductStartsWithMinus888AndSettlesOnMinus777) {
  TDriverFixture fx;
  fx.Operation = "DEDUCT";
  for (const char* code : {"E001", "E002"}) {
    fx.AddEmployee(code);
    fx.AddHeader(code);  // ALW1 with NO -777
    // Both employees start with an OLD line marked -888 beside the header's ALW1 line marked -777.
    AddAllowance(fx, code, "OLD", -888, 1);
    fx.AddTransferRow(code, "P_DTRXAW", "NEW", 30);
  }
  EXPECT_EQ(fx.Run(), "");
  // For E001 the -888 OLD line is gone and ALW1 keeps 10. NEW is added with -777.
  EXPECT_EQ(AllowanceLines(fx, "E001"), (std::vector<std::string>{"ALW1:-777:10", "NEW:-777:30"}));
  // For E002 the marker is already -777, so its ALW1 line goes and the -888 OLD line stays.
  EXPECT_EQ(AllowanceLines(fx, "E002"), (std::vector<std::string>{"NEW:-777:30", "OLD:-888:1"}));
}

// PRORATE_SP_RUN: the line of a code with a recurring record carries the
// record's ID, and the record gets the amount; the next employee is still
// cleaned with -777, so its earlier transfer line is not paid twice.
TEST(TransferMarker, ProrateRunCleansTheNextEmployeeWithMinus777) {
  TDriverFixture fx;
  // This CUSTOM row is what makes the run a PRORATE_SP_RUN.
  fx.Company.Insert("CUSTOM", {{"PROGRAM", "CUSTOMID1"}, {"PARAMETER", "PRORATE_SP_RUN"}});
  fx.AddEmployee("E001");
  fx.AddHeader("E001");
  // A recurring REC record with ID 55 and amount 5.0.
  fx.Company.Insert("EMP_ALW", {{"EMP_NO", "E001"}, {"ALLOW_CODE", "REC"}, {"ID", 55}, {"AMT", 5.0}});
  fx.AddTransferRow("E001", "P_DTRXAW", "REC", 40);
  fx.AddEmployee("E002");
  fx.AddHeader("E002");
  fx.AddTransferRow("E002", "P_DTRXAW", "NEW", 30);
  EXPECT_EQ(fx.Run(), "");
  // The line for REC carries NO 55 instead of -777, and the record's amount changes from 5.0 to
  // 40.
  EXPECT_EQ(AllowanceLines(fx, "E001"), (std::vector<std::string>{"REC:55:40"}));
  EXPECT_EQ(fx.Company.Value("EMP_ALW", "AMT", {{"ID", 55}}).AsDouble(), 40.0);
  // E002's ALW1 line, marked -777, is cleaned, leaving only the new line.
  EXPECT_EQ(AllowanceLines(fx, "E002"), (std::vector<std::string>{"NEW:-777:30"}));
}

// Switch 1 "F" keeps the lines of earlier transfers; a new row for the same
// code updates the first line of that code.
TEST(TransferMarker, SwitchOneFKeepsMarkedLines) {
  TDriverFixture fx;
  // Only the first switch is F.
  fx.Switches = "FTTTTT";
  fx.AddEmployee("E001");
  fx.AddHeader("E001");
  AddAllowance(fx, "E001", "KEEP", -777, 3);
  fx.AddTransferRow("E001", "P_DTRXAW", "ALW1", 25);
  EXPECT_EQ(fx.Run(), "");
  // The header's ALW1 line is updated from 10 to 25 rather than duplicated, and the earlier KEEP
  // line stays.
  EXPECT_EQ(AllowanceLines(fx, "E001"), (std::vector<std::string>{"ALW1:-777:25", "KEEP:-777:3"}));
}

// BASIC is the hourly rate times PAYDAY for HR and HRLY, and the daily rate times PAYDAY for D.
// For example 12.5 × 8 = 100, 12.345 × 3 = 37.035 stored as 37.04, and 100.5 × 2.5 = 251.25. M
// keeps the header's 3000. A zero rate gives BASIC 0 and a notice, whose wording differs between
// the hourly and daily cases.
TEST(TransferHeaderField, PayDaySetsBasicByPayType) {
  struct Case {
    const char* payType;
    double dailyRate, hourlyRate, payDay;
    double basic;
    const char* notice;  // empty: none
  } cases[] = {
      {"HR", 100, 12.5, 8, 100, ""},
      {"HRLY", 100, 12.345, 3, 37.04, ""},
      {"D", 100.5, 12.5, 2.5, 251.25, ""},
      {"M", 100, 12.5, 8, 3000, ""},
      {"HR", 100, 0, 8, 0, "Employee No: E001 Pay Day: 8 Hour Rate: 0"},
      {"D", 0, 12.5, 2, 0, "Employee No: E001, Pay Day: 2, Daily Rate: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.payType) + " " + std::to_string(c.payDay));
    TDriverFixture fx;
    fx.AddEmployee("E001", c.payType);
    fx.AddHeader("E001");
    // Updates every P_HTRX row, which here is only E001's header.
    fx.Company.Connection().Execute("UPDATE P_HTRX SET DAILY_RATE = :D, HOURLY_RATE = :H",
                                    {Variant(c.dailyRate), Variant(c.hourlyRate)});
    fx.AddTransferRow("E001", "P_HTRX", "PAYDAY", c.payDay);
    EXPECT_EQ(fx.Run(), "");
    EXPECT_DOUBLE_EQ(fx.Company.Value("P_HTRX", "BASIC", {{"EMPCODE", "E001"}}).AsDouble(), c.basic);
    bool shown = false;
    for (const auto& box : fx.Kit.MessageBoxes()) shown = shown || box.Text == c.notice;
    // The notice must be shown exactly when the case names one.
    EXPECT_EQ(shown, *c.notice != 0);
  }
}

// Quantities go to existing lines only; a dropped value is an error-list
// entry, and "P_DTRXNH" rows are not imported.
TEST(TransferLines, QuantitiesAndImportedYearToDateLines) {
  TDriverFixture fx;
  fx.AddEmployee("E001");
  fx.AddHeader("E001");
  fx.Company.Insert("PPARA_OT", {{"YEAR", "2024"}, {"OTTYPE", 1}, {"OT_DESC", "Normal"}, {"OT_RATE", 1.5},
                                 {"OT_STATUS", "N"}});
  // In this YTD_IMPORT run the overtime value 150 becomes both OTAMT and OTRATE with OTHRS 1. Its
  // description, factor and type come from the 2024 PPARA_OT row for type 1.
  fx.AddTransferRow("E001", "P_DTRXOT", "1", 150);
  // The absence value 80 becomes AMOUNT with FREQUENCY 1.
  fx.AddTransferRow("E001", "P_DTRXAS", "Absent-C", 80);
  // There is no shift line of type 3, so this value creates no row and is logged instead.
  fx.AddTransferRow("E001", "P_DTRXSF", "3", 9);
  fx.AddTransferRow("E001", "P_DTRXNH", "NPL Hr-C", 4);
  fx.Operation = "YTD_IMPORT";
  EXPECT_EQ(fx.Run(), "");
  auto ot = fx.Company.Rows("P_DTRXOT", {{"EMPCODE", "E001"}});
  ASSERT_EQ(ot.size(), 1u);
  EXPECT_EQ(ot[0]["OTHRS"].AsDouble(), 1.0);
  EXPECT_EQ(ot[0]["OTAMT"].AsDouble(), 150.0);
  EXPECT_EQ(ot[0]["OTRATE"].AsDouble(), 150.0);
  EXPECT_EQ(ot[0]["OT_DESC"].AsString(), "Normal");
  EXPECT_EQ(ot[0]["OTFACTOR"].AsDouble(), 1.5);
  EXPECT_EQ(ot[0]["OT_TYPE"].AsString(), "N");
  auto absent = fx.Company.Rows("P_DTRXAS", {{"EMPCODE", "E001"}});
  EXPECT_EQ(absent[0]["AMOUNT"].AsDouble(), 80.0);
  EXPECT_EQ(absent[0]["FREQUENCY"].AsDouble(), 1.0);
  EXPECT_EQ(fx.Company.Count("P_DTRXSF"), 0);
  EXPECT_EQ(fx.Company.Count("P_DTRXNH"), 0);
  EXPECT_EQ(fx.Company.Count("ERRORLOG", {{"MSG", "Employee# E001 - The transfer value 9 for P_DTRXSF type 3 was not "
                                                  "written: the employee's pay has no such line."}}),
            1);
  // The only entry is the shift one; the P_DTRXNH row is neither imported nor logged.
  EXPECT_EQ(fx.Company.Count("ERRORLOG"), 1);

  // The same rows as quantities in an ordinary run.
  TDriverFixture plain;
  plain.AddEmployee("E001");
  plain.AddHeader("E001");
  plain.AddTransferRow("E001", "P_DTRXOT", "1", 2.5);
  plain.AddTransferRow("E001", "P_DTRXAS", "Absent-C", 1.5);
  // In an ordinary run the same kinds of rows are quantities: 2.5 goes to OTHRS and 1.5 to
  // FREQUENCY.
  EXPECT_EQ(plain.Run(), "");
  EXPECT_EQ(plain.Company.Value("P_DTRXOT", "OTHRS", {{"EMPCODE", "E001"}}).AsDouble(), 2.5);
  EXPECT_EQ(plain.Company.Value("P_DTRXAS", "FREQUENCY", {{"EMPCODE", "E001"}}).AsDouble(), 1.5);
}

// The summary columns OTn, SHIFTn and RESTn go to the lines of type n, as
// the switches allow; the no-pay and absence sums to their named lines.
TEST(TransferBatch, SummaryColumnsGoToTheirLinesAsTheSwitchesAllow) {
  struct Case {
    const char* switches;
    bool ot, shift, rest, npl;
  } cases[] = {{"TTTTTT", true, true, true, true}, {"TFFFFT", false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    TDriverFixture fx;
    fx.Operation = "BAT";
    fx.Switches = c.switches;
    fx.AddEmployee("E001");
    fx.AddHeader("E001");
    auto line = [&](const char* table, const char* typeField, const char* type) {
      fx.Company.Insert(table, {{"EMPCODE", "E001"}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {typeField, type}});
    };
    // Lines for types 16, 10, 8 and "NPL Day-L" exist beforehand, so the summary has somewhere to
    // go.
    line("P_DTRXOT", "OTTYPE", "16");
    line("P_DTRXSF", "SHIFT_STATUS", "10");
    line("P_DTRXRD", "RESTDAY_TYPE", "8");
    line("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-L");
    // OT1 9 goes to overtime type 1 and OT16 3 to type 16. SHIFT10 4 goes to SHIFT_NO of shift 10,
    // REST8 5 to FREQUENCY of rest day 8, and NPL_DAY_L 1.5 to FREQUENCY of "NPL Day-L".
    fx.Company.Insert("OTSHIFTREST", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"USERID", "CUSTXX"},
                                      {"OT1", 9.0}, {"OT16", 3.0}, {"SHIFT10", 4.0}, {"REST8", 5.0},
                                      {"NPL_DAY_L", 1.5}});
    EXPECT_EQ(fx.Run(), "");
    // A batch run logs each employee with this wording.
    EXPECT_EQ(fx.Log[0], "Transfer Batch Employee : E001");
    auto value = [&](const char* table, const char* typeField, const char* type, const char* field) {
      return fx.Company.Value(table, field, {{"EMPCODE", "E001"}, {typeField, type}}).AsDouble();
    };
    EXPECT_EQ(value("P_DTRXOT", "OTTYPE", "1", "OTHRS"), c.ot ? 9.0 : 0.0);
    EXPECT_EQ(value("P_DTRXOT", "OTTYPE", "16", "OTHRS"), c.ot ? 3.0 : 0.0);
    EXPECT_EQ(value("P_DTRXSF", "SHIFT_STATUS", "10", "SHIFT_NO"), c.shift ? 4.0 : 0.0);
    EXPECT_EQ(value("P_DTRXRD", "RESTDAY_TYPE", "8", "FREQUENCY"), c.rest ? 5.0 : 0.0);
    EXPECT_EQ(value("P_DTRXND", "NPL_DAY_TYPE", "NPL Day-L", "FREQUENCY"), c.npl ? 1.5 : 0.0);
  }
}

TEST(TransferBatch, AllowanceRowsByAmountUnitAmountAndLeaveDays) {
  TDriverFixture fx;
  fx.Operation = "BAT";
  fx.AddEmployee("E001");
  fx.AddHeader("E001");
  // An earlier line marked -999; it is absent from the result below, so the batch run cleans -999
  // lines.
  AddAllowance(fx, "E001", "OLDB", -999, 9);
  auto row = [&](const char* code, double amount, double day, double unitAmount, double rate) {
    fx.Company.Insert("ALLOW_TRX", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"ALLW_CODE", code},
                                    {"AMOUNT", amount}, {"DAY", day}, {"TOTAL_UNIT_AMT", unitAmount},
                                    {"RATE", rate}});
  };
  // A plain amount: AMT gets 50.
  row("AMT", 50, 0, 0, 0);
  // A unit row: UNIT gets AMOUNT 80 from TOTAL_UNIT_AMT, FREQUENCY 2 from DAY and RATE 40.
  row("UNIT", 0, 2, 80, 40);
  // &AL gets an allowance line with no amount and also a P_DTRXLV leave row with DAY 2.
  row("&AL", 0, 2, 0, 0);
  // An all-zero row still gets a line without an amount.
  row("NONE", 0, 0, 0, 0);
  // A row with an empty code adds no line, so no line shows the 70.
  row("", 70, 0, 0, 0);
  EXPECT_EQ(fx.Run(), "");
  // Every new line carries -999, while the header's ALW1 line keeps -777 and its 10.
  EXPECT_EQ(AllowanceLines(fx, "E001"), (std::vector<std::string>{"&AL:-999:", "ALW1:-777:10", "AMT:-999:50",
                                                                  "NONE:-999:", "UNIT:-999:80"}));
  EXPECT_EQ(fx.Company.Value("P_DTRXAW", "FREQUENCY", {{"ALLW_DED_CODE", "UNIT"}}).AsDouble(), 2.0);
  EXPECT_EQ(fx.Company.Value("P_DTRXAW", "RATE", {{"ALLW_DED_CODE", "UNIT"}}).AsDouble(), 40.0);
  auto leave = fx.Company.Rows("P_DTRXLV", {{"EMPCODE", "E001"}});
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(leave[0]["ALLW_DED_CODE"].AsString(), "&AL");
  EXPECT_EQ(leave[0]["DAY"].AsDouble(), 2.0);
}
