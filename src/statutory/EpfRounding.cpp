/*
 * Exact decimal arithmetic for EPF shares. An amount is held as a 64-bit count of
 * hundred-millionths of a ringgit, and every product and sum is checked for overflow, raising
 * EConvertError. Rounding to the ringgit or the sen is then done by integer division, so no binary
 * fraction can push a share across a rounding edge.
 */
#include "statutory/EpfRounding.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace payrun::statutory {

using platform::rtl::EConvertError;

namespace {

// Units of TExactAmount per unit of Currency, and per ringgit.
constexpr std::int64_t PerRaw = 10000;
// With Currency at four decimals, as the header states, this is 10^8 units per ringgit and 10^6
// per sen.
constexpr std::int64_t PerRinggit = PerRaw * Currency::Scale;
constexpr std::int64_t PerCent = PerRinggit / 100;

std::int64_t Multiply(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) throw EConvertError("Amount too large for a statutory calculation");
  return r;
}

// Ceiling of a / b for b > 0.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Integer division truncates toward zero, so only a positive value with a remainder needs the
  // extra step. For example, -5 / 2 gives -2, which is already the ceiling of -2.5.
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// a / b for b > 0, half away from zero.
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  std::int64_t rem = a % b;
  if (rem < 0) rem = -rem;
  // The remainder is at least half of b when rem >= b - rem. Example: 15 / 10 gives q 1 and rem 5,
  // so the result is 2; -15 / 10 gives -2.
  if (rem >= b - rem) q += (a < 0 ? -1 : 1);
  return q;
}

Currency FromUnits(std::int64_t wholeUnits, std::int64_t unitsPerStep) {
  // unitsPerStep / PerRaw turns one step into Currency raw units; for a sen step that is Scale /
  // 100.
  return Currency::FromRaw(Multiply(wholeUnits, unitsPerStep / PerRaw));
}

}  // namespace

RateBp PercentRate(double percent) {
  if (!std::isfinite(percent)) throw EConvertError("Rate is not a finite number");
  // 5.5 becomes 550; a double slightly off, such as 5.4999999, still rounds to 550.
  double hundredths = std::round(percent * 100.0);  // half away from zero
  if (hundredths > std::numeric_limits<RateBp>::max() || hundredths < std::numeric_limits<RateBp>::min())
    throw EConvertError("Rate out of range: " + std::to_string(percent));
  return static_cast<RateBp>(hundredths);
}

TExactAmount TExactAmount::Of(Currency money) {
  TExactAmount a;
  a.FUnits = Multiply(money.Raw(), PerRaw);
  return a;
}

TExactAmount TExactAmount::PercentOf(Currency base, RateBp rate) {
  // base.Raw() / 10^4 ringgit x rate / 10^4 = base.Raw() x rate / 10^8 ringgit.
  TExactAmount a;
  // A raw count in 10^-4 ringgit times a rate in 10^-4 gives 10^-8 ringgit directly. For 13 % of
  // RM100.00: 1,000,000 x 1300 = 1.3 x 10^9 units, which is RM13 exactly.
  a.FUnits = Multiply(base.Raw(), rate);
  return a;
}

TExactAmount TExactAmount::operator+(TExactAmount other) const {
  TExactAmount a;
  if (__builtin_add_overflow(FUnits, other.FUnits, &a.FUnits))
    throw EConvertError("Amount too large for a statutory calculation");
  return a;
}

Currency TExactAmount::CeilRinggit() const { return FromUnits(CeilDiv(FUnits, PerRinggit), PerRinggit); }

Currency TExactAmount::CutRinggit() const { return FromUnits(FUnits / PerRinggit, PerRinggit); }

Currency TExactAmount::RoundCents() const { return FromUnits(RoundDiv(FUnits, PerCent), PerCent); }

// Works on the Currency raw value itself; no rate is involved, so no exact amount is needed.
Currency CeilRinggit(Currency x) { return Currency::FromInt(CeilDiv(x.Raw(), Currency::Scale)); }

Currency RoundCents(Currency x) { return TExactAmount::Of(x).RoundCents(); }

Currency PercentCents(Currency base, RateBp rate) { return TExactAmount::PercentOf(base, rate).RoundCents(); }

}  // namespace payrun::statutory
