/*
 * Computes one cycle's tax. TaxForCycle applies the gates, runs the formula once, or twice for a
 * month with additional remuneration, and collects the calculation records. SettleCycleTax then
 * sets the zakat against the month's tax, nets it against other cycles and CP39, and rounds the
 * deduction. The outcome carries the records, summary, line amounts and any stop message for the
 * engine's step to write.
 */
#include "statutory/TaxCycle.h"

#include <algorithm>

#include "statutory/TaxRounding.h"

namespace payrun::statutory {

std::string MissingPcbCodeMessage(const std::string& empNo, const std::string& cycle) {
  return "Tax of employee " + empNo + " cannot be deducted in cycle " + cycle +
         ": the allowance code PCB is not set up.";
}

void SettleCycleTax(TCycleTaxOutcome& out, const TCycleTaxRequest& request, Currency tax, Currency zakatPaid) {
  // Recomputed from the summary TaxForCycle filled; in a normal month both parts stay zero.
  out.Summary.TotalTax = out.Summary.TTax + out.Summary.BFinalTax;
  out.MonthTax = tax;

  // The zakat of the month against its tax; the record that stands for the
  // month keeps the zakat paid and the net tax.
  const Currency zakat = request.PercentZakat ? ZakatPercentOfTax(tax, request.ZakatPercent) : zakatPaid;
  const TZakatOffset offset = OffsetZakatAgainstTax(tax, zakat);
  if (!out.Records.empty()) ApplyZakat(out.Records.back(), zakat);
  out.Zakat = -offset.Offset;
  if (request.PercentZakat) out.ZakatLine = TaxLineAmount(-offset.Offset);

  const TCycleTax share =
      CycleShareOfNetTax({offset.TaxAfter, request.OtherCyclesTax, request.Cp39, request.Cp39InNettTax});
  const std::string& empNo = request.Formula.EmpCode;
  if (share.Cp39Stop) {
    out.Cp39Stop = true;
    out.Error = Cp39StopMessage(empNo);
    return;
  }
  // Cycles M and E may deduct without the code. Elsewhere this stop leaves Deduction and PcbLine
  // zero and clears the net tax on the month's record.
  if (!request.PcbCodeExists && request.Cycle != "M" && request.Cycle != "E") {
    out.PcbCodeMissing = true;
    out.Error = MissingPcbCodeMessage(empNo, request.Cycle);
    if (!out.Records.empty()) {
      out.Records.back().NetTax = Currency();
      out.Records.back().NettTaxAmt = Currency();
    }
    return;
  }
  out.Deduction = CycleTaxDeduction(share.Tax);
  out.PcbLine = TaxLineAmount(out.Deduction);
  if (request.EmployerBorne) out.EmployerTax = -out.Deduction;
}

TCycleTaxOutcome TaxForCycle(const TCycleTaxRequest& request, const std::vector<TTaxBandRow>& bands) {
  TCycleTaxOutcome out;
  // Without the standing record nothing is written. A cycle that is not taxed, or an M or E cycle
  // without a PCB or CP39 line, writes only the summary.
  if (!request.StandingPcb) return out;
  out.WriteSummary = true;
  if (!CycleIsTaxed(request.Cycle, request.BonusOrSpecialRun)) return out;
  if (!request.CycleHasPcbOrCp39Line && (request.Cycle == "M" || request.Cycle == "E")) return out;
  out.Taxed = true;

  TPcbFormulaInput in = request.Formula;
  // The zakat paid is cleared so the formula runs without it when zakat is a percentage of the
  // tax.
  if (request.PercentZakat) in.Zakat = Currency();
  out.Summary.TaxCategory = in.Category.Full;

  Currency tax;
  if (in.Status.Foreign) {
    out.Records.push_back(PcbNonResident(in));
    tax = out.Records.back().GrossTaxAmt;
  } else if (HasAdditionalRemuneration(in.PcbBonusWage, in.EpfBonusWage)) {
    const TBonusChoice choice = ChooseBonusOption(request.PeriodHasECycle, request.Cycle);
    out.Summary.Option = choice.Option;
    out.Summary.Desc = choice.Desc;
    TPcbFormulaResult salary = PcbFormula(TPcbMode::Salary, in, bands);
    in.SalaryTaxYearAmt = salary.TaxYearAmt;
    in.SalaryGrossTaxAmt = salary.GrossTaxAmt;
    // The whole-month run reads the salary run's yearly and gross tax, so the salary mode must run
    // first.
    TPcbFormulaResult whole = PcbFormula(TPcbMode::AddPay, in, bands);
    const TBonusTax bonus = BonusRunTax(choice, salary.GrossTaxAmt, whole.GrossTaxAmt);
    out.Summary.TTax = bonus.TTax;
    out.Summary.NTax = bonus.NTax;
    out.Summary.BFinalTax = bonus.BFinalTax;
    tax = bonus.Tax;
    if (!whole.DeleteSalaryRecord) out.Records.push_back(std::move(salary));
    out.Records.push_back(std::move(whole));
  } else {
    out.Summary.Desc = std::string(NormalPcbDesc);
    out.Records.push_back(PcbFormula(TPcbMode::Normal, in, bands));
    tax = out.Records.back().GrossTaxAmt;
    out.Summary.NTax = tax;
  }
  SettleCycleTax(out, request, tax, in.Zakat);
  return out;
}

}  // namespace payrun::statutory
