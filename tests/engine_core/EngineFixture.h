#pragma once

#include <memory>
#include <string>

#include "catalogue/EmployeeQuery.h"
#include "catalogue/RunFixture.h"
#include "engine/core/Basic.h"
#include "engine/core/BasicPaySteps.h"
#include "engine/core/TrxEng.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"

namespace payrun::test {

inline platform::rtl::Variant Date(int y, int m, int d) {
  return platform::rtl::Variant::FromDate(platform::rtl::EncodeDate(y, m, d));
}

// A company with pay group PG1 (May and June 2024, mid dates the 15th),
// day-rate hours of 8 for the pay types SALARY, DAILY and HOURLY, and
// PAYPARA1 of 2024 with the proration code "3", proration on and 12 months
// of salary; and an engine with the basic-pay steps prepared for one of its
// employees, as the flow prepares it. Rows go in before the first Prepare.
class TEngineFixture {
 public:
  // PAYPARA1 of 2024; tests change it before the first Prepare.
  TFieldValues Options = {
      {"YEAR", "2024"}, {"HIRE_TERMINATE_PRORATE", "3"}, {"IS_HIRE_TRMT_PRORATE", "T"}, {"NO_MTH_SALARY", 12.0}};

  TEngineFixture() {
    Run.Kit.AcceptDefaultMessageBoxes();
    for (const char* type : {"SALARY", "DAILY", "HOURLY"}) DayHours(type, 8);
    PayGroupPeriod("PG1", "202405", Date(2024, 5, 1), Date(2024, 5, 15), Date(2024, 5, 31));
    PayGroupPeriod("PG1", "202406", Date(2024, 6, 1), Date(2024, 6, 15), Date(2024, 6, 30));
    Run.Company.Insert("PGRP_HDR", {{"PAY_GROUP", "PG1"}, {"YEAR", 2024}, {"HOURWORK", 8.0}});
  }

  void DayHours(const char* type, double hours) {
    Run.Company.Insert("PPARA_DR", {{"YEAR", "2024"}, {"DAY_DESC", type}, {"DAILY_HOUR", hours}});
  }
  void PayGroupPeriod(const char* group, const char* period, platform::rtl::Variant start, platform::rtl::Variant mid,
                      platform::rtl::Variant end) {
    Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", group},
                                    {"YEAR", 2024},
                                    {"PERIOD", period},
                                    {"START_DATE", start},
                                    {"MID_DATE", mid},
                                    {"END_DATE", end}});
  }

  // A monthly-rated employee of PG1 hired in 2020, 5 days a week, 2496
  // hours a year; `more` adds or replaces fields.
  void AddEmployee(const std::string& emp, const TFieldValues& more = {}) {
    TFieldValues row = {{"EMP_NO", emp},
                        {"EMP_NAME", "Name of " + emp},
                        {"PAY_GROUP", "PG1"},
                        {"PAY_TYPE", "SALARY"},
                        {"HIRED_DATE", Date(2020, 1, 1)},
                        {"DAY_WORK_PERWEEK", 5.0},
                        {"HRS_WORK_PERYEAR", 2496.0},
                        {"DAYRATE_FMLR_CODE", "3"}};
    for (const auto& [field, value] : more) {
      bool replaced = false;
      for (auto& [name, old] : row)
        if (name == field) old = value, replaced = true;
      if (!replaced) row.emplace_back(field, value);
    }
    Run.Company.Insert("EMPLOYEE", row);
    Run.Company.Insert("EMPLOYMT", {{"EMP_NO", emp}});
    Run.Company.Insert("EMPSERV", {{"EMP_NO", emp}, {"USERID", "ADMIN"}});
  }

  // One calendar record per character from the first of the month; a blank
  // is a day without a record.
  void AddCalendar(const std::string& emp, int year, int month, const std::string& days) {
    for (size_t i = 0; i < days.size(); ++i)
      if (days[i] != ' ')
        Run.Company.Insert("EMP_CLD", {{"EMP_NO", emp},
                                       {"DATE", Date(year, month, static_cast<int>(i) + 1)},
                                       {"WORKCODE", std::string(1, days[i])}});
  }
  // June 2024: weekdays, with the 14th off and Saturday the 29th worked:
  // 9 work days to the 15th, 11 after it.
  static constexpr const char* June = "OOFFFFFOOFFFFOOOFFFFFOOFFFFFFO";

  void AddChange(const std::string& emp, int id, platform::rtl::Variant effective, platform::rtl::Variant progression,
                 double oldSalary, double newSalary, const TFieldValues& more = {}) {
    TFieldValues row = {{"EMP_CODE", emp},
                        {"ID", id},
                        {"PAY_EFFECTIVE_DATE", effective},
                        {"PROGRESSION_DATE", progression},
                        {"OLD_SALARY", oldSalary},
                        {"NEW_SALARY", newSalary},
                        {"INCREMENT_AMT", newSalary - oldSalary}};
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("EMP_PROS", row);
  }
  // Paid at `salary` since 2023.
  void AddSalary(const std::string& emp, double salary) {
    AddChange(emp, 1, Date(2023, 1, 1), Date(2023, 1, 1), 0, salary);
  }

  void AddHeader(const std::string& emp, const char* period, const char* cycle, double basic, double payDay) {
    Run.Company.Insert("P_HTRX",
                       {{"EMPCODE", emp}, {"PERIOD", period}, {"CYCLE", cycle}, {"BASIC", basic}, {"PAYDAY", payDay}});
  }

  // The engine prepared for the employee, period and cycle.
  engine::TTrxEng& Prepare(const std::string& emp, const std::string& period = "202406",
                           const std::string& cycle = "E") {
    using platform::rtl::Variant;
    if (!FEngine) {
      Run.Company.Insert("PAYPARA1", Options);
      catalogue::TPayMod& payMod = Run.BoundPayMod();
      payMod.BuildEmployeeQuery();
      catalogue::AddEmployeeFilters(payMod.qryEmp, "", "");
      payMod.qryEmp.Open();
      FEngine = std::make_unique<engine::TTrxEng>(Run.DataModule(), payMod, 2024);
      engine::InstallBasicPaySteps(*FEngine);
    }
    engine::TTrxEng& e = *FEngine;
    catalogue::TPayMod& cat = e.Cat();
    if (!cat.qryEmp.Locate("EMP_NO", {Variant(emp)})) throw std::runtime_error("no employee " + emp);
    e.FEmpNo = emp;
    e.FPeriod = period;
    e.FCycle = cycle;
    e.ResetEmployee();
    cat.tblEmpPros.SetRange({Variant(emp)}, {Variant(emp)});
    cat.tblEmpCld.SetRange({Variant(emp)}, {Variant(emp)});
    e.SetHasYearParameters(cat.tblPayPara1.FindKey({Variant(period.substr(0, 4))}));
    e.LoadRunOptions();
    engine::TEngineSteps& s = e.Steps;
    s.LoadPayGroupDates(e);
    s.LoadPayTypeHours(e);
    s.LoadWorkDays(e);
    s.LoadPayGroupHours(e);
    e.LoadLevyAndFlatDay();
    s.CheckProgressionAge(e);
    s.LoadSalaries(e);
    e.FMonthsPerYear = 12;
    e.LoadRunOptions();
    s.LoadEmployeeRates(e);
    return e;
  }

  struct TBasicResult {
    platform::rtl::Currency Basic;
    double PayDay = 0;   // the header's PAYDAY
    double PayDays = 0;  // FPayDays
    double CalendarDays = 0, PeriodDays = 0;
  };
  // ComputeBasic on a new header of the prepared employee, which is then
  // dropped again.
  TBasicResult Basic() {
    engine::TTrxEng& e = *FEngine;
    auto& header = e.Cat().tblEmpHtrx;
    header.Append();
    TBasicResult r;
    platform::rtl::Currency slot;
    try {
      r.Basic = engine::ComputeBasic(e, slot, false, "");
      r.PayDay = header.FieldByName("PAYDAY").AsFloat();
      r.PayDays = e.FPayDays;
      r.CalendarDays = header.FieldByName("WORKDAY_CALENDAR_DAY").AsFloat();
      r.PeriodDays = header.FieldByName("WORKDAY_PAY_PERIOD").AsFloat();
    } catch (...) {
      header.Cancel();
      throw;
    }
    header.Cancel();
    return r;
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const auto& entry : FEngine->Errors()) messages.push_back(entry.Message);
    return messages;
  }

  TRunFixture Run;

 private:
  std::unique_ptr<engine::TTrxEng> FEngine;
};

}  // namespace payrun::test
