#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "statutory/PcbFormula.h"
#include "statutory/TaxBand.h"
#include "statutory/TaxOptions.h"

// The tax of one cycle by the formula, over values: the gates, the choice of
// the formula's modes for a month with additional remuneration, the zakat,
// the tax already deducted in the month's other cycles and the rounding of
// the deduction. The engine's tax step gathers the inputs, writes the
// records and lines this gives, and stops the employee on an error.
namespace payrun::statutory {

using platform::rtl::Currency;

struct TCycleTaxRequest {
  // The formula's figures of the period. Its Zakat is the month's zakat
  // paid by lines and refund claims (ignored with a percentage zakat).
  TPcbFormulaInput Formula;
  std::string Cycle;             // "M", "E", "B", "S", ...
  bool PeriodHasECycle = false;  // the period already has an "E" cycle
  bool StandingPcb = true;       // the employee's standing "PCB" record is effective
  bool BonusOrSpecialRun = false;
  bool CycleHasPcbOrCp39Line = true;
  // Zakat as a percentage of the tax (standing "ZAKAT" record with IS_PCB "P").
  bool PercentZakat = false;
  Currency ZakatPercent;
  // Amounts of "PCB" and "PCB_BYER" in the month's other cycles, and of
  // "CP39" in the month (positive).
  Currency OtherCyclesTax;
  Currency Cp39;
  bool Cp39InNettTax = false;
  bool EmployerBorne = false;  // "@$PCB_ER" or "PCB_BYER" carried and effective
  bool PcbCodeExists = true;   // the code "PCB" is among the allowance codes
};

// The month's tax summary (TAXCAL) as far as the cycle fills it.
struct TTaxSummary {
  std::string Option;
  std::string Desc;
  std::string TaxCategory;
  Currency NTax, TTax, BFinalTax, TotalTax;
};

struct TCycleTaxOutcome {
  bool WriteSummary = false;  // false: no standing "PCB" record, nothing written
  bool Taxed = false;         // the formula ran for the cycle
  // The tax calculation records to write, in order ("N"; or "X" then "B").
  std::vector<TPcbFormulaResult> Records;
  TTaxSummary Summary;
  Currency MonthTax;     // the month's tax before zakat (positive)
  Currency Zakat;        // the zakat set against it, negative
  Currency Deduction;    // the cycle's deduction, negative, up to five sen
  Currency PcbLine;      // the "PCB" line amount
  Currency ZakatLine;    // the "ZAKAT" line amount with a percentage zakat, negative
  Currency EmployerTax;  // tax borne by the employer, positive
  bool Cp39Stop = false;
  // Outside cycles "M" and "E" without the code "PCB" the tax cannot become
  // a line: the cycle deducts nothing and records no net tax.
  bool PcbCodeMissing = false;
  std::string Error;  // the message when Cp39Stop (stops the employee) or PcbCodeMissing
};

// The message for a cycle whose tax cannot be deducted for want of the
// allowance code.
std::string MissingPcbCodeMessage(const std::string& empNo, const std::string& cycle);

// Raises ETaxError from the formula (no category, no bands).
TCycleTaxOutcome TaxForCycle(const TCycleTaxRequest& request, const std::vector<TTaxBandRow>& bands);

// The tail of a cycle's tax, whichever way the month's `tax` was found:
// the zakat set against it (kept on the month's record, when there is one),
// the netting against other cycles and CP39, the stops, and the deduction.
void SettleCycleTax(TCycleTaxOutcome& out, const TCycleTaxRequest& request, Currency tax, Currency zakatPaid);

}  // namespace payrun::statutory
