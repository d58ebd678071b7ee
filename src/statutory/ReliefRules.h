#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"

// The value rules of the reliefs, exemptions and TP1 claims that feed the tax
// formula: child relief units, the yearly caps of exemptions and claims, and
// the automatic claim of the employee's SOCSO and EIS.
namespace payrun::statutory {

using platform::rtl::Currency;

inline constexpr std::string_view Tp1SocsoNotFoundMessage = "TP1 Socso payment is not found.";
inline constexpr std::string_view Tp1AlimonyNotFoundMessage = "TP1 Alimony payment is not found.";

// Child relief categories "A" to "E", in this order.
inline constexpr std::array<char, 5> ChildReliefCategories = {'A', 'B', 'C', 'D', 'E'};

// Children of one category: claimed in full and claimed half.
struct TChildCount {
  Currency Full;
  Currency Half;
};
// Relief units per child of a category (Rate100, Rate50); zero when the year
// has no rate row for it.
struct TChildRate {
  Currency Rate100;
  Currency Rate50;
};
// Σ over the five categories of (Full × Rate100 + Half × Rate50).
Currency ChildReliefUnits(const std::array<TChildCount, 5>& counts, const std::array<TChildRate, 5>& rates);

// An exemption of the cycle against its yearly maximum: when max <= used +
// amount the amount becomes max - used; only a positive result is exempt.
Currency CapTaxExemption(Currency amount, Currency max, Currency used);

// A TP1 claim (or a group's claims together) against its yearly maximum: the
// claim counts in full when max > claim + used, else max - used; only a
// positive count is taken.
Currency CapTp1Claim(Currency claim, Currency max, Currency used);

// A claim code, or a group of codes summed, of the month with its yearly
// maximum and the approved claims of the earlier months.
struct TTp1Claim {
  Currency Amount;
  Currency Max;
  Currency Used;
};
// The month's TP1 deductions (LP1): every code and group capped and summed.
// Codes and groups whose claim is not above zero count nothing.
Currency Tp1Deductions(const std::vector<TTp1Claim>& claims);

// The alimony claim. From 2016, an employee who has the spouse relief (a
// spouse without income: WIFE_WORK_STATUS not "F") has spouse relief and
// alimony together within combinedCap, so the claim is cut to combinedCap -
// spouseRelief (not below zero).
Currency AlimonyClaim(int year, std::string_view wifeWorkStatus, Currency claim, Currency spouseRelief,
                      Currency combinedCap);

// The part of the month's "C17" claim above what is left of its yearly
// maximum; zero while the maximum is not reached. It counts as TP1 relief.
Currency C17ReliefExcess(Currency claim, Currency max, Currency used);

// The month's automatic SOCSO relief claim: the employee's SOCSO of the
// period and, from 2022, the employee's EIS (their sizes, whatever the sign),
// within what is left of the yearly maximum (never below zero).
Currency AutoSocsoClaimAmount(int year, Currency max, Currency used, Currency socsoEmployee, Currency eisEmployee);

// Whether the locked claim must be brought back to the other cycles' amounts
// (the period's SOCSO wage or EIS wage is not above zero).
bool SocsoClaimNeedsClearing(Currency periodSocsoWage, Currency periodEisWage);
// The locked claim after clearing: the employee SOCSO (and from 2022 EIS) of
// the period's other cycles when positive; none (delete the claim) else.
std::optional<Currency> ClearedSocsoClaim(int year, Currency otherCyclesSocso, Currency otherCyclesEis);

}  // namespace payrun::statutory
