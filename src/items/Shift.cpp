// Shift lines, one per active shift type, at a flat rate per shift, and
// the average shift pay of recent months that enters the GRP.
#include "host/Utilities.h"
#include "items/RateItemSteps.h"
#include "items/RateItemStepsFields.h"
#include "items/RestDayRates.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

void TransferShift(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  catalogue::TPayMod& cat = e.Cat();
  db::TTable& types = cat.tblShfPara;
  db::TTable& lines = cat.tblDtrxSHF;
  Currency total;
  for (types.First(); !types.Eof(); types.Next()) {
    if (f.SfRate().IsNull() || !(f.SfRate().AsFloat() > 0)) continue;
    const std::string type = f.SfStatus().AsString();
    if (lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(type)})) {
      lines.Edit();
    } else {
      lines.Append();
      f.SflPeriod().SetAsString(e.FPeriod);
      f.SflCycle().SetAsString(e.FCycle);
      f.SflEmpCode().SetAsString(e.FEmpNo);
      f.SflStatus().SetAsString(type);
      f.SflNo().SetAsFloat(0);
    }
    f.SflDesc().SetAsString(f.SfDesc().AsString());
    const Currency rate = Currency::FromDouble(f.SfRate().AsFloat());
    f.SflRate().SetAsCurrency(rate);
    if (e.FResetInputs) f.SflNo().SetAsFloat(0);
    const Currency amount = Round2(rate * f.SflNo().AsFloat());
    f.SflAmount().SetAsCurrency(amount);
    total += amount;
    lines.Post();
  }
  e.FShiftAmount = total.ToDouble();
}

Currency AverageShiftAmount(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  // The shift types whose pay is averaged.
  std::vector<std::string> grpTypes;
  db::TTable& types = e.Cat().tblShfPara;
  for (types.First(); !types.Eof(); types.Next())
    if (IsT(f.SfIsGrp().AsString())) grpTypes.push_back(f.SfStatus().AsString());
  auto averaged = [&](const std::string& status) {
    for (const std::string& t : grpTypes)
      if (t == status) return true;
    return false;
  };

  std::vector<Currency> sums;
  const int months = static_cast<int>(e.PayPara1Text(f.SHF_AVG_MTH).empty() ? 0 : f.SHF_AVG_MTH.AsFloatOrZero());
  if (months > 0) {
    // Only six months have a slot; the average is over those.
    const int counted = months > 6 ? 6 : months;
    std::string period = e.FPeriod;
    db::TQuery& q = f.qPeriodShifts;
    for (int i = 0; i < counted; ++i) {
      period = host::PreviousPeriod(period);
      Reopen(q, {{"EMPCODE", e.FEmpNo}, {"PERIOD", period}});
      Currency sum;
      for (; !q.Eof(); q.Next())
        if (averaged(q.FieldByName("SHIFT_STATUS").AsString())) sum += q.FieldByName("SHIFTAMT").AsCurrency();
      q.Close();
      sums.push_back(sum);
    }
  } else {
    Currency sum;
    db::TTable& lines = e.Cat().tblDtrxSHF;
    for (lines.First(); !lines.Eof(); lines.Next())
      if (averaged(f.SflStatus().AsString())) sum += f.SflAmount().AsCurrency();
    sums.push_back(sum);
  }
  const TShiftAverage average = AverageOfShiftSums(sums);
  for (size_t i = 0; i < average.Slots.size(); ++i) e.FGrpShiftSlots[i] = average.Slots[i];
  e.FGrpAverageShift = average.Average;
  return average.Average;
}

}  // namespace payrun::items
