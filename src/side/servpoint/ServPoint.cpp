#include "side/servpoint/ServPoint.h"

#include <cmath>
#include <map>
#include <vector>

#include "catalogue/FormMsg.h"
#include "host/LibraryValues.h"
#include "host/Printers.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Toolkit.h"

namespace payrun::side {

namespace ui = platform::ui;
namespace db = platform::db;
namespace rtl = platform::rtl;
namespace report = platform::report;
using rtl::Variant;

namespace {

const char* const PercentPattern = "999.99";
const char* const PercentMessage = "Percentage must be from 0.00 to 100.00";

// An error the action shows to the person and that ends it.
class EActionRefused : public rtl::EPayrunError {
 public:
  using EPayrunError::EPayrunError;
};

std::string FieldText(db::TDataSet& data, const char* field) {
  db::TField* f = data.FindField(field);
  return f == nullptr || f->IsNull() ? std::string() : rtl::Trim(f->AsString());
}

// The job grades as the grid shows them: a copy of the rows taken while
// the grades are browsed, and the row being edited or inserted read from
// the dataset itself. Only the percentage of an existing grade can be
// typed; a new grade takes all three.
class TGradeGridSource : public ui::TGridSource {
 public:
  explicit TGradeGridSource(db::TQuery& grades) : FGrades(grades) {}

  void Reload() {
    FRows.clear();
    if (!FGrades.Active()) return;
    if (FGrades.State() != db::TDataSetState::Browse) return;
    const std::string current = FGrades.IsEmpty() ? std::string() : FieldText(FGrades, "CODE");
    int target = 0;
    for (FGrades.First(); !FGrades.Eof(); FGrades.Next()) {
      TRow row{FieldText(FGrades, "CODE"), FieldText(FGrades, "DESC"),
               rtl::FormatFloat("0.00", FGrades.FieldByName("DAY").AsFloat())};
      if (row.Code == current) target = static_cast<int>(FRows.size());
      FRows.push_back(row);
    }
    // The walk left the cursor at the end: put it back on the row the grid shows as current.
    FCurrent = -1;
    if (!FRows.empty()) MoveTo(target);
  }

  int RowCount() override {
    return static_cast<int>(FRows.size()) + (FGrades.State() == db::TDataSetState::Insert ? 1 : 0);
  }
  int CurrentRow() override {
    return FGrades.State() == db::TDataSetState::Insert ? static_cast<int>(FRows.size()) : FCurrent;
  }
  std::string CellText(int row, const std::string& field) override {
    if (row == CurrentRow() && FGrades.State() != db::TDataSetState::Browse) {
      if (rtl::SameText(field, "DAY")) return rtl::FormatFloat("0.00", FGrades.FieldByName("DAY").AsFloat());
      return FieldText(FGrades, field.c_str());
    }
    if (row < 0 || row >= static_cast<int>(FRows.size())) return {};
    const TRow& r = FRows[static_cast<size_t>(row)];
    if (rtl::SameText(field, "CODE")) return r.Code;
    if (rtl::SameText(field, "DESC")) return r.Desc;
    return r.Day;
  }
  void MoveTo(int row) override {
    if (row == CurrentRow() || row < 0 || row >= static_cast<int>(FRows.size())) return;
    if (FGrades.State() != db::TDataSetState::Browse) FGrades.Post();
    FGrades.Locate("CODE", {Variant(FRows[static_cast<size_t>(row)].Code)});
    FCurrent = row;
  }
  bool CanEditCell(int row, const std::string& field) override {
    if (FGrades.State() == db::TDataSetState::Insert && row == CurrentRow()) return true;
    return rtl::SameText(field, "DAY");
  }
  void SetCellText(int row, const std::string& field, const std::string& text) override {
    if (rtl::SameText(field, "DAY")) {
      const double percent = rtl::TryStrToFloat(rtl::Trim(text)).value_or(-1);
      if (percent < 0 || percent > 100) throw rtl::EInvalidOperation(PercentMessage);
      if (FGrades.State() == db::TDataSetState::Browse) FGrades.Edit();
      FGrades.FieldByName("DAY").SetAsFloat(percent);
      return;
    }
    FGrades.FieldByName(field).SetAsString(rtl::Trim(text));
  }

 private:
  struct TRow {
    std::string Code;
    std::string Desc;
    std::string Day;
  };
  db::TQuery& FGrades;
  std::vector<TRow> FRows;
  int FCurrent = -1;
};

ui::TLabel& AddLabel(ui::TForm& form, const std::string& name, ui::TControl* parent, const std::string& caption) {
  ui::TLabel& label = form.Add<ui::TLabel>(name, parent);
  label.SetCaption(caption);
  return label;
}

ui::TComboBox* AddCodeBox(ui::TForm& form, const std::string& name, ui::TControl* parent) {
  ui::TComboBox* box = &form.Add<ui::TComboBox>(name, parent);
  box->SetFreeText(true);
  return box;
}

}  // namespace

TServPoint::TServPoint(host::TDataModule1& context)
    : ui::TForm("ServPoint"),
      tblPayPara(&context.AdsConnection1),
      qryCodes(&context.AdsConnection1),
      qryGrades(&context.AdsConnection1),
      qryPeriods(&context.AdsConnection1),
      AdsQueryEmp(&context.AdsConnection1),
      tblWithhold(&context.AdsConnection1),
      qryDeleteWithheld(&context.AdsConnection1),
      qryWithheldRange(&context.AdsConnection1),
      tblTableRef(&context.AdsConnection1),
      qryClearTableRef(&context.AdsConnection1),
      qryHeader(&context.AdsConnection1),
      qryReport(&context.AdsConnection1),
      qryWithheldReport(&context.AdsConnection1),
      FContext(context) {
  ReportOutput.Printer = host::CurrentPrinter().Name;
  ReportOutput.TempFolder = host::LibraryValues().TempFolder;
  SetCaption("Staff Salary & Service Point");
  PageControl1 = &Add<ui::TPageControl>("PageControl1");
  TabSheet1 = &Add<ui::TTabSheet>("TabSheet1", PageControl1);
  TabSheet1->SetCaption("Salary Withhold Transaction");
  TabSheet2 = &Add<ui::TTabSheet>("TabSheet2", PageControl1);
  TabSheet2->SetCaption("Grade and Percentage");
  TabSheet3 = &Add<ui::TTabSheet>("TabSheet3", PageControl1);
  TabSheet3->SetCaption("Refund Transaction");
  TabSheet4 = &Add<ui::TTabSheet>("TabSheet4", PageControl1);
  TabSheet4->SetCaption("Report");
  // The window opens with the refund tab in front (FormShow fills it).
  PageControl1->SetActivePage(*TabSheet3);

  // 1. Withholding.
  AddLabel(*this, "Label1", TabSheet1, "Payroll Period");
  EditPeriod = &Add<ui::TEdit>("EditPeriod", TabSheet1);
  EditPeriod->SetReadOnly(true);
  AddLabel(*this, "Label2", TabSheet1, "Deduction Codes For:");
  AddLabel(*this, "Label3", TabSheet1, "Salary");
  cboSalaryCode = AddCodeBox(*this, "cboSalaryCode", TabSheet1);
  AddLabel(*this, "Label4", TabSheet1, "Svc Point");
  cboSvcPointCode = AddCodeBox(*this, "cboSvcPointCode", TabSheet1);
  CheckBox1 = &Add<ui::TCheckBox>("CheckBox1", TabSheet1);
  CheckBox1->SetCaption("Excludes Service Point ?");
  AddLabel(*this, "Label5", TabSheet1, "IMPORTANT");
  AddLabel(*this, "Label6", TabSheet1, "1. This run should be performed after Payroll Processing");
  AddLabel(*this, "Label7", TabSheet1, "2. Deduction records will be created in payroll transaction.");
  Button1 = &Add<ui::TButton>("Button1", TabSheet1);
  Button1->SetCaption("&Proceed");
  Button1->OnClick = [this] { Button1Click(); };

  // 2. Grades.
  DBGrid1 = &Add<ui::TDBGrid>("DBGrid1", TabSheet2);
  DBGrid1->AddColumn("CODE", "Code", 12);
  DBGrid1->AddColumn("DESC", "Description", 30);
  DBGrid1->AddColumn("DAY", "Percentage", 10);
  DBGrid1->Column(2).Pattern = PercentPattern;
  DBGrid1->SetSource(std::make_unique<TGradeGridSource>(qryGrades));
  btnNew = &Add<ui::TButton>("btnNew", TabSheet2);
  btnNew->SetCaption("&New");
  btnNew->OnClick = [this] { btnNewClick(); };
  btnSave = &Add<ui::TButton>("btnSave", TabSheet2);
  btnSave->SetCaption("&Save");
  btnSave->OnClick = [this] { btnSaveClick(); };
  btnDelete = &Add<ui::TButton>("btnDelete", TabSheet2);
  btnDelete->SetCaption("&Delete");
  btnDelete->OnClick = [this] { btnDeleteClick(); };
  btnCancel = &Add<ui::TButton>("btnCancel", TabSheet2);
  btnCancel->SetCaption("&Cancel");
  btnCancel->OnClick = [this] { btnCancelClick(); };
  TabSheet2->OnShow = [this] { TabSheet2Show(); };
  TabSheet2->OnExit = [this] { TabSheet2Exit(); };

  // 3. Refund.
  AddLabel(*this, "Label8", TabSheet3, "Payroll Period");
  EditRefundPeriod = &Add<ui::TEdit>("EditRefundPeriod", TabSheet3);
  EditRefundPeriod->SetReadOnly(true);
  AddLabel(*this, "Label9", TabSheet3, "Payment Codes For");
  AddLabel(*this, "Label10", TabSheet3, "Salary W/H refund");
  cboSalaryRefund = AddCodeBox(*this, "cboSalaryRefund", TabSheet3);
  AddLabel(*this, "Label11", TabSheet3, "Svs Points W/H refund");
  cboSvcRefund = AddCodeBox(*this, "cboSvcRefund", TabSheet3);
  AddLabel(*this, "Label12", TabSheet3, "Refund Period From");
  cboRefundFrom = AddCodeBox(*this, "cboRefundFrom", TabSheet3);
  AddLabel(*this, "Label13", TabSheet3, "Refund Period To");
  cboRefundTo = AddCodeBox(*this, "cboRefundTo", TabSheet3);
  CheckBox2 = &Add<ui::TCheckBox>("CheckBox2", TabSheet3);
  CheckBox2->SetCaption("Excludes Service Point ?");
  AddLabel(*this, "Label14", TabSheet3, "IMPORTANT");
  AddLabel(*this, "Label15", TabSheet3, "1. This run should be performed after Payroll Processing");
  AddLabel(*this, "Label16", TabSheet3, "2. Refund records will be created in Payroll transaction.");
  Button2 = &Add<ui::TButton>("Button2", TabSheet3);
  Button2->SetCaption("&Proceed");
  Button2->OnClick = [this] { Button2Click(); };
  TabSheet3->OnShow = [this] { TabSheet3Show(); };

  // 4. Report.
  AddLabel(*this, "Label17", TabSheet4, "Transaction  Period From");
  cboReportFrom = AddCodeBox(*this, "cboReportFrom", TabSheet4);
  AddLabel(*this, "Label18", TabSheet4, "Transaction  Period To");
  cboReportTo = AddCodeBox(*this, "cboReportTo", TabSheet4);
  Button3 = &Add<ui::TButton>("Button3", TabSheet4);
  Button3->SetCaption("&Proceed");
  Button3->OnClick = [this] { Button3Click(); };

  Panel1 = &Add<ui::TPanel>("Panel1");
  BitBtnClose = &Add<ui::TButton>("BitBtnClose", Panel1);
  BitBtnClose->SetCaption("Close");
  BitBtnClose->SetCancel(true);
  BitBtnClose->SetModalResult(ui::mrCancel);

  // Datasets.
  tblPayPara.SetTableName("PAYPARA");
  qryCodes.SQL().Add("SELECT * FROM ALLOWNCE WHERE YEAR=:PERIOD");
  qryCodes.SetIndexFieldNames("ALLOW_CODE;YEAR");
  qryGrades.SQL().Add("SELECT * FROM CODE");
  qryGrades.SQL().Add("WHERE CATEGORY='JOB'");
  qryGrades.SetIndexFieldNames("CODE;CATEGORY");
  qryPeriods.SQL().Add("SELECT PERIOD FROM PGRP_TRX");
  qryPeriods.SQL().Add("GROUP BY PERIOD");
  qryPeriods.SQL().Add("ORDER BY PERIOD");
  AdsQueryEmp.SQL().Add("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.SERVICE_POINT,");
  AdsQueryEmp.SQL().Add("EMPLOYEE.POINT_AMT, EMPSERV.NEW_SALARY,EMPLOYEE.JOB_GRADE_CODE");
  AdsQueryEmp.SQL().Add("FROM EMPLOYEE, EMPSERV ,P_HTRX");
  AdsQueryEmp.SQL().Add("WHERE EMPLOYEE.EMP_NO=EMPSERV.EMP_NO");
  AdsQueryEmp.SQL().Add("AND EMPLOYEE.EMP_NO=P_HTRX.EMPCODE");
  AdsQueryEmp.SQL().Add("AND P_HTRX.PERIOD=:PERIOD");
  AdsQueryEmp.SQL().Add("AND EMPSERV.USERID=:USERID");
  AdsQueryEmp.SQL().Add("AND P_HTRX.CYCLE='E'");
  tblWithhold.SetTableName("S_WITHHOLD");
  tblWithhold.SetIndexFieldNames("EMP_NO;PERIOD;ALLW_DED_CODE");
  // A withholding replaces only the rows it writes again: those of the
  // employee it works on, in its period, under the two chosen codes.
  qryDeleteWithheld.SQL().Add("DELETE FROM S_WITHHOLD");
  qryDeleteWithheld.SQL().Add("WHERE EMP_NO=:EMP_NO AND PERIOD=:PERIOD");
  qryDeleteWithheld.SQL().Add("AND (ALLW_DED_CODE=:CODE1 OR ALLW_DED_CODE=:CODE2)");
  qryWithheldRange.SQL().Add("SELECT * ");
  qryWithheldRange.SQL().Add("FROM S_WITHHOLD");
  qryWithheldRange.SQL().Add("WHERE  PERIOD >=:PRD1");
  qryWithheldRange.SQL().Add("AND       PERIOD <=:PRD2");
  qryWithheldRange.SQL().Add("ORDER BY EMP_NO");
  tblTableRef.SetTableName("TABLE_REF");
  tblTableRef.SetIndexFieldNames("USERID;EMP_NO;FIELD");
  qryClearTableRef.SQL().Add("DELETE FROM TABLE_REF");
  qryClearTableRef.SQL().Add("WHERE USERID=:USERID");
  qryHeader.SQL().Add("SELECT EMPCODE FROM P_HTRX");
  qryHeader.SQL().Add("WHERE EMPCODE=:EMPCODE AND PERIOD=:PERIOD AND CYCLE=:CYCLE");
  qryReport.SQL().Add("SELECT  TABLE_REF.*  ,EMPLOYEE.EMP_NAME ");
  qryReport.SQL().Add("FROM TABLE_REF,EMPLOYEE");
  qryReport.SQL().Add("WHERE EMPLOYEE.EMP_NO=TABLE_REF.EMP_NO");
  qryReport.SQL().Add("AND TABLE_REF.USERID=:USERID");
  qryReport.SQL().Add("AND TABLE_REF.\"VALUE\"  <> 0");
  qryReport.SQL().Add("ORDER BY FIELD, EMPLOYEE.EMP_NAME, TABLE_REF.EMP_NO");
  qryWithheldReport.SQL().Add("SELECT  S_WITHHOLD.*  ,EMPLOYEE.EMP_NAME ");
  qryWithheldReport.SQL().Add("FROM S_WITHHOLD,EMPLOYEE");
  qryWithheldReport.SQL().Add("WHERE EMPLOYEE.EMP_NO=S_WITHHOLD.EMP_NO");
  qryWithheldReport.SQL().Add("and PERIOD>=:PRD1 AND PERIOD<=:PRD2");
  // By name, and by employee number among equal names, so that each
  // employee's rows stay together under one group heading.
  qryWithheldReport.SQL().Add(
      "ORDER BY  EMPLOYEE.EMP_NAME, S_WITHHOLD.EMP_NO, S_WITHHOLD.PERIOD, "
      "S_WITHHOLD.ALLW_DED_CODE");

  OnShow = [this] { FormShow(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
}

TServPoint::~TServPoint() = default;

double TServPoint::WithheldAmount(double base, double percentage) {
  return host::RoundDecimals(base * percentage / 100, 2);
}

// ---- Showing ----------------------------------------------------------------------

void TServPoint::FormShow() {
  if (!tblPayPara.Active()) tblPayPara.Open();
  qryCodes.Close();
  qryCodes.ParamByName("PERIOD").SetAsString(Period.substr(0, 4));
  qryCodes.Open();
  for (ui::TComboBox* box : {cboSalaryCode, cboSvcPointCode, cboSalaryRefund, cboSvcRefund}) {
    box->Items().Clear();
    for (qryCodes.First(); !qryCodes.Eof(); qryCodes.Next()) {
      const std::string code = FieldText(qryCodes, "ALLOW_CODE");
      box->Items().Add(code + "  " + FieldText(qryCodes, "DESC") + "\t" + code);
    }
  }
  // The code boxes show the company's choices; a database without them
  // leaves the boxes empty.
  cboSalaryCode->SetText(FieldText(tblPayPara, "SERV_DEC_CODE1"));
  cboSvcPointCode->SetText(FieldText(tblPayPara, "SERV_DEC_CODE2"));
  cboSalaryRefund->SetText(FieldText(tblPayPara, "PAYMENT_CODE1"));
  cboSvcRefund->SetText(FieldText(tblPayPara, "PAYMENT_CODE2"));
  EditPeriod->SetText(Period);
  if (!qryGrades.Active()) qryGrades.Open();
  static_cast<TGradeGridSource*>(DBGrid1->Source())->Reload();
  ReloadPeriodLists();
  const std::string first = Period.substr(0, 4) + "01";
  cboRefundFrom->SetText(first);
  cboReportFrom->SetText(first);
  cboRefundTo->SetText(Period);
  cboReportTo->SetText(Period);
  if (PageControl1->ActivePage() == TabSheet3) TabSheet3Show();
}

void TServPoint::ReloadPeriodLists() {
  if (!qryPeriods.Active()) qryPeriods.Open();
  for (ui::TComboBox* box : {cboRefundFrom, cboRefundTo, cboReportFrom, cboReportTo}) {
    box->Items().Clear();
    for (qryPeriods.First(); !qryPeriods.Eof(); qryPeriods.Next()) box->Items().Add(FieldText(qryPeriods, "PERIOD"));
  }
}

void TServPoint::TabSheet3Show() {
  EditRefundPeriod->SetText(Period);
  if (!tblPayPara.Active()) tblPayPara.Open();
}

void TServPoint::TabSheet2Show() {
  if (!qryGrades.Active()) qryGrades.Open();
  static_cast<TGradeGridSource*>(DBGrid1->Source())->Reload();
  DBGrid1->Refresh();
}

void TServPoint::TabSheet2Exit() {
  if (qryGrades.Active() && qryGrades.State() != db::TDataSetState::Browse) {
    qryGrades.Post();
    static_cast<TGradeGridSource*>(DBGrid1->Source())->Reload();
  }
}

void TServPoint::FormCloseQuery(bool& canClose) {
  if (PageControl1->ActivePage() != TabSheet2) return;
  try {
    TabSheet2Exit();
  } catch (const rtl::EPayrunError&) {
    // The window closes whatever became of the pending grade.
    qryGrades.Cancel();
  }
}

// ---- Grades ------------------------------------------------------------------------

void TServPoint::btnNewClick() {
  try {
    if (!qryGrades.Active()) qryGrades.Open();
    if (qryGrades.State() != db::TDataSetState::Browse) qryGrades.Post();
    qryGrades.Append();
    qryGrades.FieldByName("CATEGORY").SetAsString("JOB");
    qryGrades.FieldByName("DAY").SetAsFloat(0);
  } catch (const rtl::EPayrunError& e) {
    ui::ShowMessage(e.what());
  }
  DBGrid1->Refresh();
}

void TServPoint::btnSaveClick() {
  try {
    if (qryGrades.State() == db::TDataSetState::Browse) {
      if (qryGrades.IsEmpty()) return;
      qryGrades.Edit();
    }
    const double percent = qryGrades.FieldByName("DAY").AsFloat();
    if (percent < 0 || percent > 100) throw EActionRefused(PercentMessage);
    qryGrades.Post();
  } catch (const rtl::EPayrunError& e) {
    ui::ShowMessage(e.what());
  }
  static_cast<TGradeGridSource*>(DBGrid1->Source())->Reload();
  DBGrid1->Refresh();
}

void TServPoint::btnDeleteClick() {
  try {
    if (qryGrades.State() == db::TDataSetState::Insert) {
      qryGrades.Cancel();
    } else if (qryGrades.Active() && !qryGrades.IsEmpty()) {
      qryGrades.Delete();
    }
  } catch (const rtl::EPayrunError& e) {
    ui::ShowMessage(e.what());
  }
  static_cast<TGradeGridSource*>(DBGrid1->Source())->Reload();
  DBGrid1->Refresh();
}

void TServPoint::btnCancelClick() {
  if (qryGrades.Active()) qryGrades.Cancel();
  static_cast<TGradeGridSource*>(DBGrid1->Source())->Reload();
  DBGrid1->Refresh();
}

// ---- Helpers of the actions ---------------------------------------------------------

bool TServPoint::IsCodeOfYear(const std::string& code) {
  if (code.empty()) return false;
  if (!qryCodes.Active()) {
    qryCodes.ParamByName("PERIOD").SetAsString(Period.substr(0, 4));
    qryCodes.Open();
  }
  return qryCodes.FindKey({Variant(code), Variant(Period.substr(0, 4))});
}

std::string TServPoint::CodeDescription(const std::string& code) {
  if (IsCodeOfYear(code)) {
    const std::string desc = FieldText(qryCodes, "DESC");
    if (!desc.empty()) return desc;
  }
  return code;
}

bool TServPoint::HasPayHeader(const std::string& employee, const std::string& cycle) {
  qryHeader.Close();
  qryHeader.ParamByName("EMPCODE").SetAsString(employee);
  qryHeader.ParamByName("PERIOD").SetAsString(Period);
  qryHeader.ParamByName("CYCLE").SetAsString(cycle);
  qryHeader.Open();
  const bool found = !qryHeader.IsEmpty();
  qryHeader.Close();
  return found;
}

void TServPoint::AddTransferAmount(const std::string& tableName, const std::string& code, const std::string& employee,
                                   double amount) {
  if (!tblTableRef.Active()) tblTableRef.Open();
  if (tblTableRef.FindKey({Variant(UserId), Variant(employee), Variant(code)})) {
    tblTableRef.Edit();
    tblTableRef.FieldByName("VALUE").SetAsFloat(tblTableRef.FieldByName("VALUE").AsFloat() + amount);
  } else {
    tblTableRef.Append();
    tblTableRef.FieldByName("TABLE_NAME").SetAsString(tableName);
    tblTableRef.FieldByName("FIELD").SetAsString(code);
    tblTableRef.FieldByName("EMP_NO").SetAsString(employee);
    tblTableRef.FieldByName("USERID").SetAsString(UserId);
    tblTableRef.FieldByName("VALUE").SetAsFloat(amount);
  }
  tblTableRef.Post();
}

void TServPoint::WriteWithheld(const std::string& employee, const std::string& code, double amount) {
  if (!tblWithhold.Active()) tblWithhold.Open();
  // A row found here was written by this withholding (the employee's rows
  // of the period and codes were cleared first): with the salary and the
  // service-point code the same, the row holds both amounts, as the
  // deduction line does.
  if (tblWithhold.FindKey({Variant(employee), Variant(Period), Variant(code)})) {
    tblWithhold.Edit();
    amount = tblWithhold.FieldByName("AMOUNT").AsFloat() + std::fabs(amount);
  } else {
    tblWithhold.Append();
  }
  tblWithhold.FieldByName("EMP_NO").SetAsString(employee);
  tblWithhold.FieldByName("PERIOD").SetAsString(Period);
  tblWithhold.FieldByName("ALLW_DED_CODE").SetAsString(code);
  tblWithhold.FieldByName("AMOUNT").SetAsFloat(std::fabs(amount));
  tblWithhold.Post();
}

// ---- Withholding ---------------------------------------------------------------------

bool TServPoint::WithholdEmployees(const std::string& salaryCode, const std::string& svcCode, bool withSvc) {
  qryClearTableRef.ParamByName("USERID").SetAsString(UserId);
  qryClearTableRef.ExecSQL();
  tblTableRef.Close();
  tblWithhold.Close();

  AdsQueryEmp.Close();
  AdsQueryEmp.ParamByName("PERIOD").SetAsString(Period);
  AdsQueryEmp.ParamByName("USERID").SetAsString(UserId);
  AdsQueryEmp.Open();
  catalogue::ShowProgress(static_cast<int>(AdsQueryEmp.RecordCount()), "Process Salary Withheld transaction", "", true);
  if (!qryGrades.Active()) qryGrades.Open();
  for (AdsQueryEmp.First(); !AdsQueryEmp.Eof(); AdsQueryEmp.Next()) {
    if (!catalogue::StepProgress()) return false;
    const std::string employee = FieldText(AdsQueryEmp, "EMP_NO");
    qryDeleteWithheld.ParamByName("EMP_NO").SetAsString(employee);
    qryDeleteWithheld.ParamByName("PERIOD").SetAsString(Period);
    qryDeleteWithheld.ParamByName("CODE1").SetAsString(salaryCode);
    qryDeleteWithheld.ParamByName("CODE2").SetAsString(svcCode.empty() ? salaryCode : svcCode);
    qryDeleteWithheld.ExecSQL();

    const std::string grade = FieldText(AdsQueryEmp, "JOB_GRADE_CODE");
    const bool graded = qryGrades.FindKey({Variant(grade), Variant("JOB")});
    const double percent = graded ? qryGrades.FieldByName("DAY").AsFloat() : 0.0;

    const double salary = graded ? WithheldAmount(AdsQueryEmp.FieldByName("NEW_SALARY").AsFloat(), percent) : 0.0;
    if (salary != 0) {
      WriteWithheld(employee, salaryCode, salary);
      AddTransferAmount("P_DTRXAW", salaryCode, employee, -std::fabs(salary));
    }
    if (withSvc) {
      const double base =
          AdsQueryEmp.FieldByName("SERVICE_POINT").AsFloat() * AdsQueryEmp.FieldByName("POINT_AMT").AsFloat();
      const double svc = graded ? WithheldAmount(base, percent) : 0.0;
      if (svc != 0) {
        WriteWithheld(employee, svcCode, svc);
        AddTransferAmount("P_DTRXAW", svcCode, employee, -std::fabs(svc));
      }
    }
  }
  return true;
}

void TServPoint::Button1Click() {
  const std::string salaryCode = rtl::Trim(cboSalaryCode->Value());
  const std::string svcCode = rtl::Trim(cboSvcPointCode->Value());
  if (!IsCodeOfYear(salaryCode)) {
    ui::MessageDlg("INVALID DEDUCTION CODE " + salaryCode, ui::TMsgKind::Error, ui::TMsgButtons::Ok);
    return;
  }
  if (!svcCode.empty() && !IsCodeOfYear(svcCode)) {
    ui::MessageDlg("INVALID DEDUCTION CODE " + svcCode, ui::TMsgKind::Error, ui::TMsgButtons::Ok);
    return;
  }
  const bool withSvc = !CheckBox1->Checked() && !svcCode.empty();

  // One transaction: an error or a cancel leaves the rows as they were.
  db::TConnection& connection = FContext.AdsConnection1;
  bool done = false;
  try {
    connection.BeginTransaction();
    done = WithholdEmployees(salaryCode, svcCode, withSvc);
    if (done) {
      connection.Commit();
    } else {
      connection.Rollback();
    }
  } catch (const std::exception& e) {
    if (connection.InTransaction()) connection.Rollback();
    catalogue::CloseProgress();
    ui::ShowMessage(e.what());
    return;
  }
  catalogue::CloseProgress();
  if (!done) return;

  Operation = "DEDUCT";
  OpenPayRunWindow(WithholdCycle);
  PreviewTransferReport("Staff Salary & Service Point Deduction Report");
}

// ---- Refund ------------------------------------------------------------------------------

bool TServPoint::RefundRows(const std::string& from, const std::string& to, const std::string& salaryCode,
                            const std::string& svcCode, const std::string& salaryRefund, const std::string& svcRefund) {
  qryClearTableRef.ParamByName("USERID").SetAsString(UserId);
  qryClearTableRef.ExecSQL();
  tblTableRef.Close();

  qryWithheldRange.Close();
  qryWithheldRange.ParamByName("PRD1").SetAsString(from);
  qryWithheldRange.ParamByName("PRD2").SetAsString(to);
  qryWithheldRange.Open();
  catalogue::ShowProgress(static_cast<int>(qryWithheldRange.RecordCount()), "Process Salary Refund transaction", "",
                          true);
  const std::string cycle = RefundCycle();
  for (qryWithheldRange.First(); !qryWithheldRange.Eof(); qryWithheldRange.Next()) {
    if (!catalogue::StepProgress()) return false;
    const std::string code = FieldText(qryWithheldRange, "ALLW_DED_CODE");
    std::string refundCode;
    if (code == salaryCode) {
      refundCode = salaryRefund;
    } else if (!svcCode.empty() && code == svcCode) {
      if (CheckBox2->Checked()) continue;
      refundCode = svcRefund;
    }
    // A row with no refund code for it stays outstanding.
    if (refundCode.empty()) continue;
    // A row refunded in an earlier period is not paid twice.
    const std::string refundedIn = FieldText(qryWithheldRange, "REFUND_PERIOD");
    if (!refundedIn.empty() && refundedIn != Period) continue;
    const std::string employee = FieldText(qryWithheldRange, "EMP_NO");
    // Without a pay header of the run the refund could not be paid: the row stays outstanding.
    if (!HasPayHeader(employee, cycle)) continue;
    const double amount = qryWithheldRange.FieldByName("AMOUNT").AsFloat();
    if (amount != 0) AddTransferAmount("P_DTRXAW", refundCode, employee, std::fabs(amount));
    qryWithheldRange.Edit();
    qryWithheldRange.FieldByName("REFUND_PERIOD").SetAsString(Period);
    qryWithheldRange.FieldByName("REFUND_AMOUNT").SetAsFloat(amount);
    qryWithheldRange.Post();
  }
  return true;
}

void TServPoint::Button2Click() {
  const std::string from = rtl::Trim(cboRefundFrom->Value());
  const std::string to = rtl::Trim(cboRefundTo->Value());
  const std::string salaryCode = rtl::Trim(cboSalaryCode->Value());
  const std::string svcCode = rtl::Trim(cboSvcPointCode->Value());
  const std::string salaryRefund = rtl::Trim(cboSalaryRefund->Value());
  const std::string svcRefund = rtl::Trim(cboSvcRefund->Value());
  auto refuse = [](const std::string& text) { ui::MessageDlg(text, ui::TMsgKind::Error, ui::TMsgButtons::Ok); };
  if (from.empty() || to.empty()) return refuse("Invalid Period !");
  if (from > to) return refuse("Invalid Period Range !");
  if (!IsCodeOfYear(salaryCode)) return refuse("Invalid  Deduction Code" + salaryCode);
  if (!IsCodeOfYear(salaryRefund)) return refuse("Invalid Refund Code " + salaryRefund);
  if (!svcRefund.empty()) {
    if (!IsCodeOfYear(svcRefund)) return refuse("Invalid Refund Code " + svcRefund);
    if (!IsCodeOfYear(svcCode)) return refuse("Invalid Deduction Code " + svcCode);
  }

  db::TConnection& connection = FContext.AdsConnection1;
  bool done = false;
  try {
    connection.BeginTransaction();
    done = RefundRows(from, to, salaryCode, svcRefund.empty() ? std::string() : svcCode, salaryRefund, svcRefund);
    qryWithheldRange.Close();
    tblTableRef.Close();
    if (done) {
      connection.Commit();
    } else {
      connection.Rollback();
    }
  } catch (const std::exception& e) {
    if (connection.InTransaction()) connection.Rollback();
    qryWithheldRange.Close();
    tblTableRef.Close();
    catalogue::CloseProgress();
    ui::ShowMessage(e.what());
    return;
  }
  catalogue::CloseProgress();
  if (!done) return;

  Operation = "REFUND";
  OpenPayRunWindow(RefundCycle());
  PreviewTransferReport("Staff Salary & Service Point Refund Report");
}

// ---- The pay run window -----------------------------------------------------------------

void TServPoint::OpenPayRunWindow(const std::string& cycle) {
  auto form = ui::CreateForm<front::TFormMain>(FContext);
  const std::string period = host::PeriodOf(ParamBlock.Year, ParamBlock.Month);
  form->Period = period;
  form->Cycle = cycle;
  form->YearText = std::to_string(ParamBlock.Year);
  form->UserId = ParamBlock.UserId;
  form->EmpFilterKind = ParamBlock.EmpFilterKind;
  form->EmpFilter1 = ParamBlock.EmpFilter1;
  form->EmpFilter2 = ParamBlock.EmpFilter2;
  form->Operation = Operation;
  form->ParamBlock = ParamBlock;
  form->ParamBlock.RunMode.clear();
  form->ParamBlock.Switches.clear();
  form->ParamBlock.Operation = Operation;
  form->Panel1->SetCaption("Transfer Pay Transaction for Period of " + period);
  if (OnPayRunWindow) OnPayRunWindow(*form);
  form->ShowModal();
}

// ---- Reports -------------------------------------------------------------------------------

void TServPoint::Preview(const report::TReport& rep) {
  LastReport = std::make_unique<report::TReportPages>(rep.Render());
  ui::Toolkit().PreviewReport(*LastReport, report::PreviewActions(*LastReport, ReportOutput));
}

void TServPoint::PreviewTransferReport(const std::string& title) {
  report::TReport rep;
  rep.Title = title;
  rep.HeaderLines = {rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now()), "Payroll Period " + Period};
  rep.Columns = {{"EMP_NO", "Emp No", "", 12, report::TAlign::Left, "", false},
                 {"EMP_NAME", "Name", "", 40, report::TAlign::Left, "", false},
                 {"VALUE", "Amount", "", 14, report::TAlign::Right, "0.00", true}};
  rep.GroupField = "FIELD";
  rep.GroupHeader = [this](const report::TReportRow& row) { return CodeDescription(row.Text("FIELD")); };
  qryReport.Close();
  qryReport.ParamByName("USERID").SetAsString(UserId);
  qryReport.Open();
  for (qryReport.First(); !qryReport.Eof(); qryReport.Next()) {
    report::TReportRow row;
    row.Set("FIELD", FieldText(qryReport, "FIELD"))
        .Set("EMP_NO", FieldText(qryReport, "EMP_NO"))
        .Set("EMP_NAME", FieldText(qryReport, "EMP_NAME"))
        .Set("VALUE", qryReport.FieldByName("VALUE").AsFloat());
    rep.Rows.push_back(std::move(row));
  }
  qryReport.Close();
  Preview(rep);
}

void TServPoint::Button3Click() {
  report::TReport rep;
  rep.Title = "Staff Salary & Service Point Withhold Report";
  rep.HeaderLines = {rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now()), "Payroll Period " + Period};
  rep.Columns = {{"ALLW_DED_CODE", "Allowance/Deduction", "", 24, report::TAlign::Left, "", false},
                 {"PERIOD", "WithHeld", "Period", 8, report::TAlign::Left, "", false},
                 {"AMOUNT", "WithHeld", "Amount", 12, report::TAlign::Right, "#,##0.00", true},
                 {"REFUND_PERIOD", "Refund", "Period", 8, report::TAlign::Left, "", false},
                 {"REFUND_AMOUNT", "Refund", "Amount", 12, report::TAlign::Right, "#,##0.00", true},
                 {"VARIANCE", "Balance", "", 12, report::TAlign::Right, "#,##0.00", true}};
  rep.GroupField = "EMP_NO";
  rep.GroupHeader = [](const report::TReportRow& row) { return row.Text("EMP_NO") + "  " + row.Text("EMP_NAME"); };
  qryWithheldReport.Close();
  qryWithheldReport.ParamByName("PRD1").SetAsString(rtl::Trim(cboReportFrom->Value()));
  qryWithheldReport.ParamByName("PRD2").SetAsString(rtl::Trim(cboReportTo->Value()));
  qryWithheldReport.Open();
  for (qryWithheldReport.First(); !qryWithheldReport.Eof(); qryWithheldReport.Next()) {
    const rtl::Currency amount = qryWithheldReport.FieldByName("AMOUNT").AsCurrency();
    const rtl::Currency refunded = qryWithheldReport.FieldByName("REFUND_AMOUNT").AsCurrency();
    report::TReportRow row;
    row.Set("EMP_NO", FieldText(qryWithheldReport, "EMP_NO"))
        .Set("EMP_NAME", FieldText(qryWithheldReport, "EMP_NAME"))
        .Set("ALLW_DED_CODE", CodeDescription(FieldText(qryWithheldReport, "ALLW_DED_CODE")))
        .Set("PERIOD", FieldText(qryWithheldReport, "PERIOD"))
        .Set("AMOUNT", amount.ToDouble())
        .Set("REFUND_PERIOD", FieldText(qryWithheldReport, "REFUND_PERIOD"))
        .Set("REFUND_AMOUNT", refunded.ToDouble())
        .Set("VARIANCE", (amount - refunded).ToDouble());
    rep.Rows.push_back(std::move(row));
  }
  qryWithheldReport.Close();
  Preview(rep);
}

}  // namespace payrun::side
