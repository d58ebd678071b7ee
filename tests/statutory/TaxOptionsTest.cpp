/*
 * Tests the tax rules that decide how a cycle's tax is found and deducted. These cover the bonus
 * option by the period's cycles, which cycles are taxed, and the split of a bonus month's tax into
 * its salary and bonus parts. They also cover zakat offset and percentage, each cycle's share of
 * the month's net tax with CP39 and its stop, the five-sen deduction, the schedule method's bonus
 * tax, and the year constants and non-resident rates.
 */
#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "statutory/TaxOptions.h"
#include "statutory/TaxYearConstants.h"

namespace payrun::statutory {
namespace {

using testing::Rm;

// "Run Bonus First" (option "1") applies only to a B or S cycle in a period without an E cycle. An
// E cycle, or any cycle in a period with an E cycle, uses the normal formula with an empty option.
TEST(TaxOptions, BonusOptionByTheCyclesOfThePeriod) {
  struct TCase {
    bool HasE;
    const char* Cycle;
    const char* Option;
    const char* Desc;
  } cases[] = {
      {false, "B", "1", "Run Bonus First"},
      {false, "S", "1", "Run Bonus First"},
      {false, "E", "", "Calculate Bonus as normal formula"},
      {true, "B", "", "Calculate Bonus as normal formula"},
      {true, "E", "", "Calculate Bonus as normal formula"},
  };
  for (const auto& c : cases) {
    const TBonusChoice choice = ChooseBonusOption(c.HasE, c.Cycle);
    EXPECT_EQ(choice.Option, c.Option) << c.HasE << c.Cycle;
    EXPECT_EQ(choice.Desc, c.Desc) << c.HasE << c.Cycle;
  }
  EXPECT_EQ(NormalPcbChoice().Desc, "Normal PCB");
  EXPECT_EQ(NormalPcbChoice().Option, "");
}

// M and E cycles are taxed with the flag false. A B cycle is taxed only with the flag true.
// Additional remuneration is present when either amount is nonzero, negatives included.
TEST(TaxOptions, WhenACycleIsTaxed) {
  EXPECT_TRUE(CycleIsTaxed("M", false));
  EXPECT_TRUE(CycleIsTaxed("E", false));
  EXPECT_FALSE(CycleIsTaxed("B", false));
  EXPECT_TRUE(CycleIsTaxed("B", true));
  EXPECT_FALSE(CycleIsTaxed("S", false));
  EXPECT_TRUE(HasAdditionalRemuneration(Rm("0"), Rm("-1")));
  EXPECT_TRUE(HasAdditionalRemuneration(Rm("100"), Rm("0")));
  EXPECT_FALSE(HasAdditionalRemuneration(Rm("0"), Rm("0")));
}

// In each case, Tax is the whole month's B and BFinalTax is B minus X. With Run Bonus First, TTax
// is X only when B is positive, and TotalTax is TTax plus BFinalTax: 110 + 400 = 510, or 0 + (-15)
// = -15. Otherwise NTax is X and TotalTax is BFinalTax.
TEST(TaxOptions, BonusRunFigures) {
  struct TCase {
    bool First;
    const char* X;
    const char* B;
    const char* Tax;
    const char* TTax;
    const char* NTax;
    const char* Final;
    const char* Total;
  } cases[] = {
      // The worked bonus month: 110.00 on the salary, 510.00 on the whole month.
      {true, "110", "510", "510", "110", "0", "400", "510"},
      {false, "110", "510", "510", "0", "110", "400", "400"},
      // Run Bonus First with nothing due on the whole month: no tax, no T_TAX.
      {true, "0", "0", "0", "0", "0", "0", "0"},
      {true, "15", "0", "0", "0", "0", "-15", "-15"},
  };
  for (const auto& c : cases) {
    // Passing !First as the E-cycle flag turns a First case into Run Bonus First for a B cycle.
    TBonusChoice choice = ChooseBonusOption(!c.First, "B");
    const TBonusTax t = BonusRunTax(choice, Rm(c.X), Rm(c.B));
    EXPECT_EQ(t.Tax, Rm(c.Tax)) << c.First << c.B;
    EXPECT_EQ(t.TTax, Rm(c.TTax)) << c.First << c.B;
    EXPECT_EQ(t.NTax, Rm(c.NTax)) << c.First << c.B;
    EXPECT_EQ(t.BFinalTax, Rm(c.Final)) << c.First << c.B;
    EXPECT_EQ(t.TotalTax, Rm(c.Total)) << c.First << c.B;
  }
}

// The offset is the smaller of zakat and a positive tax, and TaxAfter is the tax minus the offset.
// A zero tax takes no offset.
TEST(TaxOptions, ZakatAgainstTheTax) {
  // Zakat of 50.00 against a tax of 30.00: the tax becomes 0, the offset is 30.00.
  struct TCase {
    const char* Tax;
    const char* Zakat;
    const char* After;
    const char* Offset;
  } cases[] = {{"30", "50", "0", "30"},
               {"387.50", "100", "287.50", "100"},
               {"0", "20", "0", "0"},
               {"30", "0", "30", "0"},
               {"30", "30", "0", "30"}};
  for (const auto& c : cases) {
    const TZakatOffset z = OffsetZakatAgainstTax(Rm(c.Tax), Rm(c.Zakat));
    EXPECT_EQ(z.TaxAfter, Rm(c.After)) << c.Tax << " " << c.Zakat;
    EXPECT_EQ(z.Offset, Rm(c.Offset)) << c.Tax << " " << c.Zakat;
  }
  // 2.5 % of 123.45 = 3.08625
  EXPECT_EQ(ZakatPercentOfTax(Rm("123.45"), Rm("2.5")), Rm("3.09"));
}

// The cycle's tax is the month's net tax minus the earlier cycles' tax and the CP39 amount, never
// below 0. A CP39 stop is raised only with the option off, when CP39 itself takes a positive
// remainder to zero. It is not raised when CP39 covers only part, when the net tax is already
// zero, or when earlier cycles already cleared it.
TEST(TaxOptions, CycleShareOfTheMonthsNetTax) {
  struct TCase {
    const char* Name;
    const char* Net;
    const char* Others;
    const char* Cp39;
    bool Cp39InNett;
    const char* Tax;
    bool Stop;
  } cases[] = {
      {"first cycle of the month", "300", "0", "0", false, "300", false},
      {"after an earlier cycle", "300", "100", "0", false, "200", false},
      {"earlier cycle deducted more", "300", "300.05", "0", false, "0", false},
      {"CP39 counted as deducted", "300", "0", "100", true, "200", false},
      {"CP39 covers the month, option on", "300", "0", "300", true, "0", false},
      {"CP39 covers the month, option off", "300", "0", "300", false, "0", true},
      {"CP39 covers part, option off", "300", "0", "100", false, "200", false},
      // Zakat took the net tax to zero: nothing to stop for.
      {"zakat cleared the tax", "0", "0", "0", false, "0", false},
      // An earlier cycle already deducted it all: the CP39 amount did not clear it.
      {"earlier cycle cleared it, option off", "300", "300", "50", false, "0", false},
  };
  for (const auto& c : cases) {
    // The fields are given in order: net tax, other cycles' tax, CP39 amount and the "CP39 in Nett
    // Tax" option.
    const TCycleTax t = CycleShareOfNetTax({Rm(c.Net), Rm(c.Others), Rm(c.Cp39), c.Cp39InNett});
    EXPECT_EQ(t.Tax, Rm(c.Tax)) << c.Name;
    EXPECT_EQ(t.Cp39Stop, c.Stop) << c.Name;
  }
}

TEST(TaxOptions, Cp39StopMessageWordForWord) {
  EXPECT_EQ(Cp39StopMessage("E001"),
            "System is unable to process tax for Employee# E001 due to the option in Company Setup for "
            "\"Include code CP39 in Nett Tax\" is currently disabled.");
}

// The deduction is the negated tax rounded up to five sen, so 123.41 gives -123.45; exact amounts
// and zero stay as they are. TaxLineAmount rounds to the cent half away from zero: -123.455 gives
// -123.46.
TEST(TaxOptions, DeductionAndLineAmounts) {
  EXPECT_EQ(CycleTaxDeduction(Rm("123.41")), Rm("-123.45"));
  EXPECT_EQ(CycleTaxDeduction(Rm("10.00")), Rm("-10.00"));
  EXPECT_EQ(CycleTaxDeduction(Rm("0")), Rm("0"));
  EXPECT_EQ(TaxLineAmount(Rm("-123.455")), Rm("-123.46"));
}

// Method "0" gives the monthly relief cap (416 in 2005, 500 in 2024). Method "1" in 2024 gives the
// yearly cap of 4000, and an empty method in 2010 gives 6000, the yearly cap of that year in
// TaxYearConstants.
TEST(TaxOptions, ScheduleMethod) {
  EXPECT_EQ(ScheduleReliefCap(2005, "0"), Rm("416"));
  EXPECT_EQ(ScheduleReliefCap(2024, "0"), Rm("500"));
  EXPECT_EQ(ScheduleReliefCap(2024, "1"), Rm("4000"));
  EXPECT_EQ(ScheduleReliefCap(2010, ""), Rm("6000"));
  struct TCase {
    int Year;
    const char* N;
    const char* T;
    const char* NTax;
    const char* Final;
    const char* Tax;
  } cases[] = {
      {2024, "0", "15", "10", "60", "70"},     // N taken as 10.00: (15 - 10) x 12 + 10
      {2024, "50", "60", "50", "120", "170"},  // (60 - 50) x 12 + 50
      {2024, "0", "0", "0", "0", "0"},        {2024, "0", "5", "10", "-60", "0"},  // below 10.00 from 2009
      {2008, "0", "25", "21", "48", "69"},                                         // 21.00 before 2009
      {2008, "0", "5", "21", "-192", "-171"},
  };
  for (const auto& c : cases) {
    // BFinalTax is (T - NTax) x 12, and Tax is NTax plus BFinalTax. When T is 0 every figure is 0.
    // From 2009 a negative Tax becomes 0 (T of 5 gives 0), while 2008 keeps -171.
    const TScheduleBonusTax t = ScheduleBonusTax(c.Year, Rm(c.N), Rm(c.T));
    EXPECT_EQ(t.NTax, Rm(c.NTax)) << c.Year << " " << c.N << " " << c.T;
    EXPECT_EQ(t.BFinalTax, Rm(c.Final)) << c.Year << " " << c.N << " " << c.T;
    EXPECT_EQ(t.Tax, Rm(c.Tax)) << c.Year << " " << c.N << " " << c.T;
  }
}

// Every figure is 0 before 2001. The table limit is 16000 in 2001, 22600 in 2003 and 21000 from
// 2005. The monthly cap moves from 416 to 500 in 2006. The yearly cap moves from 5000 to 6000 in
// 2006 and to 4000 from 2019.
TEST(TaxYearConstants, ByYear) {
  struct TCase {
    int Year;
    const char* Limit;
    const char* RateAbove;
    const char* CapMonth;
    const char* CapYear;
  } cases[] = {
      {2000, "0", "0", "0", "0"},           {2001, "16000", "29", "416", "5000"}, {2003, "22600", "28", "416", "5000"},
      {2005, "21000", "28", "416", "5000"}, {2006, "21000", "28", "500", "6000"}, {2009, "21000", "27", "500", "6000"},
      {2018, "21000", "26", "500", "6000"}, {2019, "21000", "26", "500", "4000"}, {2024, "21000", "26", "500", "4000"},
  };
  for (const auto& c : cases) {
    const TTaxYearConstants k = TaxYearConstants(c.Year);
    EXPECT_EQ(k.TaxTableLimit, Rm(c.Limit)) << c.Year;
    EXPECT_EQ(k.TaxRateAbove, Rm(c.RateAbove)) << c.Year;
    EXPECT_EQ(k.ReliefCapMonth, Rm(c.CapMonth)) << c.Year;
    EXPECT_EQ(k.ReliefCapYear, Rm(c.CapYear)) << c.Year;
  }
  // Each pair is a year and the non-resident rate in percent expected for that year.
  const std::pair<int, const char*> rates[] = {{2008, "28"}, {2009, "27"}, {2010, "26"}, {2014, "26"}, {2015, "25"},
                                               {2016, "28"}, {2019, "28"}, {2020, "30"}, {2026, "30"}};
  for (const auto& [year, rate] : rates) EXPECT_EQ(NonResidentRate(year), Rm(rate)) << year;
}

}  // namespace
}  // namespace payrun::statutory
