/*
 * Checks how a Variant converts between null, boolean, integer, double, currency, text and date.
 * Doubles become integers by rounding half to even. True is -1 as an integer and "True" as text,
 * and null reads as 0, empty text and false. Text is parsed as a number, a boolean word or an ISO
 * date-time, and raises EConvertError when it is none of these.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

using namespace payrun::platform::rtl;

TEST(Variant, NumbersConvertBetweenKinds) {
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(std::int64_t{7}).AsDouble(), 7.0);
  // 1.23456 is 12345.6 ten-thousandths, which rounds up to raw 12346.
  EXPECT_EQ(Variant(1.23456).AsCurrency().Raw(), 12346);
  EXPECT_EQ(Variant(Currency::FromDouble(1.5)).AsDouble(), 1.5);
  EXPECT_EQ(Variant(2600.0 / 26).AsString(), "100");
  EXPECT_EQ(Variant(260.0 / 3).AsString(), "86.6666666666667");
  EXPECT_EQ(Variant(Currency::FromDouble(12.5)).AsString(), "12.5");
  EXPECT_TRUE(Variant(0.1).AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());
  EXPECT_TRUE(Variant(1) == Variant(1.0));
}

TEST(Variant, TextConvertsWhenItIsANumberAndNamesItWhenNot) {
  EXPECT_EQ(Variant(" 42 ").AsInteger(), 42);
  EXPECT_EQ(Variant("12.5").AsDouble(), 12.5);
  // 12.5 is a tie, so it goes to the even 12.
  EXPECT_EQ(Variant("12.5").AsInteger(), 12);
  try {
    Variant("abc").AsDouble();
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid number");
  }
  EXPECT_THROW(Variant("abc").AsInteger(), EConvertError);
  EXPECT_THROW(Variant("maybe").AsBoolean(), EConvertError);
  EXPECT_TRUE(Variant("TRUE").AsBoolean());
  EXPECT_FALSE(Variant("false").AsBoolean());
}

TEST(Variant, NullBooleanAndDate) {
  Variant n;
  EXPECT_TRUE(n.IsNull());
  EXPECT_EQ(n.AsDouble(), 0);
  EXPECT_EQ(n.AsString(), "");
  EXPECT_FALSE(n.AsBoolean());
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(true).AsString(), "True");
  Variant d = Variant::FromDate(EncodeDate(2024, 3, 5));
  EXPECT_EQ(d.Type(), TVarType::Date);
  EXPECT_EQ(d.AsString(), "2024-03-05");
  EXPECT_EQ(d.AsDouble(), EncodeDate(2024, 3, 5));
  EXPECT_EQ(Variant("2024-03-05 12:00:00").AsDateTime(), EncodeDate(2024, 3, 5) + 0.5);
  EXPECT_THROW(Variant("05/03/2024").AsDateTime(), EConvertError);
}
