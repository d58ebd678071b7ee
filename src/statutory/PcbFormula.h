#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"
#include "statutory/TaxBand.h"
#include "statutory/TaxCategory.h"

// The computerised formula of the monthly tax deduction (PCB) over values:
// the figures of the period, of the earlier months and of the band table go
// in; every term of the formula (the fields of the tax calculation record
// TAXCAL_F) and the month's deduction come out. Reading the earlier months
// and writing the record are the engine's.
namespace payrun::statutory {

using platform::rtl::Currency;

// The tax cannot be computed for the employee (no category, no bands).
class ETaxError : public platform::rtl::EPayrunError {
 public:
  using EPayrunError::EPayrunError;
};

// "N": a month without additional remuneration. "X": the normal part of a
// month that has additional remuneration. "B": the whole month including it.
enum class TPcbMode { Normal, Salary, AddPay };

// "N", "X" or "B".
std::string PcbModeCode(TPcbMode mode);
// "Monthly Income Tax Calculation", "Add Pay Income Tax Calculation: Salary"
// or "Add Pay Income Tax Calculation: Add Pay".
std::string PcbModeDescription(TPcbMode mode);

// What the formula needs. Money is positive unless said; "period" figures
// are this cycle plus the earlier cycles of the same period.
struct TPcbFormulaInput {
  std::string EmpCode;
  int Year = 0;
  int Month = 0;  // 1 to 12
  TTaxCategory Category;
  TTaxStatus Status;
  bool DisabledIndividual = false;
  bool DisabledSpouse = false;
  Currency Children;  // qualifying child units

  // Period figures.
  Currency PcbWage;       // remuneration subject to tax
  Currency PcbBonusWage;  // its additional remuneration (negative: a reversal)
  Currency EpfBonusWage;  // sign only: a negative EPF bonus wage is a reversal
  // Employee EPF plus voluntary EPF as relief, on the ordinary wages (EPF
  // wage less EPF bonus wage) and on the whole wages.
  Currency EpfReliefOrdinary;
  Currency EpfReliefWhole;
  Currency TaxExempt;      // recorded only
  Currency AddPayExempt;   // recorded only
  Currency Benefits;       // benefits declared for the month
  Currency Tp1Relief;      // approved relief claims of the month
  Currency Tp1Deductions;  // the month's other approved TP1 deductions (LP1)

  // The employee's earlier months of the year, with the opening record.
  Currency AccumK;       // EPF relief taken (K1 + Kt)
  Currency AccumY;       // remuneration (Y1 + Yt)
  Currency AccumLP;      // TP1 deductions (LP1)
  Currency AccumZakat;   // zakat paid (Z)
  Currency AccumNetTax;  // net tax deducted (X)

  Currency MaxRelief;  // yearly EPF relief cap (MAX)

  // Mode "B": the cycle's "X" record of the period.
  Currency SalaryTaxYearAmt;   // its TAX_YEAR_AMT (Tx)
  Currency SalaryGrossTaxAmt;  // its GROSS_TAX_AMT (Nx)

  // Zakat paid in the month (deduction lines and refund claims).
  Currency Zakat;
};

// The terms of the formula as the tax calculation record keeps them, and what
// the engine takes from the calculation.
struct TPcbFormulaResult {
  std::string TaxType;  // "N", "X" or "B"
  std::string Description;
  std::string TaxCategory;  // the full code
  Currency TaxWage;         // normal remuneration of the period
  Currency TaxExempt, AddPayExempt;
  Currency MaxRelief;
  Currency EpfRelief;  // K1 as the EPF gives it
  Currency Tp1Relief;
  Currency CurRelief;
  Currency FK, FK1, FK2, FKT;
  int FN = 0;  // remaining months
  Currency FY, FY1, FY2, FYT;
  Currency FD, FS, FC, FELP, FLP1;
  Currency FP, FM, FR, FB, FDU, FSU;
  Currency FZ, FX;
  Currency GrossTaxAmt;  // N: the month's deduction before zakat
  Currency CurZakatAmt;  // zakat paid in the month (counted in the next months' Z)
  Currency NettTaxAmt;   // net tax rounded up to five sen
  Currency TaxYearAmt;
  std::string NegativeYt = "N";
  std::string NegativeKt = "N";

  Currency NetTax;                         // net tax before the round-up
  Currency ZakatOffset;                    // the part of the zakat set against N
  bool HasAdditionalRemuneration = false;  // mode "B": Yt or Kt above zero
  bool YtWasNegative = false;
  bool KtWasNegative = false;
  bool DeleteSalaryRecord = false;  // mode "B" without additional remuneration
};

// The resident formula in the given mode. Raises ETaxError naming employee,
// year and category when the category is blank or the band table has no row
// for the year and base category. A chargeable income of 0 or less gives 0.
TPcbFormulaResult PcbFormula(TPcbMode mode, const TPcbFormulaInput& in, const std::vector<TTaxBandRow>& bands);

// Sets the month's zakat paid on a record whose GrossTaxAmt is final: the
// zakat kept (CurZakatAmt), the part set against the tax, the net tax and its
// round-up. Used by the formula and when the zakat depends on the tax.
void ApplyZakat(TPcbFormulaResult& record, Currency zakat);

// The non-resident variant: the flat rate of the year on the month's whole
// remuneration (additional remuneration included), no reliefs.
TPcbFormulaResult PcbNonResident(const TPcbFormulaInput& in);

}  // namespace payrun::statutory
