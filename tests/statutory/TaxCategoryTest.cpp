/*
 * Tests how the tax category codes are built from an employee's period, marital status, spouse's
 * work flag and children. Base is the band-row code K1, KA or KN. Full adds the children count for
 * KA and KN, and REP, IRDA and foreign statuses can change it. The last two tests cover the
 * schedule column code and the one-decimal children text.
 */
#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "platform/rtl/DateTime.h"
#include "statutory/TaxCategory.h"

namespace payrun::statutory {
namespace {

using testing::Rm;

// The hire date is fixed at 2020-03-01, so only the period, marital status, spouse flag and
// children vary.
TTaxCategoryInput Employee(const char* period, const char* marital, const char* wifeWork, const char* children) {
  TTaxCategoryInput in;
  in.Period = period;
  in.MaritalStatus = marital;
  in.WifeWorkStatus = wifeWork;
  in.Children = Rm(children);
  in.HiredDate = platform::rtl::EncodeDate(2020, 3, 1);
  return in;
}

// Marital "S", "R" and "P" give K1, and K1's Full never shows children. "M" gives KA unless the
// spouse flag is "F", which gives KN. "W" and "D" give KN. Any other status gives empty codes.
TEST(TaxCategory, FromMaritalStatusSpouseAndChildren) {
  struct TCase {
    const char* Marital;
    const char* WifeWork;
    const char* Children;
    const char* Base;
    const char* Full;
  } cases[] = {
      {"S", "", "0", "K1", "K1"},       {"S", "", "2", "K1", "K1"},      // a single employee's children do not show
      {"M", "T", "0", "KA", "KA0.0"},                                    // spouse without income
      {"M", "", "2", "KA", "KA2.0"},    {"M", "F", "2", "KN", "KN2.0"},  // spouse with income
      {"M", "T", "10", "KA", "KA10.0"},                                  // six characters
      {"M", "F", "1.5", "KN", "KN1.5"}, {"W", "", "2", "KN", "KN2.0"},   // single parent
      {"D", "", "1.5", "KN", "KN1.5"},  {"R", "", "0", "K1", "K1"},
      {"P", "", "0", "K1", "K1"},       {"", "", "2", "", ""},  // unknown marital status
      {"X", "T", "0", "", ""},
  };
  for (const auto& c : cases) {
    const TTaxCategory cat = BuildTaxCategory(Employee("202403", c.Marital, c.WifeWork, c.Children));
    EXPECT_EQ(cat.Base, c.Base) << c.Marital << " " << c.Children;
    EXPECT_EQ(cat.Full, c.Full) << c.Marital << " " << c.Children;
  }
}

// From period 2012 on, REP changes the leading K of Full to R, and IRDA changes it to W. REP stays
// in force up to and including RepEndPeriod, so at 202403 it still gives R1 but at 202404 it gives
// KN2.0. Base keeps its K in every case.
TEST(TaxCategory, SpecialStatusesChangeTheFullCodeFrom2012) {
  struct TCase {
    const char* Period;
    const char* PcbType;
    const char* RepEnd;
    const char* Marital;
    const char* WifeWork;
    const char* Full;
  } cases[] = {
      {"202403", "REP", "", "M", "T", "RA2.0"},
      {"202403", "REP", "202403", "S", "", "R1"},      // last month of the status
      {"202404", "REP", "202403", "M", "F", "KN2.0"},  // status over
      {"202403", "IRDA", "", "S", "", "W1"},
      {"202403", "IRDA", "", "W", "", "WN2.0"},
      {"201112", "REP", "", "M", "T", "KA2.0"},  // before 2012 the code stays
      {"201112", "IRDA", "", "S", "", "K1"},
  };
  for (const auto& c : cases) {
    TTaxCategoryInput in = Employee(c.Period, c.Marital, c.WifeWork, "2");
    in.PcbType = c.PcbType;
    in.RepEndPeriod = c.RepEnd;
    const TTaxCategory cat = BuildTaxCategory(in);
    EXPECT_EQ(cat.Full, c.Full) << c.Period << " " << c.PcbType;
    EXPECT_EQ(cat.Base[0], 'K') << "the base code selects the band rows";
  }
}

// IsForeignTax "T" gives "F" while EndFtPeriod is empty or not before the period. An end period of
// 202402 in period 202403 brings back KA2.0.
TEST(TaxCategory, ForeignStatusUntilItsEndPeriod) {
  TTaxCategoryInput in = Employee("202403", "M", "T", "2");
  in.IsForeignTax = "T";
  EXPECT_EQ(BuildTaxCategory(in).Full, "F");
  EXPECT_TRUE(TaxStatusOf(in).Foreign);
  in.EndFtPeriod = "202403";
  EXPECT_EQ(BuildTaxCategory(in).Base, "F");
  in.EndFtPeriod = "202402";
  EXPECT_EQ(BuildTaxCategory(in).Full, "KA2.0");
  in.EndFtPeriod = "";
  in.IsForeignTax = "F";
  EXPECT_FALSE(TaxStatusOf(in).Foreign);
}

// Even a hire date of 9999-12-31 still counts as IRDA. The PcbType text is matched
// case-sensitively, so "irda" does not count.
TEST(TaxCategory, IrdaCutOffLetsEveryHiringDateThrough) {
  TTaxCategoryInput in = Employee("202403", "S", "", "0");
  in.PcbType = "IRDA";
  in.HiredDate = platform::rtl::EncodeDate(9999, 12, 31);
  EXPECT_TRUE(TaxStatusOf(in).Irda);
  in.PcbType = "irda";
  EXPECT_FALSE(TaxStatusOf(in).Irda);
}

// The column drops the children's fraction (2.5 gives 2) and caps the count at 10 (12 gives KA10).
// K1 ignores children, and an unknown status gives an empty column.
TEST(TaxCategory, ScheduleColumns) {
  EXPECT_EQ(ScheduleColumn("S", "", Rm("3")), "K1");
  EXPECT_EQ(ScheduleColumn("M", "T", Rm("0")), "KA0");
  EXPECT_EQ(ScheduleColumn("M", "F", Rm("2.5")), "KN2");
  EXPECT_EQ(ScheduleColumn("M", "T", Rm("12")), "KA10");
  EXPECT_EQ(ScheduleColumn("W", "", Rm("1")), "KN1");
  EXPECT_EQ(ScheduleColumn("?", "", Rm("1")), "");
}

// Children are shown with one decimal, rounding a half away from zero.
TEST(TaxCategory, ChildrenFormatting) {
  EXPECT_EQ(FormatChildren(Rm("0")), "0.0");
  EXPECT_EQ(FormatChildren(Rm("1.5")), "1.5");
  EXPECT_EQ(FormatChildren(Rm("10")), "10.0");
  EXPECT_EQ(FormatChildren(Rm("2.25")), "2.3");  // half away from zero
}

}  // namespace
}  // namespace payrun::statutory
