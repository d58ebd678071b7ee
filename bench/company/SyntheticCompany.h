#pragma once

#include <string>

namespace payrun::bench {

// What the synthetic company holds.
struct TSyntheticCompanyOptions {
  int Employees = 10000;
  std::string UserId = "ADMIN";  // the user whose EMPSERV rows list every employee
  int Year = 2024;
  int PayGroups = 4;      // each with its twelve periods of the year in PGRP_TRX
  int Months = 12;        // pay headers per employee, cycle "E", from January
  int LinesPerTable = 2;  // lines per header in each of the seven pay line tables
};

// A company database in a new temporary folder, removed with the object:
// PAYPARA and the year's PAYPARA1, pay groups with their periods, employees
// (EMPLOYEE, EMPLOYMT and the user's EMPSERV rows), and for every employee a
// pay header per month with its lines in P_DTRXAW, P_DTRXND, P_DTRXNH,
// P_DTRXAS, P_DTRXOT, P_DTRXSF and P_DTRXRD.
//
// Employees are "E000001" ... in pay groups "PG1" ...; every 100th has
// STOP_IND "E", every 100th (another one) was hired after the year, so that
// the employee record filter has rows to reject.
//
// Built in one transaction with prepared inserts.
class TSyntheticCompany {
 public:
  explicit TSyntheticCompany(TSyntheticCompanyOptions options = {});
  ~TSyntheticCompany();
  TSyntheticCompany(const TSyntheticCompany&) = delete;
  TSyntheticCompany& operator=(const TSyntheticCompany&) = delete;

  // The connect path (folder form).
  const std::string& Path() const { return FPath; }
  const TSyntheticCompanyOptions& Options() const { return FOptions; }
  double BuildSeconds() const { return FBuildSeconds; }
  // Rows written in all.
  long long Rows() const { return FRows; }

  static std::string EmployeeCode(int n);  // n from 1
  static std::string PayGroupCode(int n);  // n from 1
  // "YYYYMM" of a month (1..12) of the year.
  std::string Period(int month) const;
  // Employees the record filter rejects (stopped or hired after the year).
  int RejectedEmployees() const;

 private:
  void Build();

  TSyntheticCompanyOptions FOptions;
  std::string FPath;
  double FBuildSeconds = 0;
  long long FRows = 0;
};

}  // namespace payrun::bench
