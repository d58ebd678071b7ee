#pragma once

// EIS over values: the category, the row of the period's wage and the settled
// charge. The band search is the one SOCSO uses.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statutory/BandSearch.h"
#include "statutory/EpfRules.h"

namespace payrun::statutory {

// EIS_CLASS "1".."3" take part.
bool EisTakesPart(std::string_view eisClass);
// "EIS1".."EIS3", anything else "NONE".
std::string EisCategory(std::string_view eisClass);

// The contribution type of the employee: the WAGE1_3 of the first CPF row of
// the EIS category (rows of the year in key order) whose age band holds the
// age. No fitting row or an empty WAGE1_3: no EIS, no message. A year without
// any row for the category is TableMissing: the caller reports
// EisTableMissingMessage, as SOCSO does, and charges nothing.
struct TEisType {
  std::optional<std::string> Type;
  bool TableMissing = false;
};
TEisType EisContributionType(const std::vector<TAgeBandRow>& rows, Currency age);

// Up to 202208 from RM4,000 the 3900.01 row; up to 202409 from RM5,000 the
// 4900.01 row; otherwise the band search.
std::optional<TBandRow> ChooseEisBand(const std::vector<TBandRow>& rows, std::string_view period, Currency wage);

TBandCharge CalcEisCharge(const std::vector<TBandRow>& rows, const TBandInput& in);

// "Employee# E0001 - Unable to locate EIS table 2024": a year with no EIS age
// band rows at all, reported as SOCSO does.
std::string EisTableMissingMessage(std::string_view employee, int year);

}  // namespace payrun::statutory
