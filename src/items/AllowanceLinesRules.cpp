/*
 * Turns one allowance line's amount into additions to the wage and rate bases according to its
 * code's flags, and classifies codes for the header totals, the community-fund recompute, the
 * leave lines and formula text. CollectLineIntoBases adds into a TAllowanceBaseSums that the
 * caller owns. Under IS_FIX_OT the remembered codes in that object carry over from call to call.
 * So every line of a pass must go into the same sums object, and a code's lines must come one
 * after another for the once-only counting to hold.
 */
#include "items/AllowanceLinesRules.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "host/Utilities.h"

namespace payrun::items {

namespace {

// With IS_FIX_OT a code's full recurring amount enters a rate once: the
// first line of the code (with a positive NO) is remembered and counted,
// later lines of the remembered code are done. Returns false when the line
// is done.
bool AddFixedOnce(const std::string& code, long no, Currency amount, std::string& remembered, Currency& sum,
                  const TFullAmount& fullAmount) {
  // Only the most recently remembered code is compared, so lines of one code that are interleaved
  // with another code's lines are counted again.
  if (code == remembered) return false;
  // A line with NO of 0 or below is counted but not remembered, so the next line of the same code
  // is counted as well.
  if (no > 0) remembered = code;
  sum += fullAmount(code, amount);
  return true;
}

}  // namespace

void CollectLineIntoBases(const TAllowanceCode& f, const std::string& code, long no, Currency a,
                          const TAllowanceRateOptions& options, TAllowanceBaseSums& s, const TFullAmount& fullAmount,
                          const TMidMonthAmount& midMonthAmount) {
  // An absent code adds to no sum at all, not even the bonus.
  if (f.Absent) return;
  if (f.Bonus) s.Bonus += a;
  // Taxable additional remuneration (IS_PCB_FREQ > 0) goes into the additional sums. With IS_FUND
  // "O" it also goes into the EPF bonus, and further down into the ordinary EPF too.
  if (f.PcbFreq > 0 && f.Pcb) {
    s.PcbAdditional += a;
    if (!f.TaxExemptCode.empty()) s.AdditionalExempt[f.TaxExemptCode] += a;
    if (f.FundOrdinary) {
      s.EpfBonus += a;
      if (f.Vol) s.VolBonus += a;
    }
  }
  if (f.AddEpf) {
    s.EpfBonus += a;
    if (f.Vol) s.VolBonus += a;
  }
  if (f.Sdf) s.Sdf += a;
  if (f.Pcb) {
    s.Pcb += a;
    // Only regular remuneration is gathered by exemption code here; additional remuneration was
    // gathered above.
    if (f.PcbFreq <= 0 && !f.TaxExemptCode.empty()) s.RegularExempt[f.TaxExemptCode] += a;
  }
  if (f.Socso) s.Socso += a.ToDouble();
  if (f.Eis) s.Eis += a.ToDouble();
  if (f.Vol) {
    s.Vol += a;
    s.VolOrdinary += a;
  }
  if (f.FundOrdinary) {
    s.Epf += a;
    s.EpfOrdinary += a;
  }
  // With IS_FIX_NPL the base gets what fullAmount returns for the code instead of this line's own
  // amount.
  if (f.Npl) s.NplBase += options.FixNpl ? fullAmount(code, a) : a;
  if (f.Grp) s.GrpBase += options.FixGrp ? fullAmount(code, a) : a;
  if (f.Rd) {
    // When the rest-day fixed code was already counted, the line ends here, so its Baitulmal and
    // OT parts are skipped as well.
    if (!options.FixOt)
      s.RdBase += a;
    else if (!AddFixedOnce(code, no, a, s.RdFixedCode, s.RdBase, fullAmount))
      return;
  }
  if (f.Baitulmal) s.Baitulmal += a;
  if (f.Ot) {
    if (!options.FixOt)
      s.OtSum += a;
    else if (!AddFixedOnce(code, no, a, s.OtFixedCode, s.OtSum, fullAmount))
      return;
    // Only lines that reach this point add the month-end top-up, so a fixed OT line that was
    // already counted adds none.
    if (options.MidEnd) s.OtTopUp += midMonthAmount(code);
  }
}

TAllowanceTotalKind AllowanceTotalKindOf(const std::string& code, Currency amount, long pcbFrequency) {
  // Zero and negative amounts go into no total.
  if (!(amount > Currency())) return TAllowanceTotalKind::None;
  // The prefix test ignores case, so "bonus1" and "BONUS1" both qualify, while the tax codes below
  // are matched exactly.
  std::string prefix = code.substr(0, 4);
  for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (prefix == "BONU" && pcbFrequency == 1) return TAllowanceTotalKind::BonusInGross;
  if (code == "CP39" || code == "PCB" || code == "@NPL") return TAllowanceTotalKind::None;
  return TAllowanceTotalKind::Allowance;
}

bool IsCommunityFundCode(const std::string& code) {
  return code == "MOSQ" || code == "SINDA" || code == "CDAC" || code == "EUCF";
}

bool IsLeaveLineCode(const std::string& code) { return !code.empty() && (code[0] == '%' || code[0] == '&'); }

Currency FormulaValue(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',' && c != ' ' && c != '\t') digits += c;
  if (digits.empty()) return Currency();
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  // Any leftover character, an overflow or an infinite value gives 0. For example, " 1,234.50"
  // becomes "1234.50" and then 1234.50, while "12abc" stops at "a" and gives 0.
  if (end == digits.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return Currency();
  return Currency::FromDouble(host::RoundDecimals(value, 2));
}

}  // namespace payrun::items
