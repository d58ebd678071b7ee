/*
 * Tests how the nett wage is split between bank, cash and cheque. PaymentModeOf picks a mode from
 * the counts of the employee's cash, cheque and bank accounts. SplitNett divides a nett using a
 * payment code, the entered cash and cheque and that mode, and returns the amounts together with
 * the code to keep. TSplitFixture runs the real totals steps on one employee and checks the header
 * amounts and the code stored in YTDEMPL's GRP_C_SHIFT. Once a code is stored, later calculations
 * of the cycle reuse it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/PaymentSplit.h"
#include "engine/TotalsSteps.h"

using namespace payrun;
using engine::TTrxEng;
using platform::rtl::Currency;
using test::TEngineFixture;

namespace {

Currency M(double value) { return Currency::FromDouble(value); }

// CASH or CHEQ results only when that is the sole kind of account held. No accounts, a mix, or any
// bank account gives BANK.
TEST(PaymentSplitRules, ModeOfTheAccounts) {
  struct TCase {
    int Cash, Cheque, Bank;
    const char* Mode;
  };
  const TCase cases[] = {{0, 0, 0, "BANK"}, {1, 0, 0, "CASH"}, {0, 2, 0, "CHEQ"},
                         {1, 1, 0, "BANK"}, {1, 0, 1, "BANK"}, {0, 0, 1, "BANK"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cash) + " " + std::to_string(c.Cheque) + " " + std::to_string(c.Bank));
    EXPECT_EQ(engine::PaymentModeOf({c.Cash, c.Cheque, c.Bank}), c.Mode);
  }
}

// Codes 0, 1 and 2 send the whole nett one way and ignore the entered amounts and the mode; an
// empty code follows the mode and returns 0, 2 or 1. Codes 3 and 4 pay the entered cash and cheque
// and send the rest to the bank (2719.35 - 200 = 2519.35), unless the mode is CASH or CHEQ, which
// takes everything. Entered amounts are capped at the nett: cash 300 against 100 pays 100, and
// with cash 50 and cheque 300 the cheque takes all 100. A negative nett stays uncorrected: -120 -
// 100 leaves -220.
TEST(PaymentSplitRules, SplitOfTheNett) {
  struct TCase {
    const char* Name;
    double Nett;
    std::string Code;
    double EnteredCash, EnteredCheque;
    std::string Mode;
    double Bank, Cash, Cheque;
    std::string NewCode;
  };
  const TCase cases[] = {
      {"code 0 pays by bank", 2719.35, "0", 50, 60, "CASH", 2719.35, 0, 0, "0"},
      {"code 1 pays by cheque", 2719.35, "1", 0, 0, "BANK", 0, 0, 2719.35, "1"},
      {"code 2 pays in cash", 2719.35, "2", 0, 0, "BANK", 0, 2719.35, 0, "2"},
      {"no code, no accounts: bank and code 0", 2719.35, "", 0, 0, "BANK", 2719.35, 0, 0, "0"},
      {"no code, cash only: code 2", 2719.35, "", 0, 0, "CASH", 0, 2719.35, 0, "2"},
      {"no code, cheque only: code 1", 2719.35, "", 0, 0, "CHEQ", 0, 0, 2719.35, "1"},
      {"code 3: the bank takes the rest", 2719.35, "3", 200, 0, "BANK", 2519.35, 200, 0, "3"},
      {"code 3, cash account: all in cash", 2719.35, "3", 200, 0, "CASH", 0, 2719.35, 0, "3"},
      {"code 4, cheque account: all by cheque", 1000, "4", 0, 300, "CHEQ", 0, 0, 1000, "4"},
      {"code 3, cash above the nett", 100, "3", 300, 0, "BANK", 0, 100, 0, "3"},
      {"code 3, cheque above the nett", 100, "3", 50, 300, "BANK", 0, 0, 100, "3"},
      {"negative nett by bank stays negative", -120, "0", 0, 0, "BANK", -120, 0, 0, "0"},
      {"negative nett, code 3: no correction", -120, "3", 100, 0, "BANK", -220, 100, 0, "3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const engine::TSplitResult r =
        engine::SplitNett(M(c.Nett), c.Code, {Currency(), M(c.EnteredCash), M(c.EnteredCheque)}, c.Mode);
    EXPECT_EQ(r.Amounts.Bank, M(c.Bank));
    EXPECT_EQ(r.Amounts.Cash, M(c.Cash));
    EXPECT_EQ(r.Amounts.Cheque, M(c.Cheque));
    EXPECT_EQ(r.Code, c.NewCode);
  }
}

// An employee whose nett is the header's basic: no lines, no statutory
// amounts, the real totals, split and year-to-date steps.
class TSplitFixture : public TEngineFixture {
 public:
  // cheque seeds CHEQAMT as if it had been entered. BASIC 1000 with no lines makes the nett 1000.
  explicit TSplitFixture(double cheque = 0) {
    AddEmployee("E1");
    Run.Company.Insert("P_HTRX", {{"PERIOD", "202403"},
                                  {"CYCLE", "E"},
                                  {"EMPCODE", "E1"},
                                  {"BASIC", 1000.0},
                                  {"CHEQAMT", cheque}});
  }
  void Account(const char* id) { Run.Company.Insert("EMP_BNK", {{"EMP_CODE", "E1"}, {"BANK_ID", id}}); }
  void Calc() {
    engine::InstallTotalsSteps(Engine());
    Calculate("E1", "E");
  }
  double Header(const char* field) { return Run.Company.Value("P_HTRX", field, {{"EMPCODE", "E1"}}).AsDouble(); }
  // Reads the stored payment code as text, such as "2" after a cash payment.
  std::string Code() { return Run.Company.Value("YTDEMPL", "GRP_C_SHIFT", {{"EMPCODE", "E1"}}).AsString(); }
};

TEST(PaymentSplitStep, TheAccountsChooseTheModeOnce) {
  TSplitFixture fx;
  fx.Account("CASH");
  fx.Calc();
  EXPECT_EQ(fx.Header("CASHAMT"), 1000.0);
  EXPECT_EQ(fx.Header("BANKAMT"), 0.0);
  EXPECT_EQ(fx.Code(), "2");
  // A bank account added later leaves the cycle on cash.
  fx.Account("MBB");
  // Calls Calculate directly, reusing the steps that Calc installed on the engine.
  fx.Calculate("E1", "E");
  EXPECT_EQ(fx.Header("CASHAMT"), 1000.0);
  EXPECT_EQ(fx.Code(), "2");
}

TEST(PaymentSplitStep, CashAndChequeRowsTogetherPayByBank) {
  TSplitFixture fx;
  fx.Account("CASH");
  fx.Account("CHEQ");
  fx.Calc();
  EXPECT_EQ(fx.Header("BANKAMT"), 1000.0);
  EXPECT_EQ(fx.Code(), "0");
}

// A PERCENT of 150 on the only bank account still pays the 1000 nett exactly once, by bank.
TEST(PaymentSplitStep, APercentageAbove100IsNoConcernOfTheSplit) {
  TSplitFixture fx;
  fx.Run.Company.Insert("EMP_BNK", {{"EMP_CODE", "E1"}, {"BANK_ID", "MBB"}, {"PERCENT", 150.0}});
  fx.Calc();
  EXPECT_EQ(fx.Header("BANKAMT"), 1000.0);
  EXPECT_EQ(fx.Code(), "0");
}

TEST(PaymentSplitStep, HalfByBankAndHalfByChequeAsEntered) {
  // Seeds code 3 for the cycle with 500 entered as cheque, so the bank takes 1000 - 500.
  TSplitFixture fx(500);
  fx.Run.Company.Insert("YTDEMPL", {{"EMPCODE", "E1"}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"GRP_C_SHIFT", 3.0}});
  fx.Calc();
  EXPECT_EQ(fx.Header("BANKAMT"), 500.0);
  EXPECT_EQ(fx.Header("CHEQAMT"), 500.0);
  EXPECT_EQ(fx.Header("CASHAMT"), 0.0);
  EXPECT_EQ(fx.Code(), "3");
}

}  // namespace
