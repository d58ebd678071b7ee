#include <gtest/gtest.h>

#include "items/StandingRecords.h"

namespace payrun::items {
namespace {

using platform::rtl::EncodeDate;
using platform::rtl::NoDate;

struct TInForceCase {
  const char* Name;
  TRecordTerm Term;
  int Year;
  int Month;
  bool Expected;
};

TEST(StandingRecords, InForce) {
  const TInForceCase cases[] = {
      {"all months zero, no dates: every period", {NoDate, NoDate, 0, 0, 0, 0}, 2025, 3, true},
      {"months zero with years set: every period", {NoDate, NoDate, 0, 2020, 0, 2021}, 2025, 3, true},
      {"inside the months", {NoDate, NoDate, 1, 2025, 6, 2025}, 2025, 6, true},
      {"after the end month", {NoDate, NoDate, 1, 2025, 6, 2025}, 2025, 7, false},
      {"before the start month", {NoDate, NoDate, 4, 2025, 6, 2025}, 2025, 3, false},
      {"across a year end", {NoDate, NoDate, 11, 2024, 2, 2025}, 2025, 1, true},
      {"open end date, started mid-month", {EncodeDate(2025, 3, 15), NoDate, 0, 0, 0, 0}, 2025, 3, true},
      {"open end date, next month", {EncodeDate(2025, 3, 15), NoDate, 0, 0, 0, 0}, 2025, 4, true},
      {"open end date, month before", {EncodeDate(2025, 3, 15), NoDate, 0, 0, 0, 0}, 2025, 2, false},
      {"dates override the months", {EncodeDate(2025, 1, 1), EncodeDate(2025, 2, 28), 1, 2025, 12, 2025}, 2025, 3, false},
      {"end date alone", {NoDate, EncodeDate(2025, 2, 28), 0, 0, 0, 0}, 2025, 2, true},
  };
  for (const auto& c : cases) {
    const auto end = EncodeDate(c.Year, c.Month, platform::rtl::DaysInMonth(c.Year, c.Month));
    EXPECT_EQ(RecordInForce(c.Term, c.Year, c.Month, end), c.Expected) << c.Name;
  }
}

TEST(StandingRecords, InForceNeedsTheStartDateInsideThePeriod) {
  // A period that ends on the 10th (a weekly or mid-month cut-off) has not
  // reached a record that starts on the 15th.
  const TRecordTerm term{EncodeDate(2025, 3, 15), NoDate, 0, 0, 0, 0};
  EXPECT_FALSE(RecordInForce(term, 2025, 3, EncodeDate(2025, 3, 10)));
}

TEST(StandingRecords, DueInCycle) {
  struct TCase {
    const char* Flag;
    const char* Cycle;
    bool Due;
  };
  const TCase cases[] = {
      {"T", "E", true}, {"T", "M", false}, {"F", "M", true}, {"F", "E", false}, {"B", "B", true},
      {"S", "S", true}, {"S", "B", false}, {"3", "3", true}, {"3", "4", false}, {"T", "C", false},
      {"", "E", false}, {"C", "C", false}, {"7", "7", false},
  };
  const TRecordTerm always{};
  const auto end = EncodeDate(2025, 3, 31);
  for (const auto& c : cases)
    EXPECT_EQ(RecordDueInCycle(always, c.Flag, c.Cycle, 2025, 3, end), c.Due) << c.Flag << " in " << c.Cycle;
  const TRecordTerm expired{NoDate, NoDate, 1, 2024, 12, 2024};
  EXPECT_FALSE(RecordDueInCycle(expired, "T", "E", 2025, 3, end));
}

}  // namespace
}  // namespace payrun::items
