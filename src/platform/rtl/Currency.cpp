#include "platform/rtl/Currency.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace payrun::platform::rtl {
namespace {

// 2^63 as a double; every double strictly below it and at or above -2^63
// fits in an int64.
constexpr double Limit = 9223372036854775808.0;

__extension__ using Int128 = __int128;

std::int64_t RoundScaled(double scaled, const char* what) {
  if (!std::isfinite(scaled)) throw EConvertError(std::string("Currency ") + what + ": not a finite number");
  double r = std::nearbyint(scaled);  // default rounding mode: ties to even
  if (r >= Limit || r < -Limit) throw EConvertError(std::string("Currency overflow in ") + what);
  return static_cast<std::int64_t>(r);
}

}  // namespace

Currency Currency::FromInt(std::int64_t units) {
  std::int64_t raw;
  if (__builtin_mul_overflow(units, Scale, &raw)) throw EConvertError("Currency overflow in conversion of " + std::to_string(units));
  return FromRaw(raw);
}

Currency Currency::FromDouble(double value) {
  return FromRaw(RoundScaled(value * static_cast<double>(Scale), "conversion"));
}

std::string Currency::ToString() const {
  return FloatToStr(ToDouble());
}

Currency Currency::operator+(Currency other) const {
  std::int64_t raw;
  if (__builtin_add_overflow(FRaw, other.FRaw, &raw)) throw EConvertError("Currency overflow in addition");
  return FromRaw(raw);
}

Currency Currency::operator-(Currency other) const {
  std::int64_t raw;
  if (__builtin_sub_overflow(FRaw, other.FRaw, &raw)) throw EConvertError("Currency overflow in subtraction");
  return FromRaw(raw);
}

Currency Currency::operator-() const {
  if (FRaw == std::numeric_limits<std::int64_t>::min()) throw EConvertError("Currency overflow in negation");
  return FromRaw(-FRaw);
}

Currency Currency::operator*(double factor) const {
  return FromRaw(RoundScaled(static_cast<double>(FRaw) * factor, "multiplication"));
}

Currency Currency::operator/(double divisor) const {
  if (divisor == 0) throw EConvertError("Currency division by zero");
  return FromRaw(RoundScaled(static_cast<double>(FRaw) / divisor, "division"));
}

Currency Currency::operator*(Currency other) const {
  // Exact product in 128 bits, then back to four decimals, ties to even.
  Int128 p = static_cast<Int128>(FRaw) * other.FRaw;
  Int128 q = p / Scale;
  Int128 rem = p % Scale;
  Int128 twice = (rem < 0 ? -rem : rem) * 2;
  if (twice > Scale || (twice == Scale && (q % 2 != 0))) q += (p < 0 ? -1 : 1);
  if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
    throw EConvertError("Currency overflow in multiplication");
  return FromRaw(static_cast<std::int64_t>(q));
}

}  // namespace payrun::platform::rtl
