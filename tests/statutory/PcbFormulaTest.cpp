#include <gtest/gtest.h>

#include "PcbTestData.h"
#include "statutory/PcbFormula.h"
#include "statutory/TaxRounding.h"

// Worked examples of the formula over the official 2024 bands and reliefs
// (MAX = 4,000; D = 9,000; S = 4,000; Q = 2,000; DU = 6,000). The arithmetic
// next to each case follows the formula: K2 = cut((MAX - (K + K1 + Kt)) / n),
// P = cut((Y - K) + (Y1 - K1) + (Y2 - K2) x n + (Yt - Kt) - reliefs),
// T = cut((P - M) x R + B), N = cut((T - (X + Z)) / (n + 1)).
namespace payrun::statutory {
namespace {

using testing::OfficialBands;
using testing::Rm;

// A resident employee of 2024 earning `salary` with `epf` as the month's
// EPF relief, in the given month, with nothing from earlier months.
TPcbFormulaInput Resident(int month, const char* salary, const char* epf, const char* base = "K1",
                          const char* full = "K1") {
  TPcbFormulaInput in;
  in.EmpCode = "E001";
  in.Year = 2024;
  in.Month = month;
  in.Category = {base, full};
  in.PcbWage = Rm(salary);
  in.EpfReliefOrdinary = Rm(epf);
  in.EpfReliefWhole = Rm(epf);
  in.MaxRelief = Rm("4000");
  return in;
}

// Adds a month to a bonus: the additional remuneration and the EPF relief
// on the whole wages.
void WithBonus(TPcbFormulaInput& in, const char* bonus, const char* epfWhole) {
  in.PcbWage = in.PcbWage + Rm(bonus);
  in.PcbBonusWage = Rm(bonus);
  in.EpfBonusWage = Rm(bonus);
  in.EpfReliefWhole = Rm(epfWhole);
}

// What the engine's sums over the earlier months' records give the next
// month: K from K1 + Kt, Y from Y1 + Yt, LP from LP1, Z from the zakat paid
// and X from the net tax.
void CarryInto(TPcbFormulaInput& next, const TPcbFormulaResult& r) {
  next.AccumK = next.AccumK + r.FK1 + r.FKT;
  next.AccumY = next.AccumY + r.FY1 + r.FYT;
  next.AccumLP = next.AccumLP + r.FLP1;
  next.AccumZakat = next.AccumZakat + r.CurZakatAmt;
  next.AccumNetTax = next.AccumNetTax + r.NettTaxAmt;
}

TPcbFormulaResult Formula(TPcbMode mode, const TPcbFormulaInput& in) { return PcbFormula(mode, in, OfficialBands()); }

TEST(PcbFormula, SingleEmployeeInJanuaryRecordsEveryTerm) {
  // Salary 5,000.00, EPF 550.00, n = 11.
  // K2 = cut((4000 - 550) / 11) = cut(313.6363) = 313.63
  // P = (5000 - 550) + (5000 - 313.63) x 11 - 9000 = 4450 + 51550.07 - 9000 = 47000.07
  // T = cut(12000.07 x 6 % + 600) = cut(1320.0042) = 1320.00; N = 1320.00 / 12 = 110.00
  const TPcbFormulaResult r = Formula(TPcbMode::Normal, Resident(1, "5000", "550"));
  EXPECT_EQ(r.TaxType, "N");
  EXPECT_EQ(r.Description, "Monthly Income Tax Calculation");
  EXPECT_EQ(r.TaxCategory, "K1");
  EXPECT_EQ(r.TaxWage, Rm("5000"));
  EXPECT_EQ(r.MaxRelief, Rm("4000"));
  EXPECT_EQ(r.FK, Rm("0"));
  EXPECT_EQ(r.FK1, Rm("550"));
  EXPECT_EQ(r.CurRelief, Rm("550"));
  EXPECT_EQ(r.EpfRelief, Rm("550"));
  EXPECT_EQ(r.FK2, Rm("313.63"));
  EXPECT_EQ(r.FKT, Rm("0"));
  EXPECT_EQ(r.FN, 11);
  EXPECT_EQ(r.FY1, Rm("5000"));
  EXPECT_EQ(r.FY2, Rm("5000"));
  EXPECT_EQ(r.FD, Rm("9000"));
  EXPECT_EQ(r.FS, Rm("0"));
  EXPECT_EQ(r.FP, Rm("47000.07"));
  EXPECT_EQ(r.FM, Rm("35000"));
  EXPECT_EQ(r.FR, Rm("6"));
  EXPECT_EQ(r.FB, Rm("600"));
  EXPECT_EQ(r.TaxYearAmt, Rm("1320.0042"));  // four decimals, not cut, in a normal month
  EXPECT_EQ(r.GrossTaxAmt, Rm("110.00"));
  EXPECT_EQ(r.NettTaxAmt, Rm("110.00"));
  EXPECT_EQ(r.NegativeYt, "N");
  EXPECT_EQ(r.NegativeKt, "N");
}

TEST(PcbFormula, WholeYearOfTheSameSalaryDeductsTheYearsTax) {
  // The year: P = 60000 - 4000 (EPF capped) - 9000 = 47000, tax 1320.00,
  // 110.00 every month. The relief runs out in August: K = 3850, R1 = 4000 -
  // 3850 = 150; from September K = MAX, R1 = 0 and K1 stays the EPF.
  // February: K2 = cut((4000 - 1100) / 10) = 290.00, P = 4450 + 4450 + 4710 x 10 - 9000 = 47000.00.
  // December: n = 0, P = (55000 - 4000) + 5000 - 9000 = 47000, N = 1320 - 1210 = 110.00.
  TPcbFormulaInput in = Resident(1, "5000", "550");
  Currency total;
  for (int month = 1; month <= 12; ++month) {
    in.Month = month;
    const TPcbFormulaResult r = Formula(TPcbMode::Normal, in);
    EXPECT_EQ(r.NettTaxAmt, Rm("110.00")) << "month " << month;
    EXPECT_EQ(r.FN, 12 - month);
    if (month == 2) {
      EXPECT_EQ(r.FK2, Rm("290.00"));
    }
    if (month == 8) {
      EXPECT_EQ(r.FK1, Rm("150"));
    }
    if (month >= 9) {
      EXPECT_EQ(r.FK, Rm("4000")) << "month " << month;
      EXPECT_EQ(r.FK1, Rm("0")) << "month " << month;
      EXPECT_EQ(r.FK2, Rm("0")) << "month " << month;
      EXPECT_EQ(r.EpfRelief, Rm("550")) << "month " << month;
    }
    total += r.NettTaxAmt;
    CarryInto(in, r);
  }
  EXPECT_EQ(total, Rm("1320.00"));
  EXPECT_EQ(in.AccumK, Rm("4000")) << "the EPF relief of the year stays within the cap";
}

TEST(PcbFormula, HighEarnerReachesTheReliefCapInFebruary) {
  // Salary 20,000.00, EPF 2,200.00.
  // Jan: K2 = cut(1800 / 11) = 163.63; P = 17800 + 19836.37 x 11 - 9000 = 227000.07;
  //      T = cut(127000.07 x 25 % + 9400) = cut(41150.0175) = 41150.01; N = cut(3429.1675) = 3429.16,
  //      deducted 3429.20.
  // Feb: K = 2200, K + R1 = 4400 reaches MAX: R1 = 1800; K2 = 0;
  //      P = 17800 + 18200 + 20000 x 10 - 9000 = 227000; T = 41150.00;
  //      N = cut((41150 - 3429.20) / 11) = cut(3429.1636) = 3429.16.
  // Mar: K = 4000: R1 = 0; P = 36000 + 20000 + 20000 x 9 - 9000 = 227000;
  //      N = cut((41150 - 6858.40) / 10) = 3429.16.
  TPcbFormulaInput in = Resident(1, "20000", "2200");
  struct TMonth {
    const char* K;
    const char* K1;
    const char* K2;
    const char* P;
    const char* N;
  } months[] = {{"0", "2200", "163.63", "227000.07", "3429.16"},
                {"2200", "1800", "0", "227000.00", "3429.16"},
                {"4000", "0", "0", "227000.00", "3429.16"}};
  for (int i = 0; i < 3; ++i) {
    in.Month = i + 1;
    const TPcbFormulaResult r = Formula(TPcbMode::Normal, in);
    EXPECT_EQ(r.FK, Rm(months[i].K)) << "month " << i + 1;
    EXPECT_EQ(r.FK1, Rm(months[i].K1)) << "month " << i + 1;
    EXPECT_EQ(r.FK2, Rm(months[i].K2)) << "month " << i + 1;
    EXPECT_EQ(r.FP, Rm(months[i].P)) << "month " << i + 1;
    EXPECT_EQ(r.GrossTaxAmt, Rm(months[i].N)) << "month " << i + 1;
    EXPECT_EQ(r.NettTaxAmt, Rm("3429.20")) << "month " << i + 1;
    CarryInto(in, r);
  }
}

TEST(PcbFormula, CategoriesWithSpouseChildrenAndDisability) {
  struct TCase {
    const char* Base;
    const char* Full;
    const char* Children;
    bool Disabled;
    const char* Reliefs;  // D + S + DU + C
    const char* P;
    const char* N;
  } cases[] = {
      // Spouse without income, two children: 9000 + 4000 + 2 x 2000 = 17000.
      // Salary 8,000.00, EPF 880.00: K2 = cut(3120 / 11) = 283.63;
      // P = 7120 + 7716.37 x 11 - 17000 = 75000.07; T = cut(5000.07 x 19 % + 3700) = 4650.01;
      // N = cut(4650.01 / 12) = 387.50.
      {"KA", "KA2.0", "2", false, "17000", "75000.07", "387.50"},
      // Single parent, disabled, one child: 9000 + 6000 + 2000 = 17000, the same figures.
      {"KN", "KN1.0", "1", true, "17000", "75000.07", "387.50"},
      // Spouse with income, one and a half child units: 9000 + 3000 = 12000;
      // P = 7120 + 84880.07 - 12000 = 80000.07; T = cut(10000.07 x 19 % + 3700) = cut(5600.0133);
      // N = cut(5600.01 / 12) = cut(466.6675) = 466.66, deducted 466.70.
      {"KN", "KN1.5", "1.5", false, "12000", "80000.07", "466.66"},
  };
  for (const auto& c : cases) {
    TPcbFormulaInput in = Resident(1, "8000", "880", c.Base, c.Full);
    in.Children = Rm(c.Children);
    in.DisabledIndividual = c.Disabled;
    const TPcbFormulaResult r = Formula(TPcbMode::Normal, in);
    EXPECT_EQ(r.FD + r.FS + r.FDU + r.FSU + r.FC, Rm(c.Reliefs)) << c.Full;
    EXPECT_EQ(r.FP, Rm(c.P)) << c.Full;
    EXPECT_EQ(r.GrossTaxAmt, Rm(c.N)) << c.Full;
    EXPECT_EQ(r.TaxCategory, c.Full);
  }
}

TEST(PcbFormula, ZakatReducesTheNetTaxAndCountsInLaterMonths) {
  // Spouse without income, two children, 8,000.00 (387.50 a month, above),
  // zakat 100.00 a month.
  // Jan: N = 387.50, net 287.50.
  // Feb: K2 = cut((4000 - 1760) / 10) = 224.00; P = 7120 + 7120 + 7776 x 10 - 17000 = 75000.00;
  //      T = 4650.00; N = cut((4650 - (287.50 + 100)) / 11) = 387.50, net 287.50.
  TPcbFormulaInput in = Resident(1, "8000", "880", "KA", "KA2.0");
  in.Children = Rm("2");
  in.Zakat = Rm("100");
  for (int month = 1; month <= 2; ++month) {
    in.Month = month;
    const TPcbFormulaResult r = Formula(TPcbMode::Normal, in);
    EXPECT_EQ(r.GrossTaxAmt, Rm("387.50")) << month;
    EXPECT_EQ(r.CurZakatAmt, Rm("100")) << month;
    EXPECT_EQ(r.ZakatOffset, Rm("100")) << month;
    EXPECT_EQ(r.NettTaxAmt, Rm("287.50")) << month;
    if (month == 2) {
      EXPECT_EQ(r.FZ, Rm("100"));
      EXPECT_EQ(r.FX, Rm("287.50"));
    }
    CarryInto(in, r);
  }
}

TEST(PcbFormula, ZakatAboveTheTaxStillCountsInFull) {
  // Jan: single, 5,000.00: N = 110.00, zakat 150.00: net 0, offset 110.00,
  //      the zakat paid (150.00) is what the record keeps.
  // Feb: Z = 150, X = 0: N = cut((1320 - 150) / 11) = cut(106.3636) = 106.36, deducted 106.40.
  //      (Counting only the 110.00 offset would give 110.00.)
  TPcbFormulaInput in = Resident(1, "5000", "550");
  in.Zakat = Rm("150");
  const TPcbFormulaResult jan = Formula(TPcbMode::Normal, in);
  EXPECT_EQ(jan.GrossTaxAmt, Rm("110.00"));
  EXPECT_EQ(jan.ZakatOffset, Rm("110.00"));
  EXPECT_EQ(jan.CurZakatAmt, Rm("150"));
  EXPECT_EQ(jan.NetTax, Rm("0"));
  EXPECT_EQ(jan.NettTaxAmt, Rm("0"));
  CarryInto(in, jan);
  in.Month = 2;
  in.Zakat = Rm("0");
  const TPcbFormulaResult feb = Formula(TPcbMode::Normal, in);
  EXPECT_EQ(feb.GrossTaxAmt, Rm("106.36"));
  EXPECT_EQ(feb.NettTaxAmt, Rm("106.40"));
}

TEST(PcbFormula, MinimumDeductionAndNothingChargeable) {
  struct TCase {
    const char* Name;
    int Month;
    const char* Salary;
    const char* Epf;
    const char* AccumK;
    const char* AccumY;
    const char* AccumX;
    const char* P;
    const char* N;
  } cases[] = {
      // 3,500.00, EPF 385.00: K2 = cut(3615 / 11) = 328.63; P = 3115 + 3171.37 x 11 - 9000 = 29000.07;
      // T = cut(9000.07 x 3 % - 250) = 20.00; N = cut(20 / 12) = 1.66: below 10.00, nothing.
      {"under the minimum", 1, "3500", "385", "0", "0", "0", "29000.07", "0"},
      // 500.00, EPF 55.00: K2 = min(358.63, 55) = 55; P = 445 x 12 - 9000 = -3660: no band, no tax.
      {"negative P", 1, "500", "55", "0", "0", "0", "-3660.00", "0"},
      // December, n = 0: K = 3450, R1 = 550 reaches MAX and stays 550; K2 = 0;
      // P = (55000 - 3450) + 4450 - 9000 = 47000; T = 1320.00; N = 1320 - X.
      {"December, exactly 10.00", 12, "5000", "550", "3450", "55000", "1310.00", "47000.00", "10.00"},
      {"December, 9.99", 12, "5000", "550", "3450", "55000", "1310.01", "47000.00", "0"},
      {"December, the rest of the year", 12, "5000", "550", "3450", "55000", "1210.00", "47000.00", "110.00"},
  };
  for (const auto& c : cases) {
    TPcbFormulaInput in = Resident(c.Month, c.Salary, c.Epf);
    in.AccumK = Rm(c.AccumK);
    in.AccumY = Rm(c.AccumY);
    in.AccumNetTax = Rm(c.AccumX);
    const TPcbFormulaResult r = Formula(TPcbMode::Normal, in);
    EXPECT_EQ(r.FP, Rm(c.P)) << c.Name;
    EXPECT_EQ(r.GrossTaxAmt, Rm(c.N)) << c.Name;
    EXPECT_EQ(r.NettTaxAmt, Rm(c.N)) << c.Name;
  }
}

TEST(PcbFormula, Tp1DeductionsOverTwoMonths) {
  // Jan: single, 5,000.00, a TP1 deduction of 1,000.00:
  //      P = 47000.07 - 1000 = 46000.07; T = cut(11000.07 x 6 % + 600) = 1260.00; N = 105.00.
  // Feb: LP = 1000 from January, none this month: P = 4450 + 4450 + 47100 - 9000 - 1000 = 46000.00;
  //      N = cut((1260 - 105) / 11) = 105.00.
  TPcbFormulaInput in = Resident(1, "5000", "550");
  in.Tp1Deductions = Rm("1000");
  const TPcbFormulaResult jan = Formula(TPcbMode::Normal, in);
  EXPECT_EQ(jan.FLP1, Rm("1000"));
  EXPECT_EQ(jan.FP, Rm("46000.07"));
  EXPECT_EQ(jan.GrossTaxAmt, Rm("105.00"));
  CarryInto(in, jan);
  in.Month = 2;
  in.Tp1Deductions = Rm("0");
  const TPcbFormulaResult feb = Formula(TPcbMode::Normal, in);
  EXPECT_EQ(feb.FELP, Rm("1000"));
  EXPECT_EQ(feb.FP, Rm("46000.00"));
  EXPECT_EQ(feb.GrossTaxAmt, Rm("105.00"));
}

TEST(PcbFormula, Tp1ReliefSharesTheEpfCap) {
  // K = 3700 from earlier months, EPF 550 + TP1 relief 100 = 650 reaches MAX:
  // R1 = 300, the month's relief.
  TPcbFormulaInput in = Resident(7, "5000", "550");
  in.AccumK = Rm("3700");
  in.Tp1Relief = Rm("100");
  const TPcbFormulaResult r = Formula(TPcbMode::Normal, in);
  EXPECT_EQ(r.FK1, Rm("300"));
  EXPECT_EQ(r.CurRelief, Rm("300"));
  EXPECT_EQ(r.Tp1Relief, Rm("100"));
  EXPECT_EQ(r.EpfRelief, Rm("550"));
  EXPECT_EQ(r.FK2, Rm("0"));
}

TEST(PcbFormula, SpecialStatusesFrom2012) {
  // Single, 5,000.00, January: P = 47000.07 in the band M 35000, R 6 %, B 600.
  // IRDA: M = B = 0: T = cut(47000.07 x 6 %) = cut(2820.0042) = 2820.00; N = 235.00.
  // REP: M = 0: T = cut(2820.0042 + 600) = 3420.00; N = 285.00.
  TPcbFormulaInput in = Resident(1, "5000", "550", "K1", "W1");
  in.Status.Irda = true;
  TPcbFormulaResult r = Formula(TPcbMode::Normal, in);
  EXPECT_EQ(r.FM, Rm("0"));
  EXPECT_EQ(r.FB, Rm("0"));
  EXPECT_EQ(r.GrossTaxAmt, Rm("235.00"));
  in.Status = {};
  in.Status.Rep = true;
  in.Category.Full = "R1";
  r = Formula(TPcbMode::Normal, in);
  EXPECT_EQ(r.FM, Rm("0"));
  EXPECT_EQ(r.FB, Rm("600"));
  EXPECT_EQ(r.GrossTaxAmt, Rm("285.00"));
}

TEST(PcbFormula, BonusMonthSalaryThenWholeMonth) {
  // Single, salary 5,000.00 (EPF 550.00), bonus 5,000.00 (EPF on 10,000: 1,100.00), January.
  // "X": as a normal month, N = 110.00, TAX_YEAR_AMT = cut(12 x 110.00 + 0) = 1320.00.
  // "B": Kt = 1100 - 550 = 550, Yt = 5000; K2 = cut((4000 - 1100) / 11) = 263.63;
  //      P = 4450 + 4736.37 x 11 + 4450 - 9000 = 52000.07;
  //      T = cut(2000.07 x 11 % + 1500) = cut(1720.0077) = 1720.00;
  //      tax on the bonus = 1720.00 - (1320.00 + 0) = 400.00; N = 400.00 + 110.00 = 510.00.
  TPcbFormulaInput in = Resident(1, "5000", "550");
  WithBonus(in, "5000", "1100");
  const TPcbFormulaResult x = Formula(TPcbMode::Salary, in);
  EXPECT_EQ(x.TaxType, "X");
  EXPECT_EQ(x.Description, "Add Pay Income Tax Calculation: Salary");
  EXPECT_EQ(x.TaxWage, Rm("5000"));
  EXPECT_EQ(x.FYT, Rm("0"));
  EXPECT_EQ(x.GrossTaxAmt, Rm("110.00"));
  EXPECT_EQ(x.TaxYearAmt, Rm("1320.00"));

  in.SalaryTaxYearAmt = x.TaxYearAmt;
  in.SalaryGrossTaxAmt = x.GrossTaxAmt;
  const TPcbFormulaResult b = Formula(TPcbMode::AddPay, in);
  EXPECT_EQ(b.TaxType, "B");
  EXPECT_EQ(b.Description, "Add Pay Income Tax Calculation: Add Pay");
  EXPECT_TRUE(b.HasAdditionalRemuneration);
  EXPECT_FALSE(b.DeleteSalaryRecord);
  EXPECT_EQ(b.FK1, Rm("550"));
  EXPECT_EQ(b.FKT, Rm("550"));
  EXPECT_EQ(b.FK2, Rm("263.63"));
  EXPECT_EQ(b.FY1, Rm("5000"));
  EXPECT_EQ(b.FYT, Rm("5000"));
  EXPECT_EQ(b.FP, Rm("52000.07"));
  EXPECT_EQ(b.FM, Rm("50000"));
  EXPECT_EQ(b.FR, Rm("11"));
  EXPECT_EQ(b.TaxYearAmt, Rm("1720.00"));
  EXPECT_EQ(b.GrossTaxAmt, Rm("510.00"));
  EXPECT_EQ(b.NettTaxAmt, Rm("510.00"));
}

TEST(PcbFormula, BonusReliefStaysWithinTheYearlyCap) {
  // Salary 20,000.00 (EPF 2,200.00), bonus 20,000.00 (EPF on 40,000: 4,400.00), January.
  // "X": N = 3429.16 (above), TAX_YEAR_AMT = cut(12 x 3429.16) = 41149.92.
  // "B": R1 = 2200; Kt = 2200 would take K + K1 + Kt to 4400: Kt = 4000 - 2200 = 1800; K2 = 0;
  //      P = 17800 + 20000 x 11 + 18200 - 9000 = 247000.00; T = 147000 x 25 % + 9400 = 46150.00;
  //      tax on the bonus = 46150.00 - 41149.92 = 5000.08; N = 5000.08 + 3429.16 = 8429.24,
  //      deducted 8429.25.
  TPcbFormulaInput in = Resident(1, "20000", "2200");
  WithBonus(in, "20000", "4400");
  const TPcbFormulaResult x = Formula(TPcbMode::Salary, in);
  EXPECT_EQ(x.TaxYearAmt, Rm("41149.92"));
  in.SalaryTaxYearAmt = x.TaxYearAmt;
  in.SalaryGrossTaxAmt = x.GrossTaxAmt;
  const TPcbFormulaResult b = Formula(TPcbMode::AddPay, in);
  EXPECT_EQ(b.FK1, Rm("2200"));
  EXPECT_EQ(b.FKT, Rm("1800"));
  EXPECT_EQ(b.FK + b.FK1 + b.FKT, Rm("4000"));
  EXPECT_EQ(b.FK2, Rm("0"));
  EXPECT_EQ(b.FP, Rm("247000.00"));
  EXPECT_EQ(b.TaxYearAmt, Rm("46150.00"));
  EXPECT_EQ(b.GrossTaxAmt, Rm("8429.24"));
  EXPECT_EQ(b.NettTaxAmt, Rm("8429.25"));

  // March, K already at MAX: R1 = 0, so K1 loses |Kt| and Kt is 0.
  in.Month = 3;
  in.AccumK = Rm("4000");
  in.AccumY = Rm("40000");
  const TPcbFormulaResult capped = Formula(TPcbMode::AddPay, in);
  EXPECT_EQ(capped.FK1, Rm("0"));
  EXPECT_EQ(capped.FKT, Rm("0"));
  EXPECT_EQ(capped.EpfRelief, Rm("0"));
}

TEST(PcbFormula, SmallBonusTaxBelowTenIsDropped) {
  // Single, 5,000.00 + bonus 100.00 (EPF on 5,100: 561.00), January.
  // "B": Kt = 11, Yt = 100; K2 = cut(3439 / 11) = 312.63;
  //      P = 4450 + 4687.37 x 11 + 89 - 9000 = 47100.07; T = cut(12100.07 x 6 % + 600) = 1326.00;
  //      tax on the bonus = 1326.00 - 1320.00 = 6.00 < 10: 0; N = 0 + 110.00.
  TPcbFormulaInput in = Resident(1, "5000", "550");
  WithBonus(in, "100", "561");
  in.SalaryTaxYearAmt = Rm("1320.00");
  in.SalaryGrossTaxAmt = Rm("110.00");
  const TPcbFormulaResult b = Formula(TPcbMode::AddPay, in);
  EXPECT_EQ(b.FP, Rm("47100.07"));
  EXPECT_EQ(b.TaxYearAmt, Rm("1326.00"));
  EXPECT_EQ(b.GrossTaxAmt, Rm("110.00"));
}

TEST(PcbFormula, WholeMonthModeWithoutBonusTurnsNormal) {
  const TPcbFormulaResult b = Formula(TPcbMode::AddPay, Resident(1, "5000", "550"));
  EXPECT_FALSE(b.HasAdditionalRemuneration);
  EXPECT_EQ(b.TaxType, "N");
  EXPECT_EQ(b.NegativeYt, "Y");
  EXPECT_EQ(b.NegativeKt, "Y");
  EXPECT_TRUE(b.DeleteSalaryRecord);
  EXPECT_EQ(b.GrossTaxAmt, Rm("110.00"));
  EXPECT_EQ(b.TaxYearAmt, Rm("1320.00"));
}

TEST(PcbFormula, ReversedBonusInTheSalaryMode) {
  // Salary 5,000.00 with a bonus reversal of -1,000.00: PCB wage 4,000.00;
  // EPF on 5,000: 550.00, on 4,000: 440.00. "X": Y1 = the whole 4,000.00,
  // Kt = 440 - 550 = -110 so K1 = 550 - 110 = 440;
  // K2 = cut(3560 / 11) = 323.63; P = 3560 + 3676.37 x 11 - 9000 = 35000.07 (a cent into the
  // 6 % band); T = cut(0.07 x 6 % + 600) = 600.00; N = 50.00.
  TPcbFormulaInput in = Resident(1, "5000", "550");
  WithBonus(in, "-1000", "440");
  const TPcbFormulaResult x = Formula(TPcbMode::Salary, in);
  EXPECT_TRUE(x.KtWasNegative);
  EXPECT_EQ(x.FY1, Rm("4000"));
  EXPECT_EQ(x.FK1, Rm("440"));
  EXPECT_EQ(x.FKT, Rm("0"));
  EXPECT_EQ(x.EpfRelief, Rm("550"));
  EXPECT_EQ(x.FK2, Rm("323.63"));
  EXPECT_EQ(x.FP, Rm("35000.07"));
  EXPECT_EQ(x.FM, Rm("35000"));
  EXPECT_EQ(x.GrossTaxAmt, Rm("50.00"));
}

TEST(PcbFormula, MissingCategoryOrBandsIsAnError) {
  TPcbFormulaInput in = Resident(1, "5000", "550", "", "");
  in.EmpCode = "O'NEIL";
  try {
    Formula(TPcbMode::Normal, in);
    FAIL() << "a blank category must raise";
  } catch (const ETaxError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("O'NEIL"), std::string::npos) << m;
    EXPECT_NE(m.find("2024"), std::string::npos) << m;
  }
  in = Resident(1, "5000", "550");
  in.Year = 2022;
  try {
    Formula(TPcbMode::Normal, in);
    FAIL() << "a year without bands must raise";
  } catch (const ETaxError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("E001"), std::string::npos) << m;
    EXPECT_NE(m.find("2022"), std::string::npos) << m;
    EXPECT_NE(m.find("K1"), std::string::npos) << m;
  }
}

TEST(PcbFormula, MonthOutsideTheYearIsAnError) {
  for (int month : {0, 13}) {
    EXPECT_THROW(Formula(TPcbMode::Normal, Resident(month, "5000", "550")), ETaxError) << month;
    EXPECT_THROW(PcbNonResident(Resident(month, "5000", "0", "F", "F")), ETaxError) << month;
  }
}

TEST(PcbNonResident, FlatRateOnTheWholeRemuneration) {
  struct TCase {
    int Year;
    const char* Salary;
    const char* Bonus;
    const char* Benefits;
    const char* N;
  } cases[] = {
      {2024, "4321.23", "0", "0", "1296.40"},     // 30 % = 1296.369 -> 1296.37 -> 1296.40
      {2024, "4321.23", "1000", "0", "1596.40"},  // 30 % of 5321.23 = 1596.369 -> 1596.37 -> 1596.40
      {2024, "4000", "0", "321.23", "1296.40"},   // benefits are remuneration
      {2024, "33.30", "0", "0", "10.00"},         // 9.99 rounds up to 10.00, deducted
      {2024, "33.00", "0", "0", "0"},             // 9.90: below the minimum
      {2014, "1000", "0", "0", "260.00"},         // 26 %
      {2015, "1000", "0", "0", "250.00"},         // 25 %
      {2017, "1000", "0", "0", "280.00"},         // 28 %
      {2024, "5000", "-6000", "0", "0"},          // a reversal larger than the month
  };
  for (const auto& c : cases) {
    TPcbFormulaInput in = Resident(1, c.Salary, "0", "F", "F");
    in.Year = c.Year;
    in.Status.Foreign = true;
    in.PcbWage = Rm(c.Salary) + Rm(c.Bonus);
    in.PcbBonusWage = Rm(c.Bonus);
    in.Benefits = Rm(c.Benefits);
    const TPcbFormulaResult r = PcbNonResident(in);
    EXPECT_EQ(r.GrossTaxAmt, Rm(c.N)) << c.Year << " " << c.Salary << " " << c.Bonus;
    EXPECT_EQ(r.TaxType, "N");
    EXPECT_EQ(r.FM, Rm("0"));
    EXPECT_EQ(r.FB, Rm("0"));
    EXPECT_EQ(r.FD, Rm("0"));
  }
  // 12 x 1596.40 + 0 = 19156.80
  TPcbFormulaInput in = Resident(1, "4321.23", "0", "F", "F");
  in.PcbWage = Rm("5321.23");
  in.PcbBonusWage = Rm("1000");
  const TPcbFormulaResult r = PcbNonResident(in);
  EXPECT_EQ(r.FR, Rm("30"));
  EXPECT_EQ(r.FYT, Rm("1000"));
  EXPECT_EQ(r.TaxYearAmt, Rm("19156.80"));
}

}  // namespace
}  // namespace payrun::statutory
