#pragma once

// The Baitulmal contribution over values.

#include <string>
#include <string_view>

#include "statutory/EpfRounding.h"

namespace payrun::statutory {

// The deduction code of the cycle's Baitulmal line.
inline constexpr const char* BaitulmalCode = "BAITULSW";

// The month's amount for the period's Baitulmal wage: above RM300 up to
// RM1,000: -1.00; above RM1,000 up to RM2,000: -2.00; above RM2,000: -4.00;
// otherwise nothing.
Currency BaitulmalBand(Currency periodWage);

struct TBaitulmalInput {
  bool HasStandingRecord = false;  // the employee's standing "BAITULSW" record
  Currency CycleWage;
  Currency EarlierWage;    // BAITULMAL_WAGE of the period's other cycles
  Currency EarlierAmount;  // BAITULMAL of the period's other cycles (negative)
};

// The cycle's Baitulmal (negative, or positive when it gives back an earlier
// deduction), to the sen: the band of the period's wage less what earlier
// cycles deducted. A period wage of zero after an earlier deduction in the
// month settles that deduction back. Nothing without a standing record. When
// "BAITULSW" is not among the year's allowance codes the caller reports it,
// naming employee and code, and stores 0 instead: a deduction without its line
// would never reduce the nett.
Currency BaitulmalAmount(const TBaitulmalInput& in);

// "Employee# E0001 - Deduction code BAITULSW is undefined".
std::string BaitulmalCodeMissingMessage(std::string_view employee);

}  // namespace payrun::statutory
