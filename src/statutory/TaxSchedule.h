#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"

// The schedule method of the monthly tax deduction (the `PCB` table): a tax
// amount per band of the month's taxable wage and per category column, for
// companies that do not use the formula.
namespace payrun::statutory {

using platform::rtl::Currency;

// One row of the schedule: a wage band of a year and the tax of each
// column ("K1", "KA0" to "KA10", "KN0" to "KN10").
struct TScheduleRow {
  int Year = 0;
  Currency TaxWageFrom;
  Currency TaxWageTo;
  std::map<std::string, Currency> Columns;
};

// The tax of the column in the row with TaxWageFrom <= wage <= TaxWageTo;
// zero when no row fits or the row has no such column.
Currency LookupScheduleTax(const std::vector<TScheduleRow>& rows, int year, Currency taxableWage,
                           const std::string& column);

// The month's wage as the schedule reads it: the wage less the EPF relief,
// the relief at most `cap` (the monthly cap; or what is left of the yearly
// cap) and never negative.
Currency ScheduleTaxableWage(Currency wage, Currency epfRelief, Currency cap);

// The wage at which the tax with a bonus is read: the normal month's
// taxable wage plus a twelfth of the bonus's, cut to cents. The tax on the
// bonus is then twelve times the difference of the two readings.
Currency ScheduleBonusLookupWage(Currency normalTaxableWage, Currency bonusTaxableWage);

}  // namespace payrun::statutory
