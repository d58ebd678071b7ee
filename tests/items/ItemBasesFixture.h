#pragma once

#include <map>
#include <string>

#include "engine/EngineFixture.h"
#include "items/RateItemSteps.h"
#include "platform/db/Table.h"

namespace payrun::test {

inline platform::rtl::Currency Money(double value) { return platform::rtl::Currency::FromDouble(value); }

// A company for March 2024 whose engine has the real overtime, rest-day,
// shift and leave steps and doubles for the allowance lines' services.
// Rows go in first; Prepare() then sets the employee up as the calculation
// does and positions the pay header, and the test sets the salaries.
class TItemBasesFixture : public TEngineFixture {
 public:
  // PAYPARA1 of 2024 with these fields.
  void Para(const TFieldValues& values) {
    platform::db::TTable t(&Run.Company.Connection());
    t.SetTableName("PAYPARA1");
    t.Open();
    t.First();
    t.Edit();
    for (const auto& [field, value] : values) t.FieldByName(field).SetAsVariant(value);
    t.Post();
  }
  void Header(const std::string& emp, const std::string& cycle, double basic = 3000, double payDays = 0,
              const std::string& period = "202403") {
    Run.Company.Insert("P_HTRX", {{"PERIOD", period},
                                  {"CYCLE", cycle},
                                  {"EMPCODE", emp},
                                  {"BASIC", basic},
                                  {"PAYDAY", payDays}});
  }
  void OtType(int type, double factor, TFieldValues more = {}) {
    TFieldValues row = {{"YEAR", "2024"}, {"OTTYPE", type}, {"OT_DESC", "OT" + std::to_string(type)},
                        {"OT_RATE", factor}};
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("PPARA_OT", row);
  }
  void OtLine(const std::string& emp, const std::string& type, double hours, TFieldValues more = {},
              const std::string& period = "202403", const std::string& cycle = "E") {
    TFieldValues row = {{"PERIOD", period}, {"CYCLE", cycle}, {"EMPCODE", emp}, {"OTTYPE", type}, {"OTHRS", hours}};
    row.insert(row.end(), more.begin(), more.end());
    Run.Company.Insert("P_DTRXOT", row);
  }

  // The employee prepared as the calculation does and the header of the
  // cycle positioned.
  engine::TTrxEng& Prepare(const std::string& emp, const std::string& cycle = "E") {
    engine::TTrxEng& e = Real();
    e.FCycle = cycle;
    e.FCallerTag = "LUM5TFR";
    if (!e.Cat().qryEmp.Locate("EMP_NO", {platform::rtl::Variant(emp)}))
      throw std::runtime_error("employee " + emp + " is not selected");
    e.FEmpNo = emp;
    engine::PrepareEmployee(e);
    e.FInCalculation = true;
    e.Cat().tblEmpHtrx.FindKey(
        {platform::rtl::Variant(e.FPeriod), platform::rtl::Variant(cycle), platform::rtl::Variant(emp)});
    return e;
  }

  // The engine with the real item steps over the trace doubles.
  engine::TTrxEng& Real() {
    engine::TTrxEng& e = Engine();
    if (!FInstalled) {
      items::InstallRateItemSteps(e);
      e.Steps.CollectAllowanceBases = [this](engine::TTrxEng& eng) {
        auto it = AllowanceBase.find(eng.FEmpNo);
        return it == AllowanceBase.end() ? platform::rtl::Currency() : it->second;
      };
      e.Steps.OtAdjustmentAmount = [](engine::TTrxEng&) { return platform::rtl::Currency(); };
      e.Steps.FullRecurringAmount = [this](engine::TTrxEng&, const std::string& code, platform::rtl::Currency a) {
        auto it = FullAmount.find(code);
        return it == FullAmount.end() ? a : it->second;
      };
      FInstalled = true;
    }
    return e;
  }

  // Rows of a table for the employee, as the test reads them back.
  double LineValue(const char* table, const char* field, const TFieldValues& where) {
    return Run.Company.Value(table, field, where).AsDouble();
  }
  bool Logged(const std::string& text) {
    for (const auto& entry : Engine().Errors())
      if (entry.Message.find(text) != std::string::npos) return true;
    return false;
  }

  std::map<std::string, platform::rtl::Currency> AllowanceBase;
  std::map<std::string, platform::rtl::Currency> FullAmount;

 private:
  bool FInstalled = false;
};

}  // namespace payrun::test
