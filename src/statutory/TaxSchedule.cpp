/*
 * Supports the schedule method of the monthly tax. LookupScheduleTax returns the column of the
 * first row of the year whose inclusive band holds the wage, and returns zero if that row lacks
 * the column. The other two functions compute the wages at which the table is read.
 */
#include "statutory/TaxSchedule.h"

#include <algorithm>

#include "statutory/TaxRounding.h"

namespace payrun::statutory {

Currency LookupScheduleTax(const std::vector<TScheduleRow>& rows, int year, Currency taxableWage,
                           const std::string& column) {
  for (const TScheduleRow& row : rows) {
    if (row.Year != year || taxableWage < row.TaxWageFrom || taxableWage > row.TaxWageTo) continue;
    const auto it = row.Columns.find(column);
    return it == row.Columns.end() ? Currency() : it->second;
  }
  return Currency();
}

Currency ScheduleTaxableWage(Currency wage, Currency epfRelief, Currency cap) {
  // std::clamp needs an upper bound no lower than its lower bound. A negative cap is therefore
  // raised to zero, and no relief is taken.
  const Currency relief = std::clamp(epfRelief, Currency(), std::max(cap, Currency()));
  return std::max(wage - relief, Currency());
}

Currency ScheduleBonusLookupWage(Currency normalTaxableWage, Currency bonusTaxableWage) {
  return normalTaxableWage + DivideTruncCents(bonusTaxableWage, 12);
}

}  // namespace payrun::statutory
