#include "items/ClaimsTransfer.h"

#include <algorithm>
#include <utility>

#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Toolkit.h"

namespace payrun::items {

namespace db = platform::db;
namespace rtl = platform::rtl;
namespace ui = platform::ui;
using engine::TTrxEng;
using rtl::Variant;

namespace {

// Markers in NO of the allowance lines the transfer writes.
constexpr int AddedClaimLine = -88;
constexpr int DayAllowanceLine = -200;

// The code a claim of that code is left out of the transfer with.
constexpr const char* GiroClaimCode = "$CLMGIRO";

Currency Round2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }

void SetText(db::TQuery& query, std::initializer_list<const char*> lines) {
  query.SQL().Clear();
  for (const char* line : lines) query.SQL().Add(line);
}

// Claim dates compare as days: a claim of the day "now" falls in a window
// that ends now.
constexpr const char* ClaimColumnsForStamp =
    "SELECT MEDICAL.\"STATUS\", MEDICAL.\"MEDICAL_CODE\", MEDICAL.\"ALLW_DED_CODE\", MEDICAL.\"EMPCODE\", "
    "MEDICAL.\"PERIOD_TO_TRANSFER\", MEDICAL.\"CYCLE\"";

// The employee's line of `type` in a table indexed on period, cycle,
// employee and type.
bool FindLine(TTrxEng& e, db::TTable& lines, const std::string& type) {
  return lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(type)});
}

// The line found and put in edit, or false.
bool EditLine(TTrxEng& e, db::TTable& lines, const std::string& type) {
  if (!FindLine(e, lines, type)) return false;
  lines.Edit();
  return true;
}

// A new line of the employee with its key: period, cycle, employee and
// `type` in `typeField`.
void AppendLine(TTrxEng& e, db::TTable& lines, const char* typeField, const std::string& type) {
  lines.Append();
  lines.FieldByName("PERIOD").SetAsString(e.FPeriod);
  lines.FieldByName("CYCLE").SetAsString(e.FCycle);
  lines.FieldByName("EMPCODE").SetAsString(e.FEmpNo);
  lines.FieldByName(typeField).SetAsString(type);
}

// Opens a claims query of the employee's cycle within a claim window.
void OpenClaims(TTrxEng& e, db::TQuery& q, const TClaimWindow& window) {
  q.Close();
  q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
  q.ParamByName("APPROVED_DATE_TO").SetAsDateTime(window.ApprovedTo);
  q.ParamByName("MEDICAL_DATE_TO").SetAsDateTime(window.ClaimDateLimit);
  q.ParamByName("PERIOD").SetAsString(e.FPeriod);
  q.ParamByName("CYCLE").SetAsString(e.FCycle);
  q.Open();
}

// Marks the claim under the cursor as transferred to the run's cycle.
void StampTransferred(TTrxEng& e, db::TQuery& q) {
  q.Edit();
  q.FieldByName("PERIOD_TO_TRANSFER").SetAsString(e.FPeriod);
  q.FieldByName("CYCLE").SetAsString(e.FCycle);
  q.FieldByName("TRANSFER_TO_PAYROLL").SetAsBoolean(true);
  q.Post();
}

// Adds to a quantity of the line in edit and posts it.
void AddAndPost(db::TTable& lines, const char* field, double quantity) {
  db::TField& f = lines.FieldByName(field);
  f.SetAsFloat(f.AsFloat() + quantity);
  lines.Post();
}

}  // namespace

// The transfer's statements. Their texts never change during a run, so each
// is compiled once; the employee, period, cycle and dates are parameters.
struct TClaimsTransfer::TQueries {
  explicit TQueries(db::TConnection* c)
      : Stamp(c), StampAnyDate(c), Walk(c), OtHours(c), OtHours1(c), DayAllowances(c), Instalments(c), Approved(c) {
    SetText(Stamp, {ClaimColumnsForStamp, "FROM MEDICAL ", "WHERE ( MEDICAL.\"EMPCODE\" = :EMPCODE )",
                    "  AND ( MEDICAL.\"CLAIM_APPROVED\" = True )", "  AND ( MEDICAL.\"APPROVED_DATE\" IS NOT NULL)",
                    "  AND ( MEDICAL.\"MEDICAL_DATE\" <= :MEDICAL_DATE_TO )",
                    "  AND ( MEDICAL.\"APPROVED_DATE\" >= :APPROVED_DATE_FROM )",
                    "  AND ( MEDICAL.\"APPROVED_DATE\" <= :APPROVED_DATE_TO )",
                    "  AND ( MEDICAL.\"PERIOD_TO_TRANSFER\" = :PERIOD OR MEDICAL.\"PERIOD_TO_TRANSFER\" IS NULL )"});
    SetText(StampAnyDate, {ClaimColumnsForStamp, "FROM MEDICAL ", "WHERE ( MEDICAL.\"EMPCODE\" = :EMPCODE )",
                           "  AND ( MEDICAL.\"CLAIM_APPROVED\" = True )",
                           "  and ( MEDICAL.\"PERIOD_TO_TRANSFER\" = :PERIOD OR MEDICAL.\"PERIOD_TO_TRANSFER\" IS NULL "
                           "or MEDICAL.\"PERIOD_TO_TRANSFER\" = '')"});
    // The employee's claims of the period and cycle, in code order.
    SetText(Walk, {"SELECT * FROM MEDICAL", "WHERE ( EMPCODE = :EMPCODE )", "  AND ( PERIOD_TO_TRANSFER = :PERIOD )",
                   "  AND ( CYCLE = :CYCLE )", "ORDER BY ALLW_DED_CODE"});
    SetText(
        OtHours,
        {"SELECT MEDICAL.\"EMPCODE\", MEDICAL.\"OTTYPE\", MEDICAL.\"MEDICAL_DATE\", SUM(MEDICAL.\"HRFREQ\") AS OTHRS ",
         "FROM MEDICAL ", "WHERE ( MEDICAL.\"PERIOD_TO_TRANSFER\" = :PERIOD ) ",
         "  AND ( MEDICAL.\"CYCLE\" = :CYCLE ) ", "  AND ( MEDICAL.\"EMPCODE\" = :EMPCODE ) ",
         "  AND ( MEDICAL.\"CLAIM_APPROVED\" = TRUE ) ", "  AND ( MEDICAL.\"OTTYPE\" <> 0 ) ",
         "  AND ( MEDICAL.\"HRFREQ\" <> 0 ) ",
         "GROUP BY MEDICAL.\"EMPCODE\", MEDICAL.\"MEDICAL_DATE\", MEDICAL.\"OTTYPE\" ",
         "ORDER BY MEDICAL.\"EMPCODE\", MEDICAL.\"MEDICAL_DATE\" "});
    SetText(OtHours1, {"SELECT MEDICAL.\"EMPCODE\", MEDICAL.\"OTTYPE1\" AS OTTYPE, MEDICAL.\"MEDICAL_DATE\", "
                       "SUM(MEDICAL.\"HRFREQ1\") AS OTHRS ",
                       "FROM MEDICAL ", "WHERE ( MEDICAL.\"PERIOD_TO_TRANSFER\" = :PERIOD ) ",
                       "  AND ( MEDICAL.\"CYCLE\" = :CYCLE ) ", "  AND ( MEDICAL.\"EMPCODE\" = :EMPCODE ) ",
                       "  AND ( MEDICAL.\"CLAIM_APPROVED\" = TRUE ) ", "  AND ( MEDICAL.\"OTTYPE1\" <> 0 ) ",
                       "  AND ( MEDICAL.\"HRFREQ1\" <> 0 ) ",
                       "GROUP BY MEDICAL.\"EMPCODE\", MEDICAL.\"MEDICAL_DATE\", MEDICAL.\"OTTYPE1\" ",
                       "ORDER BY MEDICAL.\"EMPCODE\", MEDICAL.\"MEDICAL_DATE\" "});
    SetText(DayAllowances, {"SELECT MEDICAL.\"EMPCODE\", MEDICAL.\"MEDICAL_DATE\", MEDICAL.\"DAYALLOW\", "
                            "SUM(MEDICAL.\"DAYFREQ\") AS DAYFREQ ",
                            "FROM MEDICAL ", "WHERE ( MEDICAL.\"PERIOD_TO_TRANSFER\" = :PERIOD ) ",
                            "  AND ( MEDICAL.\"CYCLE\" = :CYCLE ) ", "  AND ( MEDICAL.\"EMPCODE\" = :EMPCODE ) ",
                            "  AND ( MEDICAL.\"CLAIM_APPROVED\" = TRUE ) ",
                            "  AND ( MEDICAL.\"DAYALLOW\" IS NOT NULL ) ", "  AND ( MEDICAL.\"DAYFREQ\" <> 0 ) ",
                            "GROUP BY MEDICAL.\"EMPCODE\", MEDICAL.\"DAYALLOW\", MEDICAL.\"MEDICAL_DATE\" ",
                            "ORDER BY MEDICAL.\"EMPCODE\" "});
    SetText(Instalments, {"SELECT ", "  EMPLOYEE_AMOUNT, ", "  IS_ALLOWANCE, ", "  EMPLOYER_AMOUNT, ",
                          "  MEDICAL_CODE, ", "  ALLW_DED_CODE, ", "  EMPCODE, ", "  PERIOD_TO_TRANSFER, ", "  CYCLE, ",
                          "  TRANSFER_TO_PAYROLL ", "FROM INSTALLMENT ", "WHERE (EMPCODE=:EMPCODE ) ",
                          "  AND (CLAIM_APPROVED = TRUE) ", "  AND (APPROVED_DATE IS NOT NULL) ",
                          "  AND (APPROVED_DATE <=:APPROVED_DATE_TO) ", "  AND (MEDICAL_DATE <=:MEDICAL_DATE_TO) ",
                          "  AND (PERIOD_TO_TRANSFER=:PERIOD OR PERIOD_TO_TRANSFER IS NULL) ",
                          "  AND (CYCLE=:CYCLE OR CYCLE IS NULL) "});
    SetText(Approved, {"SELECT ", "  C2, ", "  EMPLOYEE_AMOUNT, ", "  IS_ALLOWANCE, ", "  EMPLOYER_AMOUNT, ",
                       "  MEDICAL_CODE, ", "  ALLW_DED_CODE, ", "  EMPCODE, ", "  PERIOD_TO_TRANSFER, ", "  CYCLE, ",
                       "  TRANSFER_TO_PAYROLL ", "FROM MEDICAL ", "WHERE (EMPCODE = :EMPCODE) ",
                       "  AND (CLAIM_APPROVED = TRUE) ", "  AND (APPROVED_DATE IS NOT NULL) ",
                       "  AND (APPROVED_DATE <= :APPROVED_DATE_TO)", "  AND (MEDICAL_DATE <= :MEDICAL_DATE_TO)",
                       "  AND (PERIOD_TO_TRANSFER = :PERIOD OR PERIOD_TO_TRANSFER IS NULL) ",
                       "  AND (CYCLE = :CYCLE OR CYCLE IS NULL) "});
  }

  db::TQuery Stamp, StampAnyDate, Walk, OtHours, OtHours1, DayAllowances, Instalments, Approved;
};

void InstallClaimSteps(TTrxEng& engine) {
  auto transfer = std::make_shared<TClaimsTransfer>(engine);
  engine.Steps.TransferClaims = [transfer](TTrxEng&) { transfer->TransferClaims(); };
}

TClaimsTransfer::TClaimsTransfer(TTrxEng& engine) : E(engine) {}

TClaimsTransfer::~TClaimsTransfer() = default;

void TClaimsTransfer::ReadSettings() {
  if (FSettingsRead) return;
  const host::TLibraryValues& values = host::LibraryValues();
  FSecondId = values.CustomIds[1];
  FSeventhId = values.CustomIds[6];
  FRunUser = values.UserId;
  Q = std::make_unique<TQueries>(E.Cat().tblMedClaim.Connection());
  // The year's overtime types pair once per run.
  BuildOtPairing();
  FSettingsRead = true;
}

TClaimPeriod TClaimsTransfer::FindClaimPeriod(const char* group, const char* missing) {
  db::TTable& periods = E.Cat().tblPayGrpPara;
  if (!periods.FindKey({Variant(group), Variant(E.FPeriod)})) throw rtl::EPayrunError(missing);
  TClaimPeriod p;
  p.Start = periods.FieldByName("START_DATE").AsDateTime();
  p.Mid = periods.FieldByName("MID_DATE").AsDateTime();
  p.End = periods.FieldByName("END_DATE").AsDateTime();
  return p;
}

void TClaimsTransfer::TransferClaims() {
  ReadSettings();
  FHasWindow = false;
  FWindow = TClaimWindow{};
  FMetTimeClaim = false;
  const std::string& defaultCycle = E.FClaimDefaultCycle;
  if (!defaultCycle.empty() && defaultCycle != "M" && defaultCycle != "S")
    throw rtl::EPayrunError("Employee: " + E.FEmpNo + " Invalid ECLAIM Default cycle : " + defaultCycle);
  // Bonus runs take no claims unless claims have a cycle of their own.
  if (E.FCycle == "B" && defaultCycle.empty()) return;
  if (FSecondId == "HOLMAST" || E.FClaimMode == "DRAVENSECURITIES") {
    TransferApprovedClaims();
    return;
  }
  if (E.FClaimMode == "ECLAIM") StampClaimPeriod();
  TransferMoneyClaims();
  if (FMetTimeClaim) TransferClaimTime();
  if (FSecondId == "TRAMONT") TransferInstalments();
}

void TClaimsTransfer::StampClaimPeriod() {
  ReadSettings();
  if (FSecondId == "VELM" && E.FCycle != "E") return;
  // Both periods are found before any claim is touched.
  const TClaimPeriod claims = FindClaimPeriod("ECLAIM", "Unable to locate ECLAIM Period.");
  const TClaimPeriod approvals = FindClaimPeriod("EAPP", "Unable to locate Approval Period. Paygroup : EAPP.");
  TStampContext context;
  context.Cycle = E.FCycle;
  context.MidPeriod = FSeventhId == "MIDPERIOD";
  context.SemiMonthly = E.FIsSemiMonthly;
  context.Termination = E.Employee().TERMINATION_DATE().AsDateTime();
  context.Now = E.FNow();
  FWindow = StampWindow(claims, approvals, context);
  FHasWindow = true;

  const bool anyDate = FSecondId == "STELLGRID";
  db::TQuery& q = anyDate ? Q->StampAnyDate : Q->Stamp;
  q.Close();
  q.ParamByName("EMPCODE").SetAsString(E.FEmpNo);
  q.ParamByName("PERIOD").SetAsString(E.FPeriod);
  if (!anyDate) {
    q.ParamByName("MEDICAL_DATE_TO").SetAsDateTime(FWindow.ClaimDateLimit);
    q.ParamByName("APPROVED_DATE_FROM").SetAsDateTime(FWindow.ApprovedFrom);
    q.ParamByName("APPROVED_DATE_TO").SetAsDateTime(FWindow.ApprovedTo);
  }
  q.Open();
  if (FRunUser == "GLENBARD") {
    ui::Toolkit().MessageBox("Process claim, record count: " + rtl::IntToStr(q.RecordCount()), "",
                             ui::TMsgKind::Information, ui::TMsgButtons::Ok);
    host::AppendLog("Process Claim", q.SQL().Text());
  }

  db::TTable& codes = E.Cat().tblLvCode;
  const std::string& cycle = E.FCycle;
  const bool runCycleTakesClaims = cycle == "C" || cycle == "D" || cycle == "M" || cycle == "E";
  for (q.First(); !q.Eof(); q.Next()) {
    q.Edit();
    db::TField& code = q.FieldByName("ALLW_DED_CODE");
    if (code.AsString().empty() && codes.FindKey({Variant("MED"), Variant(q.FieldByName("MEDICAL_CODE").AsString())}))
      code.SetAsString(codes.FieldByName("MAPFIELD").AsString());
    q.FieldByName("PERIOD_TO_TRANSFER").SetAsString(E.FPeriod);
    db::TField& claimCycle = q.FieldByName("CYCLE");
    if (!E.FClaimDefaultCycle.empty()) claimCycle.SetAsString(E.FClaimDefaultCycle);
    if (claimCycle.AsString().empty() && runCycleTakesClaims) claimCycle.SetAsString(cycle);
    q.Post();
  }
  q.Close();
}

void TClaimsTransfer::BuildOtPairing() {
  std::vector<TOtTypeRecord> types;
  FOtTypes.clear();
  db::TTable& para = E.Cat().tblOTPara;
  for (para.First(); !para.Eof(); para.Next()) {
    TOtTypeRecord t;
    t.Type = static_cast<int>(para.FieldByName("OTTYPE").AsInteger());
    t.Status = para.FieldByName("OT_STATUS").AsString();
    t.RateText = para.FieldByName("OT_RATE").AsString();
    FOtTypes.push_back(t.Type);
    types.push_back(std::move(t));
  }
  FPairing = TOtPairing(types);
}

bool TClaimsTransfer::OtTypeKnown(int type) const {
  return std::find(FOtTypes.begin(), FOtTypes.end(), type) != FOtTypes.end();
}

void TClaimsTransfer::SetTransferred(db::TDataSet& claim) {
  claim.Edit();
  claim.FieldByName("TRANSFER_TO_PAYROLL").SetAsBoolean(true);
  claim.Post();
}

void TClaimsTransfer::TransferMoneyClaims() {
  db::TQuery& q = Q->Walk;
  q.Close();
  q.ParamByName("EMPCODE").SetAsString(E.FEmpNo);
  q.ParamByName("PERIOD").SetAsString(E.FPeriod);
  q.ParamByName("CYCLE").SetAsString(E.FCycle);
  q.Open();
  const bool zeph = FSecondId == "ZEPH";
  TClaimShape shape;
  shape.HasDayAllowance = q.FindField("DAYALLOW") != nullptr;
  shape.HasOtType1 = q.FindField("OTTYPE1") != nullptr;
  // The first money claim starts the first code; rows before it (a time
  // claim, a giro claim) never close a line of their own code.
  std::string currentCode;
  Currency sum, mealSum;
  for (q.First(); !q.Eof(); q.Next()) {
    if (!q.FieldByName("CLAIM_APPROVED").AsBoolean()) continue;
    if (zeph && q.FieldByName("MEDICAL_CODE").AsString() == "OVERTIME" &&
        rtl::UpperCase(q.FieldByName("STRING2").AsString()) == "YES")
      mealSum += q.FieldByName("CURRENCY4").AsCurrency();
    const std::string code = q.FieldByName("ALLW_DED_CODE").AsString();
    if (code == GiroClaimCode) continue;
    shape.AllowanceCode = code;
    shape.DayAllowance = shape.HasDayAllowance ? q.FieldByName("DAYALLOW").AsString() : std::string();
    shape.OtType = shape.HasDayAllowance ? static_cast<int>(q.FieldByName("OTTYPE").AsInteger()) : 0;
    shape.OtType1 = shape.HasOtType1 ? static_cast<int>(q.FieldByName("OTTYPE1").AsInteger()) : 0;
    switch (ClassifyClaim(shape)) {
      case TClaimKind::Time:
        FMetTimeClaim = true;
        if (TimeClaimPlaceable(q)) SetTransferred(q);
        break;
      case TClaimKind::Money:
        if (code != currentCode) {
          if (!currentCode.empty()) SetClaimLine(currentCode, sum);
          currentCode = code;
          sum = Currency();
        }
        if (q.FieldByName("IS_ALLOWANCE").AsBoolean())
          sum += q.FieldByName("EMPLOYER_AMOUNT").AsCurrency();
        else
          sum -= q.FieldByName("EMPLOYEE_AMOUNT").AsCurrency();
        SetTransferred(q);
        break;
      case TClaimKind::Other:
        E.LogError(E.EmployeeMessage("Claim type " + q.FieldByName("MEDICAL_CODE").AsString() +
                                     " has no allowance code; the claim was not transferred."));
        break;
    }
  }
  q.Close();
  if (!currentCode.empty()) SetClaimLine(currentCode, sum);
  if (zeph && !mealSum.IsZero()) SetClaimLine("OTMEAL", mealSum);
}

bool TClaimsTransfer::DayAllowanceFits(const std::string& dayAllowance, TDateTime claimDate) {
  if (dayAllowance == "%RES" && FSecondId == "STELLGRID") return true;
  if (!BeforeSalaryChange(claimDate, E.FChangeEffective)) return true;
  int width = 0;
  for (db::TTable* lines : {&E.Cat().tblDtrxLV, &E.Cat().tblDtrxAW}) {
    const db::TField* field = lines->FindField("ALLW_DED_CODE");
    if (field && field->Size() > 0) width = width == 0 ? field->Size() : std::min(width, field->Size());
  }
  return width == 0 || static_cast<int>(dayAllowance.size()) + 2 <= width;
}

bool TClaimsTransfer::TimeClaimPlaceable(db::TDataSet& claim) {
  const TDateTime date = claim.FieldByName("MEDICAL_DATE").AsDateTime();
  const db::TField* dayField = claim.FindField("DAYALLOW");
  const std::string dayAllowance = dayField ? dayField->AsString() : std::string();
  // Only the parts that carry days or hours go anywhere.
  auto carries = [&](const char* amountField) {
    const db::TField* f = claim.FindField(amountField);
    return f && f->AsFloat() != 0;
  };
  if (!dayAllowance.empty() && carries("DAYFREQ") && !DayAllowanceFits(dayAllowance, date)) {
    E.LogError(E.EmployeeMessage("Day allowance " + dayAllowance + " has no allowance code of " + dayAllowance +
                                 "_L; the claim was not transferred."));
    return false;
  }
  db::TTable& lines = E.Cat().tblDtrxOT;
  for (auto [typeField, hoursField] : {std::pair{"OTTYPE", "HRFREQ"}, std::pair{"OTTYPE1", "HRFREQ1"}}) {
    const db::TField* field = claim.FindField(typeField);
    const int type = field ? static_cast<int>(field->AsInteger()) : 0;
    if (type == 0 || !carries(hoursField)) continue;
    const int target = ClaimOtTarget(FPairing, type, date, E.FChangeEffective);
    const bool placed =
        target > 0 && (OtTypeKnown(target) || FindLine(E, lines, rtl::IntToStr(target)));
    if (!placed) {
      E.LogError(E.EmployeeMessage("Overtime claim of type " + rtl::IntToStr(type) +
                                   " has no overtime type to be paid by; the claim was not transferred."));
      return false;
    }
  }
  return true;
}

void TClaimsTransfer::TransferClaimTime() {
  ReadSettings();
  catalogue::TPayMod& cat = E.Cat();
  db::TTable& ot = cat.tblDtrxOT;
  BuildOtPairing();

  // Hours come again from the claims on every transfer.
  for (ot.First(); !ot.Eof(); ot.Next()) {
    ot.Edit();
    ot.FieldByName("OTHRS").SetAsFloat(0);
    ot.Post();
  }
  auto open = [&](db::TQuery& q) {
    q.Close();
    q.ParamByName("PERIOD").SetAsString(E.FPeriod);
    q.ParamByName("CYCLE").SetAsString(E.FCycle);
    q.ParamByName("EMPCODE").SetAsString(E.FEmpNo);
    q.Open();
  };
  open(Q->OtHours);
  AddClaimedHours(Q->OtHours);
  if (cat.tblMedClaim.FindField("OTTYPE1")) {
    open(Q->OtHours1);
    AddClaimedHours(Q->OtHours1);
  }
  if (E.FClaimMode == "ECLAIM") {
    for (ot.First(); !ot.Eof(); ot.Next()) {
      ot.Edit();
      db::TField& hours = ot.FieldByName("OTHRS");
      hours.SetAsFloat(RoundUpQuarterHour(hours.AsFloat()));
      ot.Post();
    }
  }

  RemoveClaimLines(true);

  const bool stellgrid = FSecondId == "STELLGRID";
  if (stellgrid) {
    db::TTable& rd = cat.tblDtrxRD;
    for (rd.First(); !rd.Eof(); rd.Next()) {
      rd.Edit();
      rd.FieldByName("FREQUENCY").SetAsFloat(0);
      rd.Post();
    }
  }

  if (!cat.tblMedClaim.FindField("DAYALLOW")) return;
  db::TQuery& q = Q->DayAllowances;
  open(q);
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string dayAllowance = q.FieldByName("DAYALLOW").AsString();
    const double days = q.FieldByName("DAYFREQ").AsFloat();
    if (dayAllowance.empty() || days == 0) continue;
    const TDateTime date = q.FieldByName("MEDICAL_DATE").AsDateTime();
    // Logged when the claim was met.
    if (!DayAllowanceFits(dayAllowance, date)) continue;
    const bool before = BeforeSalaryChange(date, E.FChangeEffective);
    if (dayAllowance == "%RES" && stellgrid)
      AddRestDays(before ? "1.0LDay#" : "1.0D Day", days);
    else
      AddClaimedDays(dayAllowance, date, days);
  }
  q.Close();
}

void TClaimsTransfer::AddClaimedHours(db::TQuery& q) {
  db::TTable& ot = E.Cat().tblDtrxOT;
  for (q.First(); !q.Eof(); q.Next()) {
    const int type = static_cast<int>(q.FieldByName("OTTYPE").AsInteger());
    if (type <= 0) continue;
    const int target = ClaimOtTarget(FPairing, type, q.FieldByName("MEDICAL_DATE").AsDateTime(), E.FChangeEffective);
    if (target <= 0) continue;
    const double hours = q.FieldByName("OTHRS").AsFloat();
    const std::string key = rtl::IntToStr(target);
    if (!EditLine(E, ot, key)) {
      // A type of the year without a line yet: the line starts here and the
      // overtime step prices it.
      if (!OtTypeKnown(target)) continue;
      AppendLine(E, ot, "OTTYPE", key);
      ot.FieldByName("OTHRS").SetAsFloat(0);
    }
    AddAndPost(ot, "OTHRS", hours);
  }
  q.Close();
}

void TClaimsTransfer::RemoveClaimLines(bool dayAllowances) {
  catalogue::TPayMod& cat = E.Cat();
  db::TTable& aw = cat.tblDtrxAW;
  aw.First();
  while (!aw.Eof()) {
    const std::int64_t no = aw.FieldByName("NO").AsInteger();
    if (no == AddedClaimLine) {
      aw.Delete();
    } else if (dayAllowances && no == DayAllowanceLine) {
      const std::string code = aw.FieldByName("ALLW_DED_CODE").AsString();
      if (FindLine(E, cat.tblDtrxLV, code)) cat.tblDtrxLV.Delete();
      aw.Delete();
    } else {
      aw.Next();
    }
  }
}

void TClaimsTransfer::AddClaimedDays(const std::string& dayAllowance, TDateTime claimDate, double days) {
  catalogue::TPayMod& cat = E.Cat();
  const bool before = BeforeSalaryChange(claimDate, E.FChangeEffective);
  const std::string code = before ? dayAllowance + "_L" : dayAllowance;
  db::TTable& lv = cat.tblDtrxLV;
  if (!EditLine(E, lv, code)) {
    AppendLine(E, lv, "ALLW_DED_CODE", code);
    lv.FieldByName("TYPE").SetAsString(before ? "L" : "C");
  }
  AddAndPost(lv, "DAY", days);

  db::TTable& aw = cat.tblDtrxAW;
  if (!FindLine(E, aw, code)) {
    AppendLine(E, aw, "ALLW_DED_CODE", code);
    aw.FieldByName("NO").SetAsInteger(DayAllowanceLine);
    aw.Post();
  }
}

void TClaimsTransfer::AddRestDays(const char* restDayType, double days) {
  db::TTable& rd = E.Cat().tblDtrxRD;
  if (!EditLine(E, rd, restDayType)) {
    // The rest-day step prices the new line.
    AppendLine(E, rd, "RESTDAY_TYPE", restDayType);
    rd.FieldByName("FREQUENCY").SetAsFloat(0);
  }
  AddAndPost(rd, "FREQUENCY", days);
}

void TClaimsTransfer::TransferInstalments() {
  // Without a stamping window (claim mode other than "ECLAIM") no
  // instalment qualifies.
  if (!FHasWindow) return;
  // The cycle's instalment lines are written again from the instalments,
  // so a second transfer never counts them twice.
  RemoveClaimLines(false);
  db::TQuery& q = Q->Instalments;
  OpenClaims(E, q, FWindow);
  for (q.First(); !q.Eof(); q.Next()) {
    StampTransferred(E, q);
    const Currency amount = Round2(q.FieldByName("EMPLOYER_AMOUNT").AsCurrency());
    AddClaimLine(q.FieldByName("ALLW_DED_CODE").AsString(),
                 q.FieldByName("IS_ALLOWANCE").AsBoolean() ? amount : -amount);
  }
  q.Close();
}

void TClaimsTransfer::TransferApprovedClaims() {
  ReadSettings();
  const TClaimPeriod approvals = FindClaimPeriod("EAPP", "Unable to locate Approval Period. Paygroup : EAPP.");
  const TClaimPeriod claims = FindClaimPeriod("ECLAIM", "Unable to locate ECLAIM Period.");
  const TClaimWindow w =
      ApprovedClaimsWindow(claims, approvals, E.FCycle, E.Employee().TERMINATION_DATE().AsDateTime(), E.FNow());
  db::TQuery& q = Q->Approved;
  try {
    OpenClaims(E, q, w);
  } catch (const rtl::EPayrunError& error) {
    host::AppendLog(error.what(), q.SQL().Text());
    throw;
  }
  db::TTable& aw = E.Cat().tblDtrxAW;
  for (q.First(); !q.Eof(); q.Next()) {
    if (aw.FindKey({Variant(E.FPeriod), Variant(E.FCycle), Variant(E.FEmpNo),
                    Variant(q.FieldByName("ALLW_DED_CODE").AsString()), Variant(AddedClaimLine)}))
      aw.Delete();
  }
  for (q.First(); !q.Eof(); q.Next()) {
    StampTransferred(E, q);
    const Currency c2 = q.FieldByName("C2").AsCurrency();
    Currency amount = Round2(c2.IsZero() ? q.FieldByName("EMPLOYER_AMOUNT").AsCurrency() : c2);
    if (!q.FieldByName("IS_ALLOWANCE").AsBoolean()) amount = -amount;
    AddClaimLine(q.FieldByName("ALLW_DED_CODE").AsString(), amount);
  }
  q.Close();
}

void TClaimsTransfer::SetClaimLine(const std::string& code, Currency amount) {
  db::TTable& aw = E.Cat().tblDtrxAW;
  if (!EditLine(E, aw, code)) {
    if (amount.IsZero()) return;
    AppendLine(E, aw, "ALLW_DED_CODE", code);
  }
  aw.FieldByName("AMOUNT").SetAsCurrency(Round2(amount));
  aw.Post();
}

void TClaimsTransfer::AddClaimLine(const std::string& code, Currency amount) {
  if (code.empty()) return;
  db::TTable& aw = E.Cat().tblDtrxAW;
  if (!EditLine(E, aw, code)) {
    AppendLine(E, aw, "ALLW_DED_CODE", code);
    aw.FieldByName("NO").SetAsInteger(AddedClaimLine);
    aw.FieldByName("AMOUNT").SetAsCurrency(Currency());
  }
  db::TField& lineAmount = aw.FieldByName("AMOUNT");
  lineAmount.SetAsCurrency(lineAmount.AsCurrency() + Round2(amount));
  aw.Post();
}

}  // namespace payrun::items
