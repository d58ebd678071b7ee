// Salary progression: the salary at a moment, whether a change falls in
// the period, and the basic of a period in which the salary changed.
#include "engine/core/Progression.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/Basic.h"
#include "engine/core/BasicPayFields.h"
#include "engine/core/DayCounts.h"
#include "engine/core/PayGroupDays.h"
#include "engine/core/Rates.h"
#include "engine/core/TrxEng.h"
#include "host/Utilities.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::engine {

namespace rtl = platform::rtl;
using rtl::Variant;

namespace {

// Both overloads round through a double to two decimals.
Currency Round2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }
Currency Round2(double value) { return Currency::FromDouble(host::RoundDecimals(value, 2)); }

bool After(TDateTime a, TDateTime b) { return rtl::CompareDate(a, b) > 0; }
bool Before(TDateTime a, TDateTime b) { return rtl::CompareDate(a, b) < 0; }
// Inclusive at both ends: a date equal to from or to counts as in range.
bool InRange(TDateTime d, TDateTime from, TDateTime to) { return !Before(d, from) && !After(d, to); }

// Both keys read the old-salary side of a record. "OLDN" also changes which record gives the
// starting salary.
bool IsOldKey(const std::string& key) { return key == "OLD" || key == "OLDN"; }

// A cycle of one character from '1' to '6'.
bool IsNumberedCycle(const std::string& cycle) { return cycle.size() == 1 && cycle[0] >= '1' && cycle[0] <= '6'; }

}  // namespace

// ---- Rules over the records -------------------------------------------------------

Currency SalaryFromRecords(const std::vector<TProgressionRecord>& records, const TSalaryQuery& query,
                           TDateTime& changeEffective) {
  // No records give a salary of 0. The walk stops at the first record past the cut-off, so the
  // records are taken to be in effective-date order.
  if (records.empty()) return Currency();
  const std::string& key = query.Key;
  const TProgressionRecord& first = records.front();
  // This starting salary stands when no record is effective by the cut-off. "OLD" takes the old
  // salary. "OLDN" takes the old salary after a negative increment and the new salary otherwise.
  // Any other key takes the new salary.
  Currency salary = key == "OLD"    ? first.OldSalary
                    : key == "OLDN" ? (first.Increment < Currency() ? first.OldSalary : first.NewSalary)
                                    : first.NewSalary;
  // Before the first change, the first record's share and unit apply.
  double percent = first.Percent.value_or(100);
  bool yearly = first.SalType == "Y";
  std::optional<Currency> inPeriodOld;
  for (const TProgressionRecord& r : records) {
    // For "NEW", the first change past the cut-off becomes the change-effective date unless the
    // walk has already set one.
    if (After(r.Effective, query.CutOff)) {
      if (key == "NEW" && changeEffective == 0) changeEffective = r.Effective;
      break;
    }
    percent = r.Percent.value_or(100);
    // This keeps the old salary of the first record effective on or after the period start, which
    // is the salary before the period's first change.
    if (!Before(r.Effective, query.PeriodStart) && !inPeriodOld) inPeriodOld = r.OldSalary;
    yearly = r.SalType == "Y";
    // Each record up to the cut-off overwrites the salary, percent and unit, so the last one wins.
    salary = IsOldKey(key) ? r.OldSalary : r.NewSalary;
    if (key == "NEW") changeEffective = r.Effective;
  }
  // For the old keys, a positive pre-change salary found in the period overrides the last record's
  // old salary.
  if (IsOldKey(key) && inPeriodOld && *inPeriodOld > Currency()) salary = *inPeriodOld;
  // A percent outside 0 to 100 stops the employee. An unset percent counts as 100.
  if (percent < 0 || percent > 100)
    throw rtl::EPayrunError("Invalid Salary Percentage for employee: " + query.EmpNo + ".");
  const double amount = salary.ToDouble();
  // A yearly salary is divided by 12 before the share is taken. For example, 60000 yearly at 50%
  // gives 2500, and 3000 monthly at 100% stays 3000.
  return Round2(yearly ? percent * (amount / 12) / 100 : percent * amount / 100);
}

// For a non-yearly record, a share below 100% scales and rounds the amount. A percent of 100 or
// more returns the amount unchanged. A yearly record gives a twelfth of the share: 2400 at 100%
// gives 200.
Currency ProgressionAmount(const TProgressionRecord& record, Currency amount) {
  const double percent = record.Percent.value_or(100);
  if (record.SalType != "Y") return percent < 100 ? Round2(amount.ToDouble() * percent / 100) : amount;
  return Round2(percent * (amount.ToDouble() / 12) / 100);
}

// Only year and month are counted, so 31 January to 1 February counts as one month.
int MonthsBetween(TDateTime earlier, TDateTime later) {
  const rtl::DateParts a = rtl::DecodeDate(earlier), b = rtl::DecodeDate(later);
  return (b.Year * 12 + b.Month) - (a.Year * 12 + a.Month);
}

// Relies on effective-date order. Returns null when nothing is effective on or after from.
const TProgressionRecord* FirstEffectiveFrom(const std::vector<TProgressionRecord>& records, TDateTime from) {
  for (const TProgressionRecord& r : records)
    if (!Before(r.Effective, from)) return &r;
  return nullptr;
}

// If a change is effective on or after the period start, the records are stale only when it begins
// after the period end. Otherwise they are stale when the last earlier change is more than two
// calendar months before the start: a January change with an April start gives 3 months. No
// records are never stale.
bool ProgressionStaleOf(const std::vector<TProgressionRecord>& records, TDateTime start, TDateTime end) {
  if (const TProgressionRecord* next = FirstEffectiveFrom(records, start)) return After(next->Effective, end);
  const TProgressionRecord* last = nullptr;
  for (const TProgressionRecord& r : records)
    if (Before(r.Effective, start)) last = &r;
  return last && MonthsBetween(last->Effective, start) > 2;
}

// Only the first change on or after from is checked. It must be effective by to, and its
// progression date must fall within the period.
bool ProgressionInRange(const std::vector<TProgressionRecord>& records, TDateTime to, TDateTime from) {
  const TProgressionRecord* r = FirstEffectiveFrom(records, from);
  return r && !After(r->Effective, to) && InRange(r->Progression, from, to);
}

bool ChangeEffectiveInRange(const std::vector<TProgressionRecord>& records, TDateTime to, TDateTime from) {
  const TProgressionRecord* r = FirstEffectiveFrom(records, from);
  return r && !After(r->Effective, to);
}

// Unlike the checks above, this one looks at every record. Both of its dates must be in range and
// its increment must be nonzero.
bool IncrementInRange(const std::vector<TProgressionRecord>& records, TDateTime to, TDateTime from) {
  return std::any_of(records.begin(), records.end(), [&](const TProgressionRecord& r) {
    return InRange(r.Effective, from, to) && InRange(r.Progression, from, to) && !r.Increment.IsZero();
  });
}

// Records effective before from are skipped, and the scan stops at the first one effective after
// to. A record is kept only when its progression date is on or after from, up to 10 changes.
std::vector<TProgressionRecord> CollectChanges(const std::vector<TProgressionRecord>& records, TDateTime to,
                                               TDateTime from) {
  constexpr size_t MaxChanges = 10;
  std::vector<TProgressionRecord> changes;
  for (const TProgressionRecord& r : records) {
    if (Before(r.Effective, from)) continue;
    if (After(r.Effective, to)) break;
    if (!Before(r.Progression, from) && changes.size() < MaxChanges) changes.push_back(r);
  }
  return changes;
}

// ---- Over the engine's employee ------------------------------------------------

// The salary changes read for an employee, and what the connection could
// tell of the table then: the passes over one employee read them several
// times within its transaction, and nothing a run does writes them.
struct TProgressionRead {
  // The connection's count of writes to EMP_PROS, found once.
  const platform::db::TConnection* Connection = nullptr;
  const std::uint64_t* WriteCount = nullptr;
  bool Held = false;  // the records below are a read in a transaction
  std::string EmpNo;
  // The connection's change serial when the records were read.
  std::uint64_t Changes = 0;
  // The EMP_PROS write count when the records were read.
  std::uint64_t TableWrites = 0;
  std::vector<TProgressionRecord> Records;
};

// The cache is held only inside a transaction. It is reused when the employee, change serial and
// EMP_PROS write count are all the same. Outside a transaction each call reads the table again. A
// new connection rebinds the write counter and drops the held read.
std::vector<TProgressionRecord> ReadProgression(TTrxEng& e) {
  TBasicPayFields& f = BasicPayFields(e);
  auto& pros = e.Cat().tblEmpPros;
  platform::db::TConnection* c = pros.Connection();
  if (!f.ProgressionRead) f.ProgressionRead = std::make_shared<TProgressionRead>();
  TProgressionRead& last = *f.ProgressionRead;
  if (c && last.Connection != c) {
    last.Connection = c;
    // A pointer to the connection's own counter, so each call sees the current count of writes.
    last.WriteCount = &c->TableWrites("EMP_PROS");
    last.Held = false;
  }
  // Read again unless it is the same transaction's read of the same
  // employee, with no write to the table or unknown change since.
  const bool inTransaction = c && c->InTransaction();
  // With no connection both values are 0 and the write counter is not read.
  const std::uint64_t changes = c ? c->ChangeSerial() : 0, writes = c ? *last.WriteCount : 0;
  if (inTransaction && last.Held && last.EmpNo == e.FEmpNo && last.Changes == changes && last.TableWrites == writes)
    return last.Records;
  std::vector<TProgressionRecord> records;
  // The loop starts at the first row at or after the employee code and ends at the first row of
  // another code, so the rows of one employee are taken to be adjacent.
  pros.FindNearest({Variant(e.FEmpNo)});
  for (; !pros.Eof(); pros.Next()) {
    if (f.ProsEmpCode().AsString() != e.FEmpNo) break;
    TProgressionRecord r;
    r.Id = static_cast<int>(f.ProsId().AsInteger());
    r.Effective = f.ProsEffective().AsDateTime();
    r.Progression = f.ProsProgression().AsDateTime();
    r.OldSalary = f.ProsOld().AsCurrency();
    r.NewSalary = f.ProsNew().AsCurrency();
    r.Increment = f.ProsIncrement().AsCurrency();
    // A null percent stays unset, and the rules read it as 100.
    if (!f.ProsPercent().IsNull()) r.Percent = f.ProsPercent().AsFloat();
    r.SalType = f.ProsSalType().AsString();
    records.push_back(std::move(r));
  }
  // Leaving the transaction sets Held to false, so the next call reads the table again.
  last.Held = inTransaction;
  if (inTransaction) {
    last.EmpNo = e.FEmpNo;
    last.Changes = changes;
    last.TableWrites = writes;
    last.Records = records;
  }
  return records;
}

namespace {

// The end date of a period of the employee's pay group, or 0.
TDateTime PayGroupEnd(TTrxEng& e, const std::string& period) {
  // Returns 0 when the period is missing, which PayGroupEnd's caller uses as "not found".
  TPayGroupPeriod dates;
  return FindPayGroupPeriod(e, e.FPayGroup, period, dates) ? dates.End : 0;
}

bool ChangeInFirstHalf(TTrxEng& e, const std::vector<TProgressionRecord>& records) {
  const TProgressionRecord* r = FirstEffectiveFrom(records, e.FPayGroupStart);
  // True only for a semi-monthly employee whose first change from the period start is effective by
  // the mid date.
  return r && !After(r->Effective, e.FPayGroupMid) && e.FIsSemiMonthly;
}

Currency SalaryAsAt(TTrxEng& e, const std::vector<TProgressionRecord>& records, const std::string& requested) {
  // Daily- and hourly-rated employees on a numbered cycle get the latest new salary, whatever key
  // was asked for.
  if (IsNumberedCycle(e.FCycle) && (e.FIsDaily || e.FIsHourly))
    return records.empty() ? Currency() : records.back().NewSalary;
  TSalaryQuery query{requested, 0, e.FPayGroupStart, e.FEmpNo};
  const std::string& cycle = e.FCycle;
  // Two periods back: for 202405 that is 202403, and the cut-off is the day before its pay-group
  // start. Without that period's dates, it is the day before its calendar start.
  if (requested == "L2MTH") {
    const std::string period = host::PreviousPeriod(host::PreviousPeriod(e.FPeriod));
    TPayGroupPeriod dates;
    query.CutOff = FindPayGroupPeriod(e, e.FPayGroup, period, dates) ? dates.Start - 1 : host::PeriodStart(period) - 1;
  } else if (requested == "LMTH") {
    TPayGroupPeriod dates;
    query.CutOff = FindPayGroupPeriod(e, e.FPayGroup, host::PreviousPeriod(e.FPeriod), dates)
                       ? dates.End
                       : host::PeriodStart(e.FPeriod) - 1;
  } else if (requested == "LAST") {
    // The end of the previous December, or of January of the run year when that is missing. When
    // both are missing the cut-off stays 0.
    query.CutOff = PayGroupEnd(e, std::to_string(e.FYear - 1) + "12");
    if (query.CutOff == 0) query.CutOff = PayGroupEnd(e, std::to_string(e.FYear) + "01");
  } else if (IsOldKey(requested)) {
    query.CutOff = e.FPayGroupEnd;
    // When a semi-monthly employee's change falls in the first half, the old salary is taken as at
    // mid-month with the "OLDN" start rule.
    if ((cycle == "E" || cycle == "S") && ChangeInFirstHalf(e, records)) {
      query.CutOff = e.FPayGroupMid;
      query.Key = "OLDN";
    }
  } else if (requested == "NEW") {
    // Cycle "M" reads the salary as at mid-month, and cycles "E", "S" and "B" as at the period
    // end. Any other cycle keeps a cut-off of 0.
    if (cycle == "M")
      query.CutOff = e.FPayGroupMid;
    else if (cycle == "E" || cycle == "S" || cycle == "B")
      query.CutOff = e.FPayGroupEnd;
  }
  // Only the "NEW" key writes FChangeEffective, which LoadSalaries resets to 0 beforehand.
  return SalaryFromRecords(records, query, e.FChangeEffective);
}

}  // namespace

// Each public overload below reads the records again through ReadProgression, which serves them
// from its cache inside a transaction.
Currency SalaryAsAt(TTrxEng& e, const std::string& key) { return SalaryAsAt(e, ReadProgression(e), key); }

Currency LastNewSalary(TTrxEng& e) {
  const std::vector<TProgressionRecord> records = ReadProgression(e);
  return records.empty() ? Currency() : records.back().NewSalary;
}

void CheckProgressionAge(TTrxEng& e) {
  e.FProgressionStale = ProgressionStaleOf(ReadProgression(e), e.FPayGroupStart, e.FPayGroupEnd);
}

bool ProgressionInRange(TTrxEng& e, TDateTime to, TDateTime from) {
  return ProgressionInRange(ReadProgression(e), to, from);
}
bool ChangeEffectiveInRange(TTrxEng& e, TDateTime to, TDateTime from) {
  return ChangeEffectiveInRange(ReadProgression(e), to, from);
}
bool IncrementInRange(TTrxEng& e, TDateTime to, TDateTime from) {
  return IncrementInRange(ReadProgression(e), to, from);
}
bool ChangeInFirstHalf(TTrxEng& e) { return ChangeInFirstHalf(e, ReadProgression(e)); }

namespace {

double MidMonthPercent(TTrxEng& e) { return BasicPayFields(e).MidMonthPercent().AsFloat(); }

// The increment earned by a monthly-rated employee from a change to the
// period end.
Currency MonthlyIncrement(TTrxEng& e, const TProgressionRecord& change) {
  // FProgressionProrating is true while the days are counted, and the destructor clears it even if
  // an exception is thrown. The default share is inc times u over t: an increment of 300 with 10
  // of 20 days gives 150.
  const TDateTime start = e.FPayGroupStart, end = e.FPayGroupEnd, from = change.Progression;
  const Currency increment = ProgressionAmount(change, change.Increment);
  const double inc = increment.ToDouble();
  struct TProrating {
    TTrxEng& E;
    ~TProrating() { E.FProgressionProrating = false; }
  } prorating{e};
  e.FProgressionProrating = true;
  const double u = CountWorkDays(e, end, from);
  const double t = CountWorkDays(e, end, start);
  double v = t != 0 ? inc * u / t : 0;
  // A change on the first day gives u equal to t, and the whole increment stands. Otherwise the
  // prorate code picks the rule. Codes not listed keep the day ratio.
  if (t != u) {
    const TRateDivisors d = RateDivisors(e);
    const std::string& code = e.FProrateFormula;
    if (code == "0" || code == "3" || code == "4" || code == "7" || code == "8") {
      v = ProrateByFormula(code, u, inc, d, e.FFlatDayDecimals);
    } else if (code == "5" || code == "P") {
      v = t != 0 ? u * inc / t : 0;
    } else if (code == "9") {
      v = ProrateByFormula(code, u, inc, d, e.FFlatDayDecimals);
    } else if (code == "L") {
      v = ProrateByFormula(code, u, inc, d, e.FFlatDayDecimals);
    } else if (code == "A") {
      const double k = CountCalendarDays(e, "A", true, end, from);
      // Calendar days times a daily rate, where the daily rate is the yearly increment over
      // FWorkCodeDays, rounded. Zero days or zero work-code days keep the day ratio.
      if (k > 0 && e.FWorkCodeDays > 0) v = k * host::RoundDecimals(inc * 12 / e.FWorkCodeDays, e.FFlatDayDecimals);
    }
  }
  Currency result = Currency::FromDouble(v);
  // Cycle "M" takes off the share the mid-month percent does not pay: an increment of 300 at 40%
  // takes off 180.
  if (e.FCycle == "M") result -= Currency::FromDouble(inc * (100 - MidMonthPercent(e)) / 100);
  return result;
}

}  // namespace

// For a daily-rated employee, each span is priced at its own rate. The old rate runs from the
// start to the day before the first change, and each new rate runs to the day before the next
// change or the limit. For example, changes on the 11th and 21st split the period into three rate
// spans. For monthly-rated employees, the increments of changes up to the limit are added
// together. The total is rounded.
Currency ProratedIncrement(TTrxEng& e, const std::vector<TProgressionRecord>& changes) {
  const TDateTime start = e.FPayGroupStart;
  // No span runs past the part of the period the cycle pays.
  const TDateTime limit = e.FCycle == "M" ? e.FPayGroupMid : e.FPayGroupEnd;
  Currency total;
  for (size_t i = 0; i < changes.size(); ++i) {
    const TProgressionRecord& change = changes[i];
    const TDateTime from = change.Progression;
    if (e.FIsDaily) {
      // The old rate up to the first change, each new rate up to the next
      // change; no span past the limit.
      TDateTime spanEnd = i + 1 < changes.size() ? changes[i + 1].Progression - 1 : limit;
      if (After(spanEnd, limit)) spanEnd = limit;
      if (i == 0 && After(from, start)) {
        const TDateTime oldEnd = After(from - 1, limit) ? limit : from - 1;
        total += ProgressionAmount(change, change.OldSalary) * CountWorkDays(e, oldEnd, start);
      }
      if (!Before(spanEnd, from))
        total += ProgressionAmount(change, change.NewSalary) * CountWorkDays(e, spanEnd, from);
    } else if (!After(from, limit)) {
      total += MonthlyIncrement(e, change);
    }
  }
  return Round2(total);
}

Currency ProgressionIncrement(TTrxEng& e) {
  // Cycle "M" looks only at changes up to mid-month. The result is also kept in
  // FProgressionIncrement.
  const TDateTime to = e.FCycle == "M" ? e.FPayGroupMid : e.FPayGroupEnd;
  const std::vector<TProgressionRecord> changes = CollectChanges(ReadProgression(e), to, e.FPayGroupStart);
  e.FProgressionIncrement = changes.empty() ? Currency() : ProratedIncrement(e, changes);
  return e.FProgressionIncrement;
}

Currency EndProgressionBasic(TTrxEng& e) {
  // For daily-rated employees, the increment already prices every day of the period, so no old
  // salary is added.
  if (e.FIsDaily) return Round2(ProgressionIncrement(e));
  return SalaryAsAt(e, "OLD") + ProgressionIncrement(e);
}

Currency MidProgressionBasic(TTrxEng& e) {
  if (e.FIsDaily) return Round2(ProgressionIncrement(e));
  const double percent = MidMonthPercent(e);
  // A positive mid-month percent pays that share of the old salary plus the increment. Otherwise
  // the employee's fixed MID_MTH_AMT is paid.
  if (percent > 0) return Round2(SalaryAsAt(e, "OLD").ToDouble() * percent / 100 + ProgressionIncrement(e).ToDouble());
  return BasicPayFields(e).MidMonthAmount().AsCurrency();
}

Currency ProgressionBasic(TTrxEng& e) {
  const TDateTime start = e.FPayGroupStart, mid = e.FPayGroupMid, end = e.FPayGroupEnd;
  const std::vector<TProgressionRecord> records = ReadProgression(e);
  // Cycle "M" uses the progression basic only when a change is effective by mid-month. Any cycle
  // other than "M" or "E", or an "E" period with no change in range, gives 0.
  if (e.FCycle == "M") return ChangeEffectiveInRange(records, mid, start) ? MidProgressionBasic(e) : NormalBasic(e);
  if (e.FCycle != "E" || !ProgressionInRange(records, end, start)) return Currency();
  if (!e.FIsSemiMonthly) return EndProgressionBasic(e);
  // The whole month as if not semi-monthly, less what the mid-month paid.
  Currency basic;
  {
    struct TSemiMonthly {
      TTrxEng& E;
      ~TSemiMonthly() { E.FIsSemiMonthly = true; }
    } restore{e};
    // The full-month basic is computed with the semi-monthly flag off. The guard sets it back to
    // true on the way out, including on an exception.
    e.FIsSemiMonthly = false;
    basic = EndProgressionBasic(e);
  }
  Currency midBasic;
  double midPayDay = 0;
  // The mid-month header's basic is taken off only when such a header is found.
  if (MidMonthHeader(e, midBasic, midPayDay)) basic -= midBasic;
  return basic;
}

Currency ProrateSalary(TTrxEng& e, double days, Currency salary) {
  // Daily salaries are multiplied by days and hourly salaries by hours. Monthly salaries go
  // through the employee's prorate formula.
  if (e.FIsDaily) return salary * days;
  if (e.FIsHourly) return salary * (days * e.FHoursPerDay);
  return Currency::FromDouble(
      ProrateByFormula(e.FProrateFormula, days, salary.ToDouble(), RateDivisors(e), e.FFlatDayDecimals));
}

namespace {

// Hours for an hourly-rated employee; the mid-month header's share taken off.
Currency FinishSplitBasic(TTrxEng& e, Currency basic) {
  // Hourly-rated employees have their pay days turned into hours before the mid-month header's pay
  // days are taken off.
  if (e.FIsHourly) e.FPayDays *= e.FHoursPerDay;
  basic = Round2(basic);
  Currency midBasic;
  double midPayDay = 0;
  if (MidMonthHeader(e, midBasic, midPayDay)) {
    basic -= midBasic;
    e.FPayDays -= midPayDay;
  }
  return basic;
}

}  // namespace

Currency SplitBasicNewJoiner(TTrxEng& e) {
  TTrxEng::TEmployeeFields& emp = e.Employee();
  const TDateTime hired = emp.HIRED_DATE().AsDateTime(), term = emp.TERMINATION_DATE().AsDateTime();
  const TDateTime start = e.FPayGroupStart, end = e.FPayGroupEnd, effective = e.FChangeEffective;
  // There are three cases. A leaver whose termination is on or after the change pays old then new
  // salary. A leaver who goes before the change pays last month's salary throughout. A stayer pays
  // old salary up to the day before the change and new salary to the end. Days run from the hire
  // date.
  const bool leaves = term != 0 && InRange(term, start, end);
  Currency basic;
  if (leaves && !Before(term, effective)) {
    e.FPayDays = CountWorkDays(e, term, hired);
    basic = ProrateSalary(e, CountWorkDays(e, effective - 1, hired), e.FSalaryLastMonth) +
            ProrateSalary(e, CountWorkDays(e, term, effective), e.FSalaryNew);
  } else if (leaves) {
    e.FPayDays = CountWorkDays(e, term, hired);
    basic = ProrateSalary(e, e.FPayDays, e.FSalaryLastMonth);
  } else {
    e.FPayDays = CountWorkDays(e, end, hired);
    basic = ProrateSalary(e, CountWorkDays(e, effective - 1, hired), e.FSalaryLastMonth) +
            ProrateSalary(e, CountWorkDays(e, end, effective), e.FSalaryNew);
  }
  return FinishSplitBasic(e, basic);
}

Currency SplitBasicLeaver(TTrxEng& e) {
  const TDateTime term = e.Employee().TERMINATION_DATE().AsDateTime();
  const TDateTime start = e.FPayGroupStart, effective = e.FChangeEffective;
  Currency basic;
  // Like the joiner case, but counted from the period start. The split happens only when
  // termination is on or after the change date.
  if (!Before(term, effective)) {
    basic = ProrateSalary(e, CountWorkDays(e, effective - 1, start), e.FSalaryLastMonth) +
            ProrateSalary(e, CountWorkDays(e, term, effective), e.FSalaryNew);
    e.FPayDays = CountWorkDays(e, term, start);
  } else {
    e.FPayDays = CountWorkDays(e, term, start);
    basic = ProrateSalary(e, e.FPayDays, e.FSalaryLastMonth);
  }
  return FinishSplitBasic(e, basic);
}

void LoadSalaries(TTrxEng& e) {
  // FChangeEffective is reset so that the "NEW" query can record this employee's change date. The
  // records are read once for all four salaries.
  e.FChangeEffective = 0;
  const std::vector<TProgressionRecord> records = ReadProgression(e);
  // No records log an error and carry on, so every salary below comes out as 0.
  if (records.empty()) e.LogError(e.EmployeeMessage("Salary progression is undefined; the salary is 0."));
  TBasicPayFields& f = BasicPayFields(e);
  // A base code of "R" takes last month's salary and "F" takes the old salary. Any other code
  // gives 0.
  auto base = [&](const std::string& code) {
    if (code == "R") return SalaryAsAt(e, records, "LMTH");
    if (code == "F") return SalaryAsAt(e, records, "OLD");
    return Currency();
  };
  e.FOtBaseSalary = base(e.PayPara1Text(f.Code1));
  e.FRdBaseSalary = base(e.PayPara1Text(f.RdRateLastMonth));
  e.FSalaryLastMonth = SalaryAsAt(e, records, "LMTH");
  // Read last, because "NEW" is the only query that writes FChangeEffective.
  e.FSalaryNew = SalaryAsAt(e, records, "NEW");
}

}  // namespace payrun::engine
