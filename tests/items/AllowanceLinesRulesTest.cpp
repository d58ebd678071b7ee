#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/AllowanceLinesRules.h"

namespace payrun::items {
namespace {

// Tests the pure allowance-line rules directly, without an engine. CollectLineIntoBases spreads
// one line's amount over the base sums according to its code's flags, the rate options and two
// callbacks for the full recurring amount and the mid-month amount. AllowanceTotalKindOf places a
// line in the totals, the code predicates recognise community-fund and leave codes, and
// FormulaValue turns formula text into a rounded Currency. The flag table turns a whole sums
// struct into "Name=amount" strings, so one expectation checks every field at once.
Currency M(double v) { return Currency::FromDouble(v); }

// Which sums a line of 100 reaches, by the flags of its code.
struct TFlagCase {
  const char* Name;
  TAllowanceCode Flags;
  std::vector<std::string> Reached;
};

// Lists each non-zero sum as "Name=whole units" in a fixed field order, then the two exemption
// maps by code. For example, Pcb 100 becomes "Pcb=100". Socso and Eis are plain doubles, so they
// go through M first. The int cast drops any cents, which is harmless for the whole amounts used
// here.
std::vector<std::string> Reached(const TAllowanceBaseSums& s) {
  std::vector<std::string> r;
  auto add = [&](const char* name, Currency v) {
    if (v != Currency()) r.push_back(name + std::string("=") + std::to_string(static_cast<int>(v.ToDouble())));
  };
  add("Bonus", s.Bonus);
  add("PcbAdditional", s.PcbAdditional);
  add("EpfBonus", s.EpfBonus);
  add("VolBonus", s.VolBonus);
  add("Sdf", s.Sdf);
  add("Pcb", s.Pcb);
  add("Socso", M(s.Socso));
  add("Eis", M(s.Eis));
  add("Vol", s.Vol);
  add("VolOrdinary", s.VolOrdinary);
  add("Epf", s.Epf);
  add("EpfOrdinary", s.EpfOrdinary);
  add("NplBase", s.NplBase);
  add("GrpBase", s.GrpBase);
  add("RdBase", s.RdBase);
  add("Baitulmal", s.Baitulmal);
  add("OtSum", s.OtSum);
  add("OtTopUp", s.OtTopUp);
  for (const auto& [code, v] : s.RegularExempt) add(("RegularExempt:" + code).c_str(), v);
  for (const auto& [code, v] : s.AdditionalExempt) add(("AdditionalExempt:" + code).c_str(), v);
  return r;
}

// Starts from a default TAllowanceCode and lets the lambda set the flags under test.
TAllowanceCode With(std::function<void(TAllowanceCode&)> set) {
  TAllowanceCode c;
  set(c);
  return c;
}

TEST(AllowanceLineRules, EachFlagFeedsItsBases) {
  using V = std::vector<std::string>;
  // Expected vectors follow Reached's field order, not the order the flags are set. The last row
  // shows Absent keeping the line out of every sum even with five other flags set.
  const TFlagCase cases[] = {
      {"no flag", {}, V{}},
      {"bonus", With([](auto& c) { c.Bonus = true; }), V{"Bonus=100"}},
      {"taxable", With([](auto& c) { c.Pcb = true; }), V{"Pcb=100"}},
      {"taxable with an exemption code", With([](auto& c) { c.Pcb = true, c.TaxExemptCode = "TX1"; }),
       V{"Pcb=100", "RegularExempt:TX1=100"}},
      {"additional remuneration, taxable, exempt",
       With([](auto& c) { c.Pcb = true, c.PcbFreq = 1, c.TaxExemptCode = "TX1"; }),
       V{"PcbAdditional=100", "Pcb=100", "AdditionalExempt:TX1=100"}},
      {"additional remuneration without tax", With([](auto& c) { c.PcbFreq = 2; }), V{}},
      {"additional remuneration in EPF and voluntary EPF",
       With([](auto& c) { c.Pcb = true, c.PcbFreq = 1, c.FundOrdinary = true, c.Vol = true; }),
       V{"PcbAdditional=100", "EpfBonus=100", "VolBonus=100", "Pcb=100", "Vol=100", "VolOrdinary=100", "Epf=100",
         "EpfOrdinary=100"}},
      {"additional EPF whatever the frequency", With([](auto& c) { c.AddEpf = true, c.Vol = true; }),
       V{"EpfBonus=100", "VolBonus=100", "Vol=100", "VolOrdinary=100"}},
      {"HRD levy", With([](auto& c) { c.Sdf = true; }), V{"Sdf=100"}},
      {"SOCSO and EIS", With([](auto& c) { c.Socso = c.Eis = true; }), V{"Socso=100", "Eis=100"}},
      {"EPF ordinary", With([](auto& c) { c.FundOrdinary = true; }), V{"Epf=100", "EpfOrdinary=100"}},
      {"no-pay and GRP rates", With([](auto& c) { c.Npl = c.Grp = true; }), V{"NplBase=100", "GrpBase=100"}},
      {"rest-day and OT rates", With([](auto& c) { c.Rd = c.Ot = true; }), V{"RdBase=100", "OtSum=100"}},
      {"Baitulmal", With([](auto& c) { c.Baitulmal = true; }), V{"Baitulmal=100"}},
      {"kept out of every base",
       With([](auto& c) { c.Absent = true, c.Pcb = c.Socso = c.Ot = c.FundOrdinary = c.Bonus = true; }), V{}},
  };
  // Both callbacks answer 999, which appears in no expectation. This shows that with default
  // options neither callback's value reaches a sum.
  const TFullAmount full = [](const std::string&, Currency) -> Currency { return M(999); };
  const TMidMonthAmount mid = [](const std::string&) -> Currency { return M(999); };
  for (const TFlagCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAllowanceBaseSums s;
    CollectLineIntoBases(c.Flags, "ALW", 1, M(100), {}, s, full, mid);
    EXPECT_EQ(Reached(s), c.Reached);
  }
}

TEST(AllowanceLineRules, ADeductionLowersTheBasesItsCodeNames) {
  TAllowanceCode code;
  code.Pcb = code.FundOrdinary = code.Socso = code.Ot = true;
  TAllowanceBaseSums s;
  // No callbacks are passed, and with default options the call does not need them. The negative
  // amount lowers each base the code names by 40.
  CollectLineIntoBases(code, "DED", 1, M(-40), {}, s, nullptr, nullptr);
  EXPECT_EQ(s.Pcb, M(-40));
  EXPECT_EQ(s.Epf, M(-40));
  EXPECT_DOUBLE_EQ(s.Socso, -40);
  EXPECT_EQ(s.OtSum, M(-40));
}

TEST(AllowanceLineRules, TheFixedRatesTakeTheFullRecurringAmountOncePerCode) {
  TAllowanceCode code;
  code.Ot = code.Rd = code.Npl = code.Grp = code.Baitulmal = true;
  TAllowanceRateOptions options;
  options.FixNpl = options.FixGrp = options.FixOt = true;
  std::vector<std::string> asked;
  const TFullAmount full = [&](const std::string& c, Currency a) {
    asked.push_back(c);
    // Answers 400 whatever the line's amount. The "+ a - a" only uses the parameter.
    return M(400) + a - a;
  };
  TAllowanceBaseSums s;
  // Two lines of one prorated code (NO 1 and NO 2) of 150 each.
  CollectLineIntoBases(code, "TRAVEL", 1, M(150), options, s, full, nullptr);
  CollectLineIntoBases(code, "TRAVEL", 2, M(150), options, s, full, nullptr);
  EXPECT_EQ(s.OtSum, M(400));
  EXPECT_EQ(s.RdBase, M(400));
  // The no-pay and GRP rates take the full amount for every line.
  EXPECT_EQ(s.NplBase, M(800));
  EXPECT_EQ(s.GrpBase, M(800));
  // The second line is done at the rest-day rate: no Baitulmal, no OT.
  EXPECT_EQ(s.Baitulmal, M(150));

  // A line without a positive NO is not remembered: each one counts.
  TAllowanceBaseSums t;
  // Two NO 0 lines are not treated as repeats of each other, so OT adds 400 twice, giving 800.
  CollectLineIntoBases(code, "TRAVEL", 0, M(150), options, t, full, nullptr);
  CollectLineIntoBases(code, "TRAVEL", 0, M(150), options, t, full, nullptr);
  EXPECT_EQ(t.OtSum, M(800));
}

TEST(AllowanceLineRules, TheMidMonthTopUpFollowsEachOtLine) {
  TAllowanceCode code;
  code.Ot = true;
  TAllowanceRateOptions options;
  options.MidEnd = true;
  // Only MEAL has a mid-month amount (300). With MidEnd on, that amount goes into OtTopUp while
  // the line's 100 goes into OtSum.
  const TMidMonthAmount mid = [](const std::string& c) { return c == "MEAL" ? M(300) : Currency(); };
  TAllowanceBaseSums s;
  CollectLineIntoBases(code, "MEAL", 1, M(100), options, s, nullptr, mid);
  EXPECT_EQ(s.OtSum, M(100));
  EXPECT_EQ(s.OtTopUp, M(300));
  options.MidEnd = false;
  TAllowanceBaseSums t;
  CollectLineIntoBases(code, "MEAL", 1, M(100), options, t, nullptr, mid);
  // With MidEnd off, the same line adds no top-up.
  EXPECT_EQ(t.OtTopUp, Currency());
}

TEST(AllowanceLineRules, WhereAPositiveLineGoesInTheTotals) {
  using K = TAllowanceTotalKind;
  struct TCase {
    const char* Code;
    double Amount;
    long Frequency;
    K Kind;
  };
  // Zero and negative amounts are placed nowhere. BONUS1 at frequency 1 is bonus-in-gross whatever
  // its case, but at frequency 2 it is an allowance, and "BON" at frequency 1 is a plain
  // allowance. PCB, CP39 and @NPL are kept out, while "@$" and "$" codes count as allowances when
  // positive.
  const TCase cases[] = {
      {"ALW", 100, 0, K::Allowance},
      {"ALW", -100, 0, K::None},
      {"ALW", 0, 0, K::None},
      {"BONUS1", 1000, 1, K::BonusInGross},
      {"bonus1", 1000, 1, K::BonusInGross},
      {"BONUS1", 1000, 2, K::Allowance},
      {"BON", 100, 1, K::Allowance},
      {"PCB", 100, 0, K::None},
      {"CP39", 100, 0, K::None},
      {"@NPL", 50, 0, K::None},
      {"@$ALW", 300, 0, K::Allowance},
      {"$DED", 20, 0, K::Allowance},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Code) + " " + std::to_string(c.Amount));
    EXPECT_EQ(AllowanceTotalKindOf(c.Code, M(c.Amount), c.Frequency), c.Kind);
  }
}

TEST(AllowanceLineRules, SpecialCodes) {
  // Exactly these four codes are community funds here, and ZAKAT is not.
  for (const char* code : {"MOSQ", "SINDA", "CDAC", "EUCF"}) EXPECT_TRUE(IsCommunityFundCode(code)) << code;
  EXPECT_FALSE(IsCommunityFundCode("ZAKAT"));
  // A code starting with % or & is a leave line. The same mark at the end does not count, and an
  // empty code is no leave line.
  EXPECT_TRUE(IsLeaveLineCode("%ANL"));
  EXPECT_TRUE(IsLeaveLineCode("&SICK"));
  EXPECT_FALSE(IsLeaveLineCode("ANL%"));
  EXPECT_FALSE(IsLeaveLineCode(""));
}

TEST(AllowanceLineRules, AFormulaValueIsRoundedHalfAwayFromZero) {
  struct TCase {
    const char* Text;
    double Value;
  };
  // "12.345" gives 12.35 and "-12.345" gives -12.35, so halves round away from zero. A thousands
  // comma and surrounding spaces are accepted, and so is an exponent ("1e3" is 1000). Empty text,
  // letters or trailing junk ("12abc") give 0.
  const TCase cases[] = {{"250", 250}, {"12.345", 12.35}, {"-12.345", -12.35}, {"1,234.50", 1234.5}, {" 7.1 ", 7.1},
                         {"0.00", 0},  {"", 0},           {"abc", 0},          {"12abc", 0},         {"1e3", 1000}};
  for (const TCase& c : cases) EXPECT_EQ(FormulaValue(c.Text), M(c.Value)) << c.Text;
}

}  // namespace
}  // namespace payrun::items
