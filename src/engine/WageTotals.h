#pragma once

#include <string>

#include "engine/core/TrxEng.h"

// The wage totals of the pay header: the line totals, the gross and nett
// wage, the statutory amounts and the wage bases, written in the order of
// the totals pass with the header in edit.
namespace payrun::engine {

// Money rounded to 2 decimals, half away from zero.
Currency RoundMoney2(Currency value);

// The parts of the gross wage as the header holds them.
struct TGrossParts {
  Currency Basic, NonGrossAdjust, TotalNpl, Shift, Ot, Rest, TotalAllowance, PcbFreqBonus;
};
// Basic + gross adjustment + no-pay + shift + overtime + rest day + allowances
// + bonus in gross, in money (not rounded to cents).
Currency GrossWage(const TGrossParts& parts);

// The parts of the nett wage: the gross as written and the engine's
// (negative) employee shares, deductions and tax lines.
struct TNettParts {
  Currency Gross, EpfEe, VolEe, TotalDeduction, SocsoEe, EisEe, TaxLines, NonGrossAdjust;
};
// The gross adjustment was taken into the gross once and is taken out here,
// so a "$" deduction lowers the nett once and an "@$" allowance is paid.
Currency NettWage(const TNettParts& parts);

// What the deduction lines add up to.
struct TDeductionTotals {
  Currency TotalDeduction, TaxLines, NonGrossAdjust;
};
// Counts one allowance or deduction line: "PCB" and "CP39" go to the tax
// lines; a positive "@$" allowance and a "$" deduction to the gross
// adjustment; any other negative amount except "@NPL" to the deductions.
void CountDeductionLine(const std::string& code, Currency amount, TDeductionTotals& totals);

// Where a positive line goes in the allowance totals.
enum class TAllowanceKind { Allowance, BonusInGross, None };
TAllowanceKind AllowanceKindOf(const std::string& code, Currency amount, long pcbFrequency);

// TotalDeductions, WriteLineTotals, WriteStatutoryAmounts, WriteFinalTotals.
void InstallWageTotalsSteps(TTrxEng& engine);

}  // namespace payrun::engine
