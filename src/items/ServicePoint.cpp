#include "items/ServicePoint.h"

#include "engine/core/TrxEng.h"
#include "host/Utilities.h"
#include "items/RecurringData.h"
#include "platform/db/Field.h"

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

namespace {

double Round2(double value) { return host::RoundDecimals(value, 2); }

}  // namespace

bool ServicePaidInCycle(const TServicePoints& s, const std::string& cycle) {
  if (s.Code.empty()) return false;
  if (s.Period == "B") return cycle == "M" || cycle == "E";
  return s.Period == cycle;
}

bool ServicePaidMidMonth(const TServicePoints& s) { return s.Period == "B" || s.Period == "M"; }

Currency ServicePointAmount(const TServicePoints& s, const std::string& cycle) {
  double amount = Round2(s.Points * s.PointAmount.ToDouble());
  if (s.Period == "B") {
    const double share = Round2(amount * s.Percent / 100);
    if (cycle == "M")
      amount = share;
    else if (cycle == "E")
      amount = amount - share;
  }
  return Currency::FromDouble(Round2(amount));
}

TServicePoints CheckedServicePoints(TServicePoints s, std::string& problem) {
  problem.clear();
  if (s.Points < 0) {
    problem = "Service points of " + s.Code + " are negative; no service-point allowance is paid.";
    s.Points = 0;
  }
  if (s.Period == "B" && (s.Percent < 0 || s.Percent > 100)) {
    if (!problem.empty()) problem += " ";
    problem += "Service-point percentage of " + s.Code + " is outside 0 to 100.";
    s.Percent = s.Percent < 0 ? 0 : 100;
  }
  return s;
}

TServicePoints EmployeeServicePoints(engine::TTrxEng& e, TRecurringData& data) {
  TServicePoints s;
  s.Code = data.ServiceCode.AsStringOrEmpty();
  s.Points = data.ServicePoint.AsFloatOrZero();
  s.PointAmount = data.PointAmt.AsCurrencyOrZero();
  s.Period = data.SvsPeriod.AsStringOrEmpty();
  s.Percent = data.SvsPercent.AsFloatOrZero();
  std::string problem;
  s = CheckedServicePoints(s, problem);
  if (!problem.empty()) e.LogError(e.EmployeeMessage(problem));
  return s;
}

void ServicePointLine(engine::TTrxEng& e, TRecurringData& data) {
  const TServicePoints s = EmployeeServicePoints(e, data);
  if (!ServicePaidInCycle(s, e.FCycle)) return;
  db::TTable& lines = data.Lines();
  if (lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(s.Code)})) {
    lines.Edit();
  } else {
    lines.Append();
    lines.FieldByName("EMPCODE").SetAsString(e.FEmpNo);
    lines.FieldByName("PERIOD").SetAsString(e.FPeriod);
    lines.FieldByName("CYCLE").SetAsString(e.FCycle);
    lines.FieldByName("ALLW_DED_CODE").SetAsString(s.Code);
    lines.FieldByName("NO").SetAsInteger(0);
  }
  lines.FieldByName("AMOUNT").SetAsCurrency(ServicePointAmount(s, e.FCycle));
  lines.Post();
}

}  // namespace payrun::items
