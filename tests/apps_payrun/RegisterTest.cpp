/*
 * Tests the pay register read from P_HTRX in its csv, text and json forms, and the error log
 * reader. The Register fixture seeds two employees in period 202503 cycle E, plus rows in another
 * cycle and another period that must be left out. The same data therefore checks both
 * ReadRegister's filter and its messages for empty selections.
 */
#include <gtest/gtest.h>

#include <string>

#include "Register.h"
#include "TableRows.h"
#include "platform/rtl/Currency.h"
#include "support/CompanyFixture.h"

namespace payrun::app {
namespace {

using platform::rtl::Currency;
using test::TCompanyFixture;

Currency Money(double v) { return Currency::FromDouble(v); }

class Register : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name holds a comma and quotes, so each output format's escaping is exercised.
    fx.Insert("EMPLOYEE", {{"EMP_NO", "E002"}, {"EMP_NAME", "Tan, \"Ah\" Kow"}});
    fx.Insert("P_HTRX", {{"PERIOD", "202503"}, {"CYCLE", "E"}, {"EMPCODE", "E002"}, {"BASIC", Money(3000)},
                         {"OTAMT", Money(100)}, {"RESTAMT", Money(50)}, {"SHIFTAMT", Money(25)},
                         {"CPFEMPEE", Money(-330)}, {"NETT_WAGE", Money(2845)}, {"BANKAMT", Money(2845)}});
    // E001 has no EMPLOYEE row and a negative net wage. Its large basic checks the thousands
    // separators of the text form.
    fx.Insert("P_HTRX", {{"PERIOD", "202503"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {"BASIC", Money(1234567.5)},
                         {"NETT_WAGE", Money(-12.5)}});
    // These two rows fall outside period 202503 cycle E and must not reach the register. They
    // supply the cycles and periods that the error messages list.
    fx.Insert("P_HTRX", {{"PERIOD", "202503"}, {"CYCLE", "M"}, {"EMPCODE", "E001"}, {"BASIC", Money(1)}});
    fx.Insert("P_HTRX", {{"PERIOD", "202502"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {"BASIC", Money(1)}});
  }
  TCompanyFixture fx;
};

TEST_F(Register, HasOneLinePerEmployeeOfThePeriodAndCycleAndTheirTotals) {
  const TRegister r = ReadRegister(fx.Connection(), "202503", "E");
  ASSERT_EQ(r.Lines.size(), 2u);
  // E001 comes first although it was inserted after E002.
  EXPECT_EQ(r.Lines[0].Code, "E001");
  EXPECT_EQ(r.Lines[1].Name, "Tan, \"Ah\" Kow");
  EXPECT_EQ(r.Lines[1].Amounts[2], Money(175));  // overtime, rest day and shift
  // Column 0 is the basic: 1234567.50 + 3000.00 = 1237567.50.
  EXPECT_EQ(r.Totals[0], Money(1237567.5));
  // Column 13 sums the net wages: 2845.00 + (-12.50) = 2832.50.
  EXPECT_EQ(r.Totals[13], Money(2832.5));
  const std::string csv = FormatRegister(r, "csv");
  EXPECT_NE(csv.find("\nE002,\"Tan, \"\"Ah\"\" Kow\",3000.00,0.00,175.00,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nTOTAL,2 employees,1237567.50,"), std::string::npos);
  const std::string text = FormatRegister(r, "text");
  EXPECT_NE(text.find("1,237,567.50"), std::string::npos) << text;
  const std::string json = FormatRegister(r, "json");
  EXPECT_NE(json.find("\"NAME\": \"Tan, \\\"Ah\\\" Kow\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"NETT\": -12.50"), std::string::npos);
}

TEST_F(Register, APeriodOrCycleWithoutPayRecordsIsNamedWithTheOnesThatHaveThem) {
  // Each case must throw ETableDataError. A normal return is reported as a failure naming the
  // period and cycle.
  struct TCase {
    const char* Period;
    const char* Cycle;
    const char* Message;
  } cases[] = {
      {"202504", "E", "No pay records for period 202504; periods with pay records: 202502, 202503"},
      {"202503", "B", "Period 202503 has no pay records of cycle B; cycles with pay records: E, M"},
      {"2025-3", "E", "--period 2025-3: a period is YYYYMM with a month 01 to 12, e.g. 202503"},
      {"202513", "E", "--period 202513: a period is YYYYMM with a month 01 to 12, e.g. 202503"},
      {"202503", "EE", "--cycle EE: a cycle is one of M (mid month), E (end month), S, B, X, C, D or 1 to 6"},
  };
  for (const TCase& c : cases) {
    try {
      ReadRegister(fx.Connection(), c.Period, c.Cycle);
      ADD_FAILURE() << c.Period << c.Cycle;
    } catch (const ETableDataError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

TEST(ErrorLog, ShowsTheMessagesOfOneUserOrOfAll) {
  TCompanyFixture fx;
  // With no user given, the log covers every user, and an empty log has its own wording.
  EXPECT_EQ(FormatErrorLog(ReadErrorLog(fx.Connection(), ""), ""), "The error log is empty\n");
  // In the order the run wrote them, whatever their texts and times.
  fx.Insert("ERRORLOG", {{"USERID", "HR"}, {"MSG", "Employee# E3 - c"}, {"CreateDate", "2025-03-01 10:00:00"}});
  fx.Insert("ERRORLOG", {{"USERID", "ADMIN"}, {"MSG", "Employee# E2 - b"}, {"CreateDate", "2025-03-01 10:00:01"}});
  fx.Insert("ERRORLOG", {{"USERID", "ADMIN"}, {"MSG", "Employee# E1 - a"}, {"CreateDate", "2025-03-01 10:00:01"}});
  EXPECT_EQ(FormatErrorLog(ReadErrorLog(fx.Connection(), "ADMIN"), "ADMIN"), "Employee# E2 - b\nEmployee# E1 - a\n");
  EXPECT_EQ(FormatErrorLog(ReadErrorLog(fx.Connection(), ""), ""),
            "ADMIN: Employee# E2 - b\nADMIN: Employee# E1 - a\nHR: Employee# E3 - c\n");
  EXPECT_EQ(FormatErrorLog(ReadErrorLog(fx.Connection(), "NOBODY"), "NOBODY"), "The error log of NOBODY is empty\n");
}

}  // namespace
}  // namespace payrun::app
