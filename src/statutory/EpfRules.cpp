/*
 * The EPF rules over plain values: employee category and age, CPF row choice, wage bands,
 * voluntary methods, the class table and one cycle's shares. CalcEpfShares drives the rest. It
 * sums the period's wages, picks the row's rates with EpfRatesFor and applies the RM10 threshold.
 * It then overrides the rates through the class table and decides each party's exact-wage flag. It
 * computes separate or combined shares, settles them against the earlier cycles, and applies the
 * flat employer amount.
 */
#include "statutory/EpfRules.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "host/Utilities.h"
#include "platform/rtl/Text.h"

namespace payrun::statutory {

namespace {

const Currency Ten = Currency::FromInt(10);
const Currency FiveThousand = Currency::FromInt(5000);
const Currency TwentyThousand = Currency::FromInt(20000);

// The next multiple of step at or above the wage.
Currency UpToMultiple(Currency wage, std::int64_t stepRinggit) {
  std::int64_t step = stepRinggit * Currency::Scale;
  std::int64_t raw = wage.Raw();
  // Example with a step of 20: RM4,987.50 gives 249 with a remainder, so the result is 250 x 20 =
  // RM5,000. A negative wage is truncated toward zero instead.
  std::int64_t q = raw / step;
  if (raw % step != 0 && raw > 0) ++q;
  return Currency::FromInt(q * stepRinggit);
}

Currency Clamp0(Currency x) { return x < Currency() ? Currency() : x; }

bool IsMethod(std::string_view method, std::string_view name) { return platform::rtl::Trim(method) == name; }

struct TClassRow {
  const char* Code;
  // -1 keeps the rate passed in from the CPF row; the same holds for Employee. Flat replaces the
  // employer share with EpfFlatEmployerAmount.
  RateBp Employer;  // -1: the table's rate
  RateBp Employee;
  bool Flat;
};

// CLASS2's employer rate depends on the year and is handled apart.
constexpr std::array<TClassRow, 14> ClassTable{{
    {"CLASS1", -1, -1, false},
    {"CLASS2", -1, 1100, false},
    {"CLASS3", -1, 550, true},
    {"CLASS4", -1, 1100, true},
    {"CLASS5", 600, 550, false},
    {"CLASS6", 650, 550, false},
    {"CLASS7", 1300, 1100, false},
    {"CLASS8", 1200, 800, false},
    {"CLASS9", 1300, 800, false},
    {"CLASS10", 600, 400, false},
    {"CLASS11", 650, 400, false},
    {"CLASS12", 400, 550, false},
    {"CLASS13", 400, 1100, false},
    {"CLASS14", -1, 700, true},
}};

}  // namespace

// ---- Employee category and age --------------------------------------------

EEpfFund EpfFundKind(std::string_view fundLevy) {
  std::string fund = platform::rtl::Trim(fundLevy);
  // Only a blank or the exact "NONE" after trimming means no EPF; prefixes are tested in order, so
  // any other text falls to Other.
  if (fund.empty() || fund == "NONE") return EEpfFund::None;
  if (fund.rfind("CLASS", 0) == 0) return EEpfFund::Class;
  if (fund.rfind("CUSTOM", 0) == 0) return EEpfFund::Custom;
  return EEpfFund::Other;
}

std::string EpfTableCategory(std::string_view fundLevy) {
  if (EpfFundKind(fundLevy) == EEpfFund::Class) return "S";
  return platform::rtl::Trim(fundLevy);
}

Currency AgeInPeriod(int periodYear, int periodMonth, int birthYear, int birthMonth) {
  // Example: 725 months gives 72,500 / 12 = 6041 remainder 8. Since 16 >= 12, the quotient becomes
  // 6042, which is 60.42 years.
  std::int64_t months = (static_cast<std::int64_t>(periodYear) * 12 + periodMonth) -
                        (static_cast<std::int64_t>(birthYear) * 12 + birthMonth);
  // months / 12 in hundredths, half away from zero.
  std::int64_t num = months * 100;
  std::int64_t q = num / 12;
  std::int64_t rem = num % 12;
  if (rem < 0) rem = -rem;
  if (rem * 2 >= 12) q += (num < 0 ? -1 : 1);
  // Hundredths of a year become Currency raw units, so 6042 is stored as 60.42.
  return Currency::FromRaw(q * (Currency::Scale / 100));
}

std::optional<Currency> AgeInPeriod(std::string_view period, TDateTime dob) {
  if (dob == platform::rtl::NoDate) return std::nullopt;
  platform::rtl::DateParts birth = platform::rtl::DecodeDate(dob);
  return AgeInPeriod(host::PeriodYear(period), host::PeriodMonth(period), birth.Year, birth.Month);
}

bool IsAgeTypeOne(std::string_view ageType) {
  std::string text = platform::rtl::Trim(ageType);
  // "01" strips to "1" and is type one; "0" has no non-zero digit and "10" keeps "10", so neither
  // is.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  std::size_t firstNonZero = text.find_first_not_of('0');
  return firstNonZero != std::string::npos && text.substr(firstNonZero) == "1";
}

bool AgeFits(const TAgeBandRow& row, Currency age) {
  // AGE_FROM is exclusive and AGE_TO inclusive: a band 0 to 60 holds exactly 60.00, while 60.08
  // needs a band starting at 60.
  return row.AgeFrom < age && (age <= row.AgeTo || row.AgeTo.IsZero());
}

std::optional<std::size_t> FindAgeBand(const std::vector<TAgeBandRow>& rows, Currency age) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (AgeFits(rows[i], age)) return i;
  return std::nullopt;
}

std::optional<std::size_t> FindEpfRow(const std::vector<TAgeBandRow>& rows, int year, Currency age, bool ageTypeOne) {
  if (rows.empty()) return std::nullopt;
  // Before 2012 the first row of the category is returned whatever the age.
  if (year < 2012) return 0;
  if (ageTypeOne) {
    // With the age-type check, age is ignored and a category without a type-one row has no EPF
    // row.
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (IsAgeTypeOne(rows[i].AgeType)) return i;
    return std::nullopt;
  }
  return FindAgeBand(rows, age);
}

bool MidMonthDeducts(std::string_view employeeSwitch, std::string_view companySwitch) {
  std::string own = platform::rtl::Trim(employeeSwitch);
  if (own == "T") return true;
  // Any other own value, for example "N", does not deduct even when the company switch is "T".
  if (own.empty() || own == "D") return platform::rtl::Trim(companySwitch) == "T";
  return false;
}

bool ContributesInCycle(char cycle, char periodStatus, bool midMonthDeducts) {
  return cycle != 'M' || periodStatus == 'M' || midMonthDeducts;
}

std::string EpfTableMissingMessage(std::string_view employee, int year) {
  return "Employee# " + std::string(employee) + " - Unable to locate EPF table " + std::to_string(year);
}

std::string EmptyDobMessage(std::string_view employee) {
  return "Employee# " + std::string(employee) + " - Date of birth is undefined";
}

// ---- Rounding primitives --------------------------------------------------

Currency EpfWageBand(bool noRound, Currency wage) {
  // Examples: RM4,987.50 gives 5,000 and RM12,345 gives 12,400. RM25,000.01 gives 25,001 under
  // noRound and 25,100 without it.
  if (wage <= FiveThousand) return UpToMultiple(wage, 20);
  if (wage <= TwentyThousand || !noRound) return UpToMultiple(wage, 100);
  return CeilRinggit(wage);
}

Currency EpfShare(bool exact, bool noRound, Currency wage, RateBp rate) {
  Currency base = exact ? wage : EpfWageBand(noRound, wage);
  // The ceiling is taken on the exact product: 11 % of a RM5,000 band is exactly 550, not 551.
  return TExactAmount::PercentOf(base, rate).CeilRinggit();
}

Currency VoluntaryShare(std::string_view method, bool noRound, bool exact, Currency wage, RateBp rate) {
  if (IsMethod(method, "RTH")) return TExactAmount::PercentOf(wage, rate).CeilRinggit();
  if (IsMethod(method, "RTL")) return TExactAmount::PercentOf(wage, rate).CutRinggit();
  // Other methods use the wage itself when exact, or from RM20,000 under noRound, else the table
  // band.
  bool onWage = exact || (wage >= TwentyThousand && noRound);
  return EpfShare(onWage, noRound, wage, rate);
}

TVoluntary TVoluntary::FromField(bool fixed, double value) {
  TVoluntary v;
  v.Fixed = fixed;
  if (fixed) {
    // The one field holds either a ringgit amount or a percentage, so only the member matching
    // Fixed is filled.
    v.Amount = Currency::FromDouble(value);
  } else {
    v.Rate = PercentRate(value);
  }
  return v;
}

Currency VoluntaryAmount(const TVoluntary& voluntary, std::string_view method, bool noRound, bool exact,
                         Currency volWage) {
  if (voluntary.Fixed) return voluntary.Amount;
  return VoluntaryShare(method, noRound, exact, volWage, voluntary.Rate);
}

Currency CombinedShare(std::string_view method, bool noRound, bool custom4, bool exact, Currency w, Currency v,
                       RateBp rate, const TVoluntary& voluntary) {
  // The helper passes custom4 as the exact flag, so voluntary shares follow CUSTOM4 alone, not the
  // party's own exact condition.
  auto s = [&](Currency wage, RateBp r) { return VoluntaryShare(method, noRound, custom4, wage, r); };
  const bool fixed = voluntary.Fixed;
  const Currency amount = voluntary.Amount;
  const RateBp volRate = voluntary.Rate;

  if (IsMethod(method, "RT")) {
    // Different wages keep the statutory and voluntary parts apart, each rounded on its own.
    if (v != w) return fixed ? s(w, rate) + amount : s(w, rate) + s(v, volRate);
    bool onWage = (w >= TwentyThousand && noRound) || custom4;
    Currency base = onWage ? w : EpfWageBand(noRound, w);
    if (fixed) return TExactAmount::PercentOf(base, rate).CeilRinggit() + amount;
    // Equal wages add the rates before a single ceiling: 11 % + 2 % of a RM3,000 band is RM390.
    return TExactAmount::PercentOf(base, rate + volRate).CeilRinggit();
  }
  if (IsMethod(method, "RTC")) {
    if (fixed) return s(w, rate) + amount;
    // RTC rounds the voluntary part up on the exact voluntary wage, never on its band.
    return s(w, rate) + TExactAmount::PercentOf(v, volRate).CeilRinggit();
  }
  if (IsMethod(method, "RES")) {
    if (fixed) {
      // RES on exact wages sums both parts before one ceiling, so two fractions round up once, not
      // twice.
      if (exact) return (TExactAmount::PercentOf(w, rate) + TExactAmount::Of(amount)).CeilRinggit();
      return TExactAmount::PercentOf(EpfWageBand(noRound, w), rate).CeilRinggit() + amount;
    }
    if (exact) return (TExactAmount::PercentOf(w, rate) + TExactAmount::PercentOf(v, volRate)).CeilRinggit();
    return s(w, rate) + s(v, volRate);
  }
  // For any other method, a fixed voluntary contributes nothing here and the statutory share alone
  // is returned.
  if (fixed) return s(w, rate);
  return s(w, rate) + s(v, volRate);
}

// ---- Rates ----------------------------------------------------------------

TEpfRates EpfRatesFor(const TEpfRateRow& row, int year, Currency periodWage, Currency cycleBonus,
                      Currency earlierBonus) {
  TEpfRates r;
  // Example: period wage RM6,000 with cycle bonus RM1,500 gives an ordinary wage of RM4,500; a
  // bonus larger than the wage gives 0.
  r.OrdinaryWage = Clamp0(periodWage - cycleBonus - earlierBonus);
  // Before 2012 the row has one band: EMP_R%1 and EMP_E%1 for every wage.
  if (year >= 2012 && row.SalaryTo1 >= r.OrdinaryWage) {
    r.Employer = row.EmployerRate2;
    r.Employee = row.EmployeeRate2;
    r.EmployerOverLimit = row.SalaryTo1 < r.OrdinaryWage + cycleBonus + earlierBonus;
  } else {
    r.Employer = row.EmployerRate1;
    r.Employee = row.EmployeeRate1;
  }
  return r;
}

TEpfClassRates EpfClassRates(std::string_view fundLevy, int year, RateBp employerRate, RateBp employeeRate) {
  TEpfClassRates r{employerRate, employeeRate, false};
  std::string fund = platform::rtl::Trim(fundLevy);
  // The first matching code wins. An unknown code leaves both rates and FlatEmployer as passed,
  // and CLASS2 from 2012 gets an employer 12 %.
  for (const TClassRow& c : ClassTable) {
    if (fund != c.Code) continue;
    if (c.Employer >= 0) r.Employer = c.Employer;
    if (c.Employee >= 0) r.Employee = c.Employee;
    if (fund == "CLASS2" && year >= 2012) r.Employer = 1200;
    r.FlatEmployer = c.Flat;
    break;
  }
  return r;
}

Currency EpfFlatEmployerAmount() { return Currency::FromInt(5); }

// ---- Shares ----------------------------------------------------------------

TEpfResult CalcEpfShares(const TEpfInput& in) {
  TEpfResult out;
  const TEpfOptions& opt = in.Options;
  out.PeriodWage = in.CycleWage + in.Earlier.CpfOwWage;
  out.PeriodVolWage = in.CycleVolWage + in.Earlier.VolOwWage;
  out.Rates = EpfRatesFor(in.Row, in.Year, out.PeriodWage, in.CycleBonus, in.EarlierBonus);

  // The RM10 threshold: nothing due and nothing settled.
  if (out.PeriodWage <= Ten && in.Earlier.CpfOwWage <= Ten && in.CycleWage <= Ten) return out;

  // A negative period wage, such as one from deductions, is charged as zero.
  const Currency w = Clamp0(out.PeriodWage);
  const Currency v = Clamp0(out.PeriodVolWage);
  TEpfClassRates rates = EpfClassRates(in.FundLevy, in.Year, out.Rates.Employer, out.Rates.Employee);
  out.Rates.Employer = rates.Employer;
  out.Rates.Employee = rates.Employee;

  const bool res = IsMethod(opt.RoundMethod, "RES");
  const bool custom4 = platform::rtl::Trim(in.FundLevy) == "CUSTOM4";
  // Only a percentage voluntary marks a party as over the limit; a fixed amount does not.
  const bool employerOverLimit =
      out.Rates.EmployerOverLimit || (!in.EmployerVoluntary.Fixed && in.EmployerVoluntary.Rate != 0);
  const bool employeeOverLimit = !in.EmployeeVoluntary.Fixed && in.EmployeeVoluntary.Rate != 0;
  const bool highWage = w >= TwentyThousand && (opt.NoRound || res);
  out.EmployerExact = (employerOverLimit && res) || highWage;
  out.EmployeeExact = (employeeOverLimit && res) || highWage;
  // CUSTOM4 forces exact wages for the shares without showing in the EmployerExact and
  // EmployeeExact results.
  const bool employerExact = out.EmployerExact || custom4;
  const bool employeeExact = out.EmployeeExact || custom4;

  if (!opt.Combined) {
    // Employee figures are negative, and so are the earlier ones. A share of 550 with earlier -300
    // gives -550 - (-300) = -250.
    out.Employee = -EpfShare(employeeExact, opt.NoRound, w, rates.Employee) - in.Earlier.EmployeeCpf;
    out.Employer = EpfShare(employerExact, opt.NoRound, w, rates.Employer) - in.Earlier.EmployerCpf;
    out.EmployeeVoluntary =
        -VoluntaryAmount(in.EmployeeVoluntary, opt.RoundMethod, opt.NoRound, custom4, v) - in.Earlier.EmployeeCpfVol;
    out.EmployerVoluntary =
        VoluntaryAmount(in.EmployerVoluntary, opt.RoundMethod, opt.NoRound, custom4, v) - in.Earlier.EmployerCpfVol;
  } else {
    auto party = [&](bool exact, RateBp rate, const TVoluntary& vol) {
      // A party without a voluntary contribution gets the plain statutory share even in combined
      // mode.
      if (vol.IsZero()) return EpfShare(exact, opt.NoRound, w, rate);
      return CombinedShare(opt.RoundMethod, opt.NoRound, custom4, exact, w, v, rate, vol);
    };
    out.Employee = -party(employeeExact, rates.Employee, in.EmployeeVoluntary) - in.Earlier.EmployeeCpf;
    out.Employer = party(employerExact, rates.Employer, in.EmployerVoluntary) - in.Earlier.EmployerCpf;
    // The employer voluntary is kept only so the flat-employer case can add it; it is zeroed
    // below.
    if (!in.EmployerVoluntary.IsZero())
      out.EmployerVoluntary = VoluntaryAmount(in.EmployerVoluntary, opt.RoundMethod, opt.NoRound, custom4, v);
  }

  if (rates.FlatEmployer) {
    // The flat amount replaces the computed employer share and is still settled against the
    // earlier employer CPF.
    out.Employer = EpfFlatEmployerAmount() - in.Earlier.EmployerCpf;
    if (opt.Combined) out.Employer += out.EmployerVoluntary;
  }
  if (opt.Combined) {
    // In combined mode the voluntary parts already sit inside Employee and Employer, so storing
    // them again would count them twice.
    out.EmployeeVoluntary = Currency();
    out.EmployerVoluntary = Currency();
  }
  return out;
}

}  // namespace payrun::statutory
