#include "statutory/BandSearch.h"

namespace payrun::statutory {

std::optional<std::size_t> FindBand(const std::vector<TBandRow>& rows, Currency wage) {
  if (wage <= Currency() || rows.empty()) return std::nullopt;
  std::optional<Currency> below;  // the highest WAGES_TO of the rows before
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TBandRow& row = rows[i];
    const bool last = i + 1 == rows.size();
    const bool openTop = last && row.WagesTo.IsZero();
    const bool aboveLower = below ? wage > *below : wage >= row.WagesFrom;
    if (aboveLower && (openTop || wage <= row.WagesTo)) return i;
    if (!row.WagesTo.IsZero() && (!below || row.WagesTo > *below)) below = row.WagesTo;
  }
  // Above the last band: the ceiling band pays.
  if (below && wage > *below) return rows.size() - 1;
  return std::nullopt;
}

std::optional<std::size_t> FindBandFrom(const std::vector<TBandRow>& rows, Currency wagesFrom) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].WagesFrom == wagesFrom) return i;
  return std::nullopt;
}

TContribution BandAmounts(const TBandRow& row, std::string_view type) {
  if (type == "1") return {row.Type1Er, -row.Type1Ee};
  if (type == "2") return {row.Type2Er, Currency()};
  if (type == "3") return {row.Type3Er, Currency()};
  return {};
}

TBandCharge SettleBand(const std::optional<TBandRow>& row, const TBandInput& in) {
  TBandCharge out;
  out.PeriodWage = in.CycleWage + in.EarlierWage;
  if (in.CycleWage.IsZero() && in.EarlierWage.IsZero()) return out;
  if (!row && out.PeriodWage > Currency()) {
    out.BandMissing = true;
    return out;
  }
  TContribution due = row ? BandAmounts(*row, in.Type) : TContribution{};
  out.Employer = due.Employer - in.EarlierEmployer;
  out.Employee = due.Employee - in.EarlierEmployee;
  return out;
}

std::string BandMissingMessage(std::string_view employee, std::string_view table, Currency wage) {
  return "Employee# " + std::string(employee) + " - Unable to locate " + std::string(table) + " band for wage " +
         wage.ToString();
}

}  // namespace payrun::statutory
