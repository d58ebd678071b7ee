#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"

// The value rules of the tax step of a cycle: which way a month with
// additional remuneration is taxed, the zakat set against the tax, the tax
// already deducted in the month's other cycles, the rounding of the
// deduction, and the schedule method for companies without the formula.
namespace payrun::statutory {

using platform::rtl::Currency;

inline constexpr std::string_view NormalPcbDesc = "Normal PCB";
inline constexpr std::string_view RunBonusFirstDesc = "Run Bonus First";
inline constexpr std::string_view BonusAsNormalFormulaDesc = "Calculate Bonus as normal formula";

// OPTION and DESC of the month's tax summary (TAXCAL).
struct TBonusChoice {
  std::string Option;  // "1" for "Run Bonus First", else blank
  std::string Desc;
  bool RunBonusFirst = false;
};

// A month without additional remuneration: "Normal PCB".
TBonusChoice NormalPcbChoice();
// A month with additional remuneration: "Run Bonus First" while the period
// has no "E" cycle and the current cycle is not "E", else "Calculate Bonus as
// normal formula".
TBonusChoice ChooseBonusOption(bool periodHasECycle, std::string_view currentCycle);

// The period has additional remuneration when its PCB bonus wage or its EPF
// bonus wage (all cycles so far) is not zero.
bool HasAdditionalRemuneration(Currency pcbBonusWage, Currency epfBonusWage);

// In cycles "B" and "S" the tax is computed only in a bonus or special pay
// run; other cycles always.
bool CycleIsTaxed(std::string_view cycle, bool bonusOrSpecialRun);

// The summary figures of a month with additional remuneration from the tax
// of its normal part (mode "X") and of the whole month (mode "B").
struct TBonusTax {
  Currency Tax;        // the cycle's tax before zakat and netting
  Currency TTax;       // T_TAX
  Currency NTax;       // N_TAX
  Currency BFinalTax;  // B_FINAL_TAX: the tax of the additional remuneration
  Currency TotalTax;   // TOTAL_TAX = T_TAX + B_FINAL_TAX
};
TBonusTax BonusRunTax(const TBonusChoice& choice, Currency salaryTax, Currency wholeMonthTax);

// Zakat as a percentage of the tax, half away from zero to cents.
Currency ZakatPercentOfTax(Currency tax, Currency percent);

// Zakat paid against a tax (both positive): the offset never exceeds the
// tax, so the tax after zakat is never below zero.
struct TZakatOffset {
  Currency TaxAfter;
  Currency Offset;
};
TZakatOffset OffsetZakatAgainstTax(Currency tax, Currency zakat);

// The cycle's share of the month's net tax. MonthNetTax is the net tax of
// the whole month so far (after zakat, exact); OtherCyclesTax the amounts of
// code "PCB" and "PCB_BYER" already in the month's other cycles, Cp39 the
// amounts of code "CP39" of the month (all positive). The deductions of all
// cycles together equal the month's net tax; CP39 amounts count as already
// deducted. When the option to include CP39 in the net tax is off and the
// CP39 amounts are what brought a tax still due to zero, the employee cannot
// be processed (Cp39Stop).
struct TCycleTaxInput {
  Currency MonthNetTax;
  Currency OtherCyclesTax;
  Currency Cp39;
  bool Cp39InNettTax = false;
};
struct TCycleTax {
  Currency Tax;  // positive, exact: what this cycle still deducts
  bool Cp39Stop = false;
};
TCycleTax CycleShareOfNetTax(const TCycleTaxInput& in);

// The stop message for an employee whose tax CP39 amounts cleared while the
// company does not include them in the net tax.
std::string Cp39StopMessage(const std::string& empNo);

// The cycle's deduction from a positive tax: rounded up to five sen and
// negative (123.41 gives -123.45).
Currency CycleTaxDeduction(Currency tax);
// The amount written on a tax or zakat line: half away from zero to cents.
Currency TaxLineAmount(Currency amount);

// Schedule method: the relief cap of the month's EPF, the monthly cap when
// TAX_OPTION is "0", else the yearly cap of the formula.
Currency ScheduleReliefCap(int year, std::string_view taxOption);

// Schedule method with a bonus: N the schedule tax of the normal month, T
// the schedule tax with the bonus.
struct TScheduleBonusTax {
  Currency NTax;       // N after the minimum of a month that has a bonus
  Currency BFinalTax;  // (T - N) x 12
  Currency Tax;        // B_FINAL_TAX + N, or 0
};
TScheduleBonusTax ScheduleBonusTax(int year, Currency normalTax, Currency bonusTax);

}  // namespace payrun::statutory
