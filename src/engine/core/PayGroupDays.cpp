// The pay group's period and hours, the pay type's hours, the work days of
// the period's halves and the days paid.
#include "engine/core/PayGroupDays.h"

#include <map>
#include <optional>
#include <utility>

#include "engine/core/BasicPayFields.h"
#include "engine/core/DayCounts.h"
#include "engine/core/TrxEng.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Toolkit.h"

namespace payrun::engine {

namespace rtl = platform::rtl;
namespace ui = platform::ui;
using rtl::Variant;

namespace {

// Shows a modal warning box with an OK button and returns. The callers then go on or return early;
// the employee is not stopped.
void Warn(const std::string& text) { ui::Toolkit().MessageBox(text, "", ui::TMsgKind::Warning, ui::TMsgButtons::Ok); }

}  // namespace

// Built on the first call and kept on the engine, so every later call in the run gets the same
// handles. The handles are passed by position, so their order has to follow the members of
// TBasicPayFields.
TBasicPayFields& BasicPayFields(TTrxEng& e) {
  if (!e.FBasicPayFields) {
    catalogue::TPayMod& c = e.Cat();
    auto f = [&](platform::db::TDataSet& d, const char* table, const char* field) -> TFieldHandle& {
      return e.Field(d, table, field);
    };
    e.FBasicPayFields =
        std::make_shared<TBasicPayFields>(TBasicPayFields{f(c.tblEmpPros, "EMP_PROS", "EMP_CODE"),
                                                          f(c.tblEmpPros, "EMP_PROS", "ID"),
                                                          f(c.tblEmpPros, "EMP_PROS", "PAY_EFFECTIVE_DATE"),
                                                          f(c.tblEmpPros, "EMP_PROS", "PROGRESSION_DATE"),
                                                          f(c.tblEmpPros, "EMP_PROS", "OLD_SALARY"),
                                                          f(c.tblEmpPros, "EMP_PROS", "NEW_SALARY"),
                                                          f(c.tblEmpPros, "EMP_PROS", "INCREMENT_AMT"),
                                                          f(c.tblEmpPros, "EMP_PROS", "PERCENT"),
                                                          f(c.tblEmpPros, "EMP_PROS", "SALTYPE"),
                                                          f(c.tblEmpCld, "EMP_CLD", "EMP_NO"),
                                                          f(c.tblEmpCld, "EMP_CLD", "DATE"),
                                                          f(c.tblEmpCld, "EMP_CLD", "WORKCODE"),
                                                          f(c.tblPayGrpPara, "PGRP_TRX", "START_DATE"),
                                                          f(c.tblPayGrpPara, "PGRP_TRX", "END_DATE"),
                                                          f(c.tblPayGrpPara, "PGRP_TRX", "MID_DATE"),
                                                          f(c.TblPGRP_HDR, "PGRP_HDR", "HOURWORK"),
                                                          f(c.tblDHrPara, "PPARA_DR", "DAILY_HOUR"),
                                                          f(c.tblYrCode, "YRCODE", "VALUE"),
                                                          f(c.qryEmp, "EMPLOYEE", "MID_MTH_PERCENT"),
                                                          f(c.qryEmp, "EMPLOYEE", "MID_MTH_AMT"),
                                                          f(c.tblPayPara1, "PAYPARA1", "IS_HIRE_TRMT_PRORATE"),
                                                          f(c.tblPayPara1, "PAYPARA1", "HIRE_TRMT_FLATDAY"),
                                                          f(c.tblPayPara1, "PAYPARA1", "CODE1"),
                                                          f(c.tblPayPara1, "PAYPARA1", "RD_RATE_LMTH_CODE"),
                                                          f(c.tblEmpHtrx, "P_HTRX", "WORKDAY_CALENDAR_DAY"),
                                                          f(c.tblEmpHtrx, "P_HTRX", "WORKDAY_PAY_PERIOD"),
                                                          f(c.tblEmpHtrxT, "P_HTRX", "BASIC"),
                                                          f(c.tblEmpHtrxT, "P_HTRX", "PAYDAY")});
  }
  return *e.FBasicPayFields;
}

// Each (pay group, period) key is looked up once. An empty optional records a lookup that found no
// row, so a missing period is not searched for again.
struct TPayGroupPeriods {
  std::map<std::pair<std::string, std::string>, std::optional<TPayGroupPeriod>> Found;  // (group, period)
};

// try_emplace adds the key only on its first lookup. Only then is tblPayGrpPara positioned and its
// dates read. Later calls for the same pair return the stored dates, or false, without moving the
// dataset.
bool FindPayGroupPeriod(TTrxEng& e, const std::string& payGroup, const std::string& period, TPayGroupPeriod& dates) {
  if (!e.FPayGroupPeriods) e.FPayGroupPeriods = std::make_shared<TPayGroupPeriods>();
  auto [entry, added] = e.FPayGroupPeriods->Found.try_emplace({payGroup, period});
  // A failed FindKey leaves the new entry empty, so this pair answers false for as long as the
  // engine keeps FPayGroupPeriods.
  if (added && e.Cat().tblPayGrpPara.FindKey({Variant(payGroup), Variant(period)})) {
    TBasicPayFields& f = BasicPayFields(e);
    entry->second = TPayGroupPeriod{f.GroupStart().AsDateTime(), f.GroupMid().AsDateTime(), f.GroupEnd().AsDateTime()};
  }
  if (!entry->second) return false;
  dates = *entry->second;
  return true;
}

// FPayGroup is set even when the period is missing. In that case the start, mid and end dates are
// left as they were, and LoadWorkDays then finds a zero start or end.
void LoadPayGroupDates(TTrxEng& e) {
  const std::string payGroup = e.Employee().PAY_GROUP().AsString();
  e.FPayGroup = payGroup;
  TPayGroupPeriod dates;
  if (!FindPayGroupPeriod(e, payGroup, e.FPeriod, dates)) {
    Warn("Warning, Pay Group " + payGroup + " is not defined.");
    return;
  }
  // A zero mid date throws instead of warning, and none of the three dates is written for the
  // employee.
  if (dates.Mid == 0)
    throw rtl::EPayrunError(e.EmployeeMessage("Pay Group " + payGroup + " has no mid date for period " + e.FPeriod +
                                              "; the employee was not calculated."));
  e.FPayGroupStart = dates.Start;
  e.FPayGroupMid = dates.Mid;
  e.FPayGroupEnd = dates.End;
}

// The key is the pay group and the run year. On a miss FPayGroupHours keeps its earlier value.
void LoadPayGroupHours(TTrxEng& e) {
  const std::string payGroup = e.Employee().PAY_GROUP().AsString();
  if (!e.Cat().TblPGRP_HDR.FindKey({Variant(payGroup), Variant(e.FYear)})) {
    Warn("Warning, Pay Group " + payGroup + " is not defined.");
    return;
  }
  e.FPayGroupHours = BasicPayFields(e).GroupHours().AsFloat();
}

// The flags are cleared first so that nothing carries over from the previous employee. The
// daily-hours row is keyed by the first four characters of the period and the pay type. On a miss
// FHoursPerDay keeps its earlier value.
void LoadPayTypeHours(TTrxEng& e) {
  TTrxEng::TEmployeeFields& emp = e.Employee();
  e.FIsMonthly = e.FIsDaily = e.FIsHourly = false;
  e.FOtAdjustState = 0;
  e.FProgressionProrating = false;
  e.FIsSemiMonthly = emp.IS_SEMI_MTH().AsString() == "T";
  e.FPayType = emp.PAY_TYPE().AsString();
  if (e.Cat().tblDHrPara.FindKey({Variant(e.FPeriod.substr(0, 4)), Variant(e.FPayType)}))
    e.FHoursPerDay = BasicPayFields(e).DailyHour().AsFloat();
  else
    Warn("Employee# " + e.FEmpNo + " PayType: " + e.FPayType + " Hour is not found.");
  // Only the first letter decides the pay type. For example, "H…" is hourly and "D…" is daily.
  // Anything else, including an empty pay type (read as ' '), is monthly.
  const char first = e.FPayType.empty() ? ' ' : e.FPayType[0];
  e.FIsHourly = first == 'H';
  e.FIsDaily = first == 'D';
  e.FIsMonthly = !e.FIsHourly && !e.FIsDaily;
}

// The NPL days, absent days and pay days are reset for the employee. FMonthDays needs a
// six-character period: "202402" gives 29 days, and any other length gives 0.
void LoadWorkDays(TTrxEng& e) {
  TTrxEng::TEmployeeFields& emp = e.Employee();
  e.FNplDays = e.FAbsentDays = Currency();
  e.FPayDays = 0;
  e.FHoursPerYear = emp.HRS_WORK_PERYEAR().AsFloat();
  e.FDaysPerWeek = emp.DAY_WORK_PERWEEK().AsFloat();
  e.FMonthDays = Currency::FromInt(
      e.FPeriod.size() == 6 ? rtl::DaysInMonth(host::PeriodYear(e.FPeriod), host::PeriodMonth(e.FPeriod)) : 0);
  // The work-code row is keyed by the run year as text and the employee's IS_CP22A_OLD value. On a
  // miss FWorkCodeDays keeps its earlier value.
  if (e.Cat().tblYrCode.FindKey({Variant(std::to_string(e.FYear)), Variant(emp.IS_CP22A_OLD().AsString())}))
    e.FWorkCodeDays = BasicPayFields(e).WorkCodeValue().AsFloat();

  const TDateTime start = e.FPayGroupStart, mid = e.FPayGroupMid, end = e.FPayGroupEnd;
  // Set before the early return, so the previous period is known even when the pay group has no
  // dates.
  e.FPrevPeriod = host::PreviousPeriod(e.FPeriod);
  // Without the pay group's period (the warning has been shown) there are
  // no days to count.
  if (start == 0 || end == 0) return;
  // CountWorkDays takes the later date first. For a period from the 1st to the 31st with mid on
  // the 15th, the first half is the 1st to the 15th and the second half is the 16th to the 31st.
  if (start != mid) {
    e.FFirstHalfWorkDays = CountWorkDays(e, mid, start);
    e.FSecondHalfWorkDays = CountWorkDays(e, end, mid + 1);
  } else {
    // A pay group without a mid split: the whole period is the second half.
    e.FFirstHalfWorkDays = 0;
    e.FSecondHalfWorkDays = CountWorkDays(e, end, start);
    // With no split, cycle "M" takes the period end as its mid date, and cycle "E" is paid as a
    // whole month rather than a half.
    if (e.FCycle == "M") e.FPayGroupMid = end;
    if (e.FCycle == "E") e.FIsSemiMonthly = false;
  }

  // The previous period is counted quietly. Without its dates, its work days are taken to equal
  // this period's two halves.
  TPayGroupPeriod previous;
  if (FindPayGroupPeriod(e, emp.PAY_GROUP().AsString(), e.FPrevPeriod, previous))
    e.FPrevPeriodWorkDays = CountWorkDays(e, previous.End, previous.Start, /*quiet=*/true);
  else
    e.FPrevPeriodWorkDays = e.FFirstHalfWorkDays + e.FSecondHalfWorkDays;

  // The calendar and work days written to the header are the period's, not
  // those of the last span counted (the previous period's).
  e.FCalendarWorkDays = CalendarCount(e, "5", e.FPayGroupEnd, start).value_or(0);
  e.FPeriodWorkDays = CalendarCount(e, "", e.FPayGroupEnd, start).value_or(0);
}

// The unit is the pay type's hours per day for hourly-rated employees and 1 otherwise. Cycle "M"
// pays the first half. Cycles "E" and "S" pay the second half when semi-monthly and both halves
// otherwise. Any other cycle gives 0. For example, hourly at 8 hours, cycle "E", semi-monthly,
// with 11 second-half days gives 88.
double PayDays(TTrxEng& e) {
  const double hours = e.FIsHourly ? e.FHoursPerDay : 1.0;
  double days = 0;
  if (e.FCycle == "M")
    days = e.FFirstHalfWorkDays * hours;
  else if (e.FCycle == "E" || e.FCycle == "S")
    days = (e.FIsSemiMonthly ? e.FSecondHalfWorkDays : e.FFirstHalfWorkDays + e.FSecondHalfWorkDays) * hours;
  e.FPayDays = days;
  return days;
}

}  // namespace payrun::engine
