#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "statutory/TaxAccumulation.h"
#include "statutory/TaxCycle.h"

// The tax of a cycle over the 2024 bands. The single employee earning
// 5,000.00 (EPF 550.00) owes 110.00 in January; with a bonus of 5,000.00
// (EPF 1,100.00 on the whole wages) the month owes 510.00, 400.00 of it on
// the bonus (see the formula's worked examples). In December, with the
// year's figures below, the month owes 1320.00 - X.
namespace payrun::statutory {
namespace {

using testing::OfficialBands;
using testing::Rm;

TCycleTaxRequest January(const char* cycle) {
  TCycleTaxRequest r;
  r.Cycle = cycle;
  TPcbFormulaInput& in = r.Formula;
  in.EmpCode = "E001";
  in.Year = 2024;
  in.Month = 1;
  in.Category = {"K1", "K1"};
  in.PcbWage = Rm("5000");
  in.EpfReliefOrdinary = Rm("550");
  in.EpfReliefWhole = Rm("550");
  in.MaxRelief = Rm("4000");
  return r;
}

void AddBonus(TCycleTaxRequest& r) {
  r.Formula.PcbWage = Rm("10000");
  r.Formula.PcbBonusWage = Rm("5000");
  r.Formula.EpfBonusWage = Rm("5000");
  r.Formula.EpfReliefWhole = Rm("1100");
}

// December: K = 3450, Y = 55000, the year's tax 1320.00, X paid so far.
TCycleTaxRequest December(const char* paidSoFar) {
  TCycleTaxRequest r = January("M");
  r.Formula.Month = 12;
  r.Formula.AccumK = Rm("3450");
  r.Formula.AccumY = Rm("55000");
  r.Formula.AccumNetTax = Rm(paidSoFar);
  return r;
}

TCycleTaxOutcome Tax(const TCycleTaxRequest& r) { return TaxForCycle(r, OfficialBands()); }

TEST(TaxCycle, NormalMonth) {
  const TCycleTaxOutcome out = Tax(January("M"));
  EXPECT_TRUE(out.WriteSummary);
  EXPECT_TRUE(out.Taxed);
  ASSERT_EQ(out.Records.size(), 1u);
  EXPECT_EQ(out.Records[0].TaxType, "N");
  EXPECT_EQ(out.Summary.Desc, "Normal PCB");
  EXPECT_EQ(out.Summary.Option, "");
  EXPECT_EQ(out.Summary.TaxCategory, "K1");
  EXPECT_EQ(out.Deduction, Rm("-110.00"));
  EXPECT_EQ(out.PcbLine, Rm("-110.00"));
  EXPECT_EQ(out.EmployerTax, Rm("0"));
}

TEST(TaxCycle, BonusInABonusCycleBeforeTheMonthEnd) {
  // "Run Bonus First": the B cycle pays the whole month's 510.00.
  TCycleTaxRequest bonus = January("B");
  bonus.BonusOrSpecialRun = true;
  AddBonus(bonus);
  const TCycleTaxOutcome b = Tax(bonus);
  EXPECT_EQ(b.Summary.Option, "1");
  EXPECT_EQ(b.Summary.Desc, "Run Bonus First");
  ASSERT_EQ(b.Records.size(), 2u);
  EXPECT_EQ(b.Records[0].TaxType, "X");
  EXPECT_EQ(b.Records[1].TaxType, "B");
  EXPECT_EQ(b.Summary.TTax, Rm("110.00"));
  EXPECT_EQ(b.Summary.BFinalTax, Rm("400.00"));
  EXPECT_EQ(b.Summary.TotalTax, Rm("510.00"));
  EXPECT_EQ(b.Deduction, Rm("-510.00"));

  // The month's E cycle afterwards: the month's tax is already deducted.
  TCycleTaxRequest end = January("E");
  AddBonus(end);
  end.PeriodHasECycle = true;
  end.OtherCyclesTax = Rm("510.00");
  const TCycleTaxOutcome e = Tax(end);
  EXPECT_EQ(e.Summary.Desc, "Calculate Bonus as normal formula");
  EXPECT_EQ(e.MonthTax, Rm("510.00"));
  EXPECT_EQ(e.Deduction, Rm("0"));
}

TEST(TaxCycle, BonusInTheMonthEndCycle) {
  TCycleTaxRequest end = January("E");
  AddBonus(end);
  const TCycleTaxOutcome e = Tax(end);
  EXPECT_EQ(e.Summary.Option, "");
  EXPECT_EQ(e.Summary.Desc, "Calculate Bonus as normal formula");
  EXPECT_EQ(e.Summary.NTax, Rm("110.00"));
  EXPECT_EQ(e.Summary.BFinalTax, Rm("400.00"));
  EXPECT_EQ(e.Summary.TotalTax, Rm("400.00"));
  EXPECT_EQ(e.Deduction, Rm("-510.00"));
}

TEST(TaxCycle, Gates) {
  TCycleTaxRequest r = January("M");
  r.StandingPcb = false;
  TCycleTaxOutcome out = Tax(r);
  EXPECT_FALSE(out.WriteSummary);
  EXPECT_TRUE(out.Records.empty());
  EXPECT_EQ(out.Deduction, Rm("0"));

  r = January("B");  // not a bonus run
  out = Tax(r);
  EXPECT_TRUE(out.WriteSummary);
  EXPECT_FALSE(out.Taxed);

  r = January("M");
  r.CycleHasPcbOrCp39Line = false;
  EXPECT_FALSE(Tax(r).Taxed);

  r = January("S");  // a special run: the standing record is enough
  r.BonusOrSpecialRun = true;
  r.CycleHasPcbOrCp39Line = false;
  EXPECT_TRUE(Tax(r).Taxed);
}

TEST(TaxCycle, ZakatAboveTheTaxNeedsNoCp39Stop) {
  // December owes 1320.00 - 1290.00 = 30.00; zakat 50.00.
  TCycleTaxRequest r = December("1290.00");
  r.Formula.Zakat = Rm("50");
  const TCycleTaxOutcome out = Tax(r);
  EXPECT_EQ(out.MonthTax, Rm("30.00"));
  EXPECT_FALSE(out.Cp39Stop);
  EXPECT_EQ(out.Deduction, Rm("0"));
  EXPECT_EQ(out.Zakat, Rm("-30.00"));
  EXPECT_EQ(out.Records.back().CurZakatAmt, Rm("50"));
  EXPECT_EQ(out.Records.back().NettTaxAmt, Rm("0"));
}

TEST(TaxCycle, PercentageZakat) {
  // 10 % of 110.00 = 11.00 of zakat; 99.00 of tax.
  TCycleTaxRequest r = January("M");
  r.PercentZakat = true;
  r.ZakatPercent = Rm("10");
  r.Formula.Zakat = Rm("999");  // zakat lines do not count with a percentage
  const TCycleTaxOutcome out = Tax(r);
  EXPECT_EQ(out.Zakat, Rm("-11.00"));
  EXPECT_EQ(out.ZakatLine, Rm("-11.00"));
  EXPECT_EQ(out.Deduction, Rm("-99.00"));
  EXPECT_EQ(out.Records.back().CurZakatAmt, Rm("11.00"));
  EXPECT_EQ(out.Records.back().NettTaxAmt, Rm("99.00"));
}

TEST(TaxCycle, Cp39AmountsOfTheMonth) {
  TCycleTaxRequest r = January("M");
  r.Cp39 = Rm("110.00");
  TCycleTaxOutcome out = Tax(r);
  EXPECT_TRUE(out.Cp39Stop);
  EXPECT_EQ(out.Error,
            "System is unable to process tax for Employee# E001 due to the option in Company Setup for "
            "\"Include code CP39 in Nett Tax\" is currently disabled.");
  r.Cp39InNettTax = true;
  out = Tax(r);
  EXPECT_FALSE(out.Cp39Stop);
  EXPECT_EQ(out.Deduction, Rm("0"));
  r.Cp39 = Rm("60.00");
  EXPECT_EQ(Tax(r).Deduction, Rm("-50.00"));
}

TEST(TaxCycle, DeductionRoundsUpToFiveSen) {
  // December owes 1320.00 - 1196.59 = 123.41: deducted 123.45.
  const TCycleTaxOutcome out = Tax(December("1196.59"));
  EXPECT_EQ(out.MonthTax, Rm("123.41"));
  EXPECT_EQ(out.Deduction, Rm("-123.45"));
  EXPECT_EQ(out.PcbLine, Rm("-123.45"));
  EXPECT_EQ(out.Records.back().NettTaxAmt, Rm("123.45"));
}

TEST(TaxCycle, EmployerBorneTax) {
  TCycleTaxRequest r = January("M");
  r.EmployerBorne = true;
  const TCycleTaxOutcome out = Tax(r);
  EXPECT_EQ(out.EmployerTax, Rm("110.00"));
  EXPECT_EQ(out.Deduction, Rm("-110.00"));
}

TEST(TaxCycle, MissingPcbCodeOutsideTheMonthlyCycles) {
  TCycleTaxRequest r = January("B");
  r.BonusOrSpecialRun = true;
  r.PcbCodeExists = false;
  TCycleTaxOutcome out = Tax(r);
  EXPECT_TRUE(out.PcbCodeMissing);
  EXPECT_FALSE(out.Cp39Stop);
  EXPECT_NE(out.Error.find("E001"), std::string::npos) << out.Error;
  EXPECT_NE(out.Error.find("PCB"), std::string::npos) << out.Error;
  EXPECT_EQ(out.Deduction, Rm("0"));
  EXPECT_EQ(out.PcbLine, Rm("0"));
  EXPECT_EQ(out.Records.back().NettTaxAmt, Rm("0"));
  EXPECT_EQ(out.Records.back().GrossTaxAmt, Rm("110.00"));

  r = January("M");
  r.PcbCodeExists = false;
  out = Tax(r);
  EXPECT_FALSE(out.PcbCodeMissing);
  EXPECT_EQ(out.Deduction, Rm("-110.00"));
}

TEST(TaxCycle, NonResident) {
  TCycleTaxRequest r = January("M");
  r.Formula.Category = {"F", "F"};
  r.Formula.Status.Foreign = true;
  r.Formula.PcbWage = Rm("4321.23");
  const TCycleTaxOutcome out = Tax(r);
  ASSERT_EQ(out.Records.size(), 1u);
  EXPECT_EQ(out.Records[0].FR, Rm("30"));
  EXPECT_EQ(out.Deduction, Rm("-1296.40"));
}

TEST(TaxCycle, UnknownCategoryStopsTheEmployee) {
  TCycleTaxRequest r = January("M");
  r.Formula.Category = {"", ""};
  EXPECT_THROW(Tax(r), ETaxError);
}

}  // namespace
}  // namespace payrun::statutory

namespace payrun::statutory {
namespace {

// A year of 5,000.00 a month (EPF 550.00) with a bonus of 5,000.00 (EPF
// 1,100.00 on the whole wages) in February's month-end cycle, each month's
// earlier figures summed from the records the months before wrote.
// The year: P = 65000 - 4000 (EPF capped) - 9000 = 52000,
// T = 2000 x 11 % + 1500 = 1720.00 = 12 x 110.00 + 400.00.
// Feb "X": K = 550, K2 = cut(2900 / 10) = 290; P = 4450 + 4450 + 4710 x 10 - 9000 = 47000;
//          N = cut((1320 - 110) / 11) = 110.00; TAX_YEAR_AMT = cut(11 x 110 + 110) = 1320.00.
// Feb "B": Kt = 550, K2 = cut((4000 - 1650) / 10) = 235;
//          P = 4450 + 4450 + 4765 x 10 + 4450 - 9000 = 52000; T = 1720.00;
//          N = 1720 - 1320 + 110 = 510.00.
// Mar: K = 550 + 1100, Y = 5000 + 10000, X = 110 + 510; K2 = cut(1800 / 9) = 200;
//      P = 13350 + 4450 + 4800 x 9 - 9000 = 52000; N = cut((1720 - 620) / 10) = 110.00.
TEST(TaxCycle, YearWithABonusMonthDeductsTheYearsTax) {
  std::vector<TTaxRecordFigures> records;
  Currency total;
  for (int month = 1; month <= 12; ++month) {
    TCycleTaxRequest r = January("E");
    r.Formula.Month = month;
    if (month == 2) AddBonus(r);
    const TTaxAccumulated earlier = AccumulateEarlierMonths(records, 2024, month);
    r.Formula.AccumK = earlier.K;
    r.Formula.AccumY = earlier.Y;
    r.Formula.AccumLP = earlier.LP;
    r.Formula.AccumZakat = earlier.Zakat;
    r.Formula.AccumNetTax = earlier.NetTax;
    const TCycleTaxOutcome out = Tax(r);
    EXPECT_EQ(out.Deduction, Rm(month == 2 ? "-510.00" : "-110.00")) << "month " << month;
    if (month == 2) {
      ASSERT_EQ(out.Records.size(), 2u);
      EXPECT_EQ(out.Records[0].TaxYearAmt, Rm("1320.00"));
      EXPECT_EQ(out.Records[1].FK2, Rm("235.00"));
      EXPECT_EQ(out.Records[1].FP, Rm("52000.00"));
    }
    if (month == 3) {
      EXPECT_EQ(out.Records[0].FK2, Rm("200.00"));
      EXPECT_EQ(out.Records[0].FP, Rm("52000.00"));
    }
    for (const TPcbFormulaResult& rec : out.Records) {
      TTaxRecordFigures f;
      f.Period = EarlierMonthsRange(2024, month + 1).To;
      f.TaxType = rec.TaxType;
      f.Status = "A";
      f.FK1 = rec.FK1;
      f.FKT = rec.FKT;
      f.FY1 = rec.FY1;
      f.FYT = rec.FYT;
      f.FLP1 = rec.FLP1;
      f.CurZakatAmt = rec.CurZakatAmt;
      f.NettTaxAmt = rec.NettTaxAmt;
      records.push_back(f);
    }
    total -= out.Deduction;
  }
  EXPECT_EQ(total, Rm("1720.00"));
}

}  // namespace
}  // namespace payrun::statutory
