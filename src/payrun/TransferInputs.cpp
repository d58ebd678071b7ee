#include "payrun/TransferInputs.h"

#include "catalogue/FormMsg.h"
#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::front {

namespace db = platform::db;
namespace rtl = platform::rtl;
using rtl::Currency;
using rtl::Variant;

namespace {

constexpr int BatchMarker = -999;
constexpr int TransferMarker = -777;
constexpr const char* TransferCaption = "Payroll transfer in progress...";

bool Begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsProfileRun(const std::string& operation) { return operation == "YUL" || operation == "STD_PAY"; }


}  // namespace

TTransferInputs::TTransferInputs(engine::TTrxEng& engine, TTransferRun& run, db::TQuery& batchSummary,
                                 db::TQuery& allowanceRows)
    : FEngine(engine),
      FCat(engine.Cat()),
      FRun(run),
      FBatchSummary(batchSummary),
      FAllowanceRows(allowanceRows),
      FLineTables{{"P_DTRXSF", &FCat.tblDtrxSHF, "SHIFT_STATUS", "SHIFT_NO"},
                  {"P_DTRXOT", &FCat.tblDtrxOT, "OTTYPE", "OTHRS"},
                  {"P_DTRXAS", &FCat.tblDtrxAS, "ABSENT_TYPE", "FREQUENCY"},
                  {"P_DTRXND", &FCat.tblDtrxND, "NPL_DAY_TYPE", "FREQUENCY"},
                  {"P_DTRXNH", &FCat.tblDtrxNH, "NPL_HOUR_TYPE", "FREQUENCY"},
                  {"P_DTRXRD", &FCat.tblDtrxRD, "RESTDAY_TYPE", "FREQUENCY"}} {}

const TTransferInputs::TLineTable* TTransferInputs::LineTable(const std::string& name) {
  for (const TLineTable& t : FLineTables)
    if (rtl::SameText(name, t.Name)) return &t;
  return nullptr;
}

bool TTransferInputs::FindLine(db::TTable& lines, const Variant& type) {
  return lines.FindKey({Variant(FEngine.FPeriod), Variant(FEngine.FCycle), Variant(FEngine.FEmpNo), type});
}

std::vector<std::string> TTransferInputs::TakeNotices() {
  std::vector<std::string> notices;
  notices.swap(FNotices);
  return notices;
}

void TTransferInputs::DroppedValue(const std::string& table, const std::string& type, double value) {
  if (value == 0) return;
  FEngine.LogError(EmployeeMessage("The transfer value " + rtl::FloatToStr(value) + " for " + table + " type " +
                                   type + " was not written: the employee's pay has no such line."));
}

// ---- Transfer detail rows -----------------------------------------------------------

void TTransferInputs::CleanAllowanceLines() {
  // A marker holding the last employee's recurring record ID would leave
  // this employee's earlier transfer lines behind; such an employee is
  // cleaned with the marker the other runs settle on.
  if (FRun.MarkerFromRecurring) {
    FRun.Marker = TransferMarker;
    FRun.MarkerFromRecurring = false;
  }
  const bool keepMarked = FRun.Switches[0] == "F";
  const bool dropNumbered = IsProfileRun(FRun.Operation);
  db::TTable& lines = FCat.tblDtrxAW;
  lines.First();
  while (!lines.Eof()) {
    const std::int64_t no = lines.FieldByName("NO").AsInteger();
    const bool remove = (no == FRun.Marker && !keepMarked) || (no >= 1 && dropNumbered);
    if (remove)
      lines.Delete();
    else
      lines.Next();
  }
}

void TTransferInputs::FindNonNumericValues(db::TConnection& connection) {
  db::TQuery query(&connection);
  query.SQL().Add("SELECT EMP_NO, TABLE_NAME, FIELD, CAST( VALUE AS TEXT ) AS RAW_VALUE FROM TABLE_REF");
  query.SQL().Add("WHERE USERID = :USERID AND typeof( VALUE ) NOT IN ( 'integer', 'real', 'null' )");
  query.ParamByName("USERID").SetAsString(FRun.RunUser);
  query.Open();
  for (query.First(); !query.Eof(); query.Next())
    FNonNumeric.emplace(std::tuple{query.FieldByName("EMP_NO").AsString(),
                                   rtl::UpperCase(query.FieldByName("TABLE_NAME").AsString()),
                                   query.FieldByName("FIELD").AsString()},
                        query.FieldByName("RAW_VALUE").AsString());
  query.Close();
}

bool TTransferInputs::Cancelled() {
  const catalogue::TFormMsg* window = catalogue::ProgressWindow();
  return window && window->Visible() && window->Cancelled();
}

void TTransferInputs::ShowRowsProgress() {
  // The bar's length is set once the employee's rows are in range.
  catalogue::ShowProgress(0, TransferCaption, "", true);
  if (Cancelled()) throw ERunCancelled("Processing terminated by the user before employee : " + FEngine.FEmpNo);
}

void TTransferInputs::ApplyTransferRows() {
  CleanAllowanceLines();
  db::TTable& rows = FCat.tblTclDtl;
  const std::string& employee = FEngine.FEmpNo;
  // The employee's transaction has begun, so the rows read here are the
  // latest that others committed (what a refresh of the table would give).
  rows.SetRange({Variant(FRun.RunUser), Variant(employee)}, {Variant(FRun.RunUser), Variant(employee)});
  db::TRangeScope range{rows};
  // One step per row, without taking keys: no window may wait for a person
  // while the employee's transaction holds the database.
  catalogue::TFormMsg* window = catalogue::ProgressWindow();
  if (window) window->ProgressBar1->SetMax(static_cast<int>(rows.RecordCount()));
  auto step = [&](const std::string& message) {
    if (!window) return true;
    window->SetCaption(TransferCaption);
    window->lblMessage->SetCaption(message);
    window->ProgressBar1->StepIt();
    return !Cancelled();
  };
  db::TField& userField = rows.FieldByName("USERID");
  db::TField& employeeField = rows.FieldByName("EMP_NO");
  db::TField& tableField = rows.FieldByName("TABLE_NAME");
  db::TField& nameField = rows.FieldByName("FIELD");
  db::TField& valueField = rows.FieldByName("VALUE");
  db::TField* frequencyField = rows.FindField("FREQUENCY");
  db::TField* rateField = rows.FindField("RATE");
  const bool import = FRun.Operation == "YTD_IMPORT";
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string table = rtl::UpperCase(tableField.AsString());
    if (!step("Table :" + table))
      throw ERunCancelled("Processing terminated by the user at employee : " + employee);
    if (employeeField.AsString() != employee || userField.AsString() != FRun.RunUser) break;
    const std::string field = nameField.AsString();
    if (!FNonNumeric.empty()) {
      auto bad = FNonNumeric.find({employee, table, field});
      if (bad != FNonNumeric.end())
        throw rtl::EPayrunError(EmployeeMessage("The transfer value \"" + bad->second + "\" of " + table + " " +
                                                field + " is not a number."));
    }
    const Currency value = valueField.AsCurrency();
    if (table == "P_HTRX") {
      SetHeaderField(field, value);
    } else if (table == "P_DTRXAW") {
      TransferAllowanceRow(field, value, frequencyField, rateField);
    } else if (const TLineTable* lines = LineTable(table)) {
      if (!import) {
        SetLineQuantity(table, field, value.ToDouble());
      } else if (table == "P_DTRXOT") {
        ImportOvertimeLine(field, value);
      } else if (table == "P_DTRXSF") {
        ImportShiftLine(field, value);
      } else if (table == "P_DTRXRD") {
        ImportRestDayLine(field, value);
      } else if (table == "P_DTRXAS") {
        ImportAbsenceLine(field, value);
      } else if (table == "P_DTRXND") {
        ImportNplDayLine(field, value);
      }
      (void)lines;  // P_DTRXNH rows carry nothing to import
    }
    // Rows naming any other table are not transfer inputs.
  }
}

void TTransferInputs::SetHeaderField(const std::string& field, Currency value) {
  const std::string name = rtl::UpperCase(field);
  db::TTable& header = FCat.tblEmpHtrx;
  if (name == "PERIOD" || name == "CYCLE" || name == "EMPCODE")
    throw rtl::EPayrunError(EmployeeMessage("The transfer row for P_HTRX names the key field " + field +
                                            ", which a transfer may not change."));
  db::TField* target = header.FindField(name);
  if (!target)
    throw rtl::EPayrunError(EmployeeMessage("The transfer row for P_HTRX names the field " + field +
                                            ", which the pay header does not have."));
  header.Edit();
  target->SetAsString(value.ToString());
  if (name == "PAYDAY") {
    const std::string payType = FEngine.Employee().PAY_TYPE().AsString();
    db::TField& payDay = header.FieldByName("PAYDAY");
    const bool hourly = Begins(payType, "HR");
    if (hourly || Begins(payType, "D")) {
      db::TField& rate = header.FieldByName(hourly ? "HOURLY_RATE" : "DAILY_RATE");
      const double basic = host::RoundDecimals(payDay.AsFloat() * rate.AsFloat(), 2);
      header.FieldByName("BASIC").SetAsFloat(basic);
      if (payDay.AsFloat() != 0 && rate.AsFloat() == 0) {
        const char* sep = hourly ? " " : ", ";
        FNotices.push_back("Employee No: " + FEngine.FEmpNo + sep + "Pay Day: " + payDay.AsString() + sep +
                           (hourly ? "Hour Rate: " : "Daily Rate: ") + rate.AsString());
      }
    }
  }
  header.Post();
}

void TTransferInputs::TransferAllowanceRow(const std::string& code, Currency value, const db::TField* frequency,
                                           const db::TField* rate) {
  FRun.Marker = TransferMarker;
  FRun.MarkerFromRecurring = false;
  if (host::LibraryValues().CustomIds[1] == "PRORATE_SP_RUN") {
    FEngine.FTransferPass = true;
    db::TTable& recurring = FCat.tblEmpAllw;
    if (recurring.FindKey({Variant(FEngine.FEmpNo), Variant(code)})) {
      FRun.Marker = static_cast<int>(recurring.FieldByName("ID").AsInteger());
      FRun.MarkerFromRecurring = true;
      recurring.Edit();
      recurring.FieldByName("AMT").SetAsCurrency(value);
      recurring.Post();
    }
  }
  db::TTable& lines = FCat.tblDtrxAW;
  if (FindLine(lines, Variant(code))) {
    lines.Edit();
  } else {
    lines.Append();
    lines.FieldByName("EMPCODE").SetAsString(FEngine.FEmpNo);
    lines.FieldByName("PERIOD").SetAsString(FEngine.FPeriod);
    lines.FieldByName("CYCLE").SetAsString(FEngine.FCycle);
    lines.FieldByName("NO").SetAsInteger(FRun.Marker);
    lines.FieldByName("ALLW_DED_CODE").SetAsString(code);
  }
  if (frequency) {
    lines.FieldByName("FREQUENCY").SetAsVariant(frequency->AsVariant());
    if (rate) lines.FieldByName("RATE").SetAsVariant(rate->AsVariant());
  }
  lines.FieldByName("AMOUNT").SetAsCurrency(value);
  lines.Post();
}

void TTransferInputs::SetLineQuantity(const std::string& table, const std::string& type, double value) {
  const TLineTable* lines = LineTable(table);
  if (!lines) return;
  if (!FindLine(*lines->Table, Variant(type))) {
    DroppedValue(lines->Name, type, value);
    return;
  }
  lines->Table->Edit();
  lines->Table->FieldByName(lines->QuantityField).SetAsFloat(value);
  lines->Table->Post();
}

// ---- Imported year-to-date lines ------------------------------------------------------

Variant TTransferInputs::IntegerType(const std::string& type, const std::string& table) {
  try {
    size_t used = 0;
    const std::string trimmed = rtl::Trim(type);
    const long n = std::stol(trimmed, &used);
    if (used == trimmed.size()) return Variant(static_cast<std::int64_t>(n));
  } catch (const std::exception&) {
  }
  throw rtl::EPayrunError(EmployeeMessage("The transfer row for " + table + " names the type \"" + type +
                                          "\", which is not a whole number."));
}

bool TTransferInputs::BeginImportLine(db::TTable& lines, const Variant& type, const std::string& table,
                                      Currency value) {
  if (!FindLine(lines, type)) {
    DroppedValue(table, type.AsString(), value.ToDouble());
    return false;
  }
  lines.Edit();
  lines.FieldByName("PERIOD").SetAsString(FEngine.FPeriod);
  lines.FieldByName("EMPCODE").SetAsString(FEngine.FEmpNo);
  lines.FieldByName("CYCLE").SetAsString(FEngine.FCycle);
  return true;
}

void TTransferInputs::LocateParameter(db::TTable& parameters, const char* typeField, const Variant& type) {
  parameters.First();
  parameters.Locate(std::string("YEAR;") + typeField, {Variant(FEngine.FPeriod.substr(0, 4)), type});
}

std::string TTransferInputs::TextOf(db::TTable& table, const char* field) {
  // No parameter row at all: the descriptive field stays empty.
  if (table.IsEmpty()) return "";
  return table.FieldByName(field).AsString();
}

void TTransferInputs::ImportOvertimeLine(const std::string& type, Currency value) {
  const Variant otType = IntegerType(type, "P_DTRXOT");
  db::TTable& lines = FCat.tblDtrxOT;
  if (!BeginImportLine(lines, otType, "P_DTRXOT", value)) return;
  db::TTable& parameters = FCat.tblOTPara;
  LocateParameter(parameters, "OTTYPE", otType);
  if (!parameters.IsEmpty()) {
    lines.FieldByName("OT_TYPE").SetAsString(parameters.FieldByName("OT_STATUS").AsString());
    lines.FieldByName("OT_DESC").SetAsString(parameters.FieldByName("OT_DESC").AsString());
    lines.FieldByName("OTFACTOR").SetAsFloat(parameters.FieldByName("OT_RATE").AsFloat());
  }
  lines.FieldByName("OTHRS").SetAsString("1");
  lines.FieldByName("OTAMT").SetAsCurrency(value);
  lines.FieldByName("OTRATE").SetAsCurrency(value);
  lines.Post();
}

void TTransferInputs::ImportShiftLine(const std::string& type, Currency value) {
  db::TTable& lines = FCat.tblDtrxSHF;
  if (!BeginImportLine(lines, Variant(type), "P_DTRXSF", value)) return;
  db::TTable& parameters = FCat.tblShfPara;
  LocateParameter(parameters, "SHIFT_STATUS", Variant(type));
  if (!parameters.IsEmpty()) lines.FieldByName("SHIFT_DESC").SetAsString(TextOf(parameters, "SHIFT_DESC"));
  lines.FieldByName("SHIFT_RATE").SetAsCurrency(value);
  lines.FieldByName("SHIFT_NO").SetAsString("1");
  lines.FieldByName("SHIFTAMT").SetAsCurrency(value);
  lines.Post();
}

void TTransferInputs::ImportRestDayLine(const std::string& type, Currency value) {
  db::TTable& lines = FCat.tblDtrxRD;
  if (!BeginImportLine(lines, Variant(type), "P_DTRXRD", value)) return;
  db::TTable& parameters = FCat.tblRDPara;
  LocateParameter(parameters, "STATUS", Variant(type));
  if (!parameters.IsEmpty()) {
    lines.FieldByName("RD_DESC").SetAsString(TextOf(parameters, "RD_DESC"));
    lines.FieldByName("RD_TYPE").SetAsString(TextOf(parameters, "RD_TYPE"));
  }
  lines.FieldByName("RATE").SetAsCurrency(value);
  lines.FieldByName("FREQUENCY").SetAsString("1");
  lines.FieldByName("AMOUNT").SetAsCurrency(value);
  lines.Post();
}

void TTransferInputs::ImportAbsenceLine(const std::string& type, Currency value) {
  db::TTable& lines = FCat.tblDtrxAS;
  if (!BeginImportLine(lines, Variant(type), "P_DTRXAS", value)) return;
  lines.FieldByName("ABSENT_TYPE").SetAsString(type);
  lines.FieldByName("RATE").SetAsCurrency(value);
  lines.FieldByName("FREQUENCY").SetAsString("1");
  lines.FieldByName("AMOUNT").SetAsCurrency(value);
  lines.Post();
}

void TTransferInputs::ImportNplDayLine(const std::string& type, Currency value) {
  db::TTable& lines = FCat.tblDtrxND;
  if (!BeginImportLine(lines, Variant(type), "P_DTRXND", value)) return;
  lines.FieldByName("NPL_DAY_TYPE").SetAsString(type);
  lines.FieldByName("RATE").SetAsCurrency(value);
  lines.FieldByName("FREQUENCY").SetAsString("1");
  lines.FieldByName("AMOUNT").SetAsCurrency(value);
  lines.Post();
}

// ---- Batch summaries ------------------------------------------------------------------

bool TTransferInputs::OpenBatchInputs() {
  // (The embedded store keeps no table passwords to register.)
  const std::string& employee = FEngine.FEmpNo;
  FBatchSummary.Close();
  FBatchSummary.ParamByName("PERIOD").SetAsString(FEngine.FPeriod);
  FBatchSummary.ParamByName("EMPCODE").SetAsString(employee);
  FBatchSummary.ParamByName("CYCLE").SetAsString(FEngine.FCycle);
  if (FRun.RunMode == "TRANSFER")
    FBatchSummary.ParamByName("cUserID").SetAsString(FRun.RunUser);
  else if (FRun.RunMode == "CUST" || FRun.RunMode == "NONCLEAR")
    FBatchSummary.ParamByName("cUserID").SetAsString("CUSTXX");
  FBatchSummary.Open();
  FAllowanceRows.Close();
  FAllowanceRows.ParamByName("PERIOD").SetAsString(FEngine.FPeriod);
  FAllowanceRows.ParamByName("EMP_NO").SetAsString(employee);
  FAllowanceRows.ParamByName("CYCLE").SetAsString(FEngine.FCycle);
  FAllowanceRows.Open();
  FBatchSummary.First();
  if (!FBatchSummary.Eof() && FBatchSummary.FieldByName("EMP_NO").AsString() == employee) return true;
  FAllowanceRows.First();
  return !FAllowanceRows.Eof() && FAllowanceRows.FieldByName("EMP_NO").AsString() == employee;
}

void TTransferInputs::TransferBatchInputs() {
  const TInputSwitches& s = FRun.Switches;
  const bool hasSummary = !FBatchSummary.IsEmpty();
  if (hasSummary) FBatchSummary.First();
  // A sum of an employee without a summary row reads as 0.
  auto sum = [&](const std::string& column) {
    return hasSummary ? FBatchSummary.FieldByName(column).AsFloat() : 0.0;
  };
  if (SwitchOn(s[1]))
    for (int n = 1; n <= 16; ++n) SetLineQuantity("P_DTRXOT", std::to_string(n), sum("OT" + std::to_string(n)));
  db::TField* linkLeave = FCat.tblPayPara1.FindField("LINK_LEAVE");
  const bool leaveLinked = linkLeave && !FCat.tblPayPara1.IsEmpty() && linkLeave->AsString() == "T";
  const bool clearMode = FRun.RunMode == "NONCLEAR" || FRun.RunMode == "TRANSFER";
  if (!leaveLinked && (!clearMode || SwitchOn(s[4]))) {
    SetLineQuantity("P_DTRXND", "NPL Day-C", sum("NPL_DAY_C"));
    SetLineQuantity("P_DTRXND", "NPL Day-L", sum("NPL_DAY_L"));
    SetLineQuantity("P_DTRXNH", "NPL Hr-C", sum("NPL_HR_C"));
    SetLineQuantity("P_DTRXNH", "NPL Hr-L", sum("NPL_HR_L"));
    SetLineQuantity("P_DTRXAS", "Absent-C", sum("ABS_C"));
    SetLineQuantity("P_DTRXAS", "Absent-L", sum("ABS_L"));
  }
  if (SwitchOn(s[2]))
    for (int n = 1; n <= 10; ++n) SetLineQuantity("P_DTRXSF", std::to_string(n), sum("SHIFT" + std::to_string(n)));
  if (SwitchOn(s[0])) TransferAllowanceTrx();
  if (SwitchOn(s[3]))
    for (int n = 1; n <= 8; ++n) SetLineQuantity("P_DTRXRD", std::to_string(n), sum("REST" + std::to_string(n)));
}

void TTransferInputs::TransferAllowanceTrx() {
  db::TTable& lines = FCat.tblDtrxAW;
  lines.First();
  while (!lines.Eof()) {
    if (lines.FieldByName("NO").AsInteger() == BatchMarker)
      lines.Delete();
    else
      lines.Next();
  }
  db::TQuery& rows = FAllowanceRows;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string code = rows.FieldByName("ALLW_CODE").AsString();
    if (code.empty()) continue;
    const Currency amount = rows.FieldByName("AMOUNT").AsCurrency();
    const double day = rows.FieldByName("DAY").AsFloat();
    const Currency unitAmount = rows.FieldByName("TOTAL_UNIT_AMT").AsCurrency();
    lines.Append();
    lines.FieldByName("NO").SetAsInteger(BatchMarker);
    lines.FieldByName("EMPCODE").SetAsString(FEngine.FEmpNo);
    lines.FieldByName("PERIOD").SetAsString(FEngine.FPeriod);
    lines.FieldByName("CYCLE").SetAsString(FEngine.FCycle);
    lines.FieldByName("ALLW_DED_CODE").SetAsString(code);
    bool leaveDays = false;
    if (amount != Currency()) {
      lines.FieldByName("AMOUNT").SetAsCurrency(amount);
    } else if (day != 0 && unitAmount != Currency()) {
      lines.FieldByName("AMOUNT").SetAsCurrency(unitAmount);
      lines.FieldByName("FREQUENCY").SetAsFloat(day);
      lines.FieldByName("RATE").SetAsCurrency(rows.FieldByName("RATE").AsCurrency());
    } else if (day != 0 && (Begins(code, "&") || Begins(code, "%"))) {
      leaveDays = true;
    }
    lines.Post();
    if (!leaveDays) continue;
    db::TTable& leave = FCat.tblDtrxLV;
    if (leave.FindKey({Variant(FEngine.FPeriod), Variant(FEngine.FCycle), Variant(FEngine.FEmpNo), Variant(code)})) {
      leave.Edit();
    } else {
      leave.Append();
      leave.FieldByName("EMPCODE").SetAsString(FEngine.FEmpNo);
      leave.FieldByName("PERIOD").SetAsString(FEngine.FPeriod);
      leave.FieldByName("CYCLE").SetAsString(FEngine.FCycle);
      leave.FieldByName("ALLW_DED_CODE").SetAsString(code);
    }
    leave.FieldByName("DAY").SetAsFloat(Currency::FromDouble(day).ToDouble());
    leave.Post();
  }
}

}  // namespace payrun::front
