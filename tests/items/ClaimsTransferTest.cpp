/*
 * Runs the real claims step inside the engine fixture and checks what it writes. Money claims are
 * summed into one allowance line per code, and overtime hours move between a type and its
 * last-month twin by the salary-change date. Day allowances become leave lines, and unstamped
 * claims are stamped with a period and cycle from the claim and approval windows.
 * ClaimsTransferTest adds E1 as a March 2024 joiner, installs the claims steps on the first
 * Engine() call and fixes "now", so rows must be inserted before that call. Many tests run the
 * transfer a second time to show that it replaces its own output rather than adding to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "host/LibraryValues.h"
#include "items/ClaimsTransfer.h"

namespace payrun::test {
namespace {

using platform::rtl::EncodeDate;
using platform::rtl::Variant;

// A new joiner of March 2024 (no pay header yet), so that the engine's
// calculation transfers the claims; every other step is a double. The
// claims step is the real one, with "now" fixed at 25 March 2024 noon.
class ClaimsTransferTest : public ::testing::Test {
 protected:
  // The hire date of 5 March 2024 makes E1 a new joiner of the run's period.
  void SetUp() override { Fx.AddEmployee("E1", {{"HIRED_DATE", Date(2024, 3, 5)}}); }

  // The "ECLAIM" claim-date period and the "EAPP" approval period.
  void AddClaimPeriods(bool claims = true, bool approvals = true) {
    // Each period is one PGRP_TRX row keyed by pay group, year and period. Either row can be left
    // out, and some tests insert their own rows with fewer dates.
    if (claims)
      Fx.Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "ECLAIM"},
                                         {"YEAR", 2024},
                                         {"PERIOD", "202403"},
                                         {"START_DATE", Date(2024, 2, 21)},
                                         {"MID_DATE", Date(2024, 3, 5)},
                                         {"END_DATE", Date(2024, 3, 20)}});
    if (approvals)
      Fx.Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "EAPP"},
                                         {"YEAR", 2024},
                                         {"PERIOD", "202403"},
                                         {"START_DATE", Date(2024, 3, 1)},
                                         {"MID_DATE", Date(2024, 3, 15)},
                                         {"END_DATE", Date(2024, 3, 31)}});
  }

  // An approved claim of E1 for 202403, cycle "E", unless `more` says
  // otherwise.
  void Claim(TFieldValues more) {
    // By default the claim is stamped for 202403 cycle E, incurred on 8 March and approved on 10
    // March. Those dates lie inside both windows of AddClaimPeriods.
    TFieldValues row = {
        {"EMPCODE", "E1"},        {"PERIOD_TO_TRANSFER", "202403"},   {"CYCLE", "E"},
        {"CLAIM_APPROVED", true}, {"MEDICAL_DATE", Date(2024, 3, 8)}, {"APPROVED_DATE", Date(2024, 3, 10)}};
    Merge(row, more);
    Fx.Run.Company.Insert("MEDICAL", row);
  }
  void Line(const std::string& code, double amount, TFieldValues more = {}) {
    TFieldValues row = {
        {"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"ALLW_DED_CODE", code}, {"AMOUNT", amount}};
    Merge(row, more);
    Fx.Run.Company.Insert("P_DTRXAW", row);
  }
  // Overwrites each field of `row` that `more` names, keeping its position, and appends the fields
  // the row lacks. A Variant() value therefore nulls a default field, as the unstamped claims
  // below do.
  static void Merge(TFieldValues& row, const TFieldValues& more) {
    for (const auto& [field, value] : more) {
      bool replaced = false;
      for (auto& [f, v] : row)
        if (f == field) v = value, replaced = true;
      if (!replaced) row.emplace_back(field, value);
    }
  }

  // The engine with the real claims step; rows go in before the first call.
  engine::TTrxEng& Engine() {
    engine::TTrxEng& e = Fx.Engine();
    // The install runs once, so Calculate and TransferAgain use the same engine with the claims
    // step in place. The fixed clock of 25 March noon lies after the claim end and before the
    // approval end.
    if (!FInstalled) {
      items::InstallClaimSteps(e);
      e.FNow = [] { return platform::rtl::EncodeDateTime(2024, 3, 25, 12, 0, 0, 0); };
      FInstalled = true;
    }
    return e;
  }
  // Calculates E1 (a new joiner) in the cycle.
  std::string Calculate(const std::string& cycle = "E") {
    Engine();
    // Returns the calculation's trace text, which one test searches for a step name.
    return Fx.Calculate("E1", cycle);
  }
  // The transfer once more for the employee just calculated.
  void TransferAgain() {
    // Calls the step directly, so it reuses the employee and cycle of the last calculation rather
    // than recalculating.
    engine::TTrxEng& e = Engine();
    e.Steps.TransferClaims(e);
  }

  // Only E1's rows, sorted by allowance code unless another table or order is given.
  std::vector<TRecord> Lines(const std::string& table = "P_DTRXAW", const std::string& order = "ALLW_DED_CODE") {
    return Fx.Run.Company.Rows(table, {{"EMPCODE", "E1"}}, order);
  }
  double Amount(const std::string& code) {
    // Reads one E1 line by code; a test expects exactly one line per code.
    return Fx.Run.Company.Value("P_DTRXAW", "AMOUNT", {{"EMPCODE", "E1"}, {"ALLW_DED_CODE", code}}).AsDouble();
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    // Errors logged by the engine; those are not thrown, unlike the EPayrunError cases below.
    for (const auto& error : Engine().Errors()) out.push_back(error.Message);
    return out;
  }
  // TRANSFER_TO_PAYROLL of the claims, in the order they were written.
  std::string Marks(const std::string& table = "MEDICAL") {
    std::string marks;
    // Reads every row of the table, not only E1's, which the quoted employee code test relies on.
    for (const TRecord& r : Fx.Run.Company.Rows(table)) marks += r["TRANSFER_TO_PAYROLL"].AsBoolean() ? "T" : "-";
    return marks;
  }

  TEngineFixture Fx;
  bool FInstalled = false;
};

TEST_F(ClaimsTransferTest, NewJoinerCalculationTransfersMoneyClaimsOneLinePerCode) {
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 120.50}});
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 30.25}});
  // A deduction claim counts its employee amount, negated; the employer amount of 99 is ignored.
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", false}, {"EMPLOYEE_AMOUNT", 20.0}, {"EMPLOYER_AMOUNT", 99.0}});
  // 10.005 is rounded to cents on the line, giving 10.01.
  Claim({{"ALLW_DED_CODE", "TRAVEL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 10.005}});
  Claim({{"ALLW_DED_CODE", "TOLL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 5.0}, {"CLAIM_APPROVED", false}});
  Claim({{"ALLW_DED_CODE", "GIRO"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 7.0}, {"CYCLE", "M"}});
  // A code starting with "$CLMGIRO" is left untouched, like the unapproved and other-cycle claims.
  Claim({{"ALLW_DED_CODE", "$CLMGIRO"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 8.0}});

  const std::string trace = Calculate();
  // The trace must name this step, proving the new joiner's calculation reached it.
  EXPECT_NE(trace.find("TransferServicePointLine"), std::string::npos);

  const std::vector<TRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["ALLW_DED_CODE"].AsString(), "MEAL");
  // 120.50 + 30.25 - 20.0 = 130.75.
  EXPECT_DOUBLE_EQ(lines[0]["AMOUNT"].AsDouble(), 130.75);
  // Lines written here leave NO null, unlike the -200 and -88 lines of later tests.
  EXPECT_TRUE(lines[0]["NO"].IsNull());
  EXPECT_EQ(lines[1]["ALLW_DED_CODE"].AsString(), "TRAVEL");
  EXPECT_DOUBLE_EQ(lines[1]["AMOUNT"].AsDouble(), 10.01);
  // Unapproved, other-cycle and giro claims stay as they were.
  EXPECT_EQ(Marks(), "TTTT---");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ClaimsTransferTest, ATransferRunAgainLeavesTheSameRows) {
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 120.50}});
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 30.25}});
  Calculate();
  // The second transfer must replace its own line rather than add to it, so there is still one
  // MEAL line of 150.75.
  TransferAgain();
  const std::vector<TRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0]["AMOUNT"].AsDouble(), 150.75);
  EXPECT_EQ(Marks(), "TT");
}

TEST_F(ClaimsTransferTest, TheStandardTransferReplacesALineOfTheCodeZeroIncluded) {
  // The existing TRAVEL line of 99.0 is overwritten by the claims.
  Line("TRAVEL", 99.0);
  Claim({{"ALLW_DED_CODE", "TRAVEL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 10.0}});
  Claim({{"ALLW_DED_CODE", "TRAVEL"}, {"IS_ALLOWANCE", false}, {"EMPLOYEE_AMOUNT", 10.0}});
  // A code whose claims sum to zero adds no line.
  Claim({{"ALLW_DED_CODE", "ZERO"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 0.0}});
  Calculate();
  const std::vector<TRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  // 10.0 - 10.0 = 0: a line that already exists is kept at zero, while ZERO creates no line.
  EXPECT_DOUBLE_EQ(lines[0]["AMOUNT"].AsDouble(), 0.0);
}

TEST_F(ClaimsTransferTest, AClaimSortedFirstThatIsPassedOverNeverZeroesALineOfItsCode) {
  Line("AAA", 75.0);
  // The unapproved AAA claim sorts before BBB, but it must not reset the existing 75.0 line of its
  // code.
  Claim({{"ALLW_DED_CODE", "AAA"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 10.0}, {"CLAIM_APPROVED", false}});
  Claim({{"ALLW_DED_CODE", "BBB"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 20.0}});
  Calculate();
  EXPECT_DOUBLE_EQ(Amount("AAA"), 75.0);
  EXPECT_DOUBLE_EQ(Amount("BBB"), 20.0);
}

TEST_F(ClaimsTransferTest, NullAmountsAndFlagsCountAsZeroAndFalse) {
  // A null employer amount counts as 0.
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", true}});
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 12.0}});
  // No allowance flag: a deduction of the employee's amount.
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"EMPLOYEE_AMOUNT", 2.0}, {"EMPLOYER_AMOUNT", 50.0}});
  Calculate();
  // 0 + 12 - 2 = 10; the third claim's employer amount of 50 plays no part.
  EXPECT_DOUBLE_EQ(Amount("MEAL"), 10.0);
  EXPECT_EQ(Marks(), "TTT");
}

TEST_F(ClaimsTransferTest, AnEmployeeCodeWithAQuoteIsTransferredLikeAnyOther) {
  // A quote in the employee code must survive every lookup and update of the step.
  Fx.AddEmployee("O'NEIL", {{"HIRED_DATE", Date(2024, 3, 5)}});
  AddClaimPeriods();
  // Unstamped, so only the stamping in ECLAIM mode can bring it into the transfer.
  Claim({{"EMPCODE", "O'NEIL"},
         {"ALLW_DED_CODE", "MEAL"},
         {"IS_ALLOWANCE", true},
         {"EMPLOYER_AMOUNT", 42.0},
         {"PERIOD_TO_TRANSFER", Variant()},
         {"CYCLE", Variant()}});
  // In ECLAIM mode the step first stamps claims from the windows; setting it after the first
  // Engine() call changes the engine already installed.
  Engine().FClaimMode = "ECLAIM";
  Fx.Calculate("O'NEIL", "E");
  EXPECT_DOUBLE_EQ(
      Fx.Run.Company.Value("P_DTRXAW", "AMOUNT", {{"EMPCODE", "O'NEIL"}, {"ALLW_DED_CODE", "MEAL"}}).AsDouble(), 42.0);
  EXPECT_EQ(Marks(), "T");
}

TEST_F(ClaimsTransferTest, BonusRunsTakeClaimsOnlyWithADefaultCycle) {
  AddClaimPeriods();
  Claim({{"ALLW_DED_CODE", "MEAL"},
         {"IS_ALLOWANCE", true},
         {"EMPLOYER_AMOUNT", 5.0},
         {"PERIOD_TO_TRANSFER", Variant()},
         {"CYCLE", Variant()}});
  Engine().FClaimMode = "ECLAIM";
  // "B" has no window of its own, so without a default cycle the claim stays unstamped.
  Calculate("B");
  EXPECT_TRUE(Fx.Run.Company.Value("MEDICAL", "PERIOD_TO_TRANSFER").IsNull());

  Engine().FClaimDefaultCycle = "M";
  // The default cycle is read on each run of the step, so the second transfer picks up "M".
  TransferAgain();
  // Stamped for the mid-month run; the bonus run itself pays nothing.
  EXPECT_EQ(Fx.Run.Company.Value("MEDICAL", "PERIOD_TO_TRANSFER").AsString(), "202403");
  EXPECT_EQ(Fx.Run.Company.Value("MEDICAL", "CYCLE").AsString(), "M");
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ClaimsTransferTest, AnInvalidDefaultCycleStopsTheTransfer) {
  Claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 5.0}});
  // Only a default cycle the step accepts may be set; "X" makes it throw.
  Engine().FClaimDefaultCycle = "X";
  try {
    Calculate();
    FAIL() << "no error";
  } catch (const platform::rtl::EPayrunError& error) {
    // The error escapes Calculate as an EPayrunError and names the employee and the bad cycle.
    EXPECT_STREQ(error.what(), "Employee: E1 Invalid ECLAIM Default cycle : X");
  }
  EXPECT_TRUE(Lines().empty());
  // The throw comes before any claim is marked or any line written.
  EXPECT_EQ(Marks(), "-");
}

TEST_F(ClaimsTransferTest, AMissingClaimPeriodStopsTheTransferBeforeAnyClaimChanges) {
  struct TCase {
    bool Claims, Approvals;
    const char* Message;
  };
  // The claim period is looked up first, so with both missing only the ECLAIM message would show.
  const TCase cases[] = {{false, true, "Unable to locate ECLAIM Period."},
                         {true, false, "Unable to locate Approval Period. Paygroup : EAPP."}};
  for (const TCase& c : cases) {
    // Each case needs a fresh fixture, because the claims step is installed on this local engine.
    TEngineFixture fx;
    fx.AddEmployee("E1", {{"HIRED_DATE", Date(2024, 3, 5)}});
    if (c.Claims)
      fx.Run.Company.Insert(
          "PGRP_TRX", {{"PAY_GROUP", "ECLAIM"}, {"YEAR", 2024}, {"PERIOD", "202403"}, {"END_DATE", Date(2024, 3, 20)}});
    if (c.Approvals)
      fx.Run.Company.Insert(
          "PGRP_TRX", {{"PAY_GROUP", "EAPP"}, {"YEAR", 2024}, {"PERIOD", "202403"}, {"END_DATE", Date(2024, 3, 31)}});
    // The claim has no stamp, no allowance code and no cycle, so any change made before the error
    // would show.
    fx.Run.Company.Insert("MEDICAL", {{"EMPCODE", "E1"},
                                      {"MEDICAL_CODE", "DENTAL"},
                                      {"CLAIM_APPROVED", true},
                                      {"MEDICAL_DATE", Date(2024, 3, 8)},
                                      {"APPROVED_DATE", Date(2024, 3, 10)},
                                      {"IS_ALLOWANCE", true},
                                      {"EMPLOYER_AMOUNT", 5.0}});
    engine::TTrxEng& e = fx.Engine();
    items::InstallClaimSteps(e);
    // Both claim modes look up the same two periods before touching claims.
    for (const char* mode : {"ECLAIM", "DRAVENSECURITIES"}) {
      e.FClaimMode = mode;
      try {
        // The first calculation creates the header; the second mode runs
        // the step for the same employee.
        if (std::string(mode) == "ECLAIM")
          fx.Calculate("E1", "E");
        else
          e.Steps.TransferClaims(e);
        ADD_FAILURE() << "no error in mode " << mode;
      } catch (const platform::rtl::EPayrunError& error) {
        EXPECT_STREQ(error.what(), c.Message) << mode;
      }
      // Neither mode has stamped, mapped or marked the claim, or written an allowance line.
      const TRecord claim = fx.Run.Company.Rows("MEDICAL")[0];
      EXPECT_TRUE(claim["PERIOD_TO_TRANSFER"].IsNull()) << mode;
      EXPECT_TRUE(claim["CYCLE"].IsNull()) << mode;
      EXPECT_TRUE(claim["ALLW_DED_CODE"].IsNull()) << mode;
      EXPECT_FALSE(claim["TRANSFER_TO_PAYROLL"].AsBoolean()) << mode;
      EXPECT_EQ(fx.Run.Company.Count("P_DTRXAW"), 0) << mode;
    }
  }
}

TEST_F(ClaimsTransferTest, StampingMapsClaimTypesAndTakesTheApprovalWindow) {
  AddClaimPeriods();
  // A CODE row of category MED maps the claim type DENTAL to the allowance code DENT, which the
  // stamping writes into ALLW_DED_CODE.
  Fx.Run.Company.Insert("CODE", {{"CODE", "DENTAL"}, {"CATEGORY", "MED"}, {"MAPFIELD", "DENT"}});
  const TFieldValues unstamped = {
      {"PERIOD_TO_TRANSFER", Variant()}, {"CYCLE", Variant()}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 40.0}};
  auto claim = [&](TFieldValues more) {
    TFieldValues row = unstamped;
    Merge(row, more);
    Claim(row);
  };
  claim({{"MEDICAL_CODE", "DENTAL"}});                                       // mapped, paid
  claim({{"MEDICAL_CODE", "DENTAL"}, {"APPROVED_DATE", Date(2024, 4, 2)}});  // approved after the window
  claim({{"MEDICAL_CODE", "DENTAL"}, {"MEDICAL_DATE", Date(2024, 3, 21)}});  // incurred after the claim period
  claim({{"MEDICAL_CODE", "OPTICAL"}});                                      // no mapping: stamped, not paid
  claim({{"MEDICAL_CODE", "DENTAL"}, {"PERIOD_TO_TRANSFER", "202402"}, {"CYCLE", "E"}});  // an earlier period's
  Engine().FClaimMode = "ECLAIM";
  Calculate();

  // Rows come back in insertion order, matching the claim calls above.
  const std::vector<TRecord> rows = Fx.Run.Company.Rows("MEDICAL");
  EXPECT_EQ(rows[0]["ALLW_DED_CODE"].AsString(), "DENT");
  EXPECT_EQ(rows[0]["PERIOD_TO_TRANSFER"].AsString(), "202403");
  EXPECT_EQ(rows[0]["CYCLE"].AsString(), "E");
  EXPECT_TRUE(rows[1]["PERIOD_TO_TRANSFER"].IsNull());
  EXPECT_TRUE(rows[2]["PERIOD_TO_TRANSFER"].IsNull());
  EXPECT_EQ(rows[3]["PERIOD_TO_TRANSFER"].AsString(), "202403");
  // An unmapped claim is still stamped, but its allowance code stays null, so it is not paid.
  EXPECT_TRUE(rows[3]["ALLW_DED_CODE"].IsNull());
  EXPECT_EQ(rows[4]["PERIOD_TO_TRANSFER"].AsString(), "202402");
  // Only the first claim is paid. The earlier period's claim keeps its 202402 stamp and is not
  // part of this run.
  EXPECT_EQ(Marks(), "T----");
  EXPECT_DOUBLE_EQ(Amount("DENT"), 40.0);
  // The unmapped type is logged as an error, not thrown, so the other claims still go through.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Employee# E1 - Claim type OPTICAL has no allowance code; the claim was not transferred.");
}

TEST_F(ClaimsTransferTest, ASemiMonthlyEndMonthRunStampsOnlyClaimsApprovedAfterTheMidDate) {
  TEngineFixture fx;
  // IS_SEMI_MTH "T" makes E2 semi-monthly, so the end-month run takes approvals from the day after
  // the approval mid date.
  fx.AddEmployee("E2", {{"HIRED_DATE", Date(2024, 3, 5)}, {"IS_SEMI_MTH", "T"}});
  fx.Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "ECLAIM"},
                                     {"YEAR", 2024},
                                     {"PERIOD", "202403"},
                                     {"MID_DATE", Date(2024, 3, 15)},
                                     {"END_DATE", Date(2024, 3, 31)}});
  fx.Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "EAPP"},
                                     {"YEAR", 2024},
                                     {"PERIOD", "202403"},
                                     {"START_DATE", Date(2024, 3, 1)},
                                     {"MID_DATE", Date(2024, 3, 15)},
                                     {"END_DATE", Date(2024, 3, 31)}});
  // One claim approved on the mid date and one the day after; the amounts equal the day so the
  // paid one can be told apart.
  for (int day : {15, 16})
    fx.Run.Company.Insert("MEDICAL", {{"EMPCODE", "E2"},
                                      {"ALLW_DED_CODE", "MEAL"},
                                      {"CLAIM_APPROVED", true},
                                      {"MEDICAL_DATE", Date(2024, 3, 8)},
                                      {"APPROVED_DATE", Date(2024, 3, day)},
                                      {"IS_ALLOWANCE", true},
                                      {"EMPLOYER_AMOUNT", 1.0 * day}});
  engine::TTrxEng& e = fx.Engine();
  items::InstallClaimSteps(e);
  e.FClaimMode = "ECLAIM";
  fx.Calculate("E2", "E");
  const std::vector<TRecord> rows = fx.Run.Company.Rows("MEDICAL");
  // Approval on 15 March equals the mid date, so it is excluded.
  EXPECT_TRUE(rows[0]["PERIOD_TO_TRANSFER"].IsNull());
  EXPECT_EQ(rows[1]["PERIOD_TO_TRANSFER"].AsString(), "202403");
  // Only the 16 March claim is paid.
  EXPECT_DOUBLE_EQ(fx.Run.Company.Value("P_DTRXAW", "AMOUNT", {{"EMPCODE", "E2"}}).AsDouble(), 16.0);
}

TEST_F(ClaimsTransferTest, ALeaverIsStampedWithClaimsUpToNow) {
  TEngineFixture fx;
  // Terminated on 18 March, before the claim end of 20 March, so both window limits become now.
  fx.AddEmployee("E3", {{"HIRED_DATE", Date(2024, 3, 5)}, {"TERMINATION_DATE", Date(2024, 3, 18)}});
  fx.Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "ECLAIM"},
                                     {"YEAR", 2024},
                                     {"PERIOD", "202403"},
                                     {"START_DATE", Date(2024, 2, 21)},
                                     {"END_DATE", Date(2024, 3, 20)}});
  fx.Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "EAPP"},
                                     {"YEAR", 2024},
                                     {"PERIOD", "202403"},
                                     {"START_DATE", Date(2024, 3, 1)},
                                     {"END_DATE", Date(2024, 3, 31)}});
  // Incurred after the claim period, approved before now (25 March noon);
  // then one approved after now.
  for (int approved : {25, 26})
    fx.Run.Company.Insert("MEDICAL", {{"EMPCODE", "E3"},
                                      {"ALLW_DED_CODE", "MEAL"},
                                      {"CLAIM_APPROVED", true},
                                      {"MEDICAL_DATE", Date(2024, 3, 22)},
                                      {"APPROVED_DATE", Date(2024, 3, approved)},
                                      {"IS_ALLOWANCE", true},
                                      {"EMPLOYER_AMOUNT", 1.0 * approved}});
  engine::TTrxEng& e = fx.Engine();
  items::InstallClaimSteps(e);
  // This local engine is not the fixture's, so it needs its own fixed clock.
  e.FNow = [] { return platform::rtl::EncodeDateTime(2024, 3, 25, 12, 0, 0, 0); };
  e.FClaimMode = "ECLAIM";
  fx.Calculate("E3", "E");
  const std::vector<TRecord> rows = fx.Run.Company.Rows("MEDICAL");
  EXPECT_EQ(rows[0]["PERIOD_TO_TRANSFER"].AsString(), "202403");
  EXPECT_TRUE(rows[1]["PERIOD_TO_TRANSFER"].IsNull());
  // Only the claim approved on the 25th is paid; the date has no time, so midnight is before noon.
  EXPECT_DOUBLE_EQ(fx.Run.Company.Value("P_DTRXAW", "AMOUNT", {{"EMPCODE", "E3"}}).AsDouble(), 25.0);
}

// Overtime types 1 (current salary) and 5 (its last-month twin), 3 with no
// twin; the salary changes on the 16th.
class ClaimTimeTest : public ClaimsTransferTest {
 protected:
  void SetUp() override {
    ClaimsTransferTest::SetUp();
    // Type 1 (current, factor 1.5) pairs with type 5 (last month, factor 1.5). Type 3 at factor
    // 2.0 has no "L" type to pair with.
    for (auto [type, status] : {std::pair{1, "C"}, std::pair{3, "C"}, std::pair{5, "L"}})
      Fx.Run.Company.Insert("PPARA_OT", {{"YEAR", "2024"},
                                         {"OTTYPE", type},
                                         {"OT_DESC", "OT" + std::to_string(type)},
                                         {"OT_RATE", type == 3 ? 2.0 : 1.5},
                                         {"OT_STATUS", status}});
    // The double for LoadSalaries only sets the change date the claims step compares against.
    Fx.Doubles["LoadSalaries"] = [](engine::TTrxEng& e) { e.FChangeEffective = EncodeDate(2024, 3, 16); };
  }
  double Hours(int type) {
    // OTTYPE is matched as a string here.
    return Fx.Run.Company.Value("P_DTRXOT", "OTHRS", {{"EMPCODE", "E1"}, {"OTTYPE", std::to_string(type)}}).AsDouble();
  }
};

TEST_F(ClaimTimeTest, OvertimeHoursGoToTheTypeOfTheirDateAndLinesAreCreatedWithThem) {
  // The 9 hours already on type 1 are replaced, not added to, by the transfer.
  Fx.Run.Company.Insert("P_DTRXOT",
                        {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"OTTYPE", "1"}, {"OTHRS", 9.0}});
  Claim({{"OTTYPE", 1}, {"HRFREQ", 2.0}, {"MEDICAL_DATE", Date(2024, 3, 10)}});
  Claim({{"OTTYPE", 1}, {"HRFREQ", 1.5}, {"MEDICAL_DATE", Date(2024, 3, 10)}});
  Claim({{"OTTYPE", 1}, {"HRFREQ", 3.0}, {"MEDICAL_DATE", Date(2024, 3, 16)}});
  // The second type/hours pair, OTTYPE1 and HRFREQ1, is transferred as well.
  Claim({{"OTTYPE", 3}, {"HRFREQ", 1.0}, {"MEDICAL_DATE", Date(2024, 3, 18)}, {"OTTYPE1", 5}, {"HRFREQ1", 0.5}});
  Calculate();
  // Type 1 keeps only the 3.0 claimed on the change day. Type 5 gets 2.0 + 1.5 from before the
  // change plus the 0.5 of the second pair.
  EXPECT_DOUBLE_EQ(Hours(1), 3.0);
  EXPECT_DOUBLE_EQ(Hours(5), 4.0);
  EXPECT_DOUBLE_EQ(Hours(3), 1.0);
  EXPECT_EQ(Marks(), "TTTT");

  TransferAgain();
  EXPECT_DOUBLE_EQ(Hours(1), 3.0);
  EXPECT_DOUBLE_EQ(Hours(5), 4.0);
  EXPECT_DOUBLE_EQ(Hours(3), 1.0);
  // A second transfer leaves the same three rows and hours.
  EXPECT_EQ(Fx.Run.Company.Count("P_DTRXOT"), 3);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ClaimTimeTest, OvertimeOfATypeWithoutTwinBeforeTheChangeIsLoggedAndNotMarked) {
  Claim({{"OTTYPE", 3}, {"HRFREQ", 2.0}, {"MEDICAL_DATE", Date(2024, 3, 10)}});
  // Type 9 is not an overtime type of the table; that claim gives the second error.
  Claim({{"OTTYPE", 9}, {"HRFREQ", 2.0}, {"MEDICAL_DATE", Date(2024, 3, 20)}});
  Calculate();
  // Neither claim writes hours or gets marked.
  EXPECT_EQ(Fx.Run.Company.Count("P_DTRXOT"), 0);
  EXPECT_EQ(Marks(), "--");
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(
      errors[0],
      "Employee# E1 - Overtime claim of type 3 has no overtime type to be paid by; the claim was not transferred.");
}

TEST_F(ClaimTimeTest, EclaimModeRoundsClaimedHoursUpToTheQuarter) {
  AddClaimPeriods();
  // Dated after the change, so both claims keep their own type and only the rounding shows.
  Claim({{"OTTYPE", 1}, {"HRFREQ", 2.3}, {"MEDICAL_DATE", Date(2024, 3, 17)}});
  Claim({{"OTTYPE", 5}, {"HRFREQ", 2.005}, {"MEDICAL_DATE", Date(2024, 3, 17)}});
  Engine().FClaimMode = "ECLAIM";
  Calculate();
  EXPECT_DOUBLE_EQ(Hours(1), 2.5);
  // 2.3 becomes 2.5 and 2.005 becomes 2.0, as RoundUpQuarterHour gives.
  EXPECT_DOUBLE_EQ(Hours(5), 2.0);
}

TEST_F(ClaimTimeTest, DayAllowancesBecomeLeaveLinesWithTheirAllowanceLine) {
  Claim({{"DAYALLOW", "%MEAL"}, {"DAYFREQ", 2.0}, {"MEDICAL_DATE", Date(2024, 3, 10)}});
  Claim({{"DAYALLOW", "%MEAL"}, {"DAYFREQ", 1.0}, {"MEDICAL_DATE", Date(2024, 3, 11)}});
  // The claims of the 10th and 11th are before the change and go to the last-month code "%MEAL_L";
  // the claim of the 17th stays on "%MEAL".
  Claim({{"DAYALLOW", "%MEAL"}, {"DAYFREQ", 1.5}, {"MEDICAL_DATE", Date(2024, 3, 17)}});
  for (int run = 0; run < 2; ++run) {
    if (run == 0)
      Calculate();
    else
      TransferAgain();
    const std::vector<TRecord> leave = Lines("P_DTRXLV");
    ASSERT_EQ(leave.size(), 2u) << run;
    EXPECT_EQ(leave[0]["ALLW_DED_CODE"].AsString(), "%MEAL");
    EXPECT_EQ(leave[0]["TYPE"].AsString(), "C");
    // Type "C" leave holds the 1.5 days after the change.
    EXPECT_DOUBLE_EQ(leave[0]["DAY"].AsDouble(), 1.5);
    EXPECT_EQ(leave[1]["ALLW_DED_CODE"].AsString(), "%MEAL_L");
    EXPECT_EQ(leave[1]["TYPE"].AsString(), "L");
    // 2.0 + 1.0 days from before the change.
    EXPECT_DOUBLE_EQ(leave[1]["DAY"].AsDouble(), 3.0) << run;
    const std::vector<TRecord> lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << run;
    // Each leave line comes with an allowance line of the same code, numbered -200.
    EXPECT_EQ(lines[0]["NO"].AsInteger(), -200);
    EXPECT_EQ(lines[1]["ALLW_DED_CODE"].AsString(), "%MEAL_L");
    EXPECT_EQ(lines[1]["NO"].AsInteger(), -200);
  }
  EXPECT_EQ(Marks(), "TTT");
}

TEST_F(ClaimTimeTest, ADayAllowanceWhoseLastMonthCodeWouldNotFitIsLoggedAndNotMarked) {
  Claim({{"DAYALLOW", "%ABCDEFG"}, {"DAYFREQ", 2.0}, {"MEDICAL_DATE", Date(2024, 3, 10)}});
  Claim({{"DAYALLOW", "%ABCDEFG"}, {"DAYFREQ", 1.0}, {"MEDICAL_DATE", Date(2024, 3, 20)}});
  Calculate();
  // Only the claim before the change needs the "_L" code, so only it fails; the later one is
  // transferred.
  EXPECT_EQ(Marks(), "-T");
  const std::vector<TRecord> leave = Lines("P_DTRXLV");
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(leave[0]["ALLW_DED_CODE"].AsString(), "%ABCDEFG");
  EXPECT_DOUBLE_EQ(leave[0]["DAY"].AsDouble(), 1.0);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0],
            "Employee# E1 - Day allowance %ABCDEFG has no allowance code of %ABCDEFG_L; the claim was "
            "not transferred.");
}

TEST_F(ClaimTimeTest, RestDayClaimsOfStellgridGoToTheRestDayLines) {
  // With this custom id, day allowances go to the rest-day lines in P_DTRXRD instead of leave
  // lines.
  host::LibraryValues().CustomIds[1] = "STELLGRID";
  Fx.Run.Company.Insert(
      "P_DTRXRD",
      {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"RESTDAY_TYPE", "1.0LDay#"}, {"FREQUENCY", 4.0}});
  Claim({{"DAYALLOW", "%RES"}, {"DAYFREQ", 1.0}, {"MEDICAL_DATE", Date(2024, 3, 10)}});
  Claim({{"DAYALLOW", "%RES"}, {"DAYFREQ", 2.0}, {"MEDICAL_DATE", Date(2024, 3, 20)}});
  auto days = [&](const char* type) {
    return Fx.Run.Company.Value("P_DTRXRD", "FREQUENCY", {{"EMPCODE", "E1"}, {"RESTDAY_TYPE", type}}).AsDouble();
  };
  Calculate();
  EXPECT_DOUBLE_EQ(days("1.0LDay#"), 1.0);
  // The claim of the 20th, after the change, goes to the "1.0D Day" type.
  EXPECT_DOUBLE_EQ(days("1.0D Day"), 2.0);
  TransferAgain();
  EXPECT_DOUBLE_EQ(days("1.0LDay#"), 1.0);
  EXPECT_DOUBLE_EQ(days("1.0D Day"), 2.0);
  // No leave lines are written in this mode.
  EXPECT_EQ(Fx.Run.Company.Count("P_DTRXLV"), 0);
  EXPECT_EQ(Marks(), "TT");
}

TEST_F(ClaimsTransferTest, OvertimeMealsOfZephGoToOneMealLine) {
  // With this custom id, approved OVERTIME claims whose STRING2 is yes, in any case, add their
  // CURRENCY4 into one OTMEAL line.
  host::LibraryValues().CustomIds[1] = "ZEPH";
  Claim({{"MEDICAL_CODE", "OVERTIME"},
         {"STRING2", "yes"},
         {"CURRENCY4", 8.5},
         {"ALLW_DED_CODE", "OTX"},
         {"IS_ALLOWANCE", true},
         {"EMPLOYER_AMOUNT", 1.0}});
  Claim({{"MEDICAL_CODE", "OVERTIME"}, {"STRING2", "YES"}, {"CURRENCY4", 4.0}});
  Claim({{"MEDICAL_CODE", "OVERTIME"}, {"STRING2", "NO"}, {"CURRENCY4", 100.0}});
  Claim({{"MEDICAL_CODE", "OVERTIME"}, {"STRING2", "YES"}, {"CURRENCY4", 50.0}, {"CLAIM_APPROVED", false}});
  Calculate();
  // 8.5 + 4.0 = 12.5; the "NO" and the unapproved claims are left out.
  EXPECT_DOUBLE_EQ(Amount("OTMEAL"), 12.5);
  // The first claim is also paid by its own allowance code.
  EXPECT_DOUBLE_EQ(Amount("OTX"), 1.0);
}

TEST_F(ClaimsTransferTest, VelmStampsOnlyInTheEndMonthRun) {
  // With this custom id, claims are stamped only in the end-month run.
  host::LibraryValues().CustomIds[1] = "VELM";
  AddClaimPeriods();
  Claim({{"ALLW_DED_CODE", "MEAL"},
         {"IS_ALLOWANCE", true},
         {"EMPLOYER_AMOUNT", 5.0},
         {"PERIOD_TO_TRANSFER", Variant()},
         {"CYCLE", Variant()}});
  Engine().FClaimMode = "ECLAIM";
  // An "S" run leaves the claim unstamped.
  Calculate("S");
  EXPECT_TRUE(Fx.Run.Company.Value("MEDICAL", "PERIOD_TO_TRANSFER").IsNull());
  // Changing the engine's cycle lets the next direct transfer act as an end-month run.
  Engine().FCycle = "E";
  TransferAgain();
  EXPECT_EQ(Fx.Run.Company.Value("MEDICAL", "PERIOD_TO_TRANSFER").AsString(), "202403");
}

TEST_F(ClaimsTransferTest, TheRunUserGlenbardSeesTheCountOfClaimsToStamp) {
  // For this run user the step shows the count of claims to stamp in an information box.
  host::LibraryValues().UserId = "GLENBARD";
  AddClaimPeriods();
  for (double amount : {5.0, 6.0})
    Claim({{"ALLW_DED_CODE", "MEAL"},
           {"IS_ALLOWANCE", true},
           {"EMPLOYER_AMOUNT", amount},
           {"PERIOD_TO_TRANSFER", Variant()},
           {"CYCLE", Variant()}});
  Engine().FClaimMode = "ECLAIM";
  // Default answers keep the message box from waiting for input.
  Fx.Run.Kit.AcceptDefaultMessageBoxes();
  Calculate();
  bool shown = false;
  for (const auto& box : Fx.Run.Kit.MessageBoxes())
    shown = shown || (box.Text == "Process claim, record count: 2" && box.Kind == platform::ui::TMsgKind::Information);
  EXPECT_TRUE(shown);
  // 5.0 + 6.0 after both claims were stamped and paid.
  EXPECT_DOUBLE_EQ(Amount("MEAL"), 11.0);
}

TEST_F(ClaimsTransferTest, InstalmentsAddToTheirLinesOnceHoweverOftenTheTransferRuns) {
  // With this custom id, approved INSTALLMENT rows are transferred as well as claims.
  host::LibraryValues().CustomIds[1] = "TRAMONT";
  AddClaimPeriods();
  // The existing LOAN line, numbered 1, takes the instalment on top of its amount.
  Line("LOAN", 100.0, {{"NO", 1}});
  auto instalment = [&](TFieldValues more) {
    TFieldValues row = {{"EMPCODE", "E1"},
                        {"CLAIM_APPROVED", true},
                        {"MEDICAL_DATE", Date(2024, 3, 8)},
                        {"APPROVED_DATE", Date(2024, 3, 10)}};
    Merge(row, more);
    Fx.Run.Company.Insert("INSTALLMENT", row);
  };
  instalment({{"ALLW_DED_CODE", "LOAN"}, {"IS_ALLOWANCE", false}, {"EMPLOYER_AMOUNT", 25.004}});
  instalment({{"ALLW_DED_CODE", "BIKE"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 30.0}});
  instalment({{"ALLW_DED_CODE", "BIKE"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 5.0}});
  // Approved on 2 April, after the approval window, so it is neither transferred nor marked.
  instalment({{"ALLW_DED_CODE", "LATE"},
              {"IS_ALLOWANCE", true},
              {"EMPLOYER_AMOUNT", 9.0},
              {"APPROVED_DATE", Date(2024, 4, 2)}});
  Engine().FClaimMode = "ECLAIM";
  Calculate();
  // An existing line of the code takes the instalment on top of its amount.
  EXPECT_DOUBLE_EQ(Amount("LOAN"), 75.0);
  for (int run = 0; run < 2; ++run) {
    if (run == 1) TransferAgain();
    // A code with no line gets a new one numbered -88.
    const std::vector<TRecord> lines = Fx.Run.Company.Rows("P_DTRXAW", {{"EMPCODE", "E1"}, {"NO", -88}});
    ASSERT_EQ(lines.size(), 1u) << run;
    EXPECT_EQ(lines[0]["ALLW_DED_CODE"].AsString(), "BIKE");
    // 30.0 + 5.0 = 35.0, and a second transfer does not add the instalments again.
    EXPECT_DOUBLE_EQ(lines[0]["AMOUNT"].AsDouble(), 35.0) << run;
  }
  EXPECT_EQ(Marks("INSTALLMENT"), "TTT-");
  const TRecord first = Fx.Run.Company.Rows("INSTALLMENT")[0];
  // A transferred instalment is stamped with the run's period and cycle.
  EXPECT_EQ(first["PERIOD_TO_TRANSFER"].AsString(), "202403");
  EXPECT_EQ(first["CYCLE"].AsString(), "E");
}

TEST_F(ClaimsTransferTest, InstalmentsNeedTheEclaimWindow) {
  host::LibraryValues().CustomIds[1] = "TRAMONT";
  // No claim periods and no ECLAIM mode, so there is no window to take the instalment from.
  Fx.Run.Company.Insert("INSTALLMENT", {{"EMPCODE", "E1"},
                                        {"CLAIM_APPROVED", true},
                                        {"ALLW_DED_CODE", "BIKE"},
                                        {"MEDICAL_DATE", Date(2024, 3, 8)},
                                        {"APPROVED_DATE", Date(2024, 3, 10)},
                                        {"IS_ALLOWANCE", true},
                                        {"EMPLOYER_AMOUNT", 30.0}});
  Calculate();
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Marks("INSTALLMENT"), "-");
}

TEST_F(ClaimsTransferTest, TheApprovalWindowTransferAddsClaimsOnceToTheirLines) {
  // With this custom id, claims in the approval window are added to their lines once.
  host::LibraryValues().CustomIds[1] = "HOLMAST";
  AddClaimPeriods();
  // The existing MEAL line, numbered 3, takes the claim on top of its 10.0.
  Line("MEAL", 10.0, {{"NO", 3}});
  const TFieldValues open = {{"PERIOD_TO_TRANSFER", Variant()}, {"CYCLE", Variant()}};
  auto claim = [&](TFieldValues more) {
    TFieldValues row = open;
    Merge(row, more);
    Claim(row);
  };
  claim({{"ALLW_DED_CODE", "MEAL"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 20.0}});
  // C2 is paid instead of the employer amount and rounded to cents: 12.345 becomes 12.35.
  claim({{"ALLW_DED_CODE", "TAXI"}, {"IS_ALLOWANCE", true}, {"EMPLOYER_AMOUNT", 20.0}, {"C2", 12.345}});
  // A deduction here is paid as the negated employer amount.
  claim({{"ALLW_DED_CODE", "FINE"}, {"IS_ALLOWANCE", false}, {"EMPLOYER_AMOUNT", 3.0}});
  claim({{"ALLW_DED_CODE", "LATE"},
         {"IS_ALLOWANCE", true},
         {"EMPLOYER_AMOUNT", 3.0},
         {"MEDICAL_DATE", Date(2024, 3, 21)}});
  Calculate();
  // The user's MEAL line takes the claim on top of its amount.
  EXPECT_DOUBLE_EQ(Amount("MEAL"), 30.0);
  for (int run = 0; run < 2; ++run) {
    if (run == 1) TransferAgain();
    EXPECT_DOUBLE_EQ(Amount("FINE"), -3.0) << run;
    EXPECT_DOUBLE_EQ(Amount("TAXI"), 12.35) << run;
    // TAXI and FINE had no line, so each gets a new one numbered -88, and a second run does not
    // add more.
    EXPECT_EQ(Fx.Run.Company.Count("P_DTRXAW", {{"EMPCODE", "E1"}, {"NO", -88}}), 2) << run;
  }
  EXPECT_EQ(Marks(), "TTT-");
  // Only the first claim's CYCLE is read, stamped E.
  EXPECT_EQ(Fx.Run.Company.Value("MEDICAL", "CYCLE").AsString(), "E");
}

TEST_F(ClaimsTransferTest, TheApprovalWindowTransferTakesNothingMidMonthForAnEmployeeWhoStays) {
  AddClaimPeriods();
  Claim({{"ALLW_DED_CODE", "MEAL"},
         {"IS_ALLOWANCE", true},
         {"EMPLOYER_AMOUNT", 20.0},
         {"PERIOD_TO_TRANSFER", Variant()},
         {"CYCLE", Variant()}});
  // This claim mode uses the approval window, whose mid-month run gives a claim limit of 0 for an
  // employee who stays.
  Engine().FClaimMode = "DRAVENSECURITIES";
  Calculate("M");
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Marks(), "-");
}

}  // namespace
}  // namespace payrun::test
