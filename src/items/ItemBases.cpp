// The item bases of the rates: the OT base allowances (allowance, shift and
// rest-day parts), the rest-day base allowances, the no-pay and GRP bases,
// and the statutory bases of the shift lines.
#include <set>

#include "engine/core/TrxEng.h"
#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "items/RateItemSteps.h"
#include "items/RateItemStepsFields.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

namespace {

// The flags of one shift type of the year.
struct TShiftType {
  std::string Status;
  bool Ot = false, Npl = false, Rd = false, Grp = false;
  TWageFlags Wage;
};

std::vector<TShiftType> ShiftTypes(TTrxEng& e, engine::TRateItemFields& f) {
  std::vector<TShiftType> result;
  db::TTable& types = e.Cat().tblShfPara;
  for (types.First(); !types.Eof(); types.Next()) {
    TShiftType t;
    t.Status = f.SfStatus().AsString();
    t.Ot = IsT(f.SfIsOt().AsString());
    t.Npl = IsT(f.SfIsNpl().AsString());
    t.Rd = IsT(f.SfIsRd().AsString());
    t.Grp = IsT(f.SfIsGrp().AsString());
    t.Wage.Voluntary = IsT(f.SfIsVoluntary().AsString());
    t.Wage.Fund = f.SfIsFund().AsString() == "O" ? "O" : "";
    t.Wage.Pcb = IsT(f.SfIsPcb().AsString());
    t.Wage.PcbFrequency = static_cast<long>(f.SfIsPcbFreq().AsInteger());
    t.Wage.Socso = IsT(f.SfIsSocso().AsString());
    t.Wage.Eis = IsT(f.SfIsEis().AsString());
    t.Wage.Sdf = IsT(f.SfIsSdf().AsString());
    t.Wage.Baitulmal = IsT(f.SfIsBaitulmal().AsString());
    result.push_back(std::move(t));
  }
  return result;
}

const TShiftType* FindType(const std::vector<TShiftType>& types, const std::string& status) {
  for (const TShiftType& t : types)
    if (t.Status == status) return &t;
  return nullptr;
}

bool FlagOf(db::TQuery& q, const std::string& flag) {
  if (q.FieldByName("IS_ABSENT").AsString() == "X") return false;
  return IsT(q.FieldByName(flag).AsString());
}

// The flagged amounts of the lines of an open query; with the fixed
// recurring amounts, each code counts once with its full recurring amount.
Currency SumFlagged(TTrxEng& e, db::TQuery& q, const std::string& flag, bool fixedAmounts) {
  Currency total;
  std::set<std::string> counted;
  for (; !q.Eof(); q.Next()) {
    if (!FlagOf(q, flag)) continue;
    const std::string code = q.FieldByName("ALLW_DED_CODE").AsString();
    const Currency amount = q.FieldByName("AMOUNT").AsCurrency();
    if (!fixedAmounts) {
      total += amount;
    } else if (counted.insert(code).second) {
      total += e.Steps.FullRecurringAmount(e, code, amount);
    }
  }
  q.Close();
  return total;
}

// The "TSRA" standing allowance whose months enclose the period.
Currency TsraAmount(TTrxEng& e, engine::TRateItemFields& f) {
  db::TQuery& q = f.qTsra;
  Reopen(q, {{"EMP_NO", e.FEmpNo}});
  const int month = host::PeriodYear(e.FPeriod) * 12 + host::PeriodMonth(e.FPeriod);
  Currency amount;
  for (; !q.Eof(); q.Next()) {
    const int start = static_cast<int>(q.FieldByName("START_YEAR").AsInteger() * 12 +
                                       q.FieldByName("START_MTH").AsInteger());
    const int end =
        static_cast<int>(q.FieldByName("END_YEAR").AsInteger() * 12 + q.FieldByName("END_MTH").AsInteger());
    if (start <= month && month <= end) {
      amount = q.FieldByName("AMT").AsCurrency();
      break;
    }
  }
  q.Close();
  return amount;
}

// Recomputes the cycle's shift lines and feeds their bases; returns the
// amounts of the types that count for overtime.
Currency CollectShiftLines(TTrxEng& e, engine::TRateItemFields& f, const std::vector<TShiftType>& types) {
  db::TTable& lines = e.Cat().tblDtrxSHF;
  Currency otPart;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    lines.Edit();
    const Currency amount = Round2(f.SflRate().AsCurrency() * f.SflNo().AsFloat());
    f.SflAmount().SetAsCurrency(amount);
    lines.Post();
    const TShiftType* t = FindType(types, f.SflStatus().AsString());
    if (!t) continue;
    if (t->Ot) otPart += amount;
    AddToWageBases(e, t->Wage, amount);
    if (t->Npl) e.FNplBase += amount;
    if (t->Rd) e.FRdBaseAllowances += amount;
  }
  return otPart;
}

// Recomputes the cycle's rest-day amounts from the rates the lines hold;
// returns the amounts of the types that count for overtime.
Currency CollectRestDayLines(TTrxEng& e, engine::TRateItemFields& f) {
  db::TTable& lines = e.Cat().tblDtrxRD;
  db::TTable& types = e.Cat().tblRDPara;
  Currency otPart;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    lines.Edit();
    const Currency amount = LineAmount(f.RdlFrequency().AsFloat(), f.RdlRate().AsCurrency());
    f.RdlAmount().SetAsCurrency(amount);
    lines.Post();
    const std::string type = f.RdlType().AsString();
    for (types.First(); !types.Eof(); types.Next()) {
      if (f.RdStatus().AsString() != type) continue;
      if (IsT(f.RdIsOt().AsString())) otPart += amount;
      break;
    }
  }
  return otPart;
}

// The overtime amounts into the no-pay and GRP bases.
void CollectOvertimeLines(TTrxEng& e, engine::TRateItemFields& f) {
  db::TTable& lines = e.Cat().tblDtrxOT;
  db::TTable& types = e.Cat().tblOTPara;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    lines.Edit();
    const Currency amount = LineAmount(f.OtlHours().AsFloat(), f.OtlRate().AsCurrency());
    f.OtlAmount().SetAsCurrency(amount);
    lines.Post();
    const std::string type = f.OtlType().AsString();
    for (types.First(); !types.Eof(); types.Next()) {
      if (f.OtType().AsString() != type) continue;
      if (IsT(f.OtIsNpl().AsString())) e.FNplBase += amount;
      if (IsT(f.OtIsGrp().AsString())) e.FGrpBaseAllowances += amount;
      break;
    }
  }
}

}  // namespace

Currency EarlierCycleItemAllowances(TTrxEng& e, const std::string& kind, const std::string& period,
                                    const std::string& flag) {
  engine::TRateItemFields& f = Fields(e);
  if (flag != "IS_OT" && flag != "IS_RD" && flag != "IS_GRP") return {};
  if (e.PayPara1Text(f.CODE1) == "R" && kind == "M") return {};
  if ((e.FCallerTag.empty() || e.FCallerTag == "0") && !e.FInCalculation) return {};
  if (kind == "M" && e.FCycle != "E" && e.FCycle != "S") return {};
  db::TQuery& q = kind == "M" ? f.qMidCycleLines : f.qYtdCycleLines;
  Reopen(q, {{"EMPCODE", e.FEmpNo},
             {"PERIOD", period},
             {"YEAR", CodeYear(e)},
             {"YEMPCODE", e.FEmpNo},
             {"YPERIOD", period}});
  return SumFlagged(e, q, flag, false);
}

void CollectItemBases(TTrxEng& e, const std::string& mode) {
  engine::TRateItemFields& f = Fields(e);
  if (mode == "OTNPL") {
    CollectOvertimeLines(e, f);
    return;
  }
  e.FRdBaseAllowances = e.FNplBase = e.FGrpBaseAllowances = Currency();
  e.FOtTopUp = Currency();

  // a. The allowance lines (the allowance part of the rest-day base too).
  Currency allowancePart = e.Steps.CollectAllowanceBases(e);
  if (host::LibraryValues().CustomerProfileCode == "PENTRIS") {
    if (e.Cat().tblEmpMisc.FindKey({Variant(e.FEmpNo)}))
      allowancePart += Currency::FromDouble(f.MiscNumeric1().AsFloat());
    if (e.FCycle != "E")
      allowancePart += TsraAmount(e, f);
    else
      allowancePart -= EarlierCycleItemAllowances(e, "M", e.FPeriod, "IS_OT");
  }
  // b. The overtime adjustment of a due "@$OTADJU" record.
  allowancePart += e.Steps.OtAdjustmentAmount(e);
  // c. The shift lines.
  const std::vector<TShiftType> shiftTypes = ShiftTypes(e, f);
  Currency shiftPart = CollectShiftLines(e, f, shiftTypes);
  // d. The period's other cycles.
  if (e.FOtRdAllCycles) {
    const bool fixed = IsT(e.PayPara1Text(f.IS_FIX_OT));
    db::TQuery& others = f.qOtherCycleLines;
    auto reopenOthers = [&] {
      Reopen(others, {{"EMPCODE", e.FEmpNo}, {"PERIOD", e.FPeriod}, {"YEAR", CodeYear(e)}, {"CYCLE", e.FCycle}});
    };
    reopenOthers();
    allowancePart += SumFlagged(e, others, "IS_OT", fixed);
    db::TQuery& shifts = f.qOtherCycleShifts;
    Reopen(shifts, {{"EMPCODE", e.FEmpNo}, {"PERIOD", e.FPeriod}, {"CYCLE", e.FCycle}});
    Currency rdShifts;
    for (; !shifts.Eof(); shifts.Next()) {
      const TShiftType* t = FindType(shiftTypes, shifts.FieldByName("SHIFT_STATUS").AsString());
      if (!t) continue;
      const Currency amount = shifts.FieldByName("SHIFTAMT").AsCurrency();
      if (t->Ot) shiftPart += amount;
      if (t->Rd) rdShifts += amount;
    }
    shifts.Close();
    // The rest-day base gets the same other-cycle parts by its own flag.
    reopenOthers();
    e.FRdBaseAllowances += SumFlagged(e, others, "IS_RD", fixed) + rdShifts;
  }
  // e. The rest-day lines, from the rates they hold now.
  const Currency restDayPart = CollectRestDayLines(e, f);

  e.FOtBaseAllowances = allowancePart + shiftPart + restDayPart;
  e.FOtWage = e.FOtBaseAllowances;
  e.FRdWage = e.FRdBaseAllowances;
}

}  // namespace payrun::items
