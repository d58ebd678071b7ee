/*
 * Binds the field handles and prepares the SQL of the queries that the overtime, rest-day, shift
 * and leave steps use, builds shared helpers, and recomputes the line totals. Fields creates one
 * TRateItemFields per engine on first use and keeps it on the engine, so every later step reuses
 * the same handles and prepared queries. Each totalling loop edits and posts every row of its line
 * table, then writes the sum of the positive amounts into the engine's total. InstallRateItemSteps
 * binds the fields and then puts the step functions into the engine's step slots.
 */
#include "items/RateItemSteps.h"

#include <memory>

#include "host/Utilities.h"
#include "items/RateItemStepsFields.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::engine {

namespace {

// Appends each piece as its own SQL line, in the order given, so the shared fragments below
// combine into one statement.
void AddLines(platform::db::TQuery& q, std::initializer_list<const char*> lines) {
  for (const char* line : lines) q.SQL().Add(line);
}

// The allowance lines with the flags of their codes.
constexpr const char* LinesWithFlags =
    "SELECT A.CYCLE, A.ALLW_DED_CODE, A.NO, A.AMOUNT, C.IS_OT, C.IS_RD, C.IS_GRP, C.IS_ABSENT";
// An inner join: a line whose code has no ALLOWNCE row is left out of every flagged query.
constexpr const char* LinesJoin = "FROM P_DTRXAW A, ALLOWNCE C";
// C.YEAR ties each line to its code's row for one year, so the same code in another year's table
// never doubles a line. :YEAR is bound separately from :PERIOD.
constexpr const char* LinesKey =
    "WHERE A.EMPCODE = :EMPCODE AND A.PERIOD = :PERIOD AND C.YEAR = :YEAR AND C.ALLOW_CODE = A.ALLW_DED_CODE";
// Orders by cycle, then code, then line NO, so callers walk the lines in the same order each time.
constexpr const char* LinesOrder = "ORDER BY A.CYCLE, A.ALLW_DED_CODE, A.NO";

}  // namespace

// Each member is a reference into the engine's field storage, taken from the named catalog table
// and column. The object therefore must not outlive the engine it was built from.
TRateItemFields::TRateItemFields(TTrxEng& e)
    : CODE1(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "CODE1")),
      PREV_MTH_OT(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "PREV_MTH_OT")),
      OT_CEILING_BASIC(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "OT_CEILING_BASIC")),
      OT_CEILING_MAX(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "OT_CEILING_MAX")),
      OT_CEILING_MIN(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "OT_CEILING_MIN")),
      RD_CEILING_BASIC(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "RD_CEILING_BASIC")),
      RD_CEILING_MAX(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "RD_CEILING_MAX")),
      RD_CEILING_MIN(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "RD_CEILING_MIN")),
      RD_RATE_LMTH_CODE(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "RD_RATE_LMTH_CODE")),
      RD_RATE_FMLR_CODE(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "RD_RATE_FMLR_CODE")),
      SHF_AVG_MTH(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "SHF_AVG_MTH")),
      GRP_ROUND(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "GRP_ROUND")),
      IS_FIX_GRP(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "IS_FIX_GRP")),
      IS_FIX_OT(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "IS_FIX_OT")),
      EmpClassification(e.Field(e.Cat().qryEmp, "EMPLOYEE", "CLASSIFICATION_CODE")),
      EmpServicePoint(e.Field(e.Cat().qryEmp, "EMPLOYEE", "SERVICE_POINT")),
      EmpPointAmount(e.Field(e.Cat().qryEmp, "EMPLOYEE", "POINT_AMT")),
#define OTP(f) e.Field(e.Cat().tblOTPara, "PPARA_OT", f)
      OtType(OTP("OTTYPE")),
      OtDesc(OTP("OT_DESC")),
      OtRate(OTP("OT_RATE")),
      OtStatus(OTP("OT_STATUS")),
      OtIsSocso(OTP("IS_SOCSO")),
      OtIsFund(OTP("IS_FUND")),
      OtIsSdf(OTP("IS_SDF")),
      OtIsVoluntary(OTP("IS_VOLUNTARY")),
      OtIsPcb(OTP("IS_PCB")),
      OtIsPcbFreq(OTP("IS_PCB_FREQ")),
      OtIsEis(OTP("IS_EIS")),
      OtIsNpl(OTP("IS_NPL")),
      OtIsGrp(OTP("IS_GRP")),
      OtSdfMin(OTP("SDF_MIN")),
#undef OTP
#define OTL(f) e.Field(e.Cat().tblDtrxOT, "P_DTRXOT", f)
      OtlPeriod(OTL("PERIOD")),
      OtlCycle(OTL("CYCLE")),
      OtlEmpCode(OTL("EMPCODE")),
      OtlType(OTL("OTTYPE")),
      OtlDesc(OTL("OT_DESC")),
      OtlFactor(OTL("OTFACTOR")),
      OtlStatus(OTL("OT_TYPE")),
      OtlHours(OTL("OTHRS")),
      OtlRate(OTL("OTRATE")),
      OtlAmount(OTL("OTAMT")),
#undef OTL
      OtlmStatus(e.Field(e.Cat().tblDtrxOTLM, "P_DTRXOT", "OT_TYPE")),
      OtlmFactor(e.Field(e.Cat().tblDtrxOTLM, "P_DTRXOT", "OTFACTOR")),
      OtlmRate(e.Field(e.Cat().tblDtrxOTLM, "P_DTRXOT", "OTRATE")),
#define RDP(f) e.Field(e.Cat().tblRDPara, "PPARA_RD", f)
      RdStatus(RDP("STATUS")),
      RdDesc(RDP("RD_DESC")),
      RdRate(RDP("RD_RATE")),
      RdType(RDP("RD_TYPE")),
      RdIsOt(RDP("IS_OT")),
      RdIsSdf(RDP("IS_SDF")),
      RdIsVoluntary(RDP("IS_VOLUNTARY")),
      RdIsPcb(RDP("IS_PCB")),
      RdIsPcbFreq(RDP("IS_PCB_FREQ")),
      RdIsSocso(RDP("IS_SOCSO")),
      RdIsEis(RDP("IS_EIS")),
      RdIsFund(RDP("IS_FUND")),
      RdIsBaitulmal(RDP("IS_BAITULMAL")),
      RdSdfMin(RDP("SDF_MIN")),
#undef RDP
#define RDL(f) e.Field(e.Cat().tblDtrxRD, "P_DTRXRD", f)
      RdlPeriod(RDL("PERIOD")),
      RdlCycle(RDL("CYCLE")),
      RdlEmpCode(RDL("EMPCODE")),
      RdlType(RDL("RESTDAY_TYPE")),
      RdlDesc(RDL("RD_DESC")),
      RdlRdType(RDL("RD_TYPE")),
      RdlFrequency(RDL("FREQUENCY")),
      RdlRate(RDL("RATE")),
      RdlAmount(RDL("AMOUNT")),
#undef RDL
      RdlmType(e.Field(e.Cat().tblDtrxRDLM, "P_DTRXRD", "RESTDAY_TYPE")),
      RdlmRdType(e.Field(e.Cat().tblDtrxRDLM, "P_DTRXRD", "RD_TYPE")),
      RdlmRate(e.Field(e.Cat().tblDtrxRDLM, "P_DTRXRD", "RATE")),
#define SFP(f) e.Field(e.Cat().tblShfPara, "PPARA_SF", f)
      SfStatus(SFP("SHIFT_STATUS")),
      SfDesc(SFP("SHIFT_DESC")),
      SfRate(SFP("RATE")),
      SfIsOt(SFP("IS_OT")),
      SfIsVoluntary(SFP("IS_VOLUNTARY")),
      SfIsFund(SFP("IS_FUND")),
      SfIsNpl(SFP("IS_NPL")),
      SfIsPcb(SFP("IS_PCB")),
      SfIsPcbFreq(SFP("IS_PCB_FREQ")),
      SfIsSocso(SFP("IS_SOCSO")),
      SfIsEis(SFP("IS_EIS")),
      SfIsSdf(SFP("IS_SDF")),
      SfIsRd(SFP("IS_RD")),
      SfIsBaitulmal(SFP("IS_BAITULMAL")),
      SfIsGrp(SFP("IS_GRP")),
#undef SFP
#define SFL(f) e.Field(e.Cat().tblDtrxSHF, "P_DTRXSF", f)
      SflPeriod(SFL("PERIOD")),
      SflCycle(SFL("CYCLE")),
      SflEmpCode(SFL("EMPCODE")),
      SflStatus(SFL("SHIFT_STATUS")),
      SflDesc(SFL("SHIFT_DESC")),
      SflNo(SFL("SHIFT_NO")),
      SflRate(SFL("SHIFT_RATE")),
      SflAmount(SFL("SHIFTAMT")),
#undef SFL
      OtcMode(e.Field(e.Cat().tblOTCeling, "OTCEILING", "OT_CEILING_BASIC")),
      OtcMax(e.Field(e.Cat().tblOTCeling, "OTCEILING", "OT_CEILING_MAX")),
      OtcMin(e.Field(e.Cat().tblOTCeling, "OTCEILING", "OT_CEILING_MIN")),
      OtcFixRate(e.Field(e.Cat().tblOTCeling, "OTCEILING", "FIXRATE")),
      RdcMode(e.Field(e.Cat().tblRDCeling, "RDCEILING", "RD_CEILING_BASIC")),
      RdcMax(e.Field(e.Cat().tblRDCeling, "RDCEILING", "RD_CEILING_MAX")),
      RdcMin(e.Field(e.Cat().tblRDCeling, "RDCEILING", "RD_CEILING_MIN")),
      RdcFixRate(e.Field(e.Cat().tblRDCeling, "RDCEILING", "FIXRATE")),
      MiscNumeric1(e.Field(e.Cat().tblEmpMisc, "EMPMISC", "NUMERIC1")),
      MiscNumeric2(e.Field(e.Cat().tblEmpMisc, "EMPMISC", "NUMERIC2")),
#define LV(f) e.Field(e.Cat().tblDtrxLV, "P_DTRXLV", f)
      LvPeriod(LV("PERIOD")),
      LvCycle(LV("CYCLE")),
      LvEmpCode(LV("EMPCODE")),
      LvCode(LV("ALLW_DED_CODE")),
      LvDay(LV("DAY")),
      LvHour(LV("HOUR")),
      LvDailyRate(LV("DAILYRATE")),
      LvHourlyRate(LV("HOURLYRATE")),
      LvDailyAmt(LV("DAILYAMT")),
      LvHourlyAmt(LV("HOURLYAMT")),
      LvAmount(LV("AMOUNT")),
      LvType(LV("type")),
      LvAwNo(LV("PDtrxAwNo")),
#undef LV
      AwCode(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "ALLW_DED_CODE")),
      AwNo(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "NO")),
      CodeCode(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "ALLOW_CODE")),
      CodeGrossRatePay(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "IS_GROSS_RATEPAY")),
      CodeIsAbsent(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "IS_ABSENT")),
      PgStart(e.Field(e.Cat().tblPayGrpPara, "PGRP_TRX", "START_DATE")),
      PgEnd(e.Field(e.Cat().tblPayGrpPara, "PGRP_TRX", "END_DATE")),
      GRP_BASIC(e.Field(e.Cat().tblEmpYTD, "YTDEMPL", "GRP_BASIC")),
      GRP_ALLOWANCE(e.Field(e.Cat().tblEmpYTD, "YTDEMPL", "GRP_ALLOWANCE")),
      GRP_AVG_SHIFT(e.Field(e.Cat().tblEmpYTD, "YTDEMPL", "GRP_AVG_SHIFT")),
      GRP_TOTAL(e.Field(e.Cat().tblEmpYTD, "YTDEMPL", "GRP_TOTAL")),
      GRP_D_RATE(e.Field(e.Cat().tblEmpYTD, "YTDEMPL", "GRP_D_RATE")),
      GRP_H_RATE(e.Field(e.Cat().tblEmpYTD, "YTDEMPL", "GRP_H_RATE")),
      GrpShift{},
      qYtdCycleLines(&e.DataModule().AdsConnection1),
      qMidCycleLines(&e.DataModule().AdsConnection1),
      qOtherCycleLines(&e.DataModule().AdsConnection1),
      qCycleLines(&e.DataModule().AdsConnection1),
      qPeriodLines(&e.DataModule().AdsConnection1),
      qPeriodShifts(&e.DataModule().AdsConnection1),
      qOtherCycleShifts(&e.DataModule().AdsConnection1),
      qTsra(&e.DataModule().AdsConnection1),
      qCodeLineNos(&e.DataModule().AdsConnection1) {
  // GRP_1_SHIFT to GRP_6_SHIFT are held by pointer because C++ does not allow an array of
  // references.
  for (int i = 0; i < 6; ++i)
    GrpShift[i] = &e.Field(e.Cat().tblEmpYTD, "YTDEMPL", "GRP_" + std::to_string(i + 1) + "_SHIFT");
  // Takes the lines of every cycle that has a YTDEMPL record. The subquery has its own :YEMPCODE
  // and :YPERIOD, so callers must bind those as well as the outer key.
  AddLines(qYtdCycleLines, {LinesWithFlags, LinesJoin, LinesKey,
                            "  AND A.CYCLE IN (SELECT Y.CYCLE FROM YTDEMPL Y",
                            "                  WHERE Y.EMPCODE = :YEMPCODE AND Y.PERIOD = :YPERIOD)",
                            LinesOrder});
  // Returns cycle "M" lines only when an "M" year-to-date record exists; otherwise it returns no
  // rows at all.
  AddLines(qMidCycleLines, {LinesWithFlags, LinesJoin, LinesKey, "  AND A.CYCLE = 'M'",
                            "  AND EXISTS (SELECT Y.CYCLE FROM YTDEMPL Y",
                            "              WHERE Y.EMPCODE = :YEMPCODE AND Y.PERIOD = :YPERIOD AND Y.CYCLE = 'M')",
                            LinesOrder});
  // Leaves out both the current cycle and "M", so "M" lines are never counted here even when "M"
  // is the current cycle's neighbour.
  AddLines(qOtherCycleLines,
           {LinesWithFlags, LinesJoin, LinesKey, "  AND A.CYCLE <> :CYCLE AND A.CYCLE <> 'M'", LinesOrder});
  AddLines(qCycleLines, {LinesWithFlags, LinesJoin, LinesKey, "  AND A.CYCLE = :CYCLE", LinesOrder});
  // Returns the codes and amounts of the period, of any cycle, without the code join; lines whose
  // code has no ALLOWNCE row are kept.
  AddLines(qPeriodLines, {"SELECT ALLW_DED_CODE, AMOUNT FROM P_DTRXAW", "WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD"});
  AddLines(qPeriodShifts, {"SELECT CYCLE, SHIFT_STATUS, SHIFTAMT FROM P_DTRXSF",
                           "WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD"});
  // Returns the same columns as qPeriodShifts without the :CYCLE rows.
  AddLines(qOtherCycleShifts, {"SELECT CYCLE, SHIFT_STATUS, SHIFTAMT FROM P_DTRXSF",
                               "WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD AND CYCLE <> :CYCLE"});
  // Ordering by ID gives the employee's TSRA records a fixed order.
  AddLines(qTsra, {"SELECT AMT, START_MTH, START_YEAR, END_MTH, END_YEAR FROM EMP_ALW",
                   "WHERE EMP_NO = :EMP_NO AND ALLOW_CODE = 'TSRA'", "ORDER BY ID"});
  // Needs all four parameters. It returns one row for each line of the code, so duplicate codes
  // give several NO values.
  AddLines(qCodeLineNos, {"SELECT NO FROM P_DTRXAW",
                          "WHERE PERIOD = :PERIOD AND CYCLE = :CYCLE AND EMPCODE = :EMPCODE",
                          "  AND ALLW_DED_CODE = :CODE"});
}

}  // namespace payrun::engine

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

engine::TRateItemFields& Fields(TTrxEng& e) {
  // Creates the object on first use only. Later calls return the same instance, so its bindings
  // and SQL text are built once per engine.
  if (!e.FRateItemFields) e.FRateItemFields = std::make_shared<engine::TRateItemFields>(e);
  return *e.FRateItemFields;
}

// Rounds through double, so the value is rounded to 2 decimals; for example 3.333 becomes 3.33.
Currency Round2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }

std::string CodeYear(TTrxEng& e) {
  // A set run year wins; FYear of 0 means no year is set.
  if (e.FYear != 0) return std::to_string(e.FYear);
  // Takes the first four characters of the period. A shorter period is returned whole, and an
  // empty one gives an empty year.
  return e.FPeriod.substr(0, 4);
}

void Reopen(db::TQuery& q, std::initializer_list<std::pair<const char*, std::string>> params) {
  // Closes first so that the new parameter values take effect when Open runs the statement again.
  q.Close();
  // Every value is bound as a string, whatever the column type.
  for (const auto& [name, value] : params) q.ParamByName(name).SetAsString(value);
  q.Open();
}

void AddToWageBases(TTrxEng& e, const TWageFlags& f, Currency a) {
  if (f.Socso) e.FSocsoWage += a.ToDouble();
  // Fund "O" feeds both the EPF wage and its ordinary part, while "A" feeds the EPF wage alone.
  // Any other value feeds neither.
  if (f.Fund == "O") {
    e.FEpfWage += a;
    e.FEpfOrdinaryWage += a;
  } else if (f.Fund == "A") {
    e.FEpfWage += a;
  }
  if (f.Sdf) e.FSdfWage += a;
  if (f.Voluntary) {
    e.FVolWage += a;
    e.FVolOrdinaryWage += a;
  }
  if (f.Pcb) e.FPcbWage += a;
  // Bonus bases need both a PCB frequency above 0 and the PCB flag. For example, 100 with Pcb,
  // frequency 1, Fund "O" and Voluntary adds 100 to the PCB, PCB bonus, EPF, EPF ordinary, EPF
  // bonus, voluntary, voluntary ordinary and voluntary bonus wages.
  if (f.PcbFrequency > 0 && f.Pcb) {
    e.FPcbBonusWage += a;
    // Only fund "O" carries into the EPF and voluntary bonus wages; "A" never does.
    if (f.Fund == "O") {
      e.FEpfBonusWage += a;
      if (f.Voluntary) e.FVolBonusWage += a;
    }
  }
  if (f.Eis) e.FEisWage += a.ToDouble();
  if (f.Baitulmal) e.FBaitulmalWage += a;
}

void LogRateGap(TTrxEng& e, TRateGap gap, const std::string& what) {
  const char* missing = nullptr;
  switch (gap) {
    case TRateGap::HoursPerYear: missing = "Hours Work/Yr is undefined"; break;
    case TRateGap::HoursPerDay: missing = "Daily hours of the pay type are undefined"; break;
    case TRateGap::PayDays: missing = "Pay days are 0"; break;
    case TRateGap::PrevWorkDays: missing = "Working days of the previous period are 0"; break;
    case TRateGap::MonthDays: missing = "Days of the previous month are 0"; break;
    // With no gap the function returns before logging anything.
    case TRateGap::None: return;
  }
  // For example, the PayDays gap with `what` "daily rate" logs "Pay days are 0; the daily rate is
  // 0." inside the employee message.
  e.LogError(e.EmployeeMessage(std::string(missing) + "; the " + what + " is 0."));
}

namespace {

// Recomputes the amounts of the overtime lines and sums those above 0.
void TotalOvertimeLines(TTrxEng& e, engine::TRateItemFields& f) {
  db::TTable& lines = e.Cat().tblDtrxOT;
  Currency total;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    // Each row is put in edit and posted, so the recomputed amount is stored on every line,
    // including those at 0 or below.
    lines.Edit();
    const Currency amount = LineAmount(f.OtlHours().AsFloat(), f.OtlRate().AsCurrency());
    f.OtlAmount().SetAsCurrency(amount);
    lines.Post();
    // Only positive amounts count toward the header total. Lines at 0 or below are stored but not
    // summed.
    if (amount > Currency()) total += amount;
  }
  e.FOtAmount = total.ToDouble();
}

void TotalShiftLines(TTrxEng& e, engine::TRateItemFields& f) {
  db::TTable& lines = e.Cat().tblDtrxSHF;
  Currency total;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    lines.Edit();
    // The rate times the shift count is rounded to 2 decimals before it is stored; for example,
    // 3.333 × 3 = 9.999 becomes 10.00.
    const Currency amount = Round2(f.SflRate().AsCurrency() * f.SflNo().AsFloat());
    f.SflAmount().SetAsCurrency(amount);
    lines.Post();
    if (amount > Currency()) total += amount;
  }
  e.FShiftAmount = total.ToDouble();
}

void TotalRestDayLines(TTrxEng& e, engine::TRateItemFields& f) {
  db::TTable& lines = e.Cat().tblDtrxRD;
  db::TTable& types = e.Cat().tblRDPara;
  Currency total;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    lines.Edit();
    const Currency amount = LineAmount(f.RdlFrequency().AsFloat(), f.RdlRate().AsCurrency());
    f.RdlAmount().SetAsCurrency(amount);
    lines.Post();
    if (amount > Currency()) total += amount;
    // Finds the first rest-day type whose STATUS matches the line's RESTDAY_TYPE, scanning from
    // the top for each line. A line with no matching type feeds no wage base.
    const std::string type = f.RdlType().AsString();
    for (types.First(); !types.Eof(); types.Next()) {
      if (f.RdStatus().AsString() != type) continue;
      TWageFlags flags;
      flags.Sdf = IsT(f.RdIsSdf().AsString());
      flags.Voluntary = IsT(f.RdIsVoluntary().AsString());
      flags.Pcb = IsT(f.RdIsPcb().AsString());
      flags.PcbFrequency = static_cast<long>(f.RdIsPcbFreq().AsInteger());
      flags.Socso = IsT(f.RdIsSocso().AsString());
      flags.Eis = IsT(f.RdIsEis().AsString());
      // Only "O" is kept, so rest-day amounts never take the EPF-only "A" path.
      flags.Fund = f.RdIsFund().AsString() == "O" ? "O" : "";
      flags.Baitulmal = IsT(f.RdIsBaitulmal().AsString());
      // The line's amount goes to the wage bases whatever its sign, unlike the total above.
      AddToWageBases(e, flags, amount);
      break;
    }
  }
  e.FRestAmount = total.ToDouble();
}

}  // namespace

void TotalRateItemLines(TTrxEng& e) {
  engine::TRateItemFields& f = Fields(e);
  TotalShiftLines(e, f);
  TotalOvertimeLines(e, f);
  TotalRestDayLines(e, f);
}

void InstallRateItemSteps(TTrxEng& engine) {
  // Binds the fields when the steps are installed, so the first step does not pay for binding
  // them.
  Fields(engine);
  engine::TEngineSteps& s = engine.Steps;
  s.TransferShift = [](TTrxEng& e) { TransferShift(e); };
  s.TransferRestDay = [](TTrxEng& e) { TransferRestDay(e); };
  s.TransferOvertime = [](TTrxEng& e) { TransferOvertime(e); };
  // The same function serves both slots: the empty mode collects the allowance-based figures, and
  // "OTNPL" adds the overtime amounts.
  s.OtBaseOfAllowances = [](TTrxEng& e) { CollectItemBases(e, ""); };
  s.OtBaseOfNplItems = [](TTrxEng& e) { CollectItemBases(e, "OTNPL"); };
  // Passes through the leave line's priced amount, which the engine's slot expects as a return
  // value.
  s.PriceLeaveLine = [](TTrxEng& e) { return PriceLeaveLine(e); };
}

}  // namespace payrun::items
