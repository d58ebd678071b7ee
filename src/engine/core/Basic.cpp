// The basic pay of a period: the ordinary basic, the proration of joiners
// and leavers, the semi-monthly shares, and the choice among them.
#include "engine/core/Basic.h"

#include "engine/core/BasicPayFields.h"
#include "engine/core/DayCounts.h"
#include "engine/core/PayGroupDays.h"
#include "engine/core/Progression.h"
#include "engine/core/Rates.h"
#include "engine/core/TrxEng.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::engine {

namespace db = platform::db;
namespace rtl = platform::rtl;
using rtl::Variant;

namespace {

Currency Round2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }

bool After(TDateTime a, TDateTime b) { return rtl::CompareDate(a, b) > 0; }
bool Before(TDateTime a, TDateTime b) { return rtl::CompareDate(a, b) < 0; }
// A set date within [from, to].
bool Within(TDateTime d, TDateTime from, TDateTime to) { return d != 0 && !Before(d, from) && !After(d, to); }

bool IsNumberedCycle(const std::string& cycle) { return cycle.size() == 1 && cycle[0] >= '1' && cycle[0] <= '6'; }

TDateTime Hired(TTrxEng& e) { return e.Employee().HIRED_DATE().AsDateTime(); }
TDateTime Terminated(TTrxEng& e) { return e.Employee().TERMINATION_DATE().AsDateTime(); }
double MidPercent(TTrxEng& e) { return BasicPayFields(e).MidMonthPercent().AsFloat(); }
Currency MidAmount(TTrxEng& e) { return BasicPayFields(e).MidMonthAmount().AsCurrency(); }
bool Prorates(TTrxEng& e) { return e.PayPara1Text(BasicPayFields(e).HireTerminateProrate) == "T"; }
bool FlatDay(TTrxEng& e) { return e.PayPara1Text(BasicPayFields(e).FlatDay) == "1"; }

// The monthly salary's pay for FPayDays days by the proration code.
Currency ProrateByCode(TTrxEng& e, double days) {
  return Currency::FromDouble(
      ProrateByFormula(e.FProrateFormula, days, e.FSalaryNew.ToDouble(), RateDivisors(e), e.FFlatDayDecimals));
}

}  // namespace

bool MidMonthHeader(TTrxEng& e, Currency& basic, double& payDay) {
  db::TTable& headers = e.Cat().tblEmpHtrxT;
  if (headers.State() != db::TDataSetState::Browse) return false;
  if (!headers.FindKey({Variant(e.FPeriod), Variant("M"), Variant(e.FEmpNo)})) return false;
  TBasicPayFields& f = BasicPayFields(e);
  basic = f.OtherBasic().AsCurrency();
  payDay = f.OtherPayDay().AsFloat();
  return true;
}

Currency NormalBasic(TTrxEng& e) {
  const Currency salary = e.FSalaryNew;
  const double first = e.FFirstHalfWorkDays, second = e.FSecondHalfWorkDays;
  const double hours = e.FIsHourly ? e.FHoursPerDay : 1.0;
  if (e.FCycle == "M") {
    if (e.FIsDaily || e.FIsHourly) return salary * (hours * first);
    const double percent = MidPercent(e);
    return percent > 0 ? salary * (percent / 100) : MidAmount(e);
  }
  if (e.FCycle == "E" || e.FCycle == "S") {
    if (e.FIsDaily || e.FIsHourly) return salary * (hours * (e.FIsSemiMonthly ? second : first + second));
    if (!e.FIsSemiMonthly) return salary;
    const double percent = MidPercent(e);
    if (percent > 0) {
      Currency midBasic;
      double midPayDay = 0;
      if (MidMonthHeader(e, midBasic, midPayDay)) return salary - midBasic;
      return Currency::FromDouble((100 - percent) * salary.ToDouble() / 100);
    }
    return salary - MidAmount(e);
  }
  return Currency();
}

bool HiredInPeriod(TTrxEng& e) {
  const TDateTime hired = Hired(e);
  return hired != 0 && After(hired, e.FPayGroupStart) && !After(hired, e.FPayGroupEnd);
}

bool TerminatedInPeriod(TTrxEng& e) {
  const TDateTime start = e.FPayGroupStart, mid = e.FPayGroupMid, end = e.FPayGroupEnd;
  const TDateTime term = Terminated(e), hired = Hired(e);
  const double first = e.FFirstHalfWorkDays, second = e.FSecondHalfWorkDays;
  if (e.FCycle == "M") {
    if (Within(term, start, mid)) return true;
    if (After(hired, start) && !After(hired, mid)) return CountWorkDays(e, term, hired) != first;
    return false;
  }
  if (e.FCycle == "E" && e.FIsSemiMonthly) {
    if (term != 0 && !Before(term, mid) && Before(term, end)) return CountWorkDays(e, term, mid + 1) != second;
    if (hired != 0 && !Before(hired, mid) && term != 0 && !After(term, end))
      return CountWorkDays(e, term, hired) != second;
    return false;
  }
  if (e.FCycle == "E" || e.FCycle == "S") {
    if (term != 0 && !Before(term, start) && Before(term, end)) return CountWorkDays(e, term, start) != first + second;
    if (After(hired, start) && term != 0 && rtl::SameDate(term, end))
      return CountWorkDays(e, end, hired) != first + second;
    return false;
  }
  return false;
}

Currency NewHireBasic(TTrxEng& e) {
  const TDateTime start = e.FPayGroupStart, mid = e.FPayGroupMid, end = e.FPayGroupEnd, hired = Hired(e);
  Currency basic;
  if (e.FIsSemiMonthly && e.FCycle == "M") {
    if (!Before(hired, start) && !After(hired, mid)) basic = ProrateBasic(e, "SM", mid, hired);
  } else if (e.FIsSemiMonthly && e.FCycle == "E") {
    if (!Before(hired, start) && !After(hired, mid)) {
      basic = ProrateBasic(e, "SE", end, mid + 1);
    } else if (Before(hired, start) || After(hired, end)) {
      basic = NormalBasic(e);
      PayDays(e);
    } else {
      basic = ProrateBasic(e, "ME", end, hired);
    }
  } else if (e.FCycle == "E") {
    if (Within(hired, start, end)) basic = ProrateBasic(e, After(hired, start) ? "" : "SE", end, hired);
  }
  return Round2(basic);
}

Currency TerminationBasic(TTrxEng& e) {
  const TDateTime start = e.FPayGroupStart, mid = e.FPayGroupMid, end = e.FPayGroupEnd;
  const TDateTime term = Terminated(e), hired = Hired(e);
  auto from = [&](TDateTime first, TDateTime last) { return Within(hired, first, last) ? hired : first; };
  Currency basic;
  if (e.FCycle == "M") {
    basic = Within(term, start, mid) ? ProrateBasic(e, "X", term, from(start, mid))
                                     : ProrateBasic(e, "SM", mid, from(start, mid));
  } else if (e.FCycle == "E" && e.FIsSemiMonthly) {
    if (Within(term, mid, end)) basic = ProrateBasic(e, "ME", term, Within(hired, mid, end) ? hired : mid + 1);
  } else if (e.FCycle == "E") {
    basic = ProrateBasic(e, "SE", term, from(start, end));
  }
  return Round2(basic);
}

bool SemiMonthlyProration(TTrxEng& e, Currency& amount) {
  const TDateTime start = e.FPayGroupStart, mid = e.FPayGroupMid, end = e.FPayGroupEnd;
  const TDateTime term = Terminated(e), hired = Hired(e);
  const double first = e.FFirstHalfWorkDays, second = e.FSecondHalfWorkDays;
  if (e.FCycle == "M" && Within(term, start, mid)) return false;
  if (e.FPayType.empty() || e.FPayType[0] != 'S') return false;
  if (e.FIsSemiMonthly && e.FCycle == "M" && e.FPayDays != first) {
    const double percent = MidPercent(e);
    if (percent != 0)
      amount = e.FSalaryNew > Currency() ? e.FSalaryNew * (percent / 100) : Currency();
    else
      amount = MidAmount(e);
    if ((first != 0 || second != 0) && first + second > 0) amount = amount * (e.FPayDays * 2 / (first + second));
    return true;
  }
  if (!e.FIsSemiMonthly || e.FCycle != "E") return false;
  const TDateTime from = After(hired, start) ? hired : start;
  const TDateTime to = Within(term, start, end) ? term : end;
  if (FlatDay(e)) {
    amount = Currency::FromDouble(ProrateRateByPayType(e) * CountWorkDays(e, to, from));
  } else {
    e.FPayDays = CountWorkDays(e, to, from);
    amount = ProrateByCode(e, e.FPayDays);
  }
  if (amount > e.FSalaryNew) amount = e.FSalaryNew;
  Currency midBasic;
  double midPayDay = 0;
  if (MidMonthHeader(e, midBasic, midPayDay)) {
    amount -= midBasic;
    e.FPayDays -= midPayDay;
  }
  return true;
}

Currency ProrateBasic(TTrxEng& e, const std::string& mode, TDateTime to, TDateTime from) {
  e.FPayDays = CountWorkDays(e, to, from);
  // Without proration a joiner or leaver is paid the full basic for the
  // days counted.
  if (!Prorates(e)) return NormalBasic(e);
  const double first = e.FFirstHalfWorkDays, second = e.FSecondHalfWorkDays;
  if ((mode == "SE" && first + second == e.FPayDays) || (mode == "SM" && first == e.FPayDays) ||
      (mode == "ME" && second == e.FPayDays && !After(Hired(e), e.FPayGroupMid))) {
    const Currency basic = NormalBasic(e);
    PayDays(e);
    return basic;
  }
  Currency basic;
  if (Currency share; SemiMonthlyProration(e, share))
    basic = Round2(share);
  else if (e.FIsDaily || e.FIsHourly || FlatDay(e))
    basic = Currency::FromDouble(ProrateRateByPayType(e) * e.FPayDays);
  else
    basic = ProrateByCode(e, e.FPayDays);
  if (e.FIsHourly) e.FPayDays *= e.FHoursPerDay;
  if (e.FIsMonthly && basic > e.FSalaryNew) basic = e.FSalaryNew;
  return basic;
}

Currency ComputeBasic(TTrxEng& e, Currency& slot, bool keep, const std::string& mode) {
  TTrxEng::THeaderFields& h = e.Header();
  const TDateTime start = e.FPayGroupStart, end = e.FPayGroupEnd;
  auto writePayDay = [&] { h.PAYDAY().SetAsFloat(e.FPayDays); };
  Currency basic;
  bool ordinary = false;
  if (IsNumberedCycle(e.FCycle) && mode.empty()) {
    e.FPayDays = 0;
  } else if (mode != "TIMECLK" && e.FCycle == "M" && rtl::SameDate(end, e.FPayGroupMid)) {
    writePayDay();
  } else if (mode == "TIMECLK" && (e.FIsDaily || e.FIsHourly)) {
    basic = e.FSalaryNew * h.PAYDAY().AsFloat();
  } else {
    const std::vector<TProgressionRecord> records = ReadProgression(e);
    const bool hired = HiredInPeriod(e);
    const bool raised = e.FCycle == "E" && IncrementInRange(records, end, start);
    if (raised && hired) {
      basic = SplitBasicNewJoiner(e);
      writePayDay();
    } else if (raised && TerminatedInPeriod(e)) {
      basic = SplitBasicLeaver(e);
      writePayDay();
    } else if (TerminatedInPeriod(e)) {
      basic = TerminationBasic(e);
      writePayDay();
    } else if (hired) {
      basic = NewHireBasic(e);
      writePayDay();
    } else if (!e.FIsHourly && ProgressionInRange(records, end, start)) {
      basic = ProgressionBasic(e);
      PayDays(e);
      writePayDay();
    } else {
      basic = NormalBasic(e);
      PayDays(e);
      ordinary = true;
    }
  }
  if (!ordinary || !keep) slot = basic;
  TBasicPayFields& f = BasicPayFields(e);
  f.CalendarWorkDays().SetAsFloat(e.FCalendarWorkDays);
  f.PeriodWorkDays().SetAsFloat(e.FPeriodWorkDays);
  return basic;
}

}  // namespace payrun::engine
