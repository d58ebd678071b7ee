/*
 * Builds an in-memory company and a transaction engine for period 202403 so allowance-line tests
 * can seed rows, calculate one employee and read back lines, header fields and engine fields.
 * Tests insert rows through the Add helpers, then call Calculate, which builds the engine on first
 * use, positions the employee query and runs CalculateEmployee. The hooks the tests care about are
 * replaced by lambdas that either answer from public settings (formula values, leave amount,
 * exempt amount) or append to public recorders, so one test both steers and observes the run.
 * Stubbed steps look up Doubles by name on every call, so a test may add or replace a double after
 * the engine exists.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/EmployeeQuery.h"
#include "catalogue/RunFixture.h"
#include "engine/Flow.h"
#include "items/AllowanceLines.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"

namespace payrun::test {

// A company with pay group PG1 (March 2024), the year's PAYPARA1 record and
// an engine for period 202403 that runs the real allowance-line steps and
// wage totals; every other step is a no-op, except the OT base of the
// allowances, which collects the allowance bases as the overtime step does
// and records what it got. Rows go in before the engine is first used.
class TAllowanceFixture {
 public:
  // The steps kept real: the allowance lines and the header totals.
  inline static const std::set<std::string> RealSteps = {
      "RecalculateAllowanceLines", "TotalDeductions",  "TotalAllowances",      "WriteLineTotals",
      "WriteStatutoryAmounts",     "WriteFinalTotals", "EvaluateUserFormulas", "AdvanceFormula"};

  // The caller's PAYPARA1 fields are kept, and YEAR "2024" is inserted in front of them.
  explicit TAllowanceFixture(TFieldValues payPara1 = {}) {
    payPara1.insert(payPara1.begin(), {"YEAR", "2024"});
    Run.Company.Insert("PAYPARA1", payPara1);
    Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "PG1"},
                                    {"YEAR", 2024},
                                    {"PERIOD", "202403"},
                                    {"START_DATE", Date(2024, 3, 1)},
                                    {"MID_DATE", Date(2024, 3, 15)},
                                    {"END_DATE", Date(2024, 3, 31)}});
  }
  // Releases the engine in the destructor body, before Run, Lines and the recorders its installed
  // lambdas point at are destroyed.
  ~TAllowanceFixture() { FEngine.reset(); }

  static platform::rtl::Variant Date(int y, int m, int d) {
    return platform::rtl::Variant::FromDate(platform::rtl::EncodeDate(y, m, d));
  }

  // Fields in `more` replace a default of the same name, and any other field is appended. For
  // example, {{"PAY_GROUP","PG2"}} would replace "PG1", while {{"NK_NO","T"}} is added. Each
  // employee also gets an EMPLOYMT row and an EMPSERV row for user ADMIN.
  void AddEmployee(const std::string& emp, TFieldValues more = {}) {
    TFieldValues row = {{"EMP_NO", emp},    {"EMP_NAME", "Name of " + emp},   {"PAY_GROUP", "PG1"},
                        {"PAY_TYPE", "M"},  {"HIRED_DATE", Date(2020, 1, 1)}, {"SOCSO_CLASS", "1"},
                        {"EIS_CLASS", "1"}, {"FUND_LEVY", "CLASS1"}};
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
  void AddHeader(const std::string& emp, const std::string& cycle, double basic = 3000.0, TFieldValues more = {}) {
    TFieldValues row = {{"PERIOD", "202403"}, {"CYCLE", cycle}, {"EMPCODE", emp}, {"BASIC", basic}};
    // Unlike AddEmployee, the extra fields are appended without any replacement, so a repeated
    // name such as BASIC would appear twice in the row.
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("P_HTRX", row);
  }
  // A code of the year with the given flags.
  void AddCode(const std::string& code, TFieldValues flags = {}) {
    TFieldValues row = {{"ALLOW_CODE", code}, {"YEAR", "2024"}};
    row.insert(row.end(), flags.begin(), flags.end());
    Run.Company.Insert("ALLOWNCE", row);
  }
  void AddLine(const std::string& emp, const std::string& cycle, const std::string& code, platform::rtl::Variant amount,
               int no = 1) {
    // NO defaults to 1. Tests give lines of one code distinct NO values to tell them apart, and
    // use NO 0 or -1 for the special cases.
    Run.Company.Insert("P_DTRXAW", {{"PERIOD", "202403"},
                                    {"CYCLE", cycle},
                                    {"EMPCODE", emp},
                                    {"ALLW_DED_CODE", code},
                                    {"NO", no},
                                    {"AMOUNT", amount}});
  }
  // A recurring record of the employee.
  void AddRecord(const std::string& emp, const std::string& code, double amount, const std::string& payMonthly,
                 TFieldValues more = {}) {
    // IDs come from ++FRecordId, so the first record of a fixture gets 1, the second 2, and so on.
    // A caller-supplied ID in `more` replaces it.
    TFieldValues row = {
        {"EMP_NO", emp}, {"ALLOW_CODE", code}, {"AMT", amount}, {"IS_PAY_MONTHLY", payMonthly}, {"ID", ++FRecordId}};
    for (auto& [field, value] : more) {
      bool replaced = false;
      for (auto& [f, v] : row)
        if (f == field) v = value, replaced = true;
      if (!replaced) row.emplace_back(field, value);
    }
    Run.Company.Insert("EMP_ALW", row);
  }

  double Amount(const std::string& emp, const std::string& cycle, const std::string& code) {
    // Matches only by employee, cycle and code, not by period or NO.
    return Run.Company.Value("P_DTRXAW", "AMOUNT", {{"EMPCODE", emp}, {"CYCLE", cycle}, {"ALLW_DED_CODE", code}})
        .AsDouble();
  }
  double Header(const std::string& emp, const std::string& cycle, const char* field) {
    return Run.Company.Value("P_HTRX", field, {{"EMPCODE", emp}, {"CYCLE", cycle}}).AsDouble();
  }

  // The engine is built once, and the order matters. Period and recurring pass are set first, then
  // the employee query is built, filtered and opened. Next the engine's steps are installed, then
  // the allowance-line steps. The doubles come last, so they can stub every step installed before
  // them.
  engine::TTrxEng& Engine() {
    if (!FEngine) {
      catalogue::TPayMod& cat = Run.BoundPayMod();
      FEngine = std::make_unique<engine::TTrxEng>(Run.DataModule(), cat, 2024);
      FEngine->FPeriod = "202403";
      FEngine->FRecurringPass = true;
      cat.BuildEmployeeQuery();
      catalogue::AddEmployeeFilters(cat.qryEmp, "", "");
      cat.qryEmp.Open();
      engine::InstallSteps(*FEngine);
      Lines = items::InstallAllowanceLineSteps(*FEngine);
      // Records each map of exemption code to amount it is asked about and answers with Exempt,
      // which is zero unless a test sets it.
      Lines->CapTaxExemptions = [this](engine::TTrxEng&, const std::map<std::string, platform::rtl::Currency>& a) {
        ExemptionsAsked.push_back(a);
        return Exempt;
      };
      InstallDoubles(*FEngine);
    }
    return *FEngine;
  }

  void InstallDoubles(engine::TTrxEng& e) {
    using platform::rtl::Currency;
    // Every step listed by VoidSteps and not in RealSteps gets a body that looks up Doubles by its
    // name at call time. A step with no entry does nothing, and an entry a test adds later, such
    // as TotalNpl, takes effect on the next calculation.
    for (engine::TStep* step : e.Steps.VoidSteps()) {
      const std::string name = step->Name();
      if (RealSteps.count(name)) continue;
      *step = [this, name](engine::TTrxEng& eng) {
        auto it = Doubles.find(name);
        if (it != Doubles.end()) it->second(eng);
      };
    }
    // try_emplace keeps any double a test put under the same name before the engine was built.
    Doubles.try_emplace("LoadPayGroupDates", [](engine::TTrxEng& eng) {
      eng.FPayGroupStart = platform::rtl::EncodeDate(2024, 3, 1);
      eng.FPayGroupMid = platform::rtl::EncodeDate(2024, 3, 15);
      eng.FPayGroupEnd = platform::rtl::EncodeDate(2024, 3, 31);
    });
    // What the overtime step's item-base pass does with the allowances.
    Doubles.try_emplace("OtBaseOfAllowances", [this](engine::TTrxEng& eng) {
      // The three base fields are zeroed before collecting, so the recorded RdBase, NplBase and
      // GrpBase are those filled by this pass alone. TopUp is read after the collection as well.
      eng.FRdBaseAllowances = eng.FNplBase = eng.FGrpBaseAllowances = Currency();
      TPass pass;
      pass.OtSum = eng.Steps.CollectAllowanceBases(eng);
      pass.OtAdjustment = eng.Steps.OtAdjustmentAmount(eng);
      pass.TopUp = eng.FOtTopUp;
      pass.RdBase = eng.FRdBaseAllowances;
      pass.NplBase = eng.FNplBase;
      pass.GrpBase = eng.FGrpBaseAllowances;
      Passes.push_back(pass);
    });
    e.Steps.ComputeBasic = [](engine::TTrxEng&) { return Currency(); };
    // Records the code the lines cursor is on and prices the line at LeaveAmount. For example,
    // 45.678 is stored as 45.68 in the leave-line test.
    e.Steps.PriceLeaveLine = [this](engine::TTrxEng& eng) {
      const std::string code = eng.Cat().tblDtrxAW.FieldByName("ALLW_DED_CODE").AsString();
      LeaveLinesPriced.push_back(code);
      return Currency::FromDouble(LeaveAmount);
    };
    e.Steps.PriceProratedLine = [this](engine::TTrxEng& eng, const std::string& code) {
      // Records "code/NO", for example "PRO/1" or "SVC/0".
      ProratedLinesPriced.push_back(code + "/" + eng.Cat().tblDtrxAW.FieldByName("NO").AsString());
    };
    e.Steps.FillFormulaVariables = [this](engine::TTrxEng&) { ++FormulaVariablesFilled; };
    // The formula window answers by the code it is positioned on, and moves
    // the lines' cursor as its bracket look-ups do.
    e.Steps.EvaluateFormula = [this](engine::TTrxEng& eng, const std::string& kind) {
      // For kind "ADVANCE" the code comes from the advance formula table, otherwise from the
      // allowance code query. Evaluated entries therefore read "ADVANCE:ADV@U1" or, for an empty
      // kind, ":MEAL@E1".
      const std::string code = kind == "ADVANCE" ? eng.Cat().tblAdvFml.FieldByName("ALLW_DED_CODE").AsString()
                                                 : eng.Cat().qryAllwCode.FieldByName("ALLOW_CODE").AsString();
      Evaluated.push_back(kind + ":" + code + "@" + eng.FEmpNo);
      // Moves the lines' cursor to the last line, so code under test cannot rely on the cursor
      // staying where it was across an evaluation.
      eng.Cat().tblDtrxAW.Last();
      // A per-employee key such as "E1/@$OTADJU" wins over the bare code. A code with neither
      // answers "0.00".
      auto it = FormulaValues.find(eng.FEmpNo + "/" + code);
      if (it == FormulaValues.end()) it = FormulaValues.find(code);
      return it == FormulaValues.end() ? std::string("0.00") : it->second;
    };
  }

  // Calculates `emp` in `cycle`.
  void Calculate(const std::string& emp, const std::string& cycle, bool batch = false) {
    engine::TTrxEng& e = Engine();
    e.FCycle = cycle;
    e.FBatchMode = batch;
    // Only Passes is cleared per calculation. Evaluated, the priced-line lists, ExemptionsAsked,
    // FormulaVariablesFilled and the engine's error log keep growing across calls on one fixture.
    Passes.clear();
    // Throws instead of calculating whoever the query cursor happens to be on.
    if (!e.Cat().qryEmp.Locate("EMP_NO", {platform::rtl::Variant(emp)}))
      throw std::runtime_error("employee " + emp + " is not selected");
    e.FEmpNo = emp;
    engine::CalculateEmployee(e);
  }

  int Logged(const std::string& message) {
    int n = 0;
    // Counts exact message matches over every error the engine has logged so far. In the
    // undefined-code test this gives 2 after one calculation and 4 after the next.
    for (const auto& error : Engine().Errors()) n += error.Message == message;
    return n;
  }

  // One record per run of the OtBaseOfAllowances double, in call order.
  struct TPass {
    platform::rtl::Currency OtSum, OtAdjustment, TopUp, RdBase, NplBase, GrpBase;
  };

  TRunFixture Run;
  std::shared_ptr<items::TAllowanceLines> Lines;
  std::map<std::string, std::function<void(engine::TTrxEng&)>> Doubles;
  std::vector<TPass> Passes;
  std::map<std::string, std::string> FormulaValues;
  std::vector<std::string> Evaluated, LeaveLinesPriced, ProratedLinesPriced;
  std::vector<std::map<std::string, platform::rtl::Currency>> ExemptionsAsked;
  platform::rtl::Currency Exempt;
  double LeaveAmount = 0;
  int FormulaVariablesFilled = 0;

 private:
  std::unique_ptr<engine::TTrxEng> FEngine;
  int FRecordId = 0;
};

}  // namespace payrun::test
