#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Currency.h"

// The figures of the employee's earlier months of the year, summed from the
// tax calculation records (TAXCAL_F) as the formula takes them.
namespace payrun::statutory {

using platform::rtl::Currency;

// The fields of a tax calculation record the sums read.
struct TTaxRecordFigures {
  std::string Period;   // "YYYYMM"; "YYYY00" is the opening record of the year
  std::string TaxType;  // "N", "X" or "B"
  std::string Status;   // "A" active, "I" inactive
  Currency FK1, FKT, FY1, FYT, FLP1;
  Currency CurZakatAmt;
  Currency NettTaxAmt;
};

struct TTaxAccumulated {
  Currency K;       // Σ (K1 + Kt), with the opening record
  Currency Y;       // Σ (Y1 + Yt), with the opening record
  Currency LP;      // Σ LP1
  Currency Zakat;   // Σ zakat paid (Z)
  Currency NetTax;  // Σ net tax (X)
};

// The active records of January to the month before `month` of `year`
// whose type is not "X" (the "B" record of a bonus month stands for the
// whole month), plus, for K and Y, the year's active opening record.
// Nothing from the months in January, apart from the opening record.
TTaxAccumulated AccumulateEarlierMonths(const std::vector<TTaxRecordFigures>& records, int year, int month);

// PERIOD_FROM and PERIOD_TO of the sums: year + "01" and the period before
// the month ("202403" gives "202401" and "202402"; January gives "202401"
// and "202400", a range that holds no month).
struct TPeriodRange {
  std::string From;
  std::string To;
};
TPeriodRange EarlierMonthsRange(int year, int month);
// The opening record's period: year + "00".
std::string OpeningPeriod(int year);

}  // namespace payrun::statutory
