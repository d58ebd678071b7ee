/*
 * Pure value rules with no database access: each function takes amounts the caller has already
 * read and returns the capped or summed figure. The step classes query the tables, and these
 * functions decide the numbers. No cap here ever returns a value below zero.
 */
#include "statutory/ReliefRules.h"

#include <algorithm>

namespace payrun::statutory {
namespace {

Currency Abs(Currency v) { return v < Currency() ? -v : v; }

}  // namespace

Currency ChildReliefUnits(const std::array<TChildCount, 5>& counts, const std::array<TChildRate, 5>& rates) {
  Currency units;
  for (std::size_t i = 0; i < counts.size(); ++i)
    units += counts[i].Full * rates[i].Rate100 + counts[i].Half * rates[i].Rate50;
  return units;
}

Currency CapTaxExemption(Currency amount, Currency max, Currency used) {
  // Example: amount 500, max 1000 and used 800 give 1000 <= 1300, so the result is 200; with used
  // 1200 the result would be -200, which is raised to zero.
  if (max <= used + amount) amount = max - used;
  return std::max(amount, Currency());
}

Currency CapTp1Claim(Currency claim, Currency max, Currency used) {
  const Currency counted = max > claim + used ? claim : max - used;
  return std::max(counted, Currency());
}

Currency Tp1Deductions(const std::vector<TTp1Claim>& claims) {
  Currency total;
  for (const TTp1Claim& c : claims)
    if (c.Amount > Currency()) total += CapTp1Claim(c.Amount, c.Max, c.Used);
  return total;
}

Currency AlimonyClaim(int year, std::string_view wifeWorkStatus, Currency claim, Currency spouseRelief,
                      Currency combinedCap) {
  if (year < 2016 || wifeWorkStatus == "F") return claim;
  // Example: combinedCap 4000 with a spouse relief of 4000 leaves room 0, so any claim becomes
  // zero; a negative claim is also clamped up to zero.
  const Currency room = std::max(combinedCap - spouseRelief, Currency());
  return std::clamp(claim, Currency(), room);
}

Currency C17ReliefExcess(Currency claim, Currency max, Currency used) {
  const Currency left = std::max(max - used, Currency());
  return std::max(claim - left, Currency());
}

Currency AutoSocsoClaimAmount(int year, Currency max, Currency used, Currency socsoEmployee, Currency eisEmployee) {
  Currency due = Abs(socsoEmployee);
  // Example for 2022: SOCSO -60 and EIS 50 give a due of 110; with 100 left of the maximum, the
  // claim is 100.
  if (year >= 2022) due += Abs(eisEmployee);
  const Currency left = std::max(max - used, Currency());
  return due > left ? left : due;
}

bool SocsoClaimNeedsClearing(Currency periodSocsoWage, Currency periodEisWage) {
  return !(periodSocsoWage > Currency()) || !(periodEisWage > Currency());
}

std::optional<Currency> ClearedSocsoClaim(int year, Currency otherCyclesSocso, Currency otherCyclesEis) {
  Currency sum = Abs(otherCyclesSocso);
  if (year >= 2022) sum += Abs(otherCyclesEis);
  if (sum > Currency()) return sum;
  return std::nullopt;
}

}  // namespace payrun::statutory
