/*
 * Sums a year's earlier-month tax figures from the calculation records, adding the year's opening
 * record to K and Y only.
 */
#include "statutory/TaxAccumulation.h"

#include <cstdio>

namespace payrun::statutory {
namespace {

std::string PeriodText(int year, int month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d", year, month);
  return text;
}

}  // namespace

TPeriodRange EarlierMonthsRange(int year, int month) { return {PeriodText(year, 1), PeriodText(year, month - 1)}; }

std::string OpeningPeriod(int year) { return PeriodText(year, 0); }

TTaxAccumulated AccumulateEarlierMonths(const std::vector<TTaxRecordFigures>& records, int year, int month) {
  const TPeriodRange range = EarlierMonthsRange(year, month);
  const std::string opening = OpeningPeriod(year);
  TTaxAccumulated sum;
  bool openingSeen = false;
  for (const TTaxRecordFigures& r : records) {
    if (r.Status != "A") continue;
    if (r.Period == opening) {
      // Only the first active opening record counts; any further ones are skipped.
      if (openingSeen) continue;
      openingSeen = true;
      sum.K += r.FK1 + r.FKT;
      sum.Y += r.FY1 + r.FYT;
      continue;
    }
    // Six-digit periods compare as text; "X" records are left out whatever their period.
    if (r.Period < range.From || r.Period > range.To || r.TaxType == "X") continue;
    sum.K += r.FK1 + r.FKT;
    sum.Y += r.FY1 + r.FYT;
    sum.LP += r.FLP1;
    sum.Zakat += r.CurZakatAmt;
    sum.NetTax += r.NettTaxAmt;
  }
  return sum;
}

}  // namespace payrun::statutory
