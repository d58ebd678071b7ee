#pragma once

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/Flow.h"
#include "items/Recurring.h"
#include "platform/db/Field.h"

namespace payrun::test {

using platform::rtl::Variant;

// The engine fixture of March 2024 with the standing-record steps of the
// items library in place of the doubles; a test sets the year's options,
// adds employees, records and lines, prepares an employee for a cycle and
// calls one step.
class TRecurringFixture : public TEngineFixture {
 public:
  // PAYPARA1 fields of 2024 (before the engine is made).
  void SetYearOptions(const TFieldValues& values) {
    for (const auto& [field, value] : values)
      Run.Company.Connection().Execute("UPDATE PAYPARA1 SET " + field + " = :V WHERE YEAR = '2024'", {value});
  }
  void AddRecord(const std::string& emp, const std::string& code, double amount, TFieldValues more = {}) {
    TFieldValues row = {{"EMP_NO", emp}, {"ALLOW_CODE", code}, {"AMT", amount}, {"IS_PAY_MONTHLY", "T"}};
    if (!HasField(more, "ID")) row.emplace_back("ID", ++FNextId);
    for (auto& [field, value] : more) {
      bool replaced = false;
      for (auto& [f, v] : row)
        if (f == field) v = value, replaced = true;
      if (!replaced) row.emplace_back(field, value);
    }
    Run.Company.Insert("EMP_ALW", row);
  }
  void AddLine(const std::string& emp, const std::string& cycle, const std::string& code, int no, double amount,
               const std::string& period = "202403") {
    Run.Company.Insert("P_DTRXAW", {{"PERIOD", period},
                                    {"CYCLE", cycle},
                                    {"EMPCODE", emp},
                                    {"ALLW_DED_CODE", code},
                                    {"NO", no},
                                    {"AMOUNT", amount}});
  }
  void AddCode(const std::string& code, TFieldValues more = {}) {
    TFieldValues row = {{"ALLOW_CODE", code}, {"YEAR", "2024"}};
    for (auto& value : more) row.push_back(value);
    Run.Company.Insert("ALLOWNCE", row);
  }

  // The engine with the real standing-record steps, prepared for `emp` in
  // `cycle` of `period` and positioned on its header when it has one.
  engine::TTrxEng& Prepare(const std::string& emp, const std::string& cycle, const std::string& period = "202403") {
    engine::TTrxEng& e = Engine();
    items::InstallRecurringItemSteps(e);
    e.FPeriod = period;
    e.FCycle = cycle;
    e.FTransferPass = true;
    if (!e.Cat().qryEmp.Locate("EMP_NO", {Variant(emp)})) throw std::runtime_error("no employee " + emp);
    e.FEmpNo = emp;
    engine::PrepareEmployee(e);
    e.FFirstHalfWorkDays = 13;
    e.FSecondHalfWorkDays = 13;
    e.Cat().tblEmpHtrx.FindKey({Variant(period), Variant(cycle), Variant(emp)});
    return e;
  }

  // The employee's lines of a cycle as "CODE/NO=AMOUNT", in key order.
  std::vector<std::string> Lines(const std::string& emp, const std::string& cycle,
                                 const std::string& period = "202403") {
    std::vector<std::string> lines;
    for (const TRecord& r :
         Run.Company.Rows("P_DTRXAW", {{"PERIOD", period}, {"CYCLE", cycle}, {"EMPCODE", emp}}, "ALLW_DED_CODE;NO"))
      lines.push_back(r["ALLW_DED_CODE"].AsString() + "/" + std::to_string(r["NO"].AsInteger()) + "=" +
                      Money(r["AMOUNT"].AsDouble()));
    return lines;
  }
  static std::string Money(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
  }

 private:
  static bool HasField(const TFieldValues& values, const std::string& field) {
    for (const auto& [f, v] : values)
      if (f == field) return true;
    return false;
  }
  int FNextId = 100;
};

}  // namespace payrun::test
