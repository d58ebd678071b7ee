#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/rtl/Currency.h"

// The value rules of the allowance and deduction lines: which wage and rate
// bases a line's amount enters by the flags of its code, and the special
// codes the engine treats apart. Functions over values; the steps over the
// engine (AllowanceLines.h) read the lines and codes and apply the result.
namespace payrun::items {

using platform::rtl::Currency;

// The flags of one allowance or deduction code of the year (ALLOWNCE).
struct TAllowanceCode {
  bool Absent = false;  // IS_ABSENT "X": no base at all
  bool Bonus = false;   // IS_BONUS "T"
  long PcbFreq = 0;     // IS_PCB_FREQ: > 0 additional remuneration
  bool Pcb = false;     // IS_PCB "T"
  std::string TaxExemptCode;
  bool FundOrdinary = false;  // IS_FUND "O"
  bool Vol = false, AddEpf = false, Sdf = false, Socso = false, Eis = false;
  bool Npl = false, Grp = false, Rd = false, Ot = false, Baitulmal = false;
  std::string FormulaCode;
};

// The company's rate switches (PAYPARA1 IS_FIX_NPL, IS_FIX_GRP, IS_FIX_OT,
// IS_MID_END).
struct TAllowanceRateOptions {
  bool FixNpl = false, FixGrp = false, FixOt = false, MidEnd = false;
};

// What the lines of one pass add to the bases. The remembered codes keep a
// code's full recurring amount from counting twice in the rest-day and OT
// rates when the code has several lines.
struct TAllowanceBaseSums {
  Currency Bonus, PcbAdditional, EpfBonus, VolBonus, Sdf, Pcb, Epf, EpfOrdinary, Vol, VolOrdinary;
  double Socso = 0, Eis = 0;
  Currency NplBase, GrpBase, RdBase, Baitulmal, OtSum, OtTopUp;
  // Amounts by tax exemption code: regular and additional remuneration.
  std::map<std::string, Currency> RegularExempt, AdditionalExempt;
  std::string RdFixedCode, OtFixedCode;
};

// A code's full recurring amount (code, line amount) and its month-end
// recurring amount in a mid-month cycle (code).
using TFullAmount = std::function<Currency(const std::string&, Currency)>;
using TMidMonthAmount = std::function<Currency(const std::string&)>;

// Adds one line (code, sequence number NO, amount) of a code that is in the
// code table to the sums, by the code's flags.
void CollectLineIntoBases(const TAllowanceCode& flags, const std::string& code, long no, Currency amount,
                          const TAllowanceRateOptions& options, TAllowanceBaseSums& sums, const TFullAmount& fullAmount,
                          const TMidMonthAmount& midMonthAmount);

// Where a line goes in the allowance totals of the header. Only positive
// amounts count: a "BONU..." code paid as additional remuneration
// (IS_PCB_FREQ 1) is a bonus in the gross; "PCB" and "CP39" are tax lines
// and "@NPL" is already in the no-pay total; anything else is an allowance.
enum class TAllowanceTotalKind { Allowance, BonusInGross, None };
TAllowanceTotalKind AllowanceTotalKindOf(const std::string& code, Currency amount, long pcbFrequency);

// The community fund codes a contributor's lines are recomputed for.
bool IsCommunityFundCode(const std::string& code);
// "%" (ordinary rate) and "&" (gross rate) leave lines.
bool IsLeaveLineCode(const std::string& code);

// A formula's value as the formula window returns it ("1,234.50", " 12 ",
// "abc"): the number rounded to 2 decimals, 0 when it is not a number.
Currency FormulaValue(const std::string& text);

}  // namespace payrun::items
