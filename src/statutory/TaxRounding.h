#pragma once

#include <cstdint>

#include "platform/rtl/Currency.h"
#include "statutory/EpfRounding.h"

// Roundings and exact products of the monthly tax deduction. Every rule here
// works on the exact value: a product or a quotient is never rounded to four
// decimals first and then cut or rounded again, so a rate with a half percent
// or a division by the remaining months cannot move a result by a cent.
namespace payrun::statutory {

using platform::rtl::Currency;

// A monthly deduction below this is not made (RM10.00).
inline constexpr Currency MinimumPcb = Currency::FromRaw(10 * Currency::Scale);

// Cut to two decimals toward zero: 12.349 gives 12.34, -12.349 gives -12.34.
Currency TruncCents(Currency value);
// Up to the next multiple of 0.05 away from zero, keeping the sign: 12.34
// gives 12.35, 12.36 gives 12.40, 12.35 stays, 12.341 gives 12.35 and -123.41
// gives -123.45 (a deduction keeps its sign).
Currency RoundUpFiveSen(Currency value);
// Half away from zero to two decimals (2.675 gives 2.68, -0.005 gives
// -0.01) is RoundCents of EpfRounding.h, shared by every statutory rule.

// amount × percent / 100, exact, then cut to cents toward zero.
Currency PercentTruncCents(Currency amount, Currency percent);
// amount × percent / 100, exact, then half away from zero to two decimals.
Currency PercentRoundCents(Currency amount, Currency percent);
// amount / divisor, exact, then cut to cents toward zero. A divisor of 0
// raises EConvertError.
Currency DivideTruncCents(Currency amount, std::int64_t divisor);

// The yearly tax of a band: (P − M) × R / 100 + B with R in percent, exact,
// then cut to cents (the year's tax T).
Currency BandTax(Currency p, Currency m, Currency r, Currency b);
// The same sum to four decimals, half away from zero, without the cut (the
// yearly tax recorded for a normal month).
Currency BandTaxFourDecimals(Currency p, Currency m, Currency r, Currency b);

// A monthly deduction below RM10.00 becomes 0; 10.00 and above stay.
Currency ApplyMinimumPcb(Currency tax);

}  // namespace payrun::statutory
