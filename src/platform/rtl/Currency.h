#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace payrun::platform::rtl {

// Money: a signed 64-bit count of ten-thousandths of a ringgit.
// Adding and subtracting are exact. Converting a double, and multiplying or
// dividing by a number, round to the nearest ten-thousandth with ties to
// even. Overflow raises EConvertError; nothing wraps.
class Currency {
 public:
  static constexpr std::int64_t Scale = 10000;

  constexpr Currency() = default;
  // Whole ringgit, exact.
  static Currency FromInt(std::int64_t units);
  // Rounds to the nearest ten-thousandth, ties to even.
  static Currency FromDouble(double value);
  // The raw count of ten-thousandths.
  static constexpr Currency FromRaw(std::int64_t raw) {
    Currency c;
    c.FRaw = raw;
    return c;
  }

  constexpr std::int64_t Raw() const { return FRaw; }
  double ToDouble() const { return static_cast<double>(FRaw) / Scale; }
  // Text with the decimals it needs, at most four: "12.5", "-0.0001", "3".
  std::string ToString() const;
  bool IsZero() const { return FRaw == 0; }

  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator-() const;
  Currency& operator+=(Currency other) { return *this = *this + other; }
  Currency& operator-=(Currency other) { return *this = *this - other; }
  Currency operator*(double factor) const;
  Currency operator/(double divisor) const;
  Currency operator*(Currency other) const;

  constexpr auto operator<=>(const Currency&) const = default;

 private:
  std::int64_t FRaw = 0;
};

}  // namespace payrun::platform::rtl
