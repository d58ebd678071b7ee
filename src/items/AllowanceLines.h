#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TrxEng.h"
#include "items/AllowanceLinesRules.h"
#include "items/StandingRecords.h"
#include "platform/db/Table.h"

// The passes of an employee's calculation over the allowance and deduction
// lines (P_DTRXAW of the current header): clearing the computed lines,
// evaluating the formula lines, pricing the leave, service-point and
// prorated lines, and feeding the lines into the wage and rate bases by the
// flags of their codes (ALLOWNCE of the run's year). Also the amounts of
// the employee's recurring records (EMP_ALW) that the overtime, rest-day,
// no-pay and GRP rates use.
namespace payrun::items {

// One allowance line of the current header, by its key.
struct TAllowanceLineKey {
  std::string Code;
  std::int32_t No = 0;
};

class TAllowanceLines {
 public:
  explicit TAllowanceLines(engine::TTrxEng& e);
  ~TAllowanceLines();
  TAllowanceLines(const TAllowanceLines&) = delete;
  TAllowanceLines& operator=(const TAllowanceLines&) = delete;

  // Zeroes the lines the engine computes ("UNION" of a union member,
  // "ADJU" under audit, advance and formula lines, and the contributor's
  // community funds when formula lines exist), brings in the month's "ADJU"
  // carry due in this cycle, and tells whether formula or advance lines
  // exist.
  bool ClearComputedLines();
  // The formula pass: the "@$OTADJU" formula value (also kept for the OT
  // rate) and the value of every advance and formula line.
  Currency EvaluateFormulaLines();
  // Prices the "%" and "&" leave lines and, when the driver asks for it,
  // the service-point and prorated lines.
  void PriceSpecialLines();
  // Feeds the lines into the bases; returns the allowance part of the OT
  // base allowances and sets the recurring OT top-up.
  Currency CollectAllowanceBases();
  // A code's full recurring amount for the rates that use it.
  Currency FullRecurringAmount(const std::string& code, Currency amount);
  // In the mid-month cycle, the month-end recurring amount of the code.
  Currency MidMonthRecurringAmount(const std::string& code);
  // The "@$OTADJU" amount of the cycle for the OT rate.
  Currency OtAdjustmentAmount();
  // The total allowance and the bonus in the gross from the lines, and this
  // calculation's no-pay total (FTotalNpl) into the wage bases.
  void TotalAllowances();

  // The tax-exempt part of the amounts by exemption code (the database
  // rule by default; tests may replace it).
  std::function<Currency(engine::TTrxEng&, const std::map<std::string, Currency>&)> CapTaxExemptions;

 private:
  struct TFields;
  struct TRecord {
    TRecordTerm Term;
    std::string PayMonthly;
    Currency Amt;
    std::int32_t Id = 0;
  };

  bool FindCode(const std::string& code);
  TAllowanceCode CodeFlags();
  std::vector<TAllowanceLineKey> LineKeys();
  bool GoToLine(const TAllowanceLineKey& key);
  void SetLineAmount(Currency amount);
  std::string Profile() const;
  bool ProratedCode(const std::string& code);
  bool Advance(const std::string& code);
  // The employee's recurring records of a code, in the order of the index
  // EMP_NO;ALLOW_CODE;START_MTH;START_YEAR (byPayMonthly false) or from the
  // first one paid at month end on EMP_NO;ALLOW_CODE;IS_PAY_MONTHLY.
  std::vector<TRecord> Records(const std::string& code, bool fromMonthEnd);
  bool InForce(const TRecordTerm& term);
  bool DueInCycle(const TRecord& record);
  platform::db::TTable& OpenRecords(std::unique_ptr<platform::db::TTable>& table, const char* index);

  engine::TTrxEng& E;
  std::unique_ptr<TFields> F;
  std::unique_ptr<platform::db::TTable> FRecords, FRecordsByPayMonthly;
};

// The tax-exempt part of the amounts by exemption code against each code's
// yearly maximum and what the year has used of it (the tax step that caps
// exemptions).
Currency CapTaxExemptionsOfYear(engine::TTrxEng& e, const std::map<std::string, Currency>& amounts);

// Installs HasFormulaLines (ClearComputedLines), RecalculateAllowanceLines
// (PriceSpecialLines), CollectAllowanceBases, FullRecurringAmount,
// OtAdjustmentAmount, TotalAllowances, EvaluateUserFormulas and
// AdvanceFormula; returns the
// lines' state for callers that need MidMonthRecurringAmount.
std::shared_ptr<TAllowanceLines> InstallAllowanceLineSteps(engine::TTrxEng& engine);

}  // namespace payrun::items
