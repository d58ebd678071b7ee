/*
 * Covers text conversion. FloatToStr prints at most fifteen significant digits and switches to E
 * notation for large or tiny magnitudes. FormatFloat applies patterns with digit placeholders,
 * grouping, quoted literals and up to three ;-separated sections. The Str functions parse plain
 * decimal text, either throwing or returning an empty optional. FormatDateTime and StrToDateTime
 * read day, month, year, hour, minute, second and millisecond tokens in either case.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

using namespace payrun::platform::rtl;

TEST(Format, FloatToStrUsesFifteenSignificantDigits) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {2600.0 / 26 * 2, "200"},
      {260.0 / 3, "86.6666666666667"},
      {0.1 + 0.2, "0.3"},
      {-1.5, "-1.5"},
      {0, "0"},
      {1e15, "1E15"},
      {123456789012345.0, "123456789012345"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {-2.5e-7, "-2.5E-7"},
      {-0.0, "0"},
      {-42, "-42"},
      {999999999999999.0, "999999999999999"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.in), c.out) << c.in;
}

// 2.675 and 1.005 are stored just below the half, yet they show as 2.68 and 1.01. Halves round
// away from zero, so 2.5 gives 3 and -2.345 gives -2.35, and -0.001 rounded to 0.00 loses its
// minus sign. The second section prints a negative value without its sign, and a third section
// serves zero.
TEST(Format, FormatFloatPatterns) {
  struct Case {
    const char* pattern;
    double in;
    const char* out;
  } cases[] = {
      {"0.00", 2.675, "2.68"},          {"0.00", 1.005, "1.01"},         {"0.00", -2.345, "-2.35"},
      {"0.00", 0, "0.00"},              {"0.00", -0.001, "0.00"},        {"#0.00", 0.5, "0.50"},
      {"#0.00", 1234.5, "1234.50"},     {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -999.999, "-1,000.00"}, {"#,##0.00", 12, "12.00"},   {"0.000000", 1.0 / 3, "0.333333"},
      {"0.0", 0.05, "0.1"},             {"0.0", 99.96, "100.0"},         {"0", 2.5, "3"},
      {"0.##", 1.5, "1.5"},             {"0.##", 1, "1"},                {"#.00", 0.5, ".50"},
      {"0.00;(0.00)", -3.456, "(3.46)"}, {"0.00;-0.00;'nil'", 0, "nil"}, {"'RM '0.00", 5, "RM 5.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.in), c.out) << c.pattern << " " << c.in;
}

// Surrounding spaces are trimmed, and an exponent or a bare leading point is accepted. Grouping
// commas, trailing text, inf, nan and integers beyond the 64-bit range are refused.
TEST(Format, TextToNumberAcceptsPlainDecimalsOnly) {
  EXPECT_DOUBLE_EQ(StrToFloat(" 12.5 "), 12.5);
  EXPECT_DOUBLE_EQ(StrToFloat("-0.25"), -0.25);
  EXPECT_DOUBLE_EQ(StrToFloat("1E3"), 1000);
  EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
  EXPECT_EQ(StrToInt("+42"), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  for (const char* bad : {"", "abc", "1,000.00", "12abc", "inf", "nan", "1.2.3", "--1"})
    EXPECT_FALSE(TryStrToFloat(bad).has_value()) << bad;
  for (const char* bad : {"", "1.5", "x1", "99999999999999999999"})
    EXPECT_FALSE(TryStrToInt(bad).has_value()) << bad;
}

TEST(Format, ConversionErrorsNameTheText) {
  try {
    StrToFloat("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
  }
  try {
    StrToInt("1.5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1.5' is not a valid integer value");
  }
}

TEST(Format, DatesByPattern) {
  TDateTime d = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", d), "05/03/2024");
  EXPECT_EQ(FormatDateTime("MM/DD/CCYY", d), "03/05/2024");
  EXPECT_EQ(FormatDateTime("DD/MM/CCYY", d), "05/03/2024");
  EXPECT_EQ(FormatDateTime("YYYY-MM-DD HH:NN:SS", d), "2024-03-05 14:07:09");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d), "2024-03-05 14:07:09.045");
  // mm right after an hour token means minutes, so hh:mm prints 14:07 rather than the month.
  EXPECT_EQ(FormatDateTime("hh:mm", d), "14:07");
  EXPECT_EQ(FormatDateTime("d/m/yy", d), "5/3/24");
}

TEST(Format, ParsingDatesByPattern) {
  EXPECT_EQ(StrToDateTime("dd/mm/yyyy", "05/03/2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDateTime("MM/DD/CCYY", "03/05/2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDateTime("YYYY-MM-DD HH:NN:SS", "2024-03-05 14:07:09"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
  // A trailing time of day may be left out.
  EXPECT_EQ(StrToDateTime("YYYY-MM-DD HH:NN:SS", "2024-03-05"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDateTime("hh:nn:ss", "12:00:00"), 0.5);
  // The dd/mm/yyyy pattern refuses an ISO date, a missing year, letters, trailing text and the
  // nonexistent 31 February. StrToDateTime raises EConvertError where the Try form returns no
  // value.
  for (const char* bad : {"31/02/2024", "2024-03-05", "05/03", "aa/bb/cccc", "05/03/2024x", ""})
    EXPECT_FALSE(TryStrToDateTime("dd/mm/yyyy", bad).has_value()) << bad;
  EXPECT_THROW(StrToDateTime("dd/mm/yyyy", "31/02/2024"), EConvertError);
}
