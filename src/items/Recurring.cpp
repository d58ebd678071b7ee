#include "items/Recurring.h"

#include <memory>
#include <set>

#include "engine/core/TrxEng.h"
#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "items/NegativeNett.h"
#include "items/Prorated.h"
#include "items/RecurringData.h"
#include "items/ServicePoint.h"
#include "platform/db/Field.h"

namespace payrun::items {

namespace db = platform::db;
namespace rtl = platform::rtl;
using platform::rtl::Variant;

namespace {

Currency Round2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }

// The last day of the period: the pay group's end date, else the month's.
TDateTime PeriodEndOf(TTrxEng& e) { return e.FPayGroupEnd != 0 ? e.FPayGroupEnd : host::PeriodEnd(e.FPeriod); }

}  // namespace

bool RecordDue(TTrxEng& e, const TRecurringRecord& r) {
  return RecordDueInCycle(r.Term, r.PayFlag, e.FCycle, host::PeriodYear(e.FPeriod), host::PeriodMonth(e.FPeriod),
                          PeriodEndOf(e));
}

bool RecordInForceNow(TTrxEng& e, const TRecurringRecord& r) {
  return RecordInForce(r.Term, host::PeriodYear(e.FPeriod), host::PeriodMonth(e.FPeriod), PeriodEndOf(e));
}

std::vector<TRecurringRecord> RecordsWithUsableIds(const std::vector<TRecurringRecord>& records,
                                                   std::vector<std::string>& problems) {
  std::vector<TRecurringRecord> usable;
  std::set<std::int64_t> seen;
  for (const TRecurringRecord& r : records) {
    if (!r.HasId) {
      problems.push_back("Recurring record of " + r.Code + " has no ID; it was not transferred.");
      continue;
    }
    if (!seen.insert(r.Id).second) {
      problems.push_back("Recurring record of " + r.Code + " repeats ID " + std::to_string(r.Id) +
                         "; it was not transferred.");
      continue;
    }
    usable.push_back(r);
  }
  return usable;
}

namespace {

bool CarryInUse(TTrxEng& e, TRecurringData& data) { return e.PayPara1Text(data.Audit) == "T"; }

// Records that never become lines of their own.
bool NeverTransferred(TTrxEng& e, TRecurringData& data, const TRecurringRecord& r) {
  // The overtime adjustment only feeds the overtime rate.
  if (r.Code == "@$OTADJU") return true;
  // A percentage zakat is worked out by the zakat step.
  if (r.Code == "ZAKAT" && r.IsPcb == "P") return true;
  // A carried negative nett comes in through the allowance lines, once.
  if (r.Code == "ADJU" && CarryInUse(e, data)) return true;
  return false;
}

void SetLineKey(TTrxEng& e, db::TTable& lines, const std::string& code) {
  lines.FieldByName("PERIOD").SetAsString(e.FPeriod);
  lines.FieldByName("CYCLE").SetAsString(e.FCycle);
  lines.FieldByName("EMPCODE").SetAsString(e.FEmpNo);
  lines.FieldByName("ALLW_DED_CODE").SetAsString(code);
}

void WriteRecord(TTrxEng& e, TRecurringData& data, const TRecurringRecord& r, const std::string& profile) {
  db::TTable& lines = data.Lines();
  if (profile == "DAVOLT") {
    // One line per code, holding the sum of the code's records.
    if (lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(r.Code)})) {
      lines.Edit();
      lines.FieldByName("AMOUNT").SetAsCurrency(lines.FieldByName("AMOUNT").AsCurrency() + r.Amt);
    } else {
      lines.Append();
      SetLineKey(e, lines, r.Code);
      lines.FieldByName("NO").SetAsInteger(0);
      lines.FieldByName("AMOUNT").SetAsCurrency(Round2(r.Amt));
    }
    lines.Post();
    return;
  }
  const bool found =
      lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(r.Code), Variant(r.Id)});
  if (found) {
    // A zero amount never clears a line.
    if (r.Amt == Currency()) return;
    if (profile == "YUL" && lines.FieldByName("NO").AsInteger() < 0) return;
    lines.Edit();
  } else {
    lines.Append();
    SetLineKey(e, lines, r.Code);
    lines.FieldByName("NO").SetAsInteger(r.Id);
    lines.FieldByName("AMOUNT").SetAsCurrency(Currency());
  }
  if (r.IsPcb == "R") {
    db::TField& rate = lines.FieldByName("RATE");
    if (rate.IsNull() || rate.AsCurrency() == Currency()) rate.SetAsCurrency(r.Amt);
  } else {
    lines.FieldByName("AMOUNT").SetAsCurrency(Round2(r.Amt));
  }
  lines.Post();
}

}  // namespace

void TransferRecurringItems(TTrxEng& e, TRecurringData& data) {
  // A new header always gets its standing lines; a later calculation only
  // when the driver asks for them.
  if (e.FInCalculation && !e.FTransferPass && !e.FRecurringPass) return;
  const std::string& profile = host::LibraryValues().CustomerProfileCode;
  db::TTable& lines = data.Lines();
  std::vector<TRecurringRecord> records = data.EmployeeRecords(e);

  if (profile == "DAVOLT") {
    for (const TRecurringRecord& r : records) {
      if (NeverTransferred(e, data, r) || !RecordDue(e, r)) continue;
      if (!lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(r.Code)})) continue;
      lines.Edit();
      lines.FieldByName("AMOUNT").SetAsCurrency(Currency());
      lines.Post();
    }
  } else {
    std::vector<std::string> problems;
    records = RecordsWithUsableIds(records, problems);
    for (const std::string& problem : problems) e.LogError(e.EmployeeMessage(problem));
  }
  if (profile == "DAVOLT" || profile == "YUL") {
    lines.SetRange({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo)},
                   {Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo)});
    lines.First();
    while (!lines.Eof()) {
      if (lines.FieldByName("NO").AsInteger() > 0)
        lines.Delete();
      else
        lines.Next();
    }
    lines.CancelRange();
  }

  const TDateTime terminated = data.TerminationDate().AsDateTime();
  const bool leftBefore =
      terminated != 0 && e.FPayGroupStart != 0 && rtl::CompareDate(terminated, e.FPayGroupStart) < 0;
  for (const TRecurringRecord& r : records) {
    if (NeverTransferred(e, data, r) || !RecordDue(e, r)) continue;
    // Someone who left before the period only has the tax line.
    if (leftBefore && r.Code != "PCB") continue;
    WriteRecord(e, data, r, profile);
  }
}

void InstallRecurringItemSteps(TTrxEng& engine) {
  auto data = std::make_shared<TRecurringData>(engine);
  engine.Steps.TransferRecurringItems = [data](TTrxEng& e) { TransferRecurringItems(e, *data); };
  engine.Steps.CarryNegativeNett = [data](TTrxEng& e) { CarryNegativeNett(e, *data); };
  engine.Steps.TransferServicePointLine = [data](TTrxEng& e) { ServicePointLine(e, *data); };
  engine.Steps.PriceProratedLine = [data](TTrxEng& e, const std::string& code) { PriceProratedLine(e, *data, code); };
}

}  // namespace payrun::items
