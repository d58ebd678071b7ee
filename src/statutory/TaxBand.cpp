/*
 * Finds the PCB_F row of a year and base category that holds a chargeable income and copies its
 * constants, the disabled reliefs only on request.
 */
#include "statutory/TaxBand.h"

#include <algorithm>

namespace payrun::statutory {

TTaxBand LookupTaxBand(const std::vector<TTaxBandRow>& rows, int year, std::string_view baseCode, Currency p,
                       bool disabledIndividual, bool disabledSpouse) {
  std::vector<const TTaxBandRow*> ordered;
  for (const TTaxBandRow& row : rows)
    if (row.Year == year && row.TaxCategory == baseCode) ordered.push_back(&row);
  // The stable sort keeps table order among rows with equal TaxWageFrom.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TTaxBandRow* a, const TTaxBandRow* b) { return a->TaxWageFrom < b->TaxWageFrom; });
  const TTaxBandRow* hit = nullptr;
  for (const TTaxBandRow* row : ordered) {
    // Rows are ascending, so once a band starts above P no later one can hold it; among rows that
    // hold P, the last in this order is kept.
    if (row->TaxWageFrom > p) break;
    if (p <= row->TaxWageTo) hit = row;
  }
  TTaxBand band;
  if (!hit) return band;
  band.Found = true;
  band.M = hit->M;
  band.R = hit->R;
  band.B = hit->B;
  band.D = hit->D;
  band.S = hit->S;
  band.C = hit->C;
  if (disabledIndividual) band.DU = hit->DU;
  if (disabledSpouse) band.SU = hit->SU;
  return band;
}

bool HasTaxBands(const std::vector<TTaxBandRow>& rows, int year, std::string_view baseCode) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const TTaxBandRow& r) { return r.Year == year && r.TaxCategory == baseCode; });
}

}  // namespace payrun::statutory
