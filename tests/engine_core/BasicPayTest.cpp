// Basic pay, rates and working days of employees of a small company.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "engine/core/DayCounts.h"
#include "engine/core/Progression.h"
#include "engine/core/Rates.h"
#include "host/DataModule.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TestingToolkit.h"

using namespace payrun::engine;
using payrun::platform::rtl::EncodeDate;
using payrun::platform::rtl::EPayrunError;
using payrun::test::Date;
using payrun::test::TEngineFixture;
using payrun::test::TFieldValues;

namespace {

// Wraps Currency::FromDouble so expectations can be written as decimals; EXPECT_EQ then compares
// at the currency's full precision, so a value such as 115.38 only matches if the engine rounded
// to cents.
Currency Money(double v) { return Currency::FromDouble(v); }

// True when the engine's error log holds this exact message, compared whole rather than as a
// substring.
bool Logged(const TEngineFixture& fx, const std::string& message) {
  const auto messages = fx.Messages();
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// PG1's June 2024 period with the fixture's June calendar and a 3000.00 salary under the default
// day-rate code "3".
TEST(EmployeeDays, HalvesOfThePeriodAndTheRatesOfTheSalary) {
  TEngineFixture fx;
  fx.AddEmployee("E001");
  fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
  fx.AddSalary("E001", 3000);
  TTrxEng& e = fx.Prepare("E001");
  // The first half runs to the mid date, the 15th, and the fixture's June string has 9 work days
  // there and 11 from the 16th to the 30th.
  EXPECT_EQ(e.FFirstHalfWorkDays, 9);
  EXPECT_EQ(e.FSecondHalfWorkDays, 11);
  EXPECT_EQ(e.FPrevPeriodWorkDays, 15) << "no calendar for May: the previous period counts 15";
  // Calendar days of June, not work days.
  EXPECT_EQ(e.FMonthDays, Currency::FromInt(30));
  // Comes from the PPARA_DR row of pay type SALARY, while FPayGroupHours below comes from PG1's
  // PGRP_HDR HOURWORK.
  EXPECT_EQ(e.FHoursPerDay, 8);
  EXPECT_EQ(e.FPayGroupHours, 8);
  EXPECT_TRUE(e.FIsMonthly);
  EXPECT_EQ(e.FSalaryNew, Money(3000));
  // Code "3" divides by 26: 3000.00 / 26 = 115.3846, expected at 115.38.
  EXPECT_EQ(e.FDailyRate, Money(115.38));
  // 115.38 / 8 hours = 14.4225, expected at 14.42.
  EXPECT_EQ(e.FHourlyRate, Money(14.42));
  // Preparing an employee whose records are all present logs nothing.
  EXPECT_TRUE(fx.Messages().empty());

  const auto basic = fx.Basic();
  EXPECT_EQ(basic.Basic, Money(3000));
  // PayDays and PeriodDays are the 20 work days (9 + 11); CalendarDays is the 30 days of June.
  EXPECT_EQ(basic.PayDays, 20);
  EXPECT_EQ(basic.CalendarDays, 30);
  EXPECT_EQ(basic.PeriodDays, 20);
  // Both counting helpers take the end date before the start date, so here the end is the 2nd and
  // the start the 3rd.
  EXPECT_EQ(CountWorkDays(e, EncodeDate(2024, 6, 2), EncodeDate(2024, 6, 3)), 0) << "an end before the start";
  EXPECT_EQ(CountWorkDays(e, 0, EncodeDate(2024, 6, 3)), 0) << "no end date";
  // Spans that are reversed or lack an end count zero without logging anything.
  EXPECT_TRUE(fx.Messages().empty());
}

// Each day-rate code here divides by a field set to 0; preparation then leaves the daily rate at
// zero and logs a message naming the field.
TEST(EmployeeDays, DivisorsTheRateFormulasLackGiveNoRate) {
  struct TCase {
    const char* Code;
    TFieldValues Employee;
    TFieldValues Options;
    const char* Message;
  } cases[] = {
      {"2", {{"DAY_WORK_PERWEEK", 0.0}}, {}, "Employee# E001 - Days Work/Wk is undefined."},
      {"6", {{"HRS_WORK_PERYEAR", 0.0}}, {}, "Employee# E001 - Hours Work/Yr is undefined."},
      {"9", {}, {{"USER_DEFINE_DAY", 0.0}}, "Employee# E001 - User define day is undefined."},
  };
  // Each case needs a fresh fixture, because PAYPARA1 is inserted from Options only on the first
  // Prepare.
  for (const TCase& c : cases) {
    TEngineFixture fx;
    TFieldValues employee = c.Employee;
    // Appended after the case's fields, so the code is the last DAYRATE_FMLR_CODE pair in the row
    // AddEmployee receives.
    employee.emplace_back("DAYRATE_FMLR_CODE", c.Code);
    fx.AddEmployee("E001", employee);
    fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
    fx.AddSalary("E001", 3000);
    // Must come before Prepare, which writes Options into PAYPARA1 when it first builds the
    // engine.
    fx.Options.insert(fx.Options.end(), c.Options.begin(), c.Options.end());
    TTrxEng& e = fx.Prepare("E001");
    EXPECT_EQ(e.FDailyRate, Currency()) << c.Code;
    EXPECT_TRUE(Logged(fx, c.Message)) << c.Code;
  }
}

// Code "5" divides by the calendar days of the period's month, and code "L" by those of the month
// before.
TEST(EmployeeDays, CalendarDaysOfLeapFebruaryAndOfTheMonthBefore) {
  TEngineFixture fx;
  // Gives PG1 February and March 2024 periods alongside the fixture's May and June.
  fx.PayGroupPeriod("PG1", "202402", Date(2024, 2, 1), Date(2024, 2, 15), Date(2024, 2, 29));
  fx.PayGroupPeriod("PG1", "202403", Date(2024, 3, 1), Date(2024, 3, 15), Date(2024, 3, 31));
  fx.AddEmployee("E005", {{"DAYRATE_FMLR_CODE", "5"}});
  fx.AddEmployee("E00L", {{"DAYRATE_FMLR_CODE", "L"}});
  for (const char* emp : {"E005", "E00L"}) fx.AddSalary(emp, 3000);
  // 3000.00 / 29 days of leap February = 103.45.
  EXPECT_EQ(fx.Prepare("E005", "202402").FDailyRate, Money(103.45));
  // 3000.00 / 31 = 96.77.
  EXPECT_EQ(fx.Prepare("E005", "202403").FDailyRate, Money(96.77));
  // In March, code "L" uses February's 29 days: 3000.00 / 29 = 103.45.
  EXPECT_EQ(fx.Prepare("E00L", "202403").FDailyRate, Money(103.45));
}

// A half whose first day has no calendar record is reported and counts
// nothing; the other half and the spans inside the period count as usual
// (the halves and the whole are counted from the period's records, read
// once, as reads of their own would count them).
TEST(EmployeeDays, AMissingCalendarIsReportedAndCountsNothing) {
  // MissingDay blanks one character of the June string; the expectations follow from the fixture's
  // 9 + 11 work-day split.
  struct TCase {
    int MissingDay;  // of June 2024
    double FirstHalf, SecondHalf;
    const char* Message;
    int CountFrom;  // work days from this day to the 30th
    double Count;
  } cases[] = {
      {1, 0, 11, "Employee# E001 - Working Calendar is undefined. Date 01/06/2024", 2, 20},
      {16, 9, 0, "Employee# E001 - Working Calendar is undefined. Date 16/06/2024", 17, 11},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.MissingDay);
    TEngineFixture fx;
    fx.AddEmployee("E001", {{"DAYRATE_FMLR_CODE", "1"}});
    std::string june = TEngineFixture::June;
    // A blank tells AddCalendar to write no record for that day. The 1st is an off day and the
    // 16th an off day, so removing either one leaves the other half's count unchanged.
    june[c.MissingDay - 1] = ' ';
    fx.AddCalendar("E001", 2024, 6, june);
    fx.AddSalary("E001", 3000);
    TTrxEng& e = fx.Prepare("E001");
    EXPECT_EQ(e.FFirstHalfWorkDays, c.FirstHalf);
    EXPECT_EQ(e.FSecondHalfWorkDays, c.SecondHalf);
    EXPECT_TRUE(Logged(fx, c.Message));
    // The end date comes first. From the 2nd or the 17th to the 30th the count is 20 or 11,
    // whatever the missing first day.
    EXPECT_EQ(CountCalendarDays(e, "", true, EncodeDate(2024, 6, 30), EncodeDate(2024, 6, c.CountFrom)), c.Count);
    // Code "5" counts calendar days: the 17th to the 20th is 4.
    EXPECT_EQ(CountCalendarDays(e, "5", true, EncodeDate(2024, 6, 20), EncodeDate(2024, 6, 17)), 4);
  }
}

// PG2's mid date equals its start date, so the first half is empty.
TEST(EmployeeDays, APayGroupWithoutMidSplitPaysNothingMidMonth) {
  TEngineFixture fx;
  fx.PayGroupPeriod("PG2", "202406", Date(2024, 6, 1), Date(2024, 6, 1), Date(2024, 6, 30));
  // Gives PG2 the same HOURWORK row that the constructor gives PG1.
  fx.Run.Company.Insert("PGRP_HDR", {{"PAY_GROUP", "PG2"}, {"YEAR", 2024}, {"HOURWORK", 8.0}});
  fx.AddEmployee("E001", {{"PAY_GROUP", "PG2"}, {"IS_SEMI_MTH", "T"}, {"MID_MTH_PERCENT", 40.0}});
  fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
  fx.AddSalary("E001", 3000);
  // Cycle "M" is the mid-month run and "E" the end-of-month run.
  TTrxEng& mid = fx.Prepare("E001", "202406", "M");
  EXPECT_EQ(mid.FFirstHalfWorkDays, 0);
  // All 20 June work days fall after a mid date of the 1st.
  EXPECT_EQ(mid.FSecondHalfWorkDays, 20);
  const auto basic = fx.Basic();
  EXPECT_EQ(basic.Basic, Currency());
  EXPECT_EQ(basic.PayDay, 0);

  // The same engine is prepared again for the end cycle. Without a mid split the employee is not
  // treated as semi-monthly there and gets the full salary.
  TTrxEng& end = fx.Prepare("E001", "202406", "E");
  EXPECT_FALSE(end.FIsSemiMonthly);
  EXPECT_EQ(fx.Basic().Basic, Money(3000));
}

// Covers faults in pay-group and pay-type set-up: PG3 has no mid date, E001 names a pay group and
// a pay type with no rows, and E003 is set up normally.
TEST(EmployeeDays, SetUpFaultsOfPayGroupAndPayType) {
  TEngineFixture fx;
  // An empty Variant leaves MID_DATE without a value.
  fx.PayGroupPeriod("PG3", "202406", Date(2024, 6, 1), payrun::platform::rtl::Variant(), Date(2024, 6, 30));
  fx.AddEmployee("E001", {{"PAY_GROUP", "PG9"}, {"PAY_TYPE", "WEEKLY"}});
  fx.AddEmployee("E002", {{"PAY_GROUP", "PG3"}});
  fx.AddEmployee("E003");
  fx.AddCalendar("E003", 2024, 6, TEngineFixture::June);
  fx.AddSalary("E003", 3000);
  // Prepares a fully set-up employee first, so the engine exists before the faulty ones are
  // prepared.
  fx.Prepare("E003");
  fx.Prepare("E001");
  // Message boxes are recorded by the run's testing toolkit, which the fixture constructor set to
  // accept the default answers.
  const auto& boxes = fx.Run.Kit.MessageBoxes();
  auto shown = [&](const std::string& text) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) {
      return box.Text == text && box.Kind == payrun::platform::ui::TMsgKind::Warning;
    });
  };
  // Each fault must appear as a warning box, not only in the engine's log.
  EXPECT_TRUE(shown("Warning, Pay Group PG9 is not defined."));
  EXPECT_TRUE(shown("Employee# E001 PayType: WEEKLY Hour is not found."));
  // With no period found for PG9, no day counting happens, so no calendar message can appear.
  for (const std::string& message : fx.Messages())
    EXPECT_EQ(message.find("Working Calendar"), std::string::npos) << "no days are counted without the period";
  // A period without a mid date stops preparation with an EPayrunError naming the group and the
  // period.
  try {
    fx.Prepare("E002");
    ADD_FAILURE() << "a period without a mid date was accepted";
  } catch (const EPayrunError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("PG3"), std::string::npos) << message;
    EXPECT_NE(message.find("202406"), std::string::npos) << message;
  }
}

// Semi-monthly at 3000.00: a 40 percent mid-month share, or a fixed mid-month amount when the
// percentage is 0.
TEST(SemiMonthly, MidMonthShareAndTheRestAtTheEnd) {
  TEngineFixture fx;
  fx.AddEmployee("E040", {{"IS_SEMI_MTH", "T"}, {"MID_MTH_PERCENT", 40.0}});
  fx.AddEmployee("E041", {{"IS_SEMI_MTH", "T"}, {"MID_MTH_PERCENT", 40.0}});
  fx.AddEmployee("E0AM", {{"IS_SEMI_MTH", "T"}, {"MID_MTH_PERCENT", 0.0}, {"MID_MTH_AMT", 1000.0}});
  for (const char* emp : {"E040", "E041", "E0AM"}) {
    fx.AddCalendar(emp, 2024, 6, TEngineFixture::June);
    fx.AddSalary(emp, 3000);
  }
  // E041 was paid 1150.00 mid-month.
  fx.AddHeader("E041", "202406", "M", 1150, 9);
  struct TCase {
    const char* Emp;
    const char* Cycle;
    double Basic, PayDays;
  } cases[] = {
      {"E040", "M", 1200.00, 9}, {"E040", "E", 1800.00, 11}, {"E041", "E", 1850.00, 11},
      {"E0AM", "M", 1000.00, 9}, {"E0AM", "E", 2000.00, 11},
  };
  // Each Prepare moves the one engine to the case's employee and cycle before Basic reads it.
  for (const TCase& c : cases) {
    fx.Prepare(c.Emp, "202406", c.Cycle);
    const auto basic = fx.Basic();
    EXPECT_EQ(basic.Basic, Money(c.Basic)) << c.Emp << " " << c.Cycle;
    EXPECT_EQ(basic.PayDays, c.PayDays) << c.Emp << " " << c.Cycle;
  }
}

// Joiners and leavers of June 2024 at 2600.00 a month (code "3": a 26th a day).
TEST(JoinerAndLeaver, ProratedByTheDaysWorked) {
  // Every case prorates 2600.00 at 100.00 a day under the default code "3". Work days are counted
  // from the calendar string within the employment dates.
  struct TCase {
    const char* Name;
    TFieldValues Employee;
    TFieldValues Options;
    const char* Calendar;
    double Basic, PayDay;
  } cases[] = {
      {"joined on the 18th: 10 of 26 days", {{"HIRED_DATE", Date(2024, 6, 18)}}, {}, TEngineFixture::June, 1000.00, 10},
      {"the same at a flat daily rate of 100.00",
       {{"HIRED_DATE", Date(2024, 6, 18)}},
       {{"HIRE_TRMT_FLATDAY", 1}},
       TEngineFixture::June,
       1000.00,
       10},
      {"23 days under code 4 are capped at the salary",
       {{"HIRED_DATE", Date(2024, 6, 8)}},
       {{"HIRE_TERMINATE_PRORATE", "4"}},
       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
       2600.00,
       23},
      {"left on the 20th: 13 days", {{"TERMINATION_DATE", Date(2024, 6, 20)}}, {}, TEngineFixture::June, 1300.00, 13},
      {"left on the 20th without proration: the full basic for the days counted",
       {{"TERMINATION_DATE", Date(2024, 6, 20)}},
       {{"IS_HIRE_TRMT_PRORATE", "F"}},
       TEngineFixture::June,
       2600.00,
       13},
      {"joined on the 18th and left on the 25th: 6 days",
       {{"HIRED_DATE", Date(2024, 6, 18)}, {"TERMINATION_DATE", Date(2024, 6, 25)}},
       {},
       TEngineFixture::June,
       600.00,
       6},
      {"hired on the period's first day: the full month",
       {{"HIRED_DATE", Date(2024, 6, 1)}},
       {},
       TEngineFixture::June,
       2600.00,
       20},
  };
  // A fresh fixture per case, since Options and the employee row differ.
  for (const TCase& c : cases) {
    TEngineFixture fx;
    fx.AddEmployee("E001", c.Employee);
    // Only the code-4 case uses a calendar of 30 work days; it counts 23 days from the 8th to the
    // 30th.
    fx.AddCalendar("E001", 2024, 6, c.Calendar);
    fx.AddSalary("E001", 2600);
    fx.Options.insert(fx.Options.end(), c.Options.begin(), c.Options.end());
    fx.Prepare("E001");
    const auto basic = fx.Basic();
    // June work days: the 18th to the 21st and the 24th to the 29th make 10 (1000.00); the 1st to
    // the 20th makes 13 (1300.00); the 18th to the 25th makes 6 (600.00).
    EXPECT_EQ(basic.Basic, Money(c.Basic)) << c.Name;
    EXPECT_EQ(basic.PayDays, c.PayDay) << c.Name;
  }
}

// Hired on the 18th, after the mid date of the 15th.
TEST(JoinerAndLeaver, SemiMonthlyJoinerAfterTheMidDate) {
  TEngineFixture fx;
  fx.AddEmployee("E001", {{"IS_SEMI_MTH", "T"}, {"MID_MTH_PERCENT", 40.0}, {"HIRED_DATE", Date(2024, 6, 18)}});
  fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
  fx.AddSalary("E001", 2600);
  fx.Prepare("E001", "202406", "E");
  const auto basic = fx.Basic();
  // The end cycle pays the 10 work days from the 18th at 2600.00 / 26 = 100.00, as in the monthly
  // joiner case.
  EXPECT_EQ(basic.Basic, Money(1000.00));
  EXPECT_EQ(basic.PayDay, 10);
  fx.Prepare("E001", "202406", "M");
  EXPECT_EQ(fx.Basic().Basic, Currency()) << "not yet employed in the first half";
}

// Raised from 3000.00 to 3300.00 (increment 300.00) effective 16 June
// 2024, prorated from `progression`; 20 work days in June, 11 from the 16th.
TEST(Progression, BasicOfTheMonthOfARaise) {
  // Progression is the date proration starts from; AddChange always makes the change effective on
  // the 16th.
  struct TCase {
    const char* Name;
    const char* Code;
    payrun::platform::rtl::Variant Progression;
    double Basic;
  } cases[] = {
      {"code 3: 11 days of the increment at a 26th", "3", Date(2024, 6, 16), 3126.92},
      {"code 1: 11 of the 20 work days", "1", Date(2024, 6, 16), 3165.00},
      {"prorated from the period start: the whole increment", "3", Date(2024, 6, 1), 3300.00},
      {"prorated from before the period: the new salary", "3", Date(2024, 5, 20), 3300.00},
  };
  for (const TCase& c : cases) {
    TEngineFixture fx;
    // Options[1] is HIRE_TERMINATE_PRORATE, so this relies on the order of the fixture's Options
    // list.
    fx.Options[1].second = c.Code;
    fx.AddEmployee("E001");
    fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
    fx.AddSalary("E001", 3000);
    fx.AddChange("E001", 2, Date(2024, 6, 16), c.Progression, 3000, 3300);
    TTrxEng& e = fx.Prepare("E001");
    EXPECT_EQ(e.FSalaryNew, Money(3300)) << c.Name;
    // The salary of the previous period, before the June raise.
    EXPECT_EQ(e.FSalaryLastMonth, Money(3000)) << c.Name;
    // "OLD" also reads 3000.00, the salary before the change.
    EXPECT_EQ(SalaryAsAt(e, "OLD"), Money(3000)) << c.Name;
    EXPECT_EQ(e.FChangeEffective, EncodeDate(2024, 6, 16)) << c.Name;
    const auto basic = fx.Basic();
    EXPECT_EQ(basic.Basic, Money(c.Basic)) << c.Name;
    EXPECT_EQ(basic.PayDays, 20) << c.Name;
  }
}

// E001 is semi-monthly at 50 percent with a raise from the 1st. E002 is monthly and is run in
// cycle "S", the special run.
TEST(Progression, MidMonthShareOfARaiseAndNoneInTheSpecialRun) {
  TEngineFixture fx;
  fx.AddEmployee("E001", {{"IS_SEMI_MTH", "T"}, {"MID_MTH_PERCENT", 50.0}});
  fx.AddEmployee("E002");
  for (const char* emp : {"E001", "E002"}) {
    fx.AddCalendar(emp, 2024, 6, TEngineFixture::June);
    fx.AddSalary(emp, 3000);
    fx.AddChange(emp, 2, Date(2024, 6, 1), Date(2024, 6, 1), 3000, 3300);
  }
  fx.Prepare("E001", "202406", "M");
  // 50% of the raised 3300.00.
  EXPECT_EQ(fx.Basic().Basic, Money(1650.00));
  fx.Prepare("E002", "202406", "S");
  // The special run pays no basic.
  EXPECT_EQ(fx.Basic().Basic, Currency());
}

// A daily-rated employee whose daily salary rises from 100.00 to 110.00 on the 11th.
TEST(Progression, DailyRatedPaidEachDayAtItsRate) {
  TEngineFixture fx;
  fx.AddEmployee("E001", {{"PAY_TYPE", "DAILY"}});
  // 8 work days before the 11th, 12 from it.
  fx.AddCalendar("E001", 2024, 6, "FFFFFFFFOOFFFFFFFFFFFFOOOOOOOO");
  fx.AddSalary("E001", 100);
  fx.AddChange("E001", 2, Date(2024, 6, 11), Date(2024, 6, 11), 100, 110);
  TTrxEng& e = fx.Prepare("E001");
  // The rate in force at the period end.
  EXPECT_EQ(e.FDailyRate, Money(110));
  // 110.00 / 8 hours.
  EXPECT_EQ(e.FHourlyRate, Money(13.75));
  const auto basic = fx.Basic();
  // 8 × 100.00 + 12 × 110.00 = 2120.00.
  EXPECT_EQ(basic.Basic, Money(2120.00));
  EXPECT_EQ(basic.PayDays, 20);
}

TEST(Progression, ARaiseNeverCountsDaysPastThePeriodEnd) {
  TEngineFixture fx;
  fx.AddEmployee("E001", {{"PAY_TYPE", "DAILY"}});
  // The July records exist so that counting days past 30 June would change the increment.
  fx.AddCalendar("E001", 2024, 6, "FFFFFFFFOOFFFFFFFFFFFFOOOOOOOO");
  fx.AddCalendar("E001", 2024, 7, "FFFFFFFFFF");
  fx.AddSalary("E001", 100);
  // Effective within June, prorated from July.
  fx.AddChange("E001", 2, Date(2024, 6, 20), Date(2024, 7, 5), 100, 110);
  TTrxEng& e = fx.Prepare("E001");
  // The expected 2000.00 is set for a proration date that lies in July.
  EXPECT_EQ(ProgressionIncrement(e), Money(2000.00));
}

// Two changes per case, both carrying the case's extra fields: the 2023 starting salary and a
// raise on the 16th.
TEST(Progression, YearlyAndPercentageRaisesAreScaledInTheIncrement) {
  struct TCase {
    const char* Name;
    const char* Code;
    double Old, New;
    TFieldValues More;
    double Basic;
  } cases[] = {
      // 3000.00 + 300.00 x 11 / 20
      {"a yearly raise is a twelfth a month", "1", 36000, 39600, {{"SALTYPE", "Y"}}, 3165.00},
      // code 5 counts calendar days: 3000.00 + 300.00 x 15 / 30
      {"an empty percentage is the whole increment", "5", 3000, 3300, {}, 3150.00},
      {"half a raise", "5", 6000, 6600, {{"PERCENT", 50.0}}, 3150.00},
  };
  for (const TCase& c : cases) {
    TEngineFixture fx;
    fx.Options[1].second = c.Code;
    fx.AddEmployee("E001");
    fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
    TFieldValues first = c.More;
    // c.More is passed to the starting salary as well, so the first salary is scaled the same way
    // as the raise.
    fx.AddChange("E001", 1, Date(2023, 1, 1), Date(2023, 1, 1), 0, c.Old, c.More);
    fx.AddChange("E001", 2, Date(2024, 6, 16), Date(2024, 6, 16), c.Old, c.New, c.More);
    fx.Prepare("E001");
    // Yearly: 36000 / 12 = 3000.00 and 39600 / 12 = 3300.00. At 50 percent, 6000.00 and 6600.00
    // give the same 3000.00 and 3300.00, so two cases share 3150.00.
    EXPECT_EQ(fx.Basic().Basic, Money(c.Basic)) << c.Name;
  }
}

// Each case prorates 2600.00 raised to 2860.00, at a 26th of the salary in force on each work day.
TEST(Progression, JoinerAndLeaverInTheMonthOfARaise) {
  struct TCase {
    const char* Name;
    TFieldValues Employee;
    bool RaiseOnJoining;
    payrun::platform::rtl::Variant Effective;
    double Basic, PayDay;
  } cases[] = {
      // 8 days at 2600.00 and 11 at 2860.00, each a 26th a day
      {"joined on the 4th, raised on the 17th",
       {{"HIRED_DATE", Date(2024, 6, 4)}},
       true,
       Date(2024, 6, 17),
       2010.00,
       19},
      // 9 days at 2600.00 and 8 at 2860.00
      {"raised on the 17th, left on the 26th",
       {{"TERMINATION_DATE", Date(2024, 6, 26)}},
       false,
       Date(2024, 6, 17),
       1780.00,
       17},
      {"left on the 20th before a raise of the 24th",
       {{"TERMINATION_DATE", Date(2024, 6, 20)}},
       false,
       Date(2024, 6, 24),
       1300.00,
       13},
  };
  for (const TCase& c : cases) {
    TEngineFixture fx;
    fx.AddEmployee("E001", c.Employee);
    fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
    // For the joiner, the first salary record starts on the hire date instead of the fixture's
    // 2023 record.
    if (c.RaiseOnJoining)
      fx.AddChange("E001", 1, Date(2024, 6, 4), Date(2024, 6, 4), 0, 2600);
    else
      fx.AddSalary("E001", 2600);
    fx.AddChange("E001", 2, c.Effective, c.Effective, 2600, 2860);
    fx.Prepare("E001");
    const auto basic = fx.Basic();
    EXPECT_EQ(basic.Basic, Money(c.Basic)) << c.Name;
    EXPECT_EQ(basic.PayDay, c.PayDay) << c.Name;
  }
}

// An employee with a calendar but no EMP_PROS rows.
TEST(Progression, NoRecordsIsNoSalaryAndSaysSo) {
  TEngineFixture fx;
  fx.AddEmployee("E001");
  fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
  TTrxEng& e = fx.Prepare("E001");
  EXPECT_EQ(e.FSalaryNew, Currency());
  EXPECT_EQ(e.FSalaryLastMonth, Currency());
  EXPECT_EQ(e.FDailyRate, Currency());
  EXPECT_EQ(e.FChangeEffective, 0);
  // With no rows there is nothing to mark stale.
  EXPECT_FALSE(e.FProgressionStale);
  EXPECT_TRUE(Logged(fx, "Employee# E001 - Salary progression is undefined; the salary is 0."));
  EXPECT_EQ(fx.Basic().Basic, Currency());
}

// A PERCENT above 100 throws EPayrunError while preparing, naming the employee.
TEST(Progression, AnInvalidPercentageStopsTheEmployee) {
  TEngineFixture fx;
  fx.AddEmployee("E001");
  fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
  fx.AddChange("E001", 1, Date(2023, 1, 1), Date(2023, 1, 1), 0, 4000, {{"PERCENT", 120.0}});
  try {
    fx.Prepare("E001");
    ADD_FAILURE() << "120 percent was accepted";
  } catch (const EPayrunError& error) {
    EXPECT_STREQ(error.what(), "Invalid Salary Percentage for employee: E001.");
  }
}

// The only change takes effect in September, after the June period.
TEST(Progression, ARaiseAfterThePeriodIsStaleAndLeavesTheFirstSalary) {
  TEngineFixture fx;
  fx.AddEmployee("E001");
  fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
  fx.AddChange("E001", 1, Date(2024, 9, 1), Date(2024, 9, 1), 0, 3000);
  TTrxEng& e = fx.Prepare("E001");
  EXPECT_TRUE(e.FProgressionStale);
  // Its new salary is still loaded and flagged stale, and its date is kept as the effective date.
  EXPECT_EQ(e.FSalaryNew, Money(3000));
  EXPECT_EQ(e.FChangeEffective, EncodeDate(2024, 9, 1));
}

// 10.01 an hour, 7.25 hours a day, one half day in the first half:
// 36.28625 carried at four decimals is 36.2862 (ties to even).
TEST(MoneyPrecision, TheFifthDecimalOfTheBasicIsRoundedToEven) {
  TEngineFixture fx;
  // A pay type with 7.25 hours a day, registered alongside the three from the constructor.
  fx.DayHours("HOURLY7", 7.25);
  fx.AddEmployee("E001", {{"PAY_TYPE", "HOURLY7"}});
  // The 1st is a half day ("H"). Days 2 to 15 are off, so the mid-month run sees only that half
  // day.
  fx.AddCalendar("E001", 2024, 6, "HOOOOOOOOOOOOOOFFFFFFFFFFFFFFF");
  fx.AddSalary("E001", 10.01);
  fx.Prepare("E001", "202406", "M");
  const auto basic = fx.Basic();
  // FromRaw counts ten-thousandths, so 362862 is 36.2862.
  EXPECT_EQ(basic.Basic, Currency::FromRaw(362862));
  // Half of a 7.25-hour day.
  EXPECT_EQ(basic.PayDays, 3.625);
}

}  // namespace

namespace {

// ComputeBasic takes the engine, a slot it may write, a flag and a mode string. It is called here
// on a header that is appended and later cancelled.
TEST(ComputeBasicModes, TimeClockPaysTheHeadersDaysAndKeepLeavesTheSlot) {
  TEngineFixture fx;
  fx.AddEmployee("E001", {{"PAY_TYPE", "DAILY"}});
  fx.AddEmployee("E002");
  for (const char* emp : {"E001", "E002"}) fx.AddCalendar(emp, 2024, 6, TEngineFixture::June);
  fx.AddSalary("E001", 100);
  fx.AddSalary("E002", 3000);
  // Prepare returns the same engine object each time, so e and header stay valid across the later
  // Prepare calls.
  TTrxEng& e = fx.Prepare("E001");
  auto& header = e.Cat().tblEmpHtrx;
  header.Append();
  // Under "TIMECLK", a daily-rated employee is paid the header's PAYDAY at the daily rate: 17.5 ×
  // 100.00 = 1750.00, and the result is written into the slot.
  header.FieldByName("PAYDAY").SetAsFloat(17.5);
  Currency slot = Money(1);
  EXPECT_EQ(ComputeBasic(e, slot, false, "TIMECLK"), Money(1750));
  EXPECT_EQ(slot, Money(1750));
  // Cancelled so that the next Append starts a new row.
  header.Cancel();

  fx.Prepare("E002");
  header.Append();
  slot = Money(1);
  EXPECT_EQ(ComputeBasic(e, slot, true, ""), Money(3000));
  EXPECT_EQ(slot, Money(1)) << "an ordinary period keeps the slot";
  EXPECT_EQ(ComputeBasic(e, slot, true, "TIMECLK"), Money(3000)) << "a monthly-rated employee is not on the clock";
  header.Cancel();

  // Cycle "3" is a weekly cycle.
  fx.Prepare("E002", "202406", "3");
  header.Append();
  EXPECT_EQ(ComputeBasic(e, slot, true, ""), Currency()) << "weekly cycles pay no basic";
  // The weekly cycle also zeroes the slot.
  EXPECT_EQ(slot, Currency());
  header.Cancel();
}

// Checks that InstallBasicPaySteps wires ComputeBasic into the engine's Steps.
TEST(ComputeBasicModes, InstalledAsTheEnginesStep) {
  TEngineFixture fx;
  fx.AddEmployee("E001", {{"HIRED_DATE", Date(2024, 6, 18)}});
  fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
  fx.AddSalary("E001", 2600);
  TTrxEng& e = fx.Prepare("E001");
  e.Cat().tblEmpHtrx.Append();
  // The same 1000.00 as the monthly joiner of the 18th: 10 work days at 100.00.
  EXPECT_EQ(e.Steps.ComputeBasic(e), Money(1000));
  EXPECT_EQ(e.FPayDays, 10);
  e.Cat().tblEmpHtrx.Cancel();
}

}  // namespace

namespace {

// Semi-monthly at 3000.00, joined on the 4th and left on the 12th: 7 days
// at a 26th a day in the first half; the end of the month nets out what
// the mid-month header paid.
TEST(JoinerAndLeaver, SemiMonthlyJoinerWhoLeavesInTheFirstHalf) {
  TEngineFixture fx;
  const TFieldValues employee = {{"IS_SEMI_MTH", "T"},
                                 {"MID_MTH_PERCENT", 50.0},
                                 {"HIRED_DATE", Date(2024, 6, 4)},
                                 {"TERMINATION_DATE", Date(2024, 6, 12)}};
  fx.AddEmployee("E001", employee);
  fx.AddEmployee("E002", employee);
  for (const char* emp : {"E001", "E002"}) {
    fx.AddCalendar(emp, 2024, 6, TEngineFixture::June);
    fx.AddSalary(emp, 3000);
  }
  // E002 has already been paid the mid-month amount, so its end run nets it out.
  fx.AddHeader("E002", "202406", "M", 807.69, 7);
  fx.Prepare("E001", "202406", "M");
  auto basic = fx.Basic();
  // June work days from the 4th to the 12th: the 4th to the 7th and the 10th to the 12th make 7; 7
  // × 3000.00 / 26 = 807.69.
  EXPECT_EQ(basic.Basic, Money(807.69));
  EXPECT_EQ(basic.PayDay, 7);
  fx.Prepare("E002", "202406", "E");
  basic = fx.Basic();
  // Nothing is left for the end of the month, as the employee left before the mid date.
  EXPECT_EQ(basic.Basic, Currency());
  EXPECT_EQ(basic.PayDay, 0);
}

}  // namespace

namespace {

// The passes over one employee read the salary changes once while nothing
// writes them; a change written in the transaction, by SQL or through a
// table, is read by the next pass.
TEST(Progression, ASalaryChangeWrittenInTheTransactionIsReadByTheNextPass) {
  TEngineFixture fx;
  fx.AddEmployee("E001");
  fx.AddCalendar("E001", 2024, 6, TEngineFixture::June);
  fx.AddSalary("E001", 3000);
  TTrxEng& e = fx.Prepare("E001");
  // The engine's data-module connection, used for the transaction and the writes below.
  payrun::platform::db::TConnection& c = e.DataModule().AdsConnection1;
  c.BeginTransaction();
  // Two passes inside the open transaction with no writes both see the 2023 salary.
  EXPECT_EQ(fx.Prepare("E001").FSalaryNew, Money(3000));
  EXPECT_EQ(fx.Prepare("E001").FSalaryNew, Money(3000));
  // The new change is effective 1 May, before the period, so it becomes the whole new salary.
  c.Execute(
      "INSERT INTO EMP_PROS (EMP_CODE, ID, PAY_EFFECTIVE_DATE, PROGRESSION_DATE, OLD_SALARY, NEW_SALARY, "
      "INCREMENT_AMT) "
      "VALUES ('E001', 2, '2024-05-01', '2024-05-01', 3000, 3300, 300)");
  EXPECT_EQ(fx.Prepare("E001").FSalaryNew, Money(3300)) << "written by SQL";
  payrun::platform::db::TTable changes(&c);
  changes.SetTableName("EMP_PROS");
  changes.Open();
  // ASSERT stops the test here, so Edit never runs on some other record.
  ASSERT_TRUE(changes.Locate("ID", {payrun::platform::rtl::Variant(2)}));
  changes.Edit();
  changes.FieldByName("NEW_SALARY").SetAsFloat(3500);
  changes.Post();
  EXPECT_EQ(fx.Prepare("E001").FSalaryNew, Money(3500)) << "written through a table";
  // Rolling back removes both writes, and the next pass reads the original salary again.
  c.Rollback();
  EXPECT_EQ(fx.Prepare("E001").FSalaryNew, Money(3000)) << "rolled back";
}

// Pay group PG4 runs from the 26th to the 25th: last month's salary is the
// one in force on 25 May, before a raise of the 28th.
TEST(Progression, LastMonthEndsWithThePayGroupsPreviousPeriod) {
  // PG4 has no calendar records; only salary lookups against its period dates are checked.
  TEngineFixture fx;
  fx.PayGroupPeriod("PG4", "202404", Date(2024, 3, 26), Date(2024, 4, 10), Date(2024, 4, 25));
  fx.PayGroupPeriod("PG4", "202405", Date(2024, 4, 26), Date(2024, 5, 10), Date(2024, 5, 25));
  fx.PayGroupPeriod("PG4", "202406", Date(2024, 5, 26), Date(2024, 6, 10), Date(2024, 6, 25));
  // PG4 gets its own HOURWORK row, as PG1 does in the constructor.
  fx.Run.Company.Insert("PGRP_HDR", {{"PAY_GROUP", "PG4"}, {"YEAR", 2024}, {"HOURWORK", 8.0}});
  fx.AddEmployee("E001", {{"PAY_GROUP", "PG4"}});
  fx.AddSalary("E001", 3000);
  fx.AddChange("E001", 2, Date(2024, 4, 20), Date(2024, 4, 20), 3000, 3100);
  fx.AddChange("E001", 3, Date(2024, 5, 28), Date(2024, 5, 28), 3100, 3300);
  TTrxEng& e = fx.Prepare("E001");
  // The April raise is in force on 25 May, the end of PG4's previous period; the raise of the 28th
  // is not yet.
  EXPECT_EQ(e.FSalaryLastMonth, Money(3100));
  EXPECT_EQ(SalaryAsAt(e, "L2MTH"), Money(3000)) << "in force the day before 26 March";
  // The 28 May raise falls inside the June period, which starts on 26 May.
  EXPECT_EQ(e.FSalaryNew, Money(3300));
}

}  // namespace
