#pragma once

// A company with one employee E001 and the pay header of March 2024, cycle
// "E", an engine over the run's catalogue positioned on that employee and
// header, and a formula window on the run's connection with its steps in
// the engine. Rows go in first (Company.Insert), then Engine() builds the
// engine and the window.

#include <memory>
#include <string>

#include "catalogue/EmployeeQuery.h"
#include "catalogue/RunFixture.h"
#include "engine/core/TrxEng.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "side/formula/FormFormula.h"
#include "side/formula/FormulaSteps.h"

namespace payrun::formula::testing {

using platform::rtl::Variant;
using test::TFieldValues;

inline Variant Date(int y, int m, int d) { return Variant::FromDate(platform::rtl::EncodeDate(y, m, d)); }

class TFormulaFixture {
 public:
  // E001 with the given employee fields besides the usual ones.
  explicit TFormulaFixture(const TFieldValues& employee = {}) {
    Run.Company.Insert("PAYPARA1", {{"YEAR", "2024"}});
    AddEmployee("E001", employee);
  }
  ~TFormulaFixture() {
    FWindow.reset();
    FEngine.reset();
  }

  void AddEmployee(const std::string& emp, const TFieldValues& more = {}) {
    TFieldValues row = {{"EMP_NO", emp}, {"EMP_NAME", "Name of " + emp}, {"PAY_GROUP", "PG1"}, {"PAY_TYPE", "M"}};
    for (const auto& value : more) row.push_back(value);
    Run.Company.Insert("EMPLOYEE", row);
    Run.Company.Insert("EMPLOYMT", {{"EMP_NO", emp}});
    Run.Company.Insert("EMPSERV", {{"EMP_NO", emp},
                                   {"USERID", "ADMIN"},
                                   {"NEW_SALARY", 3300.0},
                                   {"OLD_SALARY", 3000.0},
                                   {"INCREMENT_SALARY", 300.0}});
  }
  // E001's header of the period in `cycle`.
  void AddHeader(const std::string& cycle, const TFieldValues& more = {}) {
    TFieldValues row = {{"PERIOD", "202403"}, {"CYCLE", cycle}, {"EMPCODE", "E001"}};
    for (const auto& value : more) row.push_back(value);
    Run.Company.Insert("P_HTRX", row);
  }
  // An allowance line of E001 (cycle "E" unless told).
  void AddLine(const std::string& code, double amount, int no = 1, const std::string& cycle = "E",
               const std::string& emp = "E001") {
    Run.Company.Insert("P_DTRXAW", {{"PERIOD", "202403"},
                                    {"CYCLE", cycle},
                                    {"EMPCODE", emp},
                                    {"ALLW_DED_CODE", code},
                                    {"NO", no},
                                    {"AMOUNT", amount}});
  }
  // A code of the year with a user formula.
  void AddCode(const std::string& code, const std::string& formula) {
    Run.Company.Insert("ALLOWNCE",
                       {{"ALLOW_CODE", code}, {"YEAR", "2024"}, {"FORMULA_CODE", "F1"}, {"ACTUAL_FORMULA", formula}});
  }
  void AddAdvance(const std::string& code, const std::string& memo) {
    Run.Company.Insert("ADVANCE", {{"ALLW_DED_CODE", code}, {"MEMO", memo}});
  }
  void AddVariable(const std::string& field, const std::string& table, const std::string& fieldTable) {
    Run.Company.Insert("FORMULA", {{"FIELD", field}, {"TABLE", table}, {"FIELDTABLE", fieldTable}});
  }

  // The engine on E001, period 202403, cycle "E", its header current (a
  // header must exist), and the formula window with its steps installed.
  engine::TTrxEng& Engine() {
    if (!FEngine) {
      catalogue::TPayMod& cat = Run.BoundPayMod();
      FEngine = std::make_unique<engine::TTrxEng>(Run.DataModule(), cat, 2024);
      engine::TTrxEng& e = *FEngine;
      e.FPeriod = "202403";
      e.FCycle = "E";
      e.FEmpNo = "E001";
      cat.BuildEmployeeQuery();
      catalogue::AddEmployeeFilters(cat.qryEmp, "", "");
      cat.qryEmp.Open();
      cat.qryEmp.Locate("EMP_NO", {Variant("E001")});
      cat.tblEmpHtrx.FindKey({Variant("202403"), Variant("E"), Variant("E001")});
      FWindow = std::make_unique<TFormFormula1>(Run.DataModule().AdsConnection1);
      InstallFormulaSteps(e, FWindow.get());
    }
    return *FEngine;
  }
  TFormFormula1& Window() {
    Engine();
    return *FWindow;
  }

  // The value of the user formula of `code` (the code table on it).
  std::string EvaluateCode(const std::string& code) {
    engine::TTrxEng& e = Engine();
    e.Cat().qryAllwCode.Locate("ALLOW_CODE", {Variant(code)});
    return e.Steps.EvaluateFormula(e, "");
  }
  // The value of the advance formula of the line of `code` (the line current).
  std::string EvaluateAdvance(const std::string& code) {
    engine::TTrxEng& e = Engine();
    e.Cat().tblDtrxAW.Locate("ALLW_DED_CODE", {Variant(code)});
    return e.Steps.EvaluateFormula(e, "ADVANCE");
  }

  test::TRunFixture Run;

 private:
  std::unique_ptr<engine::TTrxEng> FEngine;
  std::unique_ptr<TFormFormula1> FWindow;
};

}  // namespace payrun::formula::testing
