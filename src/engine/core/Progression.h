#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace payrun::engine {

class TTrxEng;
using platform::rtl::Currency;
using platform::rtl::TDateTime;

// One salary change of an employee (EMP_PROS).
struct TProgressionRecord {
  int Id = 0;
  TDateTime Effective = 0;    // PAY_EFFECTIVE_DATE
  TDateTime Progression = 0;  // PROGRESSION_DATE
  Currency OldSalary, NewSalary, Increment;
  std::optional<double> Percent;  // empty counts as 100
  std::string SalType;            // "Y": yearly amounts
};

// ---- Rules over the records (in effective-date order) -----------------------------

// The salary the records give for a key ("NEW", "LMTH", "L2MTH", "LAST",
// "OLD", "OLDN") at a cut-off date, scaled by PERCENT and SALTYPE and
// rounded to 2 decimals. `changeEffective` is the "NEW" key's change in
// force (left alone by the other keys and when it is already set).
// Raises EPayrunError "Invalid Salary Percentage for employee: <code>."
// for a percentage outside 0 to 100.
struct TSalaryQuery {
  std::string Key;
  TDateTime CutOff = 0;
  TDateTime PeriodStart = 0;
  std::string EmpNo;
};
Currency SalaryFromRecords(const std::vector<TProgressionRecord>& records, const TSalaryQuery& query,
                           TDateTime& changeEffective);

// An amount of a record scaled as the record's salary is: a yearly amount
// by 1/12, a percentage below 100 by that share; rounded to 2 decimals
// when it is scaled.
Currency ProgressionAmount(const TProgressionRecord& record, Currency amount);

// Months between two dates, days ignored.
int MonthsBetween(TDateTime earlier, TDateTime later);
// Whether the last change is after the period end or more than two months
// before its start.
bool ProgressionStaleOf(const std::vector<TProgressionRecord>& records, TDateTime start, TDateTime end);

// The first record effective on or after `from`; null when there is none.
const TProgressionRecord* FirstEffectiveFrom(const std::vector<TProgressionRecord>& records, TDateTime from);
bool ProgressionInRange(const std::vector<TProgressionRecord>& records, TDateTime to, TDateTime from);
bool ChangeEffectiveInRange(const std::vector<TProgressionRecord>& records, TDateTime to, TDateTime from);
bool IncrementInRange(const std::vector<TProgressionRecord>& records, TDateTime to, TDateTime from);
// The changes of a range in walk order, at most ten.
std::vector<TProgressionRecord> CollectChanges(const std::vector<TProgressionRecord>& records, TDateTime to,
                                               TDateTime from);

// ---- Over the engine's employee ------------------------------------------------

// The employee's records in effective-date order.
std::vector<TProgressionRecord> ReadProgression(TTrxEng& e);
Currency SalaryAsAt(TTrxEng& e, const std::string& key);
// NEW_SALARY of the employee's last record, unscaled (0 without records).
Currency LastNewSalary(TTrxEng& e);
void CheckProgressionAge(TTrxEng& e);
bool ProgressionInRange(TTrxEng& e, TDateTime to, TDateTime from);
bool ChangeEffectiveInRange(TTrxEng& e, TDateTime to, TDateTime from);
bool IncrementInRange(TTrxEng& e, TDateTime to, TDateTime from);
// The first change on or after the period start is on or before the mid
// date, and the employee is semi-monthly.
bool ChangeInFirstHalf(TTrxEng& e);
// The increment (the basic, for daily-rated employees) earned over the
// changes, rounded to 2 decimals.
Currency ProratedIncrement(TTrxEng& e, const std::vector<TProgressionRecord>& changes);
Currency ProgressionIncrement(TTrxEng& e);
Currency EndProgressionBasic(TTrxEng& e);
Currency MidProgressionBasic(TTrxEng& e);
// The basic of a period in which the salary changed (never hourly-rated).
Currency ProgressionBasic(TTrxEng& e);
// The pay of a number of days at a salary, by the proration code (money,
// not rounded).
Currency ProrateSalary(TTrxEng& e, double days, Currency salary);
// The basic of a joiner or a leaver in the month of a salary change; set
// FPayDays.
Currency SplitBasicNewJoiner(TTrxEng& e);
Currency SplitBasicLeaver(TTrxEng& e);
// FOtBaseSalary, FRdBaseSalary, FSalaryLastMonth and FSalaryNew; an employee
// without progression records is logged and has salary 0.
void LoadSalaries(TTrxEng& e);

}  // namespace payrun::engine
