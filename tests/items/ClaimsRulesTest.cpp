/*
 * Checks the pure claim rules against fixed inputs: quarter-hour rounding of claimed hours, the
 * pairing of current-salary overtime types with last-month twins, which type a dated claim is paid
 * by, how a claim's shape sets its kind, and the claim and approval windows chosen per cycle and
 * for leavers. No engine or table is involved; each test builds its values directly. The window
 * tests share one fixture of a claim period, an approval period and a fixed "now".
 */
#include <gtest/gtest.h>

#include "items/ClaimsRules.h"
#include "platform/rtl/DateTime.h"

namespace payrun::items {
namespace {

using platform::rtl::EncodeDate;
using platform::rtl::EncodeDateTime;

TEST(ClaimsRulesTest, RoundUpQuarterHourRaisesTheFractionToTheNextQuarter) {
  struct TCase {
    double Hours, Expected;
  };
  const TCase cases[] = {
      {2.3, 2.5},  {2.25, 2.25}, {2.005, 2.0},   {2.76, 3.0},    {2.01, 2.25},  {2.0099, 2.0},
      {2.26, 2.5}, {2.5, 2.5},   {2.5001, 2.75}, {2.75, 2.75},   {2.7501, 3.0}, {3.0, 3.0},
      {0.0, 0.0},  {0.1, 0.25},  {7.99999, 8.0}, {2.00994, 2.0}, {-1.3, -1.5},
  };
  // Streaming the input names the failing case in the test output.
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(RoundUpQuarterHour(c.Hours), c.Expected) << c.Hours;
}

TEST(ClaimsRulesTest, LastMonthTypesPairWithTheFirstCurrentTypeOfTheSameFactor) {
  // Entries are (type, status, factor). A "C" type gets a twin only if it is the first current
  // type of its factor, and the twin is the last "L" type of that factor.
  const TOtPairing pairing({{1, "C", "1.5"},
                            {2, "C", "2"},
                            {3, "C", "1.5"},
                            {5, "L", "1.5"},
                            {6, "L", "2"},
                            {7, "L", "1.5"},
                            {8, "L", "3"},
                            {9, "C", "1.5"},
                            {10, "X", "2"}});
  // A later "L" type of the same factor takes the first slot over.
  EXPECT_EQ(pairing.PairedType(1), 7);
  // Factor 2 has a single "L" type, 6.
  EXPECT_EQ(pairing.PairedType(2), 6);
  // Type 3 is the second current type of factor 1.5, so type 1 already holds that factor's slot.
  EXPECT_EQ(pairing.PairedType(3), 0);
  // Type 4 does not appear in the table at all.
  EXPECT_EQ(pairing.PairedType(4), 0);
  // Types above 4 have no slot and no twin.
  EXPECT_EQ(pairing.PairedType(9), 0);
  EXPECT_EQ(pairing.PairedType(5), 0);
}

TEST(ClaimsRulesTest, ClaimsDatedBeforeTheSalaryChangeGoToTheTwin) {
  // Type 1 pairs with type 5 at factor 1.5; type 2 is not in this table, so it has no twin.
  const TOtPairing pairing({{1, "C", "1.5"}, {5, "L", "1.5"}});
  const TDateTime change = EncodeDate(2024, 3, 16);
  // The 10th is before the change on the 16th, so the claim is paid by the twin.
  EXPECT_EQ(ClaimOtTarget(pairing, 1, EncodeDate(2024, 3, 10), change), 5);
  // A claim dated on the change day keeps its own type.
  EXPECT_EQ(ClaimOtTarget(pairing, 1, EncodeDate(2024, 3, 16), change), 1);
  // A change date of 0 sends every claim to its own type.
  EXPECT_EQ(ClaimOtTarget(pairing, 1, EncodeDate(2024, 3, 10), 0), 1);
  // No twin: nothing to pay the hours by.
  EXPECT_EQ(ClaimOtTarget(pairing, 2, EncodeDate(2024, 3, 10), change), 0);
  // Type 0 stays 0 whatever the date.
  EXPECT_EQ(ClaimOtTarget(pairing, 0, EncodeDate(2024, 3, 16), change), 0);
  EXPECT_TRUE(BeforeSalaryChange(EncodeDate(2024, 3, 15), change));
  // A time on the change day itself does not count as before the change.
  EXPECT_FALSE(BeforeSalaryChange(EncodeDateTime(2024, 3, 16, 9, 0, 0, 0), change));
}

TEST(ClaimsRulesTest, ClaimKinds) {
  struct TCase {
    TClaimShape Shape;
    TClaimKind Expected;
  };
  // With both flags set, the day-allowance string or either count makes the claim Time even when
  // an allowance code is present. A code alone gives Money, and nothing at all gives Other.
  // Clearing either flag, with a code present, gives Money whatever else is set.
  const TCase cases[] = {
      {{true, true, "", 0, 0, "MEAL"}, TClaimKind::Money},  {{true, true, "%DAY", 0, 0, "MEAL"}, TClaimKind::Time},
      {{true, true, "", 2, 0, ""}, TClaimKind::Time},       {{true, true, "", 0, 3, ""}, TClaimKind::Time},
      {{true, false, "", 0, 3, "MEAL"}, TClaimKind::Money}, {{false, true, "%DAY", 2, 3, "MEAL"}, TClaimKind::Money},
      {{true, true, "", 0, 0, ""}, TClaimKind::Other},
  };
  for (const TCase& c : cases) EXPECT_EQ(ClassifyClaim(c.Shape), c.Expected) << c.Shape.AllowanceCode;
}

class ClaimWindowTest : public ::testing::Test {
 protected:
  // Claim period 21 February to 20 March, with its mid date on 5 March.
  TClaimPeriod Claims{EncodeDate(2024, 2, 21), EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 20)};
  // Approval period 1 to 31 March, with its mid date on 15 March.
  TClaimPeriod Approvals{EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 15), EncodeDate(2024, 3, 31)};
  // "Now" falls inside both periods, so it can be told apart from every period date.
  TDateTime Now = EncodeDateTime(2024, 3, 12, 14, 30, 0, 0);
};

TEST_F(ClaimWindowTest, StampWindowByCycleAndEmployee) {
  // A monthly end-month run with no termination: claims up to the claim end, approvals over the
  // whole approval period.
  TStampContext end{"E", false, false, 0, Now};
  TClaimWindow w = StampWindow(Claims, Approvals, end);
  EXPECT_EQ(w.ClaimDateLimit, Claims.End);
  EXPECT_EQ(w.ApprovedFrom, Approvals.Start);
  EXPECT_EQ(w.ApprovedTo, Approvals.End);

  // "M" with the first flag set cuts both the claim limit and the approval end at the mid dates.
  TStampContext midPeriod{"M", true, false, 0, Now};
  w = StampWindow(Claims, Approvals, midPeriod);
  EXPECT_EQ(w.ClaimDateLimit, Claims.Mid);
  EXPECT_EQ(w.ApprovedTo, Approvals.Mid);

  // A semi-monthly end run takes only approvals after the approval mid date, starting 16 March.
  TStampContext semiMonthlyEnd{"E", false, true, 0, Now};
  w = StampWindow(Claims, Approvals, semiMonthlyEnd);
  EXPECT_EQ(w.ApprovedFrom, Approvals.Mid + 1);
  EXPECT_EQ(w.ApprovedTo, Approvals.End);

  // A semi-monthly mid run keeps the claim limit at the claim end and stops approvals at the mid
  // date.
  TStampContext semiMonthlyMid{"M", false, true, 0, Now};
  w = StampWindow(Claims, Approvals, semiMonthlyMid);
  EXPECT_EQ(w.ClaimDateLimit, Claims.End);
  EXPECT_EQ(w.ApprovedTo, Approvals.Mid);

  // Left before the claim period ends: everything up to now.
  TStampContext leaver{"E", false, false, EncodeDate(2024, 3, 10), Now};
  w = StampWindow(Claims, Approvals, leaver);
  // Termination on 10 March is before the claim end of 20 March, so both limits become 12 March
  // 14:30.
  EXPECT_EQ(w.ClaimDateLimit, Now);
  EXPECT_EQ(w.ApprovedTo, Now);
  // Leaving after the claim period but within the approval period.
  TStampContext lateLeaver{"E", false, false, EncodeDate(2024, 3, 25), Now};
  w = StampWindow(Claims, Approvals, lateLeaver);
  EXPECT_EQ(w.ClaimDateLimit, Claims.End);
  // 25 March is after the claim end, so the claim limit stays; it is within the approval period,
  // so approvals stop at now.
  EXPECT_EQ(w.ApprovedTo, Now);
}

TEST_F(ClaimWindowTest, ApprovalWindowTransferLimitsByCycle) {
  // Arguments are the two periods, the cycle, the termination date (0 for none) and now.
  TClaimWindow w = ApprovedClaimsWindow(Claims, Approvals, "E", 0, Now);
  EXPECT_EQ(w.ApprovedTo, Approvals.End);
  EXPECT_EQ(w.ClaimDateLimit, Claims.End);
  // "S" stops both limits at the mid dates.
  w = ApprovedClaimsWindow(Claims, Approvals, "S", 0, Now);
  EXPECT_EQ(w.ApprovedTo, Approvals.Mid);
  EXPECT_EQ(w.ClaimDateLimit, Claims.Mid);
  // Mid month takes no claims of an employee who stays.
  w = ApprovedClaimsWindow(Claims, Approvals, "M", 0, Now);
  EXPECT_EQ(w.ApprovedTo, Approvals.End);
  // A claim limit of 0 means no claim date falls inside the window.
  EXPECT_EQ(w.ClaimDateLimit, 0);
  // Any termination date, even one after both periods, makes the mid-month window run up to now.
  w = ApprovedClaimsWindow(Claims, Approvals, "M", EncodeDate(2030, 1, 1), Now);
  EXPECT_EQ(w.ApprovedTo, Now);
  EXPECT_EQ(w.ClaimDateLimit, Now);
}

}  // namespace
}  // namespace payrun::items
