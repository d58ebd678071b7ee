#pragma once

// The wage-band tables of SOCSO and EIS (one layout, keyed by WAGES_FROM) and
// the one band search both use.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"

namespace payrun::statutory {

using platform::rtl::Currency;

// One row of the SOCSO or EIS table. WAGES_FROM is the first cent of the band
// (30.01 for "exceeding RM30 up to RM50"); the first band starts at 0.00. A top
// row whose WAGES_TO is 0 is the ceiling band: it holds every wage above the
// band before it.
struct TBandRow {
  Currency WagesFrom;
  Currency WagesTo;
  Currency Type1Er;  // first category, employer
  Currency Type1Ee;  // first category, employee
  Currency Type2Er;  // second category, employer only
  Currency Type3Er;  // third type, employer only
};

// The band of a wage in rows ordered by WAGES_FROM: the row with
// previous WAGES_TO < wage <= WAGES_TO (the first row: WAGES_FROM <= wage), so a
// wage with fractions of a cent between two rows finds the upper one. A wage
// above the last band pays the last band. Empty for a wage of zero or below
// (nothing is due on it) and for a wage above zero that no row holds (below
// the first row, or an empty table): the caller reports the latter naming
// employee, table and wage (BandMissingMessage).
std::optional<std::size_t> FindBand(const std::vector<TBandRow>& rows, Currency wage);
// The row whose WAGES_FROM is exactly the given amount (the fixed rows of the
// older periods).
std::optional<std::size_t> FindBandFrom(const std::vector<TBandRow>& rows, Currency wagesFrom);

// What a contribution type pays in a row: "1" TYPE1_ER and minus TYPE1_EE, "2"
// TYPE2_ER, "3" TYPE3_ER, any other type nothing.
struct TContribution {
  Currency Employer;
  Currency Employee;  // negative: a deduction
};
TContribution BandAmounts(const TBandRow& row, std::string_view type);

// The cycle's SOCSO or EIS: the amounts of the chosen row for the period's
// wage, less what the period's earlier cycles charged. BandMissing: the period
// wage is above zero but no row holds it; the amounts are then zero and nothing
// is settled, and the caller reports the wage.
struct TBandCharge {
  Currency Employer;
  Currency Employee;  // negative
  Currency PeriodWage;
  bool BandMissing = false;
};

// The period's wage and what the earlier cycles charged (SOCSO_WAGE, SOCSO_ER,
// SOCSO_EE or EIS_WAGE, EREIS, EIS; employee figures stored negative).
struct TBandInput {
  std::string Period;  // "YYYYMM"
  std::string Type;    // contribution type "1", "2", "3"
  Currency CycleWage;
  Currency EarlierWage;
  Currency EarlierEmployer;
  Currency EarlierEmployee;
};

// Settles a chosen row (or its absence) for the input. When the cycle's wage
// and the earlier wage are both zero nothing is charged or settled.
TBandCharge SettleBand(const std::optional<TBandRow>& row, const TBandInput& in);

// "Employee# E0001 - Unable to locate SOCSO band for wage 6500.5".
std::string BandMissingMessage(std::string_view employee, std::string_view table, Currency wage);

}  // namespace payrun::statutory
