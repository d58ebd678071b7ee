/*
 * Checks which employees the pay module's employee query selects. Each test seeds a company
 * database through TRunFixture with employees, their EMPLOYMT and EMPSERV rows and pay-group
 * periods, then binds a TPayMod. It runs BuildEmployeeQuery, then AddEmployeeFilters, then opens
 * qryEmp, in that order, and compares the EMP_NO list it gets back. Cases cover the record filter
 * set by the run's user, filter kind and period, host filter fragments that narrow the result,
 * fail on open or are refused before they change the query, and the dates taken from the user's
 * offshore service row.
 */
#include <gtest/gtest.h>

#include "RunFixture.h"
#include "catalogue/EmployeeQuery.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun::catalogue;
using payrun::platform::rtl::EDatabaseError;
using payrun::platform::rtl::EncodeDate;
using payrun::platform::rtl::Variant;
using payrun::test::TFieldValues;
using payrun::test::TRunFixture;

namespace {

// Wraps EncodeDate in a Variant so dates can sit in TFieldValues lists next to strings and
// numbers.
Variant Date(int y, int m, int d) { return Variant::FromDate(EncodeDate(y, m, d)); }

// An employee with its EMPLOYMT row and an EMPSERV row for the user.
void AddEmployee(TRunFixture& fx, const std::string& emp, const std::string& payGroup, TFieldValues more = {},
                 const std::string& user = "ADMIN", TFieldValues service = {}) {
  // Fields passed in `more` go after these three, so E02's row ends with STOP_IND and
  // TERMINATION_DATE.
  TFieldValues employee = {{"EMP_NO", emp}, {"EMP_NAME", "Name of " + emp}, {"PAY_GROUP", payGroup}};
  employee.insert(employee.end(), more.begin(), more.end());
  fx.Company.Insert("EMPLOYEE", employee);
  fx.Company.Insert("EMPLOYMT", {{"EMP_NO", emp}});
  // EMP_NO and USERID are put in front of the caller's columns, so callers pass only extra service
  // fields, as the offshore test does. The selection cases show that a row for another user keeps
  // the employee out of ADMIN's list (E10, E11).
  service.insert(service.begin(), {{"EMP_NO", emp}, {"USERID", user}});
  fx.Company.Insert("EMPSERV", service);
}

// Pay group PG1 has periods in 2024 (January, March, December); PG2 none.
void AddPayGroupPeriods(TRunFixture& fx) {
  // Inserts a PG1 row for 2024 only; the 2023 row below is written out because its YEAR differs.
  auto period = [&](const char* p, Variant start, Variant end) {
    fx.Company.Insert("PGRP_TRX",
                      {{"PAY_GROUP", "PG1"}, {"YEAR", 2024}, {"PERIOD", p}, {"START_DATE", start}, {"END_DATE", end}});
  };
  period("202401", Date(2024, 1, 1), Date(2024, 1, 31));
  period("202403", Date(2024, 2, 26), Date(2024, 3, 25));
  period("202412", Date(2024, 12, 1), Date(2024, 12, 31));
  fx.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "PG1"},
                                 {"YEAR", 2023},
                                 {"PERIOD", "202312"},
                                 {"START_DATE", Date(2023, 12, 1)},
                                 {"END_DATE", Date(2023, 12, 31)}});
}

// Runs the three steps in the order the query needs and joins the EMP_NO values in query order
// with single spaces. It returns an empty string when no row matches, as in the NOBODY case.
std::string Selected(TPayMod& m, const std::string& filter1 = "", const std::string& filter2 = "") {
  m.BuildEmployeeQuery();
  AddEmployeeFilters(m.qryEmp, filter1, filter2);
  m.qryEmp.Open();
  std::string list;
  for (m.qryEmp.First(); !m.qryEmp.Eof(); m.qryEmp.Next())
    list += (list.empty() ? "" : " ") + m.qryEmp.FieldByName("EMP_NO").AsString();
  return list;
}

// Twelve employees placed around PG1's 2024 periods. PG2 has no periods, E10 and E11 are served
// for other users, and E02 and E12 carry STOP_IND values E and S.
class EmployeeSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    AddPayGroupPeriods(fx);
    AddEmployee(fx, "E01", "PG1");
    AddEmployee(fx, "E02", "PG1", {{"STOP_IND", "E"}, {"TERMINATION_DATE", Date(2024, 3, 10)}});
    AddEmployee(fx, "E03", "PG1", {{"TERMINATION_DATE", Date(2024, 2, 25)}});  // the day before the period
    AddEmployee(fx, "E04", "PG1", {{"TERMINATION_DATE", Date(2024, 3, 25)}});  // the period's last day
    AddEmployee(fx, "E05", "PG1", {{"HIRED_DATE", Date(2025, 1, 1)}});         // after December
    AddEmployee(fx, "E06", "PG1", {{"HIRED_DATE", Date(2024, 12, 31)}});
    AddEmployee(fx, "E07", "PG1", {{"LAST_PAYMENT_DATE", Date(2023, 12, 31)}, {"TERMINATION_DATE", Date(2024, 3, 1)}});
    AddEmployee(fx, "E08", "PG1", {{"LAST_PAYMENT_DATE", Date(2024, 1, 1)}});
    AddEmployee(fx, "E09", "PG2", {{"HIRED_DATE", Date(2030, 1, 1)}, {"LAST_PAYMENT_DATE", Date(2000, 1, 1)}});
    AddEmployee(fx, "E10", "PG1", {}, "OTHER");
    // This user id holds a single quote; the case for it expects E11 alone, so the id must reach
    // the query without breaking its text.
    AddEmployee(fx, "E11", "PG1", {}, "O'NEIL");
    AddEmployee(fx, "E12", "PG1", {{"STOP_IND", "S"}});
  }
  TRunFixture fx;
};

}  // namespace

// With no kind, E05 (hired the day after PG1's December period ends) and E07 (last paid the day
// before January starts) are left out, but E06 and E08 on those edge days stay. E09 stays although
// its dates are far off, since PG2 has no periods. E02 (STOP_IND E) is dropped and E12 (S) is
// kept.
TEST_F(EmployeeSelection, RecordFilterAndUserRights) {
  struct TCase {
    const char* user;
    const char* kind;
    int periodNumber;
    const char* expected;
  } cases[] = {
      {"ADMIN", "", 202403, "E01 E03 E04 E06 E08 E09 E12"},
      // Terminated in the period (both ends included) or a pay group without the period.
      {"ADMIN", "TERM", 202403, "E04 E07 E09"},
      // No period row for the run: the year window decides.
      {"ADMIN", "TERM", 202405, "E01 E03 E04 E06 E08 E09 E12"},
      {"OTHER", "", 202403, "E10"},
      {"O'NEIL", "", 202403, "E11"},
      {"NOBODY", "", 202403, ""},
  };
  // Under TERM for 202403, E07 is selected although the no-kind filter drops it, while E02,
  // terminated inside the period, stays out.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.kind + " " + std::to_string(c.periodNumber));
    fx.Params.UserId = c.user;
    fx.Params.EmpFilterKind = c.kind;
    fx.Params.PeriodNumber = c.periodNumber;
    // The parameters are set before binding, and FreePayMod ends each pass so the next case binds
    // with its own values.
    TPayMod& m = fx.BoundPayMod();
    EXPECT_EQ(Selected(m), c.expected);
    fx.FreePayMod();
  }
}

// With the pay-group period table closed, no date or stop rule applies: E02, E05 and E07 come
// back, and only the other users' E10 and E11 stay out.
TEST_F(EmployeeSelection, RecordFilterWorksOnlyWhilePayGroupPeriodsAreOpen) {
  TPayMod& m = fx.BoundPayMod();
  m.tblPayGrpPara.Close();
  EXPECT_EQ(Selected(m), "E01 E02 E03 E04 E05 E06 E07 E08 E09 E12");
}

// The fragments are ANDed onto the record filter, so a range from E04 to E06 gives E04 E06 because
// E05 is already left out.
TEST_F(EmployeeSelection, HostFiltersNarrowTheSelection) {
  TPayMod& m = fx.BoundPayMod();
  EXPECT_EQ(Selected(m, "AND EMPLOYEE.PAY_GROUP = 'PG2'"), "E09");
  EXPECT_EQ(Selected(m, "AND EMPLOYEE.EMP_NO >= 'E04'", "AND EMPLOYEE.EMP_NO <= 'E06'"), "E04 E06");
}

// The database's own message comes through EDatabaseError and must name line N, where N is the
// query's line count less two, so the error points at the fragment's line and not at the end of
// the text.
TEST_F(EmployeeSelection, BrokenHostFilterFailsTheOpenWithTheDatabasesMessage) {
  TPayMod& m = fx.BoundPayMod();
  m.BuildEmployeeQuery();
  AddEmployeeFilters(m.qryEmp, "AND EMPLOYEE.PAY_GROUP = = 'PG2'", "");
  try {
    m.qryEmp.Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("syntax error"), std::string::npos) << message;
    EXPECT_NE(message.find("line " + std::to_string(m.qryEmp.SQL().Count() - 2)), std::string::npos) << message;
  }
  // A failed open leaves the query closed.
  EXPECT_FALSE(m.qryEmp.Active());

  // Rebuilding replaces the broken text, so the second fragment is tested on its own.
  m.BuildEmployeeQuery();
  AddEmployeeFilters(m.qryEmp, "AND EMPLOYEE.NO_SUCH_COLUMN = 1", "");
  // The inner catch checks that the unknown column is named and then rethrows, so EXPECT_THROW
  // still sees EDatabaseError.
  EXPECT_THROW(
      try { m.qryEmp.Open(); } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_COLUMN"), std::string::npos) << e.what();
        throw;
      },
      EDatabaseError);
}

// A fragment is the host's SQL and runs as it is, but only within its own
// line: the query's order and the other fragment stay as they are.
TEST_F(EmployeeSelection, HostFilterNeverChangesTheTextAfterIt) {
  struct TCase {
    const char* filter1;
    const char* filter2;
    const char* problem;  // empty: accepted, and the selection
    const char* selected;
  } cases[] = {
      {"AND EMPLOYEE.EMP_NO <= 'E04' -- up to E04", "", "", "E01 E03 E04"},
      {"AND EMPLOYEE.EMP_NO >= 'E08' -- not E09", "AND EMPLOYEE.EMP_NO <> 'E09'", "", "E08 E12"},
      {"AND ( EMPLOYEE.EMP_NAME = 'Name of E01' /* one */ OR EMPLOYEE.\"EMP_NO\" = 'E03' )", "", "", "E01 E03"},
      {"AND EMPLOYEE.EMP_NAME <> 'it''s (; --'", "AND [EMPLOYEE].EMP_NO < 'E03'", "", "E01"},
      {"AND EMPLOYEE.EMP_NO <> 'E01' /* swallow the order", "", "a comment (/*) that is not closed", ""},
      {"AND EMPLOYEE.EMP_NO <> 'E01", "", "a ' that is not closed", ""},
      {"AND EMPLOYEE.\"EMP_NO <> 'E01'", "", "a \" that is not closed", ""},
      {"AND [EMPLOYEE.EMP_NO <> 'E01'", "", "a [ that is not closed", ""},
      {"AND ( EMPLOYEE.EMP_NO <> 'E01'", "", "a ( without its )", ""},
      {"", "AND EMPLOYEE.EMP_NO <> 'E01' ) OR ( 1 = 1", "a ) without its (", ""},
      {"AND 1 = 1; DELETE FROM EMPLOYEE", "", "a ; (a second statement)", ""},
  };
  // Accepted cases show that comments, quoted or bracketed names and doubled quotes are fine when
  // they close inside their own fragment. In case two, the `--` in filter 1 does not hide filter
  // 2, so E09 stays out.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.filter1) + " | " + c.filter2);
    TPayMod& m = fx.BoundPayMod();
    if (*c.problem == 0) {
      EXPECT_EQ(Selected(m, c.filter1, c.filter2), c.selected);
    } else {
      m.BuildEmployeeQuery();
      // The count is taken after building so the check below can show that a refused fragment
      // added no lines.
      const int lines = m.qryEmp.SQL().Count();
      try {
        AddEmployeeFilters(m.qryEmp, c.filter1, c.filter2);
        FAIL() << "accepted";
      } catch (const EDatabaseError& e) {
        std::string message = e.what();
        // Each rejected case puts its flaw in one fragment, and the message names filter 1 when
        // that fragment is non-empty, otherwise filter 2.
        EXPECT_EQ(message, *c.filter1 ? std::string("Employee filter 1 ") + c.filter1 + " has " + c.problem +
                                            "; it would change the employee query after it"
                                      : std::string("Employee filter 2 ") + c.filter2 + " has " + c.problem +
                                            "; it would change the employee query after it");
      }
      EXPECT_EQ(m.qryEmp.SQL().Count(), lines);
    }
    fx.FreePayMod();
  }
  // The `;` case ran nothing: all twelve employees remain.
  EXPECT_EQ(fx.Company.Count("EMPLOYEE"), 12);
}

// The dates come from the user's EMPSERV row with the custom id "OFFSHORE":
// the first column of a name is the one read.
TEST(EmployeeQuery, OffshoreDatesComeFromTheUsersServiceRow) {
  struct TCase {
    const char* customId;
    int hiredYear, terminatedYear, lastPaymentYear;
  } cases[] = {{"", 2001, 2002, 2003}, {"OFFSHORE", 2011, 2012, 2012}};
  // With no custom id the three dates come from EMPLOYEE. With OFFSHORE, HIRED_DATE comes from
  // PAYMENT_DATE (2011) and both TERMINATION_DATE and LAST_PAYMENT_DATE from END_DATE (2012). The
  // service LEN_OF_SVS_MTH is read under the name LEN_OF_SVS_MTH_1.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.customId);
    TRunFixture fx;
    AddEmployee(fx, "E01", "PG1",
                {{"HIRED_DATE", Date(2001, 1, 1)},
                 {"TERMINATION_DATE", Date(2002, 1, 1)},
                 {"LAST_PAYMENT_DATE", Date(2003, 1, 1)},
                 {"SVS_PERIOD", "Y"},
                 {"FWL1TOFWL2", "LEVY"}},
                "ADMIN", {{"PAYMENT_DATE", Date(2011, 1, 1)}, {"END_DATE", Date(2012, 1, 1)}, {"LEN_OF_SVS_MTH", 7.0}});
    // Set before binding and before Selected builds the query.
    payrun::host::LibraryValues().CustomIds[6] = c.customId;
    TPayMod& m = fx.BoundPayMod();
    // Closing the period table turns off the record filter, so E01's 2001–2003 dates cannot drop
    // it.
    m.tblPayGrpPara.Close();
    ASSERT_EQ(Selected(m), "E01");
    auto year = [&](const char* field) {
      return payrun::platform::rtl::DecodeDate(m.qryEmp.FieldByName(field).AsDateTime()).Year;
    };
    EXPECT_EQ(year("HIRED_DATE"), c.hiredYear);
    EXPECT_EQ(year("TERMINATION_DATE"), c.terminatedYear);
    EXPECT_EQ(year("LAST_PAYMENT_DATE"), c.lastPaymentYear);
    EXPECT_EQ(m.qryEmp.FieldByName("SVS_PERIOD").AsString(), "Y");
    EXPECT_EQ(m.qryEmp.FieldByName("FWL1TOFWL2").AsString(), "LEVY");
    EXPECT_EQ(m.qryEmp.FieldByName("LEN_OF_SVS_MTH_1").AsFloat(), 7.0);
    EXPECT_EQ(m.qryEmp.FieldByName("EMP_NAME").AsString(), "Name of E01");
  }
}
