#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/EmployeeQuery.h"
#include "catalogue/RunFixture.h"
#include "engine/Flow.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"

namespace payrun::test {

inline platform::rtl::Variant Date(int y, int m, int d) {
  return platform::rtl::Variant::FromDate(platform::rtl::EncodeDate(y, m, d));
}

// A company with pay group PG1 (March 2024: 1st to 31st, mid date the
// 15th), the year's PAYPARA1 record, and an engine for period 202403 whose
// every step is a double that records its name. A test adds employees and
// headers, then calculates them one by one.
class TEngineFixture {
 public:
  TEngineFixture() {
    Run.Company.Insert("PAYPARA1", {{"YEAR", "2024"}});
    Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "PG1"},
                                    {"YEAR", 2024},
                                    {"PERIOD", "202403"},
                                    {"START_DATE", Date(2024, 3, 1)},
                                    {"MID_DATE", Date(2024, 3, 15)},
                                    {"END_DATE", Date(2024, 3, 31)}});
  }
  ~TEngineFixture() { FEngine.reset(); }

  // An employee of PG1, monthly, in SOCSO and EIS class 1 with an EPF fund
  // code, hired in 2020 unless `more` says otherwise.
  void AddEmployee(const std::string& emp, TFieldValues more = {}) {
    TFieldValues row = {{"EMP_NO", emp},          {"EMP_NAME", "Name of " + emp}, {"PAY_GROUP", "PG1"},
                        {"PAY_TYPE", "M"},        {"HIRED_DATE", Date(2020, 1, 1)}, {"SOCSO_CLASS", "1"},
                        {"EIS_CLASS", "1"},       {"FUND_LEVY", "CLASS1"}};
    for (auto& [field, value] : more) {
      bool replaced = false;
      for (auto& [f, v] : row)
        if (f == field) v = value, replaced = true;
      if (!replaced) row.emplace_back(field, value);
    }
    Run.Company.Insert("EMPLOYEE", row);
    Run.Company.Insert("EMPLOYMT", {{"EMP_NO", emp}});
    Run.Company.Insert("EMPSERV", {{"EMP_NO", emp}, {"USERID", "ADMIN"}});
  }
  void AddHeader(const std::string& emp, const std::string& cycle, double basic = 3000.0) {
    Run.Company.Insert("P_HTRX", {{"PERIOD", "202403"}, {"CYCLE", cycle}, {"EMPCODE", emp}, {"BASIC", basic}});
  }

  // The engine, created on first use after the rows are in, with the trace
  // doubles in every step.
  engine::TTrxEng& Engine() {
    if (!FEngine) {
      catalogue::TPayMod& cat = Run.BoundPayMod();
      FEngine = std::make_unique<engine::TTrxEng>(Run.DataModule(), cat, 2024);
      FEngine->FPeriod = "202403";
      cat.BuildEmployeeQuery();
      catalogue::AddEmployeeFilters(cat.qryEmp, "", "");
      cat.qryEmp.Open();
      engine::InstallSteps(*FEngine);
      InstallTrace(*FEngine);
    }
    return *FEngine;
  }

  // Every step records its name; the pay-group step sets the period's
  // dates unless the test has its own double; the two steps with a value
  // answer from the fixture.
  void InstallTrace(engine::TTrxEng& e) {
    for (engine::TStep* step : e.Steps.VoidSteps()) {
      const std::string name = step->Name();
      *step = [this, name](engine::TTrxEng& eng) {
        Trace.push_back(name);
        auto it = Doubles.find(name);
        if (it != Doubles.end()) it->second(eng);
      };
    }
    e.Steps.ComputeBasic = [this](engine::TTrxEng&) {
      Trace.push_back("ComputeBasic");
      return platform::rtl::Currency::FromInt(1234);
    };
    e.Steps.HasFormulaLines = [this](engine::TTrxEng&) {
      Trace.push_back("HasFormulaLines");
      return FormulaLines;
    };
    Doubles.try_emplace("LoadPayGroupDates", [](engine::TTrxEng& eng) {
      eng.FPayGroupStart = platform::rtl::EncodeDate(2024, 3, 1);
      eng.FPayGroupMid = platform::rtl::EncodeDate(2024, 3, 15);
      eng.FPayGroupEnd = platform::rtl::EncodeDate(2024, 3, 31);
    });
  }

  // Calculates `emp` in `cycle`; returns the steps called, space-separated.
  std::string Calculate(const std::string& emp, const std::string& cycle) {
    engine::TTrxEng& e = Engine();
    e.FCycle = cycle;
    Trace.clear();
    if (!e.Cat().qryEmp.Locate("EMP_NO", {platform::rtl::Variant(emp)}))
      throw std::runtime_error("employee " + emp + " is not selected");
    e.FEmpNo = emp;
    engine::CalculateEmployee(e);
    std::string text;
    for (const std::string& step : Trace) text += (text.empty() ? "" : " ") + step;
    return text;
  }

  TRunFixture Run;
  std::vector<std::string> Trace;
  std::map<std::string, std::function<void(engine::TTrxEng&)>> Doubles;
  bool FormulaLines = false;

 private:
  std::unique_ptr<engine::TTrxEng> FEngine;
};

}  // namespace payrun::test
