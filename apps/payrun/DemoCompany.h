#pragma once

// The demo company of data/demo: twenty-five employees of many kinds
// (monthly, daily and hourly pay, semi-monthly, a joiner and a leaver, over
// 60, a foreign worker, a non-resident, a permanent resident, children,
// zakat, two overtime types, rest day, shift, a formula allowance, no-pay
// days, a bonus, bank, cash and cheque, a negative nett), and the inputs of
// each of its runs from January to March 2025.

#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace payrun::app {

inline constexpr int DemoYear = 2025;

// Fills a new company database with the demo company in one transaction:
// the tables of data/demo (NN_TABLE.csv, in file order), each employee's
// EMPLOYMT and EMPSERV rows (EMPSERV under the user) and working calendar.
void BuildDemoCompany(platform::db::TConnection& connection, const std::string& user);

// Working calendars (EMP_CLD) of the employees for the months of a year:
// Monday to Friday full days ("F"), Saturday half days ("H"), Sunday off ("O").
void AddWorkingCalendars(platform::db::TConnection& connection, const std::vector<std::string>& employees, int year,
                         int firstMonth, int lastMonth);

// The transfer rows (TABLE_REF) of the user for one run of the demo: the
// rows of data/demo/inputs.csv of that period and cycle replace the user's rows.
void SetDemoInputs(platform::db::TConnection& connection, const std::string& user, const std::string& period,
                   const std::string& cycle);

}  // namespace payrun::app
