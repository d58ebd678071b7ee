// Salary progression as rules over an employee's records.
#include <gtest/gtest.h>

#include "engine/core/Progression.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun::engine;
using payrun::platform::rtl::EncodeDate;
using payrun::platform::rtl::EPayrunError;

namespace {

// Converts a double to Currency so expected values compare exactly with the engine's results.
Currency Money(double v) { return Currency::FromDouble(v); }

// Builds one progression record. The increment is always new minus old, the percentage defaults to
// none and the salary type defaults to empty.
TProgressionRecord Change(TDateTime effective, TDateTime progression, double oldSalary, double newSalary,
                          std::optional<double> percent = std::nullopt, const char* salType = "") {
  TProgressionRecord r;
  r.Effective = effective;
  r.Progression = progression;
  r.OldSalary = Money(oldSalary);
  r.NewSalary = Money(newSalary);
  r.Increment = Money(newSalary - oldSalary);
  r.Percent = percent;
  r.SalType = salType;
  return r;
}

// Joined on 1 January 2023 at 3000.00, raised to 3300.00 from 16 June 2024.
std::vector<TProgressionRecord> Raised() {
  // Both records use the same date for effective and progression, so neither counts as back-dated.
  return {Change(EncodeDate(2023, 1, 1), EncodeDate(2023, 1, 1), 0, 3000),
          Change(EncodeDate(2024, 6, 16), EncodeDate(2024, 6, 16), 3000, 3300)};
}

// Dates are made when the tests run, after the date library is set up.
TDateTime JuneStart() { return EncodeDate(2024, 6, 1); }

// Wraps SalaryFromRecords for a period starting 1 June 2024 and employee E001; the effective date
// the call writes is handed back only when a pointer is given.
Currency Salary(const std::vector<TProgressionRecord>& records, const char* key, TDateTime cutOff,
                TDateTime* changeEffective = nullptr) {
  TDateTime effective = 0;
  // The last field names the employee in the percentage error message tested below.
  const Currency salary = SalaryFromRecords(records, {key, cutOff, JuneStart(), "E001"}, effective);
  if (changeEffective) *changeEffective = effective;
  return salary;
}

TEST(SalaryAsAtRecords, EachKeyReadsTheSalaryOfItsCutOff) {
  struct TCase {
    const char* Key;
    TDateTime CutOff;
    double Salary;
  } cases[] = {
      {"NEW", EncodeDate(2024, 6, 30), 3300.00},   // the change in force at the period end
      {"LMTH", EncodeDate(2024, 5, 31), 3000.00},  // the previous period's end
      {"L2MTH", EncodeDate(2024, 4, 30), 3000.00}, {"LAST", EncodeDate(2023, 12, 31), 3000.00},
      {"OLD", EncodeDate(2024, 6, 30), 3000.00},   // what the period's change replaced
      {"NEW", EncodeDate(2022, 12, 31), 3000.00},  // before the first change: its salary
  };
  // Each case gets a fresh Raised(). For NEW at 30 June the 16 June change is in force, giving
  // 3300.00, while OLD gives the 3000.00 that change replaced.
  for (const TCase& c : cases) EXPECT_EQ(Salary(Raised(), c.Key, c.CutOff), Money(c.Salary)) << c.Key;
}

TEST(SalaryAsAtRecords, NewKeepsTheEffectiveDateOfTheChangeInForce) {
  TDateTime effective = 0;
  // Each call starts from the wrapper's own 0 and copies the result back, so the LMTH case shows
  // that key leaves the date untouched.
  Salary(Raised(), "NEW", EncodeDate(2024, 6, 30), &effective);
  EXPECT_EQ(effective, EncodeDate(2024, 6, 16));
  // 10 June is before the raise, so the joining change of 1 January 2023 is the one in force.
  Salary(Raised(), "NEW", EncodeDate(2024, 6, 10), &effective);
  EXPECT_EQ(effective, EncodeDate(2023, 1, 1));
  Salary(Raised(), "NEW", EncodeDate(2022, 12, 31), &effective);
  EXPECT_EQ(effective, EncodeDate(2023, 1, 1)) << "the next change when none is in force yet";
  Salary(Raised(), "LMTH", EncodeDate(2024, 6, 30), &effective);
  EXPECT_EQ(effective, 0) << "only the key NEW sets it";
}

TEST(SalaryAsAtRecords, PercentAndYearlyRecordsAreScaled) {
  struct TCase {
    const char* Name;
    double Salary;
    std::optional<double> Percent;
    const char* SalType;
    double Expected;
  } cases[] = {
      {"half of 4000.00", 4000, 50.0, "", 2000.00},
      {"yearly 48000.00", 48000, std::nullopt, "Y", 4000.00},
      {"half of yearly 48000.00", 48000, 50.0, "Y", 2000.00},
      {"an empty percentage is the whole salary", 4000, std::nullopt, "", 4000.00},
      {"0 percent", 4000, 0.0, "", 0},
      {"a third of 1000.00 rounded", 1000, 100.0 / 3, "", 333.33},
  };
  // Each case is one record from 1 January 2024. A yearly salary is divided by 12 and then the
  // percentage is taken: 48000 / 12 = 4000, and 50 percent of that is 2000.00. A third of 1000.00
  // rounds to 333.33.
  for (const TCase& c : cases) {
    const std::vector<TProgressionRecord> records = {
        Change(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1), 0, c.Salary, c.Percent, c.SalType)};
    EXPECT_EQ(Salary(records, "NEW", EncodeDate(2024, 6, 30)), Money(c.Expected)) << c.Name;
  }
}

TEST(SalaryAsAtRecords, TheFirstRecordsShareAppliesWhenEveryRecordIsLater) {
  const std::vector<TProgressionRecord> records = {
      Change(EncodeDate(2024, 9, 1), EncodeDate(2024, 9, 1), 0, 48000, 50.0, "Y")};
  // The only record starts 1 September 2024, after the 30 June cut-off, yet its share still
  // applies: 48000 / 12 × 0.5 = 2000.00.
  EXPECT_EQ(Salary(records, "NEW", EncodeDate(2024, 6, 30)), Money(2000.00));
}

TEST(SalaryAsAtRecords, APercentageOutsideTheWholeStopsTheEmployee) {
  // Percentages above 100 or below 0 must throw.
  for (double percent : {120.0, -1.0}) {
    const std::vector<TProgressionRecord> records = {
        Change(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1), 0, 4000, percent)};
    try {
      Salary(records, "NEW", EncodeDate(2024, 6, 30));
      // Reached only if no exception was thrown.
      ADD_FAILURE() << percent << " was accepted";
    } catch (const EPayrunError& e) {
      // The message names the employee given in the wrapper, E001.
      EXPECT_STREQ(e.what(), "Invalid Salary Percentage for employee: E001.");
    }
  }
}

TEST(SalaryAsAtRecords, NoRecordsIsNoSalary) {
  TDateTime effective = 0;
  // Called directly with an empty vector; every key gives a zero Currency and the effective date
  // stays 0.
  for (const char* key : {"NEW", "LMTH", "OLD", "LAST"})
    EXPECT_EQ(SalaryFromRecords({}, {key, EncodeDate(2024, 6, 30), JuneStart(), "E001"}, effective), Currency());
  EXPECT_EQ(effective, 0);
}

TEST(ProgressionAmountOfRecord, ScalesLikeTheSalary) {
  struct TCase {
    const char* Name;
    std::optional<double> Percent;
    const char* SalType;
    double Amount, Expected;
  } cases[] = {
      {"an empty percentage is the whole amount", std::nullopt, "", 300, 300.00},
      {"100 percent", 100.0, "", 300, 300.00},
      {"half", 50.0, "", 300, 150.00},
      {"a yearly amount is a twelfth", std::nullopt, "Y", 3600, 300.00},
      {"half of a yearly amount", 50.0, "Y", 3600, 150.00},
      {"a third rounded", 100.0 / 3, "", 100, 33.33},
  };
  for (const TCase& c : cases) {
    // Dates and salaries play no part here; only the percentage and the salary type scale the
    // amount, e.g. 3600 yearly / 12 = 300.00, and half of that is 150.00.
    TProgressionRecord r = Change(0, 0, 0, 0, c.Percent, c.SalType);
    EXPECT_EQ(ProgressionAmount(r, Money(c.Amount)), Money(c.Expected)) << c.Name;
  }
}

TEST(ProgressionAge, StaleWhenTheLastChangeIsLaterOrOverTwoMonthsOld) {
  struct TCase {
    int Month;
    bool Stale;
  } cases[] = {{6, false}, {5, true}, {8, false}, {9, true}};
  // Against Raised(), June and August count as current. May is stale because the last change is
  // later than the period, and September is stale by age.
  for (const TCase& c : cases) {
    const TDateTime start = EncodeDate(2024, c.Month, 1);
    const TDateTime end = EncodeDate(2024, c.Month, payrun::platform::rtl::DaysInMonth(2024, c.Month));
    EXPECT_EQ(ProgressionStaleOf(Raised(), start, end), c.Stale) << c.Month;
  }
  // With no records nothing is stale.
  EXPECT_FALSE(ProgressionStaleOf({}, JuneStart(), EncodeDate(2024, 6, 30)));
  // A started month counts whole: 30 June to 1 September is two months and two days, giving 3.
  EXPECT_EQ(MonthsBetween(EncodeDate(2024, 6, 30), EncodeDate(2024, 9, 1)), 3);
}

TEST(ProgressionRange, ChangesInsideThePeriod) {
  const TDateTime end = EncodeDate(2024, 6, 30), mid = EncodeDate(2024, 6, 15);
  // With the period ending 30 June, the 16 June change lies inside June.
  EXPECT_TRUE(ProgressionInRange(Raised(), end, JuneStart()));
  EXPECT_TRUE(ChangeEffectiveInRange(Raised(), end, JuneStart()));
  EXPECT_TRUE(IncrementInRange(Raised(), end, JuneStart()));
  // A period ending 15 June does not reach the 16 June effective date.
  EXPECT_FALSE(ChangeEffectiveInRange(Raised(), mid, JuneStart()));
  EXPECT_FALSE(ProgressionInRange(Raised(), EncodeDate(2024, 5, 31), EncodeDate(2024, 5, 1)));

  auto backDated = Raised();
  // Moving the progression date to 20 May makes the change count as prorated from before the
  // period, although its effective date is still in June.
  backDated[1].Progression = EncodeDate(2024, 5, 20);
  EXPECT_FALSE(ProgressionInRange(backDated, end, JuneStart())) << "prorated from before the period";
  EXPECT_FALSE(IncrementInRange(backDated, end, JuneStart()));

  auto noIncrement = Raised();
  noIncrement[1].Increment = Currency();
  // A zero increment removes the change from IncrementInRange but not from ProgressionInRange.
  EXPECT_FALSE(IncrementInRange(noIncrement, end, JuneStart()));
  EXPECT_TRUE(ProgressionInRange(noIncrement, end, JuneStart()));
}

TEST(ProgressionRange, AtMostTenChangesAreCollected) {
  std::vector<TProgressionRecord> records = {Change(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1), 0, 3000)};
  // Twelve June changes fall on days 2 to 13, while the January record lies outside the period.
  for (int day = 2; day <= 13; ++day)
    records.push_back(Change(EncodeDate(2024, 6, day), EncodeDate(2024, 6, day), 3000 + day, 3001 + day));
  // Only the first ten in date order are kept, 2 to 11 June.
  const auto changes = CollectChanges(records, EncodeDate(2024, 6, 30), JuneStart());
  ASSERT_EQ(changes.size(), 10u);
  EXPECT_EQ(changes.front().Effective, EncodeDate(2024, 6, 2));
  EXPECT_EQ(changes.back().Effective, EncodeDate(2024, 6, 11));
  // May holds no change, so the list is empty.
  EXPECT_TRUE(CollectChanges(records, EncodeDate(2024, 5, 31), EncodeDate(2024, 5, 1)).empty());
}

}  // namespace
