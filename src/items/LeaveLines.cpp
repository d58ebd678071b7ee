// Leave lines of "%" (ordinary rate) and "&" (gross rate) allowance codes:
// each allowance line has its leave line, linked by the text of its NO.
#include <set>

#include "engine/core/Progression.h"
#include "host/Utilities.h"
#include "items/GrpRates.h"
#include "items/RateItemSteps.h"
#include "items/RateItemStepsFields.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

namespace {

// The salary a leave line of type `t` is valued at: "P" two months back,
// "L" last month, else the current salary.
double SalaryOfType(TTrxEng& e, const std::string& t) {
  if (t == "P") return engine::SalaryAsAt(e, "L2MTH").ToDouble();
  if (t == "L") return engine::SalaryAsAt(e, "LMTH").ToDouble();
  return e.FSalaryNew.ToDouble();
}

// Positions the leave lines on the line of the allowance line `no`: its
// own, else one that belongs to no allowance line of the code, else a new
// one. The lines are those of the range on the employee's code.
void PositionLeaveLine(TTrxEng& e, engine::TRateItemFields& f, const std::string& code, const std::string& no) {
  db::TTable& leave = e.Cat().tblDtrxLV;
  for (leave.First(); !leave.Eof(); leave.Next())
    if (f.LvAwNo().AsString() == no) return leave.Edit();

  // The NOs of the code's allowance lines: a leave line linked to one of
  // them belongs to that line.
  std::set<std::string> linked;
  db::TQuery& q = f.qCodeLineNos;
  Reopen(q, {{"PERIOD", e.FPeriod}, {"CYCLE", e.FCycle}, {"EMPCODE", e.FEmpNo}, {"CODE", code}});
  for (; !q.Eof(); q.Next()) linked.insert(q.FieldByName("NO").AsString());
  q.Close();
  for (leave.First(); !leave.Eof(); leave.Next()) {
    const std::string owner = f.LvAwNo().AsString();
    if (owner.empty() || !linked.count(owner)) return leave.Edit();
  }
  leave.Append();
  f.LvPeriod().SetAsString(e.FPeriod);
  f.LvCycle().SetAsString(e.FCycle);
  f.LvEmpCode().SetAsString(e.FEmpNo);
  f.LvCode().SetAsString(code);
}

double OrdinaryHourlyRate(TTrxEng& e, int decimals) {
  const double s = e.FSalaryNew.ToDouble(), h = e.FHoursPerYear, d = e.FHoursPerDay;
  if (e.FIsMonthly) return h == 0 ? 0 : host::RoundDecimals(s * e.FMonthsSalary / h, decimals);
  if (e.FIsDaily) return d == 0 ? 0 : host::RoundDecimals(s / d, decimals);
  return s;
}

double GrossHourlyRate(TTrxEng& e, const std::string& t, double dailyRate, int decimals) {
  const double n = e.FMonthsSalary, h = e.FHoursPerYear, d = e.FHoursPerDay;
  const double grp = e.FGrpBaseAllowances.ToDouble();
  if (e.FIsMonthly) {
    if (h == 0) return 0;
    if (e.FFormulaRateHourNpl && !e.FPayType.empty() && e.FPayType[0] == 'S')
      return d == 0 ? 0 : host::RoundDecimals(dailyRate / d, decimals);
    return host::RoundDecimals((SalaryOfType(e, t) + grp) * n / h, decimals);
  }
  if (e.FIsDaily) {
    double rate = 0;
    if (h != 0 && d != 0)
      rate = t == "P" || t == "L" ? SalaryOfType(e, t) / d : e.FSalaryNew.ToDouble() / d + grp * n / h;
    else if (h != 0)
      rate = grp * n / h;
    else if (d != 0)
      rate = e.FSalaryNew.ToDouble() / d;
    return host::RoundDecimals(rate, decimals);
  }
  return SalaryOfType(e, t);
}

}  // namespace

Currency PriceLeaveLine(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  const std::string code = f.AwCode().AsString();
  const std::string no = f.AwNo().AsString();
  const int decimals = GrpDecimals(e, true);
  std::string g = "0";
  if (e.Cat().qryAllwCode.Active() && e.Cat().qryAllwCode.Locate("ALLOW_CODE", {Variant(code)}))
    g = f.CodeGrossRatePay().AsString();

  // The employee's leave lines of the code, on a range of the key: the
  // range is given up however pricing ends.
  db::TTable& leave = e.Cat().tblDtrxLV;
  struct TRange {
    db::TTable& T;
    ~TRange() {
      try {
        if (T.State() == db::TDataSetState::Edit || T.State() == db::TDataSetState::Insert) T.Cancel();
        T.CancelRange();
      } catch (...) {
        // The error that ends the pricing is the one to report.
      }
    }
  } range{leave};
  const std::vector<Variant> key = {Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(code)};
  leave.SetRange(key, key);
  PositionLeaveLine(e, f, code, no);
  f.LvAwNo().SetAsString(no);

  const std::string t = f.LvType().AsString();
  const bool gross = !code.empty() && code[0] == '&';
  const double dailyRate = LeaveDailyRateOf(e, gross ? "GRP" : "", t, g, decimals);
  const double hourlyRate = gross ? GrossHourlyRate(e, t, dailyRate, decimals) : OrdinaryHourlyRate(e, decimals);
  const double dailyAmount = host::RoundDecimals(f.LvDay().AsFloat() * dailyRate, decimals);
  const double hourlyAmount = host::RoundDecimals(f.LvHour().AsFloat() * hourlyRate, decimals);
  f.LvDailyRate().SetAsCurrency(Currency::FromDouble(dailyRate));
  f.LvHourlyRate().SetAsCurrency(Currency::FromDouble(hourlyRate));
  f.LvDailyAmt().SetAsCurrency(Currency::FromDouble(dailyAmount));
  f.LvHourlyAmt().SetAsCurrency(Currency::FromDouble(hourlyAmount));
  const Currency amount = Currency::FromDouble(dailyAmount + hourlyAmount);
  f.LvAmount().SetAsCurrency(amount);
  leave.Post();
  return amount;
}

}  // namespace payrun::items
