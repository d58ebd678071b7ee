#include "DemoCompany.h"

#include <algorithm>
#include <set>

#include "DataFiles.h"
#include "TableRows.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

namespace payrun::app {

namespace db = platform::db;
namespace rtl = platform::rtl;

namespace {

template <typename F>
void InTransaction(db::TConnection& connection, F work) {
  connection.BeginTransaction();
  try {
    work();
    connection.Commit();
  } catch (...) {
    if (connection.InTransaction()) connection.Rollback();
    throw;
  }
}

std::size_t Column(const TTextRows& rows, const std::string& name) {
  return static_cast<std::size_t>(std::find(rows.Fields.begin(), rows.Fields.end(), name) - rows.Fields.begin());
}

void Calendars(db::TConnection& connection, const std::vector<std::string>& employees, int year, int firstMonth,
               int lastMonth) {
  db::TQuery insert(&connection);
  insert.SQL().Add("INSERT INTO EMP_CLD (\"EMP_NO\", \"DATE\", \"WORKCODE\") VALUES (:EMP, :DAY, :CODE)");
  insert.Prepare();
  const rtl::TDateTime first = rtl::EncodeDate(year, firstMonth, 1);
  const rtl::TDateTime last = rtl::EncodeDate(year, lastMonth, rtl::DaysInMonth(year, lastMonth));
  for (const std::string& employee : employees) {
    insert.ParamByName("EMP").SetAsString(employee);
    for (rtl::TDateTime day = first; day <= last; day += 1) {
      const int weekday = rtl::DayOfWeek(day);  // 1 Sunday .. 7 Saturday
      insert.ParamByName("DAY").SetAsDateTime(day);
      insert.ParamByName("CODE").SetAsString(weekday == 1 ? "O" : weekday == 7 ? "H" : "F");
      insert.ExecSQL();
    }
  }
}

rtl::TDateTime DateOf(const std::string& text) {
  if (text.size() != 10) return 0;
  return rtl::EncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)));
}

}  // namespace

void AddWorkingCalendars(db::TConnection& connection, const std::vector<std::string>& employees, int year,
                         int firstMonth, int lastMonth) {
  InTransaction(connection, [&] { Calendars(connection, employees, year, firstMonth, lastMonth); });
}

void BuildDemoCompany(db::TConnection& connection, const std::string& user) {
  const auto files = BuiltInDataFolder("demo");
  InTransaction(connection, [&] {
    std::vector<std::string> employees;
    for (const auto& [name, text] : files) {
      // "09_EMPLOYEE.csv": the table after the order number.
      const auto underscore = name.find('_');
      if (underscore != 2 || name.size() < 8) continue;
      const std::string table = name.substr(3, name.size() - 7);
      const TTextRows rows = CsvToRows(text, "demo/" + name);
      InsertRows(connection, TableDefinition(table), rows, "demo/" + name);
      if (table != "EMPLOYEE") continue;
      const std::size_t code = Column(rows, "EMP_NO"), wage = Column(rows, "BASE_WAGE");
      TTextRows employment{{"EMP_NO", "FESTIVAL_ADVANCE"}, {}};
      const std::size_t hired = Column(rows, "HIRED_DATE");
      TTextRows service{{"EMP_NO", "USERID", "EMP_STATUS", "OLD_SALARY", "NEW_SALARY"}, {}};
      // The salary on hiring: the first salary progression record.
      TTextRows salary{{"EMP_CODE", "ID", "PAY_EFFECTIVE_DATE", "PROGRESSION_DATE", "OLD_SALARY", "NEW_SALARY",
                        "INCREMENT_AMT", "PERCENT", "CODE"},
                       {}};
      for (const auto& row : rows.Rows) {
        employees.push_back(row[code]);
        employment.Rows.push_back({row[code], "0"});
        service.Rows.push_back({row[code], user, "C", row[wage], row[wage]});
        salary.Rows.push_back({row[code], "1", row[hired], row[hired], "0", row[wage], row[wage], "100", "HIRED"});
      }
      InsertRows(connection, TableDefinition("EMPLOYMT"), employment, "demo employment");
      InsertRows(connection, TableDefinition("EMPSERV"), service, "demo service");
      InsertRows(connection, TableDefinition("EMP_PROS"), salary, "demo salaries");
    }
    Calendars(connection, employees, DemoYear, 1, 12);
  });
}

void SetDemoInputs(db::TConnection& connection, const std::string& user, const std::string& period,
                   const std::string& cycle) {
  const auto files = BuiltInDataFolder("demo");
  const TTextRows inputs = CsvToRows(files.at("inputs.csv"), "demo/inputs.csv");
  const std::size_t p = Column(inputs, "PERIOD"), c = Column(inputs, "CYCLE");
  TTextRows rows{{"USERID", "EMP_NO", "TABLE_NAME", "FIELD", "VALUE"}, {}};
  std::set<std::string> withInputs;
  for (const auto& row : inputs.Rows)
    if (row[p] == period && row[c] == cycle) {
      rows.Rows.push_back({user, row[Column(inputs, "EMP_NO")], row[Column(inputs, "TABLE_NAME")],
                           row[Column(inputs, "FIELD")], row[Column(inputs, "VALUE")]});
      withInputs.insert(row[Column(inputs, "EMP_NO")]);
    }
  // A run processes the employees that have transfer rows: every employee
  // employed in the month in the end-month run, the semi-monthly ones in the
  // mid-month run. Those without inputs get a row that changes nothing (the
  // header stays unlocked). The run writes the month's basic pay on the
  // headers it creates.
  const TTextRows employees = CsvToRows(files.at("09_EMPLOYEE.csv"), "demo/09_EMPLOYEE.csv");
  const std::size_t code = Column(employees, "EMP_NO"), semi = Column(employees, "IS_SEMI_MTH"),
                    hiredAt = Column(employees, "HIRED_DATE"), leftAt = Column(employees, "TERMINATION_DATE");
  const int year = std::stoi(period.substr(0, 4)), month = std::stoi(period.substr(4, 2));
  const rtl::TDateTime monthStart = rtl::EncodeDate(year, month, 1);
  const rtl::TDateTime monthEnd = rtl::EncodeDate(year, month, rtl::DaysInMonth(year, month));
  for (const auto& row : employees.Rows) {
    const rtl::TDateTime hired = DateOf(row[hiredAt]), left = DateOf(row[leftAt]);
    if ((hired != 0 && hired > monthEnd) || (left != 0 && left < monthStart)) continue;
    if (cycle != "E" && row[semi] != "T") continue;
    if (!withInputs.count(row[code])) rows.Rows.push_back({user, row[code], "P_HTRX", "ISLOCK", "0"});
  }
  InTransaction(connection, [&] {
    DeleteRows(connection, TableDefinition("TABLE_REF"), {{"USERID", user}});
    InsertRows(connection, TableDefinition("TABLE_REF"), rows, "demo/inputs.csv");
  });
}

}  // namespace payrun::app
