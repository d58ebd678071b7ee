/*
 * Evaluates the monthly tax deduction formula from plain values. A shared step fills the relief
 * terms (K, K1, K2, Kt) and remuneration terms (Y, Y1, Y2, Yt). The band table then supplies the
 * fixed reliefs and the M, R and B of the chargeable income, and the mode decides how the year's
 * tax is spread over the remaining months. PcbFormula and PcbNonResident both start from
 * StartRecord and ReliefAndRemuneration and end with ApplyZakat, which must come last because it
 * reads the final GrossTaxAmt.
 */
#include "statutory/PcbFormula.h"

#include <algorithm>

#include "statutory/TaxRounding.h"
#include "statutory/TaxYearConstants.h"

namespace payrun::statutory {
namespace {

// Multiplies the raw scaled value, so no rounding happens; used for the N-month multiples of Y2 −
// K2 and of the monthly tax.
Currency Times(Currency amount, int n) { return Currency::FromRaw(amount.Raw() * n); }

Currency Abs(Currency v) { return v < Currency() ? -v : v; }

// Yt and Kt of the month as the wages give them, before any cap.
struct TAdditional {
  Currency Yt;
  Currency Kt;
};

// Steps shared by every variant: the month's EPF relief against the yearly
// cap (K, K1, K2, Kt) and the remuneration (Y, Y1, Y2, Yt). withAdditional
// takes the additional remuneration of the period into Yt and Kt.
TAdditional ReliefAndRemuneration(TPcbMode mode, bool withAdditional, const TPcbFormulaInput& in,
                                  TPcbFormulaResult& r) {
  const Currency zero;
  const Currency max = in.MaxRelief;
  // Y1 starts as the normal remuneration: the period's tax wage without its additional part.
  Currency y1Base = in.PcbWage - in.PcbBonusWage;
  Currency k1 = in.EpfReliefOrdinary;
  Currency yt, kt;
  if (withAdditional) {
    // In mode B, Kt is the EPF relief on the additional remuneration, e.g. whole-wage relief
    // 1,100.00 less ordinary 550.00 gives 550.00.
    kt = in.EpfReliefWhole - k1;
    yt = in.PcbBonusWage;
  } else if (mode == TPcbMode::Salary && (in.EpfBonusWage < zero || in.PcbBonusWage < zero)) {
    // A reversed bonus: the normal month carries it.
    if (in.PcbBonusWage < zero) y1Base = in.PcbWage;
    // Only a negative difference becomes Kt here; further down it is folded into K1, so a reversal
    // lowers the month's relief.
    const Currency diff = in.EpfReliefWhole - k1;
    if (diff < zero) kt = diff;
  }
  // The uncapped Yt and Kt are returned because mode B decides from them whether there is
  // additional remuneration at all.
  const TAdditional additional{yt, kt};

  Currency r1 = k1 + in.Tp1Relief;
  // K, the earlier relief, is itself held to the cap before this month's share is measured against
  // it.
  const Currency k = std::min(in.AccumK, max);
  r.FK = k;
  // Once the earlier relief plus this month's reaches the cap, this month gets only what remains,
  // e.g. MAX 4,000.00, K 3,800.00, R1 500.00 gives R1 200.00; with nothing left, K1 also drops by
  // |Kt| and Kt is cleared.
  if (k + r1 >= max) {
    r1 = max - k;
    if (r1.IsZero()) {
      k1 = k1 - Abs(kt);
      kt = zero;
    }
  }
  // The relief of the additional remuneration stays within what is left of
  // the yearly cap too.
  if (kt > zero && k + r1 + kt > max) kt = std::max(zero, max - k - r1);
  // A positive Kt stands as its own term; a negative one is folded into K1, Kt is recorded as zero
  // and KtWasNegative is set.
  if (kt >= zero) {
    r.FK1 = r1;
    r.FKT = kt;
  } else {
    r.FK1 = r1 + kt;
    r.FKT = zero;
    r.KtWasNegative = true;
  }
  r.CurRelief = r.FK1;

  // N counts the months after this one: 0 in December, when the divisor below is lifted to 1.
  const int n = 12 - in.Month;
  r.FN = n;
  // K2 spreads the unused cap over the remaining months but stays between zero and this month's
  // K1, e.g. MAX 4,000.00, K 1,000.00, K1 300.00, Kt 0, N 9 gives 2,700.00 / 9 = 300.00.
  Currency k2 = DivideTruncCents(max - (k + r.FK1 + r.FKT), n == 0 ? 1 : n);
  r.FK2 = std::max(zero, std::min(k2, r.FK1));
  // EpfRelief keeps the EPF part only, after any reduction by |Kt| but without the approved claims
  // that R1 adds.
  r.EpfRelief = k1;

  r.FY = in.AccumY;
  // A negative Yt, reversed additional remuneration in mode B, lowers Y1 and leaves Yt at zero, as
  // Kt does for K1.
  if (yt >= zero) {
    r.FY1 = y1Base + in.Benefits;
    r.FYT = yt;
  } else {
    r.FY1 = y1Base + yt + in.Benefits;
    r.FYT = zero;
    r.YtWasNegative = true;
  }
  r.FY2 = r.FY1;
  r.FELP = in.AccumLP;
  r.FLP1 = in.Tp1Deductions;
  return additional;
}

// P = (Y − K) + (Y1 − K1) + N·(Y2 − K2) + (Yt − Kt), less D, S, DU, SU, C and the TP1 deductions,
// truncated to the sen.
Currency ChargeableIncome(const TPcbFormulaResult& r) {
  return TruncCents(((r.FY - r.FK) + (r.FY1 - r.FK1) + Times(r.FY2 - r.FK2, r.FN) + (r.FYT - r.FKT)) -
                    (r.FD + r.FS + r.FDU + r.FSU + r.FC + r.FELP + r.FLP1));
}

// Fills the record fields that come straight from the input, shared by every mode and by the
// non-resident variant.
TPcbFormulaResult StartRecord(TPcbMode mode, const TPcbFormulaInput& in) {
  TPcbFormulaResult r;
  r.TaxType = PcbModeCode(mode);
  r.Description = PcbModeDescription(mode);
  r.TaxCategory = in.Category.Full;
  r.TaxWage = in.PcbWage - in.PcbBonusWage;
  r.TaxExempt = in.TaxExempt;
  r.AddPayExempt = in.AddPayExempt;
  r.MaxRelief = in.MaxRelief;
  r.Tp1Relief = in.Tp1Relief;
  r.FZ = in.AccumZakat;
  r.FX = in.AccumNetTax;
  return r;
}

std::string YearText(int year) { return std::to_string(year); }

// Both entry points call this first, since N = 12 − month would otherwise fall outside 0 to 11.
void CheckMonth(const TPcbFormulaInput& in) {
  if (in.Month < 1 || in.Month > 12) {
    throw ETaxError("Tax cannot be calculated for employee " + in.EmpCode + ": month " + std::to_string(in.Month) +
                    " is not a month of the year.");
  }
}

}  // namespace

std::string PcbModeCode(TPcbMode mode) {
  switch (mode) {
    case TPcbMode::Normal:
      return "N";
    case TPcbMode::Salary:
      return "X";
    case TPcbMode::AddPay:
      return "B";
  }
  return "N";
}

std::string PcbModeDescription(TPcbMode mode) {
  switch (mode) {
    case TPcbMode::Normal:
      return "Monthly Income Tax Calculation";
    case TPcbMode::Salary:
      return "Add Pay Income Tax Calculation: Salary";
    case TPcbMode::AddPay:
      return "Add Pay Income Tax Calculation: Add Pay";
  }
  return "";
}

TPcbFormulaResult PcbFormula(TPcbMode mode, const TPcbFormulaInput& in, const std::vector<TTaxBandRow>& bands) {
  CheckMonth(in);
  if (in.Category.Base.empty()) {
    throw ETaxError("Tax cannot be calculated for employee " + in.EmpCode + ": no tax category for year " +
                    YearText(in.Year) + " (marital status not known).");
  }
  if (!HasTaxBands(bands, in.Year, in.Category.Base)) {
    throw ETaxError("Tax cannot be calculated for employee " + in.EmpCode + ": no tax bands for year " +
                    YearText(in.Year) + " and category " + in.Category.Base + ".");
  }
  const Currency zero;
  TPcbFormulaResult r = StartRecord(mode, in);
  const TAdditional additional = ReliefAndRemuneration(mode, mode == TPcbMode::AddPay, in, r);

  // This lookup only yields the year's fixed reliefs for the category and disability flags; the
  // later lookup picks the band of P.
  const TTaxBand reliefs =
      LookupTaxBand(bands, in.Year, in.Category.Base, ReliefLookupIncome, in.DisabledIndividual, in.DisabledSpouse);
  r.FD = reliefs.D;
  r.FS = reliefs.S;
  r.FDU = reliefs.DU;
  r.FSU = reliefs.SU;
  // The per-child relief is multiplied by the child units, which are held as a Currency.
  r.FC = reliefs.C * in.Children;
  r.FP = ChargeableIncome(r);

  const TTaxBand band = LookupTaxBand(bands, in.Year, in.Category.Base, r.FP);
  r.FM = band.M;
  r.FR = band.R;
  r.FB = band.B;
  // From 2012 the status flags drop terms: Irda clears both M and B, Rep clears only M.
  if (in.Year >= 2012) {
    if (in.Status.Irda) {
      r.FM = zero;
      r.FB = zero;
    } else if (in.Status.Rep) {
      r.FM = zero;
    }
  }
  const Currency yearTax = BandTax(r.FP, r.FM, r.FR, r.FB);
  const int n = r.FN;
  Currency monthTax;
  // Modes N and X spread the year's tax less the deducted tax X and zakat Z over this month and
  // the N after it, e.g. 6,000.00 − 2,000.00 over N 7 gives 4,000.00 / 8 = 500.00 before the
  // minimum rule.
  if (mode != TPcbMode::AddPay) {
    monthTax = ApplyMinimumPcb(DivideTruncCents(yearTax - (r.FX + r.FZ), n + 1));
    // Mode X records the monthly amount times N + 1 plus X, which mode B later receives as
    // SalaryTaxYearAmt; mode N keeps the band tax to four decimals.
    r.TaxYearAmt = mode == TPcbMode::Salary ? TruncCents(Times(monthTax, n + 1) + r.FX)
                                            : BandTaxFourDecimals(r.FP, r.FM, r.FR, r.FB);
  } else {
    r.TaxYearAmt = yearTax;
    r.HasAdditionalRemuneration = additional.Yt > zero || additional.Kt > zero;
    if (r.HasAdditionalRemuneration) {
      // The tax of the additional remuneration on top of the normal month's.
      Currency addTax = yearTax - (in.SalaryTaxYearAmt + r.FZ);
      // From 2012, when Yt is above zero, any additional tax below the minimum is dropped; with
      // only Kt above zero, a negative one is kept so it can lower the month's deduction.
      if (in.Year >= 2012 && addTax < MinimumPcb && (additional.Yt > zero || addTax >= zero)) addTax = zero;
      // The month's deduction is the X record's amount plus the additional tax.
      monthTax = TruncCents(addTax + in.SalaryGrossTaxAmt);
    } else {
      // Without additional remuneration mode B falls back to the normal spread, relabels the
      // record as N and flags the X record for deletion.
      monthTax = DivideTruncCents(yearTax - (r.FX + r.FZ), n + 1);
      r.TaxType = "N";
      r.NegativeYt = "Y";
      r.NegativeKt = "Y";
      r.DeleteSalaryRecord = true;
    }
    monthTax = ApplyMinimumPcb(monthTax);
  }
  r.GrossTaxAmt = monthTax;
  ApplyZakat(r, in.Zakat);
  return r;
}

// Negative zakat counts as zero; the offset never exceeds the tax or goes below zero, and the net
// tax is zero whenever zakat exceeds the tax, e.g. tax 120.00 with zakat 50.00 leaves 70.00.
void ApplyZakat(TPcbFormulaResult& r, Currency zakat) {
  const Currency zero;
  zakat = std::max(zero, zakat);
  r.CurZakatAmt = zakat;
  r.ZakatOffset = std::min(zakat, std::max(r.GrossTaxAmt, zero));
  r.NetTax = r.GrossTaxAmt >= zakat ? r.GrossTaxAmt - zakat : zero;
  r.NettTaxAmt = RoundUpFiveSen(r.NetTax);
}

// The shared step runs in the additional mode only to give Y1 and Yt; P is recorded, but no band
// or relief enters the tax.
TPcbFormulaResult PcbNonResident(const TPcbFormulaInput& in) {
  CheckMonth(in);
  TPcbFormulaResult r = StartRecord(TPcbMode::Normal, in);
  ReliefAndRemuneration(TPcbMode::Normal, true, in, r);
  r.FP = ChargeableIncome(r);
  r.FR = NonResidentRate(in.Year);
  // The flat rate falls on the whole remuneration of the month, the
  // additional remuneration included.
  const Currency taxable = r.FY1 + r.FYT;
  // The flat rate is rounded to the sen, then up to five sen, then put through the minimum rule.
  r.GrossTaxAmt = ApplyMinimumPcb(RoundUpFiveSen(PercentRoundCents(taxable, r.FR)));
  // Mirrors mode X: this month's deduction repeated over the remaining months, plus the tax
  // already deducted.
  r.TaxYearAmt = TruncCents(Times(r.GrossTaxAmt, r.FN + 1) + r.FX);
  ApplyZakat(r, in.Zakat);
  return r;
}

}  // namespace payrun::statutory
