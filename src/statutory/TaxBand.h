#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"

// The band table of the tax formula (PCB_F) as values.
namespace payrun::statutory {

using platform::rtl::Currency;

// One row of PCB_F: a band of chargeable income P for a year and base
// category, with the formula constants. TaxWageFrom is the first cent of the
// band (a band "exceeding 5,000 up to 20,000" runs from 5,000.01 to
// 20,000.00), so a P on a band edge belongs to the lower band.
struct TTaxBandRow {
  int Year = 0;
  std::string TaxCategory;  // base code: "K1", "KA", "KN"
  Currency TaxWageFrom;
  Currency TaxWageTo;
  Currency M;   // F_M: band start
  Currency R;   // F_R: rate, percent
  Currency B;   // F_B: tax on M less rebate
  Currency D;   // F_D: individual relief
  Currency S;   // F_S: spouse relief
  Currency C;   // F_C: relief per child (Q)
  Currency DU;  // F_DU: disabled individual relief
  Currency SU;  // F_SU: disabled spouse relief
};

// The eight constants a lookup gives; Found is false (and all are zero) when
// no row of the year and category holds P.
struct TTaxBand {
  bool Found = false;
  Currency M, R, B, D, S, C, DU, SU;
};

// The row of the year and base category with TaxWageFrom <= P <= TaxWageTo,
// rows taken in the order of TaxWageFrom. DU only when the employee is
// disabled, SU only when the spouse is.
TTaxBand LookupTaxBand(const std::vector<TTaxBandRow>& rows, int year, std::string_view baseCode, Currency p,
                       bool disabledIndividual = false, bool disabledSpouse = false);

// Whether the table has any row for the year and base category.
bool HasTaxBands(const std::vector<TTaxBandRow>& rows, int year, std::string_view baseCode);

// The chargeable income at which the reliefs (D, S, Q, DU, SU) are read.
inline constexpr Currency ReliefLookupIncome = Currency::FromRaw(10000 * Currency::Scale);

}  // namespace payrun::statutory
