#pragma once

#include <cstdint>

#include "platform/rtl/Currency.h"

namespace payrun::statutory {

using platform::rtl::Currency;

// A rate in hundredths of a percent: 1300 is 13 %, 550 is 5.5 %. Rates of the
// tables and of the employee record are doubles in percent; they come in
// through PercentRate so that every share below is computed on exact decimals.
using RateBp = std::int32_t;

// A percentage read as a double (13, 5.5, 0.25) to hundredths of a percent,
// half away from zero. A value that does not fit raises EConvertError.
RateBp PercentRate(double percent);

// An exact amount with eight decimals: money times a rate before any rounding.
// Money has four decimals and a rate four more (hundredths of a percent of a
// hundred), so rate x money / 100 is always exact here, and the roundings to
// the ringgit or the sen are taken on the true decimal value: 7 % of RM100.00
// is exactly 7, never a hair above. Overflow raises EConvertError.
class TExactAmount {
 public:
  constexpr TExactAmount() = default;
  static TExactAmount Of(Currency money);
  // rate x base / 100.
  static TExactAmount PercentOf(Currency base, RateBp rate);

  TExactAmount operator+(TExactAmount other) const;
  constexpr auto operator<=>(const TExactAmount&) const = default;

  // Next whole ringgit at or above the value (110.01 gives 111, 110.00 stays).
  Currency CeilRinggit() const;
  // The whole ringgit, the fraction dropped (toward zero).
  Currency CutRinggit() const;
  // Two decimals, half away from zero.
  Currency RoundCents() const;

 private:
  std::int64_t FUnits = 0;  // hundred-millionths of a ringgit
};

// Round up to the next whole ringgit; a whole amount is kept.
Currency CeilRinggit(Currency x);
// Two decimals, half away from zero, on the exact value.
Currency RoundCents(Currency x);
// rate x base / 100 rounded half away from zero to two decimals.
Currency PercentCents(Currency base, RateBp rate);

}  // namespace payrun::statutory
