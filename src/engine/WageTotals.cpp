/*
 * Turns the employee's allowance/deduction lines and the amounts gathered on the engine into the
 * pay header's totals, gross and nett. One field set, bound once, serves four steps.
 * TotalDeductions sums the lines into deduction, tax and non-gross figures on the engine.
 * WriteLineTotals writes those, the no-pay, overtime, rest and shift totals, and then gross.
 * WriteStatutoryAmounts writes the statutory shares, and WriteFinalTotals writes the wage bases,
 * recounts the lines and writes gross and nett again. Gross, nett and TOTAL_CPF read header
 * fields, so those fields must be written first.
 */
#include "engine/WageTotals.h"

#include <cctype>
#include <memory>

#include "host/Utilities.h"
#include "items/AllowanceLinesRules.h"
#include "items/RateItemSteps.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace payrun::engine {

namespace db = platform::db;
using platform::rtl::Variant;

// Rounds through double with host::RoundDecimals to 2 decimals.
Currency RoundMoney2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }

Currency GrossWage(const TGrossParts& p) {
  return p.Basic + p.NonGrossAdjust + p.TotalNpl + p.Shift + p.Ot + p.Rest + p.TotalAllowance + p.PcbFreqBonus;
}

Currency NettWage(const TNettParts& p) {
  // Deductions and employee shares are added, so they enter as negative amounts. NonGrossAdjust is
  // added to gross and taken off here, so it moves gross without moving nett. E.g. gross 3000, EPF
  // −330, deductions −100, SOCSO −14.75, EIS −5.90 and tax −50 give 2499.35.
  return p.Gross + p.EpfEe + p.VolEe + p.TotalDeduction + p.SocsoEe + p.EisEe + p.TaxLines - p.NonGrossAdjust;
}

namespace {

// True when `text` starts with `prefix`, since rfind from position 0 can only match there.
bool Begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void CountDeductionLine(const std::string& code, Currency amount, TDeductionTotals& totals) {
  // CP39 and PCB lines count as tax whatever their sign.
  if (code == "CP39" || code == "PCB") {
    totals.TaxLines += amount;
  } else if (amount > Currency() && Begins(code, "@$")) {
    totals.NonGrossAdjust -= amount;
  } else if (amount < Currency()) {
    // A negative "$" line counts twice: −20 lowers both NonGrossAdjust and TotalDeduction by 20. A
    // negative "@$" line does not begin with "$", so it counts only as a deduction.
    if (Begins(code, "$")) totals.NonGrossAdjust += amount;
    // "@NPL" lines are left out here because TotalNpl carries them.
    if (code != "@NPL") totals.TotalDeduction += amount;
  }
}

TAllowanceKind AllowanceKindOf(const std::string& code, Currency amount, long pcbFrequency) {
  // Maps the items rule's verdict onto this file's kind; a case not listed falls through to None.
  switch (items::AllowanceTotalKindOf(code, amount, pcbFrequency)) {
    case items::TAllowanceTotalKind::Allowance: return TAllowanceKind::Allowance;
    case items::TAllowanceTotalKind::BonusInGross: return TAllowanceKind::BonusInGross;
    case items::TAllowanceTotalKind::None: break;
  }
  return TAllowanceKind::None;
}

namespace {

// The header fields of the totals and the line and code fields they read,
// bound once for the run.
struct TTotalsFields {
  explicit TTotalsFields(TTrxEng& e)
      : Header(e.Cat().tblEmpHtrx),
        Lines(e.Cat().tblDtrxAW),
        Codes(e.Cat().qryAllwCode),
        BASIC(H(e, "BASIC")),
        TOTAL_ALLOWANCE(H(e, "TOTAL_ALLOWANCE")),
        TOTAL_DEDUCTION(H(e, "TOTAL_DEDUCTION")),
        NPL_AMT(H(e, "NPL_AMT")),
        LATENESS_AMT(H(e, "LATENESS_AMT")),
        ABSENT_AMT(H(e, "ABSENT_AMT")),
        TOTAL_NPL(H(e, "TOTAL_NPL")),
        SHIFTAMT(H(e, "SHIFTAMT")),
        OTAMT(H(e, "OTAMT")),
        RESTAMT(H(e, "RESTAMT")),
        GROSS_WAGE(H(e, "GROSS_WAGE")),
        CPFEMPEE(H(e, "CPFEMPEE")),
        CPFEMPER(H(e, "CPFEMPER")),
        VOLUN(H(e, "VOLUN")),
        ERVOLUN(H(e, "ERVOLUN")),
        SOCSO(H(e, "SOCSO")),
        ERSOCSO(H(e, "ERSOCSO")),
        SDF(H(e, "SDF")),
        BAITULMAL(H(e, "BAITULMAL")),
        PCB_ORI(H(e, "PCB_ORI")),
        PCB(H(e, "PCB")),
        PCB_Y1(H(e, "PCB_Y1")),
        PCB_YT(H(e, "PCB_YT")),
        ZAKAT(H(e, "ZAKAT")),
        EIS(H(e, "EIS")),
        EREIS(H(e, "EREIS")),
        PCB_WAGE(H(e, "PCB_WAGE")),
        CPF_WAGE(H(e, "CPF_WAGE")),
        SOCSO_WAGE(H(e, "SOCSO_WAGE")),
        EIS_WAGE(H(e, "EIS_WAGE")),
        NETT_WAGE(H(e, "NETT_WAGE")),
        TOTAL_CPF(H(e, "TOTAL_CPF")),
        TOTAL_SOCSO(H(e, "TOTAL_SOCSO")),
        TOTAL_EIS(H(e, "TOTAL_EIS")),
        FWL(H(e, "FWL")),
        LineCode(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "ALLW_DED_CODE")),
        LineAmount(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "AMOUNT")),
        LineNo(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "NO")),
        CodeCode(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "ALLOW_CODE")),
        CodeAbsent(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "IS_ABSENT")),
        CodePcbFreq(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "IS_PCB_FREQ")) {}

  // Binds one P_HTRX field of the header table.
  static TFieldHandle& H(TTrxEng& e, const char* field) { return e.Field(e.Cat().tblEmpHtrx, "P_HTRX", field); }

  db::TTable& Header;
  db::TTable& Lines;
  db::TQuery& Codes;
  TFieldHandle &BASIC, &TOTAL_ALLOWANCE, &TOTAL_DEDUCTION, &NPL_AMT, &LATENESS_AMT, &ABSENT_AMT, &TOTAL_NPL,
      &SHIFTAMT, &OTAMT, &RESTAMT, &GROSS_WAGE, &CPFEMPEE, &CPFEMPER, &VOLUN, &ERVOLUN, &SOCSO, &ERSOCSO, &SDF,
      &BAITULMAL, &PCB_ORI, &PCB, &PCB_Y1, &PCB_YT, &ZAKAT, &EIS, &EREIS, &PCB_WAGE, &CPF_WAGE, &SOCSO_WAGE,
      &EIS_WAGE, &NETT_WAGE, &TOTAL_CPF, &TOTAL_SOCSO, &TOTAL_EIS, &FWL;
  TFieldHandle &LineCode, &LineAmount, &LineNo;
  TFieldHandle &CodeCode, &CodeAbsent, &CodePcbFreq;
  // The final totals recount the deductions; the line totals stay as the
  // last totals pass left them.
  bool Recounting = false;

  // Positions the code table on `code`; false when the year has no such code.
  bool FindCode(const std::string& code) {
    // With the code query closed, every code counts as undefined.
    if (!Codes.Active()) return false;
    return Codes.Locate("ALLOW_CODE", {Variant(code)});
  }
};

// Put stores the value as given; PutRounded takes it to 2 decimals first.
void Put(TFieldHandle& field, Currency value) { field().SetAsCurrency(value); }
void Put(TFieldHandle& field, double value) { field().SetAsCurrency(Currency::FromDouble(value)); }
void PutRounded(TFieldHandle& field, Currency value) { field().SetAsCurrency(RoundMoney2(value)); }
void PutRounded(TFieldHandle& field, double value) { PutRounded(field, Currency::FromDouble(value)); }

void TotalDeductions(TTrxEng& e, TTotalsFields& f) {
  TDeductionTotals totals;
  for (f.Lines.First(); !f.Lines.Eof(); f.Lines.Next()) {
    const std::string code = f.LineCode().AsString();
    if (f.FindCode(code)) {
      // Lines whose code is marked IS_ABSENT "X" are left out of the deductions.
      if (f.CodeAbsent().AsString() == "X") continue;
    } else if (e.FUndefinedCodesLogged.emplace(code, static_cast<std::int32_t>(f.LineNo().AsInteger())).second) {
      // The totals run several times in a calculation; each line is
      // reported once.
      e.LogError(e.EmployeeMessage("Undefined allowance/deduction: " + code + ". Period: " + e.FPeriod), 1);
    }
    CountDeductionLine(code, f.LineAmount().AsCurrency(), totals);
  }
  e.FTotalDeduction = totals.TotalDeduction.ToDouble();
  e.FTaxLines = totals.TaxLines;
  e.FNonGrossAdjust = totals.NonGrossAdjust;
  // The overtime, rest-day and shift totals and the rest-day wage bases,
  // once per totals pass (not when the final totals recount).
  if (!f.Recounting) items::TotalRateItemLines(e);
}

void RetotalAllowances(TTrxEng& e, TTotalsFields& f) {
  Currency allowance, bonus;
  for (f.Lines.First(); !f.Lines.Eof(); f.Lines.Next()) {
    const std::string code = f.LineCode().AsString();
    // A code kept out of every base ("X") still counts as an allowance,
    // as in the first totals.
    const bool known = f.FindCode(code);
    // An undefined code is treated as PCB frequency 0.
    const long frequency = known ? static_cast<long>(f.CodePcbFreq().AsInteger()) : 0;
    const Currency amount = f.LineAmount().AsCurrency();
    switch (AllowanceKindOf(code, amount, frequency)) {
      case TAllowanceKind::Allowance: allowance += amount; break;
      case TAllowanceKind::BonusInGross: bonus += amount; break;
      case TAllowanceKind::None: break;
    }
  }
  e.FTotalAllowance = allowance.ToDouble();
  e.FPcbFreqBonus = bonus;
}

Currency ComputeGross(TTrxEng& e, TTotalsFields& f) {
  // Reads BASIC and the line totals from the header, so it sees the rounded values WriteLineTotals
  // has just written. The result is also kept on FGross.
  const Currency gross = GrossWage({f.BASIC().AsCurrency(), e.FNonGrossAdjust, f.TOTAL_NPL().AsCurrency(),
                                    f.SHIFTAMT().AsCurrency(), f.OTAMT().AsCurrency(), f.RESTAMT().AsCurrency(),
                                    f.TOTAL_ALLOWANCE().AsCurrency(), e.FPcbFreqBonus});
  e.FGross = gross;
  return gross;
}

Currency ComputeNett(TTrxEng& e, TTotalsFields& f) {
  // Gross comes from the rounded GROSS_WAGE field, not from FGross.
  return NettWage({f.GROSS_WAGE().AsCurrency(), e.FEpfEe, e.FVolEe, Currency::FromDouble(e.FTotalDeduction),
                   e.FSocsoEe, e.FEisEe, e.FTaxLines, e.FNonGrossAdjust});
}

void WriteLineTotals(TTrxEng& e, TTotalsFields& f) {
  PutRounded(f.TOTAL_ALLOWANCE, e.FTotalAllowance);
  PutRounded(f.TOTAL_DEDUCTION, e.FTotalDeduction);
  PutRounded(f.NPL_AMT, e.FNplAmount);
  PutRounded(f.LATENESS_AMT, e.FLatenessAmount);
  PutRounded(f.ABSENT_AMT, e.FAbsentAmount);
  PutRounded(f.TOTAL_NPL, e.FTotalNpl);
  // SHIFTAMT is the only line total written without rounding.
  Put(f.SHIFTAMT, e.FShiftAmount);
  PutRounded(f.OTAMT, e.FOtAmount);
  PutRounded(f.RESTAMT, e.FRestAmount);
  // Gross is computed last, after every field it reads has been written.
  PutRounded(f.GROSS_WAGE, ComputeGross(e, f));
}

void WriteStatutoryAmounts(TTrxEng& e, TTotalsFields& f) {
  Put(f.CPFEMPEE, e.FEpfEe);
  Put(f.CPFEMPER, e.FEpfEr);
  Put(f.VOLUN, e.FVolEe);
  Put(f.ERVOLUN, e.FVolEr);
  PutRounded(f.SOCSO, e.FSocsoEe);
  PutRounded(f.ERSOCSO, e.FSocsoEr);
  Put(f.SDF, e.FHrdLevy);
  PutRounded(f.BAITULMAL, e.FBaitulmal);
  Put(f.PCB_ORI, e.FPcbOri);
  Put(f.PCB, e.FPcb);
  Put(f.PCB_Y1, e.FPcbY1);
  Put(f.PCB_YT, e.FPcbYt);
  Put(f.ZAKAT, e.FZakat);
  PutRounded(f.EIS, e.FEisEe);
  PutRounded(f.EREIS, e.FEisEr);
}

void WriteFinalTotals(TTrxEng& e, TTotalsFields& f) {
  PutRounded(f.PCB_WAGE, e.FPcbWage);
  // With a positive FWL the CPF wage is written as 0.
  if (f.FWL().AsCurrency() > Currency())
    Put(f.CPF_WAGE, Currency());
  else
    PutRounded(f.CPF_WAGE, e.FEpfWage);
  PutRounded(f.SOCSO_WAGE, e.FSocsoWage);
  PutRounded(f.EIS_WAGE, e.FEisWage);
  // Clears Recounting even when TotalDeductions throws, so later totals passes still total the
  // rate items.
  struct TRecount {
    TTotalsFields& F;
    ~TRecount() { F.Recounting = false; }
  } recount{f};
  f.Recounting = true;
  // Calls through the seam, so whichever TotalDeductions step is installed does the recount.
  e.Steps.TotalDeductions(e);
  f.Recounting = false;
  PutRounded(f.TOTAL_ALLOWANCE, e.FTotalAllowance);
  PutRounded(f.TOTAL_DEDUCTION, e.FTotalDeduction);
  // Allowances are totalled again from the lines; gross follows, so it takes in the new total and
  // FPcbFreqBonus.
  RetotalAllowances(e, f);
  PutRounded(f.TOTAL_ALLOWANCE, e.FTotalAllowance);
  PutRounded(f.GROSS_WAGE, ComputeGross(e, f));
  // Nett must follow the gross write, because it reads GROSS_WAGE.
  PutRounded(f.NETT_WAGE, ComputeNett(e, f));
  // Employee shares are negated to match NettWage, which adds them as negative amounts: CPFEMPEE
  // −330 with CPFEMPER 390 gives 720. These fields come from WriteStatutoryAmounts.
  Put(f.TOTAL_CPF, -f.CPFEMPEE().AsCurrency() + f.CPFEMPER().AsCurrency() - f.VOLUN().AsCurrency() +
                       f.ERVOLUN().AsCurrency());
  PutRounded(f.TOTAL_SOCSO, -e.FSocsoEe + e.FSocsoEr);
  PutRounded(f.TOTAL_EIS, -e.FEisEe + e.FEisEr);
}

}  // namespace

void InstallWageTotalsSteps(TTrxEng& engine) {
  // The four lambdas share one field set, so the Recounting flag set by WriteFinalTotals is seen
  // by TotalDeductions.
  auto fields = std::make_shared<TTotalsFields>(engine);
  engine.Steps.TotalDeductions = [fields](TTrxEng& e) { TotalDeductions(e, *fields); };
  engine.Steps.WriteLineTotals = [fields](TTrxEng& e) { WriteLineTotals(e, *fields); };
  engine.Steps.WriteStatutoryAmounts = [fields](TTrxEng& e) { WriteStatutoryAmounts(e, *fields); };
  engine.Steps.WriteFinalTotals = [fields](TTrxEng& e) { WriteFinalTotals(e, *fields); };
}

}  // namespace payrun::engine
