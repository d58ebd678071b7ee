#pragma once

// SOCSO over values: the category, the row of the period's wage (fixed rows of
// the older periods, else the band search), the settled charge and the
// proration of a foreign worker's wage in the month coverage starts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "statutory/BandSearch.h"
#include "statutory/EpfRules.h"

namespace payrun::statutory {

using platform::rtl::TDateTime;

// SOCSO_CLASS "1".."4" take part.
bool SocsoTakesPart(std::string_view socsoClass);
// "SOCSO1".."SOCSO4", anything else "NONE": the CPF_CAT of the SOCSO age bands.
std::string SocsoCategory(std::string_view socsoClass);

// The contribution type of the employee: before 2016 SOCSO_CLASS; from 2016
// the WAGE1_3 of the first CPF row of the SOCSO category (rows of the year in
// key order) whose age band holds the age, else SOCSO_CLASS. A year without any
// row for the category is TableMissing: the caller reports
// SocsoTableMissingMessage and charges nothing.
struct TSocsoType {
  std::string Type;
  bool TableMissing = false;
};
TSocsoType SocsoContributionType(const std::vector<TAgeBandRow>& rows, int year, Currency age,
                                 std::string_view socsoClass);

// The row for the period ("YYYYMM") and the period's SOCSO wage: up to 200505
// from RM2,000 the 1900.01 row; up to 201605 from RM3,000 the 2900.01 row; up
// to 202208 above RM3,900 the 3900.01 row with the employer amounts of that
// time (type 1: 69.05, type 3: 88.80); up to 202409 from RM5,000 the 4900.01
// row; otherwise the band search. Empty when the row is not in the table or no
// band holds the wage.
std::optional<TBandRow> ChooseSocsoBand(const std::vector<TBandRow>& rows, std::string_view period, Currency wage);

// The cycle's SOCSO (the type from the age band, or SOCSO_CLASS) settled
// against the period's earlier cycles.
TBandCharge CalcSocsoCharge(const std::vector<TBandRow>& rows, const TBandInput& in);

// "Employee# E0001 - Unable to locate SOCSO table 2024".
std::string SocsoTableMissingMessage(std::string_view employee, int year);

// The calendar's work code of a day ("F" full, "H" half, other codes none);
// empty when the calendar has no record for the day.
using TWorkCodeOf = std::function<std::optional<std::string>(TDateTime day)>;

struct TProration {
  Currency Wage;
  bool CalendarMissing = false;  // no calendar record on the effective date
};

// The SOCSO wage of a foreign worker whose coverage (EffectiveDateSSFW) starts
// within the period ("YYYYMM"): wage / days of that month x working days from
// the effective date to the month end ("F" 1, "H" 0.5), to the sen, half away
// from zero. Unchanged when there is no effective date or it is the hiring day;
// rounded to the sen when the date lies outside the period. When the calendar
// has no record on the effective date no day counts and the caller reports the
// calendar message.
TProration ProrateSocsoWage(Currency wage, TDateTime effective, TDateTime hired, std::string_view period,
                            const TWorkCodeOf& workCodeOf);

}  // namespace payrun::statutory
