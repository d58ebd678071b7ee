/*
 * Converts exact rational values into Currency amounts on a grid of cents, of five sen or of
 * single raw units. Each public function builds a numerator and a positive denominator in 128-bit
 * integers, so the product of two raw amounts and the percent scale cannot overflow. RoundRational
 * then divides once, applies the chosen mode and step, and raises EConvertError when the result
 * falls outside the 64-bit raw range.
 */
#include "statutory/TaxRounding.h"

#include <limits>

#include "platform/rtl/Exceptions.h"

namespace payrun::statutory {
namespace {

__extension__ using Int128 = __int128;

enum class TRoundMode { TowardZero, HalfAwayFromZero, AwayFromZero };

Int128 Abs(Int128 v) { return v < 0 ? -v : v; }

// numerator / denominator counted in ten-thousandths (raw units), brought to
// a multiple of step raw units by the mode. denominator > 0.
Currency RoundRational(Int128 numerator, Int128 denominator, std::int64_t step, TRoundMode mode) {
  // With a Scale of 10000, a cent step gives a unit of 100. TruncCents(12.349) divides 123490 by
  // 100, giving q 1234 and remainder 90, so the result stays at 12.34.
  const Int128 unit = denominator * step;
  Int128 q = numerator / unit;  // toward zero
  const Int128 rem = Abs(numerator % unit);
  if (rem != 0) {
    bool away = false;
    switch (mode) {
      case TRoundMode::TowardZero:
        away = false;
        break;
      case TRoundMode::HalfAwayFromZero:
        // An exact half rounds away from zero. PercentRoundCents(100.05, 2.5) has numerator
        // 1000500 × 25000 and unit 100000000, giving q 250 and remainder 12500000. That remainder
        // is under half the unit, so the result is 2.50.
        away = rem * 2 >= unit;
        break;
      case TRoundMode::AwayFromZero:
        away = true;
        break;
    }
    // Stepping in the numerator's sign treats negative values the same way as positive ones. For
    // RoundUpFiveSen(-12.341), q goes from -246 to -247, which gives -12.35.
    if (away) q += numerator < 0 ? -1 : 1;
  }
  const Int128 raw = q * step;
  if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
    throw platform::rtl::EConvertError("Currency overflow in a tax rounding");
  return Currency::FromRaw(static_cast<std::int64_t>(raw));
}

constexpr std::int64_t Cent = Currency::Scale / 100;  // raw units of 0.01
constexpr std::int64_t FiveSen = 5 * Cent;
// A percent in raw units is a share scaled by 100 × Scale.
constexpr Int128 PercentDenominator = static_cast<Int128>(100) * Currency::Scale;

// Dividing this sum by PercentDenominator gives (P − M) × R / 100 + B in raw units, because B's
// raw value is multiplied by that same denominator here.
Int128 BandNumerator(Currency p, Currency m, Currency r, Currency b) {
  return static_cast<Int128>((p - m).Raw()) * r.Raw() + static_cast<Int128>(b.Raw()) * PercentDenominator;
}

}  // namespace

Currency TruncCents(Currency value) { return RoundRational(value.Raw(), 1, Cent, TRoundMode::TowardZero); }

Currency RoundUpFiveSen(Currency value) { return RoundRational(value.Raw(), 1, FiveSen, TRoundMode::AwayFromZero); }

Currency PercentTruncCents(Currency amount, Currency percent) {
  return RoundRational(static_cast<Int128>(amount.Raw()) * percent.Raw(), PercentDenominator, Cent,
                       TRoundMode::TowardZero);
}

Currency PercentRoundCents(Currency amount, Currency percent) {
  return RoundRational(static_cast<Int128>(amount.Raw()) * percent.Raw(), PercentDenominator, Cent,
                       TRoundMode::HalfAwayFromZero);
}

Currency DivideTruncCents(Currency amount, std::int64_t divisor) {
  if (divisor == 0) throw platform::rtl::EConvertError("Currency division by zero");
  Int128 num = amount.Raw();
  Int128 den = divisor;
  // A negative divisor passes its sign to the numerator. RoundRational therefore still gets a
  // positive denominator, and truncation toward zero gives the same result.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return RoundRational(num, den, Cent, TRoundMode::TowardZero);
}

Currency BandTax(Currency p, Currency m, Currency r, Currency b) {
  return RoundRational(BandNumerator(p, m, r, b), PercentDenominator, Cent, TRoundMode::TowardZero);
}

Currency BandTaxFourDecimals(Currency p, Currency m, Currency r, Currency b) {
  // A step of one raw unit rounds to four decimals instead of to cents.
  return RoundRational(BandNumerator(p, m, r, b), PercentDenominator, 1, TRoundMode::HalfAwayFromZero);
}

// A negative tax is also below the minimum, so it becomes zero as well.
Currency ApplyMinimumPcb(Currency tax) { return tax < MinimumPcb ? Currency() : tax; }

}  // namespace payrun::statutory
