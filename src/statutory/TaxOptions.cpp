/*
 * Value rules that the cycle's tax step chains together, from choosing the bonus option to
 * rounding the deduction, plus the schedule method's relief cap and bonus tax.
 */
#include "statutory/TaxOptions.h"

#include <algorithm>

#include "statutory/TaxRounding.h"
#include "statutory/TaxYearConstants.h"

namespace payrun::statutory {

TBonusChoice NormalPcbChoice() { return {"", std::string(NormalPcbDesc), false}; }

TBonusChoice ChooseBonusOption(bool periodHasECycle, std::string_view currentCycle) {
  if (!periodHasECycle && currentCycle != "E") return {"1", std::string(RunBonusFirstDesc), true};
  return {"", std::string(BonusAsNormalFormulaDesc), false};
}

bool HasAdditionalRemuneration(Currency pcbBonusWage, Currency epfBonusWage) {
  return !pcbBonusWage.IsZero() || !epfBonusWage.IsZero();
}

bool CycleIsTaxed(std::string_view cycle, bool bonusOrSpecialRun) {
  if (cycle == "B" || cycle == "S") return bonusOrSpecialRun;
  return true;
}

TBonusTax BonusRunTax(const TBonusChoice& choice, Currency salaryTax, Currency wholeMonthTax) {
  TBonusTax t;
  // Run Bonus First takes the whole-month tax only when it is above zero, with the salary tax as
  // T_TAX; otherwise Tax and T_TAX stay zero. The other option puts the salary tax in N_TAX.
  if (choice.RunBonusFirst) {
    if (wholeMonthTax > Currency()) {
      t.Tax = wholeMonthTax;
      t.TTax = salaryTax;
    }
  } else {
    t.Tax = wholeMonthTax;
    t.NTax = salaryTax;
  }
  t.BFinalTax = wholeMonthTax - salaryTax;
  t.TotalTax = t.TTax + t.BFinalTax;
  return t;
}

Currency ZakatPercentOfTax(Currency tax, Currency percent) { return PercentRoundCents(tax, percent); }

TZakatOffset OffsetZakatAgainstTax(Currency tax, Currency zakat) {
  const Currency zero;
  // Tax 100 and zakat 150 give an offset of 100 and nothing left; a negative tax counts as zero,
  // so nothing is offset.
  const Currency offset = std::clamp(zakat, zero, std::max(tax, zero));
  return {std::max(tax, zero) - offset, offset};
}

TCycleTax CycleShareOfNetTax(const TCycleTaxInput& in) {
  const Currency zero;
  const Currency dueBeforeCp39 = in.MonthNetTax - in.OtherCyclesTax;
  const Currency due = dueBeforeCp39 - in.Cp39;
  TCycleTax t;
  t.Tax = std::max(due, zero);
  // Net 500, other cycles 300, CP39 200: 200 was due before CP39 and 0 after, so the employee
  // stops unless CP39 is in the net tax, in which case the cycle deducts 0.
  t.Cp39Stop = !in.Cp39InNettTax && in.Cp39 > zero && dueBeforeCp39 > zero && due <= zero;
  if (t.Cp39Stop) t.Tax = zero;
  return t;
}

std::string Cp39StopMessage(const std::string& empNo) {
  return "System is unable to process tax for Employee# " + empNo +
         " due to the option in Company Setup for \"Include code CP39 in Nett Tax\" is currently disabled.";
}

Currency CycleTaxDeduction(Currency tax) { return RoundUpFiveSen(-tax); }

Currency TaxLineAmount(Currency amount) { return RoundCents(amount); }

Currency ScheduleReliefCap(int year, std::string_view taxOption) {
  return taxOption == "0" ? MonthlyEpfReliefCap(year) : MaxEpfRelief(year);
}

TScheduleBonusTax ScheduleBonusTax(int year, Currency normalTax, Currency bonusTax) {
  const Currency zero;
  TScheduleBonusTax t;
  t.NTax = normalTax;
  // A zero normal tax below a bonus tax is lifted to 21 before 2009 and to 10 from then on, before
  // the difference is taken.
  if (normalTax.IsZero() && normalTax < bonusTax) t.NTax = Currency::FromInt(year < 2009 ? 21 : 10);
  t.BFinalTax = Currency::FromRaw((bonusTax - t.NTax).Raw() * 12);
  t.Tax = t.BFinalTax + t.NTax;
  if (year >= 2009) {
    if (t.NTax.IsZero() && t.BFinalTax.IsZero()) t.Tax = zero;
    t.Tax = ApplyMinimumPcb(t.Tax);
  }
  return t;
}

}  // namespace payrun::statutory
