#include "company/SyntheticCompany.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "db/CompanyDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::bench {

namespace fs = std::filesystem;
using platform::db::TConnection;
using platform::db::TParam;
using platform::db::TQuery;
using platform::rtl::EncodeDate;

namespace {

// A prepared insert of one table: the parameters are the field names.
class TInsert {
 public:
  TInsert(TConnection& connection, const std::string& table, const std::vector<std::string>& fields)
      : FQuery(&connection) {
    std::string names, values;
    for (const std::string& f : fields) {
      names += (names.empty() ? "" : ", ") + f;
      values += (values.empty() ? ":" : ", :") + f;
    }
    FQuery.SQL().Add("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
    FQuery.Prepare();
  }
  TParam& operator[](const std::string& field) { return FQuery.ParamByName(field); }
  void Run(long long& rows) {
    FQuery.ExecSQL();
    ++rows;
  }

 private:
  TQuery FQuery;
};

}  // namespace

TSyntheticCompany::TSyntheticCompany(TSyntheticCompanyOptions options) : FOptions(std::move(options)) {
  std::string pattern = (fs::temp_directory_path() / "payrun-company-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw platform::rtl::EOSError("Cannot create a temporary folder " + pattern, errno);
  FPath = pattern;
  try {
    auto start = std::chrono::steady_clock::now();
    Build();
    FBuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } catch (...) {
    std::error_code ec;
    fs::remove_all(FPath, ec);
    throw;
  }
}

TSyntheticCompany::~TSyntheticCompany() {
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

std::string TSyntheticCompany::EmployeeCode(int n) {
  char code[16];
  std::snprintf(code, sizeof code, "E%06d", n);
  return code;
}

std::string TSyntheticCompany::PayGroupCode(int n) { return "PG" + std::to_string(n); }

std::string TSyntheticCompany::Period(int month) const {
  char period[32];
  std::snprintf(period, sizeof period, "%04d%02d", FOptions.Year, month);
  return period;
}

int TSyntheticCompany::RejectedEmployees() const {
  int rejected = 0;
  for (int n = 1; n <= FOptions.Employees; ++n)
    if (n % 100 == 0 || n % 100 == 50) ++rejected;
  return rejected;
}

void TSyntheticCompany::Build() {
  db::CreateCompanyDatabase(FPath);
  TConnection connection;
  connection.Connect(FPath);
  connection.BeginTransaction();
  const int year = FOptions.Year;
  const std::string yearText = std::to_string(year);

  TInsert payPara(connection, "PAYPARA", {"VERSION"});
  payPara["VERSION"].SetAsFloat(19.0);
  payPara.Run(FRows);
  TInsert payPara1(connection, "PAYPARA1", {"YEAR", "COMPANY"});
  payPara1["YEAR"].SetAsString(yearText);
  payPara1["COMPANY"].SetAsString("Synthetic Sdn Bhd");
  payPara1.Run(FRows);

  // Pay groups: calendar months.
  TInsert groupPeriod(connection, "PGRP_TRX", {"PAY_GROUP", "YEAR", "PERIOD", "START_DATE", "END_DATE"});
  for (int g = 1; g <= FOptions.PayGroups; ++g) {
    groupPeriod["PAY_GROUP"].SetAsString(PayGroupCode(g));
    groupPeriod["YEAR"].SetAsInteger(year);
    for (int month = 1; month <= 12; ++month) {
      groupPeriod["PERIOD"].SetAsString(Period(month));
      groupPeriod["START_DATE"].SetAsDateTime(EncodeDate(year, month, 1));
      groupPeriod["END_DATE"].SetAsDateTime(EncodeDate(year, month, platform::rtl::DaysInMonth(year, month)));
      groupPeriod.Run(FRows);
    }
  }

  TInsert employee(connection, "EMPLOYEE",
                   {"EMP_NO", "EMP_NAME", "PAY_GROUP", "PAY_TYPE", "HIRED_DATE", "BASE_WAGE", "STOP_IND", "SEX",
                    "MARITAL_STATUS", "DEPARTMENT_CODE", "CATEGORY_CODE", "BANK_ID", "SOCSO_CLASS", "EIS_CLASS"});
  TInsert employment(connection, "EMPLOYMT", {"EMP_NO", "FESTIVAL_ADVANCE"});
  TInsert service(connection, "EMPSERV", {"EMP_NO", "USERID", "EMP_STATUS", "OLD_SALARY", "NEW_SALARY"});
  TInsert header(connection, "P_HTRX",
                 {"PERIOD", "CYCLE", "EMPCODE", "PAYDAY", "BASIC", "GROSS_WAGE", "NETT_WAGE", "CPFEMPEE", "CPFEMPER"});
  struct TLines {
    const char* table;
    const char* typeField;
    const char* amountField;
    const char* typePrefix;
    std::unique_ptr<TInsert> insert;
  };
  TLines lines[] = {{"P_DTRXAW", "ALLW_DED_CODE", "AMOUNT", "ALW", nullptr},
                    {"P_DTRXND", "NPL_DAY_TYPE", "AMOUNT", "NPD", nullptr},
                    {"P_DTRXNH", "NPL_HOUR_TYPE", "AMOUNT", "NPH", nullptr},
                    {"P_DTRXAS", "ABSENT_TYPE", "AMOUNT", "ABS", nullptr},
                    {"P_DTRXOT", "OTTYPE", "OTAMT", "", nullptr},
                    {"P_DTRXSF", "SHIFT_STATUS", "SHIFTAMT", "S", nullptr},
                    {"P_DTRXRD", "RESTDAY_TYPE", "AMOUNT", "", nullptr}};
  for (TLines& l : lines)
    l.insert = std::make_unique<TInsert>(
        connection, l.table, std::vector<std::string>{"PERIOD", "CYCLE", "EMPCODE", l.typeField, l.amountField});

  for (int n = 1; n <= FOptions.Employees; ++n) {
    const std::string emp = EmployeeCode(n);
    const double wage = 1500.0 + (n % 50) * 100.0;
    employee["EMP_NO"].SetAsString(emp);
    employee["EMP_NAME"].SetAsString("Employee " + emp);
    employee["PAY_GROUP"].SetAsString(PayGroupCode(1 + n % FOptions.PayGroups));
    employee["PAY_TYPE"].SetAsString("MONTHLY");
    employee["HIRED_DATE"].SetAsDateTime(n % 100 == 50 ? EncodeDate(year + 1, 1, 15)
                                                       : EncodeDate(year - 1 - n % 20, 1 + n % 12, 1 + n % 28));
    employee["BASE_WAGE"].SetAsFloat(wage);
    employee["STOP_IND"].SetAsString(n % 100 == 0 ? "E" : "");
    employee["SEX"].SetAsString(n % 2 ? "M" : "F");
    employee["MARITAL_STATUS"].SetAsString(n % 3 ? "M" : "S");
    employee["DEPARTMENT_CODE"].SetAsString("D" + std::to_string(n % 10));
    employee["CATEGORY_CODE"].SetAsString("C" + std::to_string(n % 5));
    employee["BANK_ID"].SetAsString("B" + std::to_string(n % 4));
    employee["SOCSO_CLASS"].SetAsInteger(1);
    employee["EIS_CLASS"].SetAsString("1");
    employee.Run(FRows);
    employment["EMP_NO"].SetAsString(emp);
    employment["FESTIVAL_ADVANCE"].SetAsFloat(0);
    employment.Run(FRows);
    service["EMP_NO"].SetAsString(emp);
    service["USERID"].SetAsString(FOptions.UserId);
    service["EMP_STATUS"].SetAsString("C");
    service["OLD_SALARY"].SetAsFloat(wage);
    service["NEW_SALARY"].SetAsFloat(wage);
    service.Run(FRows);

    for (int month = 1; month <= FOptions.Months; ++month) {
      const std::string period = Period(month);
      header["PERIOD"].SetAsString(period);
      header["CYCLE"].SetAsString("E");
      header["EMPCODE"].SetAsString(emp);
      header["PAYDAY"].SetAsFloat(26);
      header["BASIC"].SetAsFloat(wage);
      header["GROSS_WAGE"].SetAsFloat(wage + 200);
      header["NETT_WAGE"].SetAsFloat(wage * 0.85);
      header["CPFEMPEE"].SetAsFloat(-wage * 0.11);
      header["CPFEMPER"].SetAsFloat(wage * 0.13);
      header.Run(FRows);
      for (TLines& l : lines) {
        TInsert& insert = *l.insert;
        insert["PERIOD"].SetAsString(period);
        insert["CYCLE"].SetAsString("E");
        insert["EMPCODE"].SetAsString(emp);
        for (int k = 1; k <= FOptions.LinesPerTable; ++k) {
          insert[l.typeField].SetAsString(l.typePrefix + std::to_string(k));
          insert[l.amountField].SetAsFloat(10.0 * k);
          insert.Run(FRows);
        }
      }
    }
  }
  connection.Commit();
  connection.Disconnect();
}

}  // namespace payrun::bench
