/*
 * Exercises a fixed-point money type whose Raw value is a signed 64-bit count of ten-thousandths,
 * so FromInt(10) is raw 100000 and FromDouble(1.0) is raw 10000. Conversion from double, and
 * multiplication or division by a double or a Currency, round to the nearest raw unit with ties to
 * even, while addition stays exact. A result outside the int64 range, a NaN or a zero divisor
 * raises EConvertError rather than wrapping.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

using payrun::platform::rtl::Currency;
using payrun::platform::rtl::EConvertError;

TEST(Currency, ConversionFromDoubleRoundsToTenThousandthsTiesToEven) {
  struct Case {
    double in;
    std::int64_t raw;
  } cases[] = {
      // 0.00005 x 10000 is exactly 0.5 in binary: the tie goes to the even 0.
      // 0.00015 is stored a little below the half, so it goes down.
      {1.0, 10000},   {0.00005, 0},        {0.00015, 1},          {-0.00015, -1},
      {2.675, 26750}, {123.456789, 1234568}, {-123.456789, -1234568}, {0.0, 0}, {1e-9, 0},
      {123456789.1234, 1234567891234},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency::FromDouble(c.in).Raw(), c.raw) << c.in;
}

TEST(Currency, AdditionAndSubtractionAreExact) {
  Currency a = Currency::FromDouble(0.1), b = Currency::FromDouble(0.2);
  EXPECT_EQ((a + b).Raw(), 3000);
  EXPECT_EQ((a - b).Raw(), -1000);
  Currency sum;
  // Each 0.01 is raw 100, so a thousand of them add up to exactly raw 100000 with no drift, which
  // equals FromInt(10).
  for (int i = 0; i < 1000; ++i) sum += Currency::FromDouble(0.01);
  EXPECT_EQ(sum, Currency::FromInt(10));
}

TEST(Currency, MultiplyAndDivideRoundTiesToEven) {
  EXPECT_EQ((Currency::FromRaw(1) * 0.5).Raw(), 0);
  EXPECT_EQ((Currency::FromRaw(3) * 0.5).Raw(), 2);
  // 100 / 3 is 33.3333... and keeps four decimals, giving raw 333333.
  EXPECT_EQ((Currency::FromInt(100) / 3).Raw(), 333333);
  EXPECT_EQ((Currency::FromRaw(5) * 0.5).Raw(), 2);
  EXPECT_EQ((Currency::FromRaw(-5) * 0.5).Raw(), -2);
  EXPECT_EQ((Currency::FromDouble(2.5) * Currency::FromDouble(1.0001)).Raw(), 25002);  // 2.500250 -> ties to even
  EXPECT_EQ((Currency::FromDouble(2.5) * Currency::FromDouble(-0.0003)).Raw(), -8);     // -0.00075 -> -0.0008
}

TEST(Currency, OverflowIsAnErrorNotAWrap) {
  Currency max = Currency::FromRaw(std::numeric_limits<std::int64_t>::max());
  Currency min = Currency::FromRaw(std::numeric_limits<std::int64_t>::min());
  EXPECT_THROW(max + Currency::FromRaw(1), EConvertError);
  EXPECT_THROW(min - Currency::FromRaw(1), EConvertError);
  // Negating the int64 minimum has no positive counterpart, so it must throw.
  EXPECT_THROW(-min, EConvertError);
  EXPECT_THROW(max * 2.0, EConvertError);
  EXPECT_THROW(max * Currency::FromInt(2), EConvertError);
  // 1e16 times 10000 is 1e20, past the int64 maximum of about 9.22e18. FromInt of max / 1000,
  // about 9.22e15 units, overflows the same way.
  EXPECT_THROW(Currency::FromDouble(1e16), EConvertError);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  EXPECT_THROW(Currency::FromInt(std::numeric_limits<std::int64_t>::max() / 1000), EConvertError);
  EXPECT_THROW(Currency::FromInt(1) / 0.0, EConvertError);
}

TEST(Currency, TextShowsOnlyTheDecimalsItNeeds) {
  EXPECT_EQ(Currency::FromDouble(12.5).ToString(), "12.5");
  EXPECT_EQ(Currency::FromRaw(-1).ToString(), "-0.0001");
  EXPECT_EQ(Currency::FromInt(3).ToString(), "3");
}
