#include "items/NegativeNett.h"

#include "engine/core/TrxEng.h"
#include "host/Utilities.h"
#include "items/RecurringData.h"
#include "platform/db/Field.h"

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

namespace {

Currency Round2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }
Currency PositivePart(Currency value) { return value > Currency() ? value : Currency(); }
Currency NegativePart(Currency value) { return value < Currency() ? value : Currency(); }

}  // namespace

TCarryChange CarryChangeOf(Currency nett, Currency lineAmount) {
  TCarryChange change;
  change.NewLineAmount = Round2(lineAmount - nett);
  change.AllowanceChange = PositivePart(change.NewLineAmount) - PositivePart(lineAmount);
  change.DeductionChange = NegativePart(change.NewLineAmount) - NegativePart(lineAmount);
  return change;
}

void NextMonth(int year, int month, int& nextYear, int& nextMonth) {
  nextYear = month >= 12 ? year + 1 : year;
  nextMonth = month >= 12 ? 1 : month + 1;
}

namespace {

// The employee's "ADJU" records for one month of the cycle's flag, first
// positioned; false when there is none.
bool FindMonthRecord(TTrxEng& e, db::TTable& records, int year, int month, const std::string& flag) {
  records.SetRange({Variant(e.FEmpNo), Variant("ADJU"), Variant(month), Variant(year)},
                   {Variant(e.FEmpNo), Variant("ADJU"), Variant(month), Variant(year)});
  for (records.First(); !records.Eof(); records.Next()) {
    if (records.FieldByName("END_MTH").AsInteger() == month && records.FieldByName("END_YEAR").AsInteger() == year &&
        records.FieldByName("IS_PAY_MONTHLY").AsString() == flag)
      return true;
  }
  return false;
}

}  // namespace

void CarryNegativeNett(engine::TTrxEng& e, TRecurringData& data) {
  if (e.PayPara1Text(data.Audit) != "T") return;
  if (e.FCycle == "S" || e.FCycle == "B") return;
  // Each cycle carries under its own due flag; a cycle without standing
  // records ("C", "D", "X") carries nothing.
  const std::string flag = CycleRecordFlag(e.FCycle);
  if (flag.empty()) return;

  int year = 0, month = 0;
  NextMonth(host::PeriodYear(e.FPeriod), host::PeriodMonth(e.FPeriod), year, month);
  db::TTable& lines = data.Lines();
  db::TTable& records = data.Records();
  const Currency nett = data.NettWage().AsCurrency();
  const bool hasLine = lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant("ADJU")});

  if (nett >= Currency()) {
    if (hasLine && lines.FieldByName("AMOUNT").AsCurrency() > Currency()) {
      records.CancelRange();
      return;
    }
    // Nothing to carry: next month's carry of this cycle goes.
    while (FindMonthRecord(e, records, year, month, flag)) records.Delete();
    records.CancelRange();
    return;
  }

  // The line takes up the shortfall; what it held before leaves the totals.
  const Currency before = hasLine ? lines.FieldByName("AMOUNT").AsCurrency() : Currency();
  const TCarryChange change = CarryChangeOf(nett, before);
  if (hasLine) {
    lines.Edit();
  } else {
    lines.Append();
    lines.FieldByName("NO").SetAsInteger(0);
  }
  lines.FieldByName("EMPCODE").SetAsString(e.FEmpNo);
  lines.FieldByName("PERIOD").SetAsString(e.FPeriod);
  lines.FieldByName("CYCLE").SetAsString(e.FCycle);
  lines.FieldByName("ALLW_DED_CODE").SetAsString("ADJU");
  lines.FieldByName("AMOUNT").SetAsCurrency(change.NewLineAmount);
  lines.Post();

  // Next month deducts it again.
  if (FindMonthRecord(e, records, year, month, flag)) {
    records.Edit();
  } else {
    const std::int64_t id = data.MaxRecordId() + 1;
    records.CancelRange();
    records.Append();
    records.FieldByName("ID").SetAsInteger(id);
    records.FieldByName("EMP_NO").SetAsString(e.FEmpNo);
    records.FieldByName("ALLOW_CODE").SetAsString("ADJU");
    records.FieldByName("START_MTH").SetAsInteger(month);
    records.FieldByName("START_YEAR").SetAsInteger(year);
    records.FieldByName("END_MTH").SetAsInteger(month);
    records.FieldByName("END_YEAR").SetAsInteger(year);
    records.FieldByName("IS_PAY_MONTHLY").SetAsString(flag);
  }
  records.FieldByName("AMT").SetAsCurrency(nett);
  records.FieldByName("TAMT").SetAsCurrency(nett);
  records.FieldByName("NO_INSTALMENT").SetAsFloat(1);
  records.Post();
  records.CancelRange();

  // The header moves by the change of the line; the nett is then nil.
  data.TotalAllowance().SetAsCurrency(Round2(data.TotalAllowance().AsCurrency() + change.AllowanceChange));
  data.TotalDeduction().SetAsCurrency(Round2(data.TotalDeduction().AsCurrency() + change.DeductionChange));
  data.GrossWage().SetAsCurrency(Round2(data.GrossWage().AsCurrency() + change.AllowanceChange));
  data.NettWage().SetAsCurrency(Currency());
  e.FTotalAllowance += change.AllowanceChange.ToDouble();
  e.FTotalDeduction += change.DeductionChange.ToDouble();
  e.FGross += change.AllowanceChange;
}

}  // namespace payrun::items
