#include "payrun/FormMain.h"

#include "payrun/Driver.h"

#include "host/CallStatus.h"
#include "host/LibraryValues.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Toolkit.h"

namespace payrun::front {

namespace ui = platform::ui;
namespace rtl = platform::rtl;

TFormMain::TFormMain(host::TDataModule1& context)
    : ui::TForm("FormMain"),
      FormulaWindow(context.AdsConnection1),
      qryBatchSummary(&context.AdsConnection1),
      qryAllowTrx(&context.AdsConnection1),
      qryLockCheck(&context.AdsConnection1),
      tblPass(&context.AdsConnection1),
      tblCustom(&context.AdsConnection1),
      tblHtrx(&context.AdsConnection1),
      FContext(context) {
  SetCaption("Period Initialize");
  Panel1 = &Add<ui::TPanel>("Panel1");
  Panel1->SetCaption("Process Pay Transaction");
  Panel1->SetBold(true);
  Panel1->OnDblClick = [this] { Panel1DblClick(); };
  Label2 = &Add<ui::TLabel>("Label2");
  Label2->SetCaption("Cycle :");
  cboProcessCycle = &Add<ui::TComboBox>("cboProcessCycle");
  for (const char* item : {"Mid Month\tM", "End Month\tE", "Special Run\tS", "Bonus Run\tB", "Claim1 Run\tC",
                           "Claim2 Run\tD", "Week1\t1", "Week2\t2", "Week3\t3", "Week4\t4", "Week5\t5"})
    cboProcessCycle->Items().Add(item);
  cboProcessCycle->OnCloseUp = [this] { cboProcessCycleCloseUp(); };
  EditPeriod = &Add<ui::TEdit>("EditPeriod");
  EditPeriod->SetVisible(false);
  Panel2 = &Add<ui::TPanel>("Panel2");
  Label1 = &Add<ui::TLabel>("Label1", Panel2);
  BitBtnProcess = &Add<ui::TButton>("BitBtnProcess", Panel2);
  BitBtnProcess->SetCaption("&Process");
  BitBtnProcess->SetDefault(true);
  BitBtnProcess->SetModalResult(ui::mrOk);
  BitBtnProcess->OnClick = [this] { BitBtnProcessClick(); };
  BitBtnCancel = &Add<ui::TButton>("BitBtnCancel", Panel2);
  BitBtnCancel->SetCaption("&Cancel");
  BitBtnCancel->SetCancel(true);
  BitBtnCancel->SetModalResult(ui::mrCancel);

  qryAllowTrx.SQL().Add("SELECT * FROM ALLOW_TRX");
  qryAllowTrx.SQL().Add("WHERE PERIOD = :PERIOD");
  qryAllowTrx.SQL().Add("  AND EMP_NO = :EMP_NO");
  qryAllowTrx.SQL().Add("  AND CYCLE  = :CYCLE");
  tblPass.SetTableName("PASS");
  tblPass.SetIndexFieldNames("ID");
  tblCustom.SetTableName("CUSTOM");
  tblHtrx.SetTableName("P_HTRX");
  tblHtrx.SetIndexFieldNames("EMPCODE;PERIOD;CYCLE;PAYDAY");

  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
}

TFormMain::~TFormMain() = default;

void TFormMain::FormCreate() {
  Label1->SetCaption(std::string("version. ") + Version + " (" + TaxEdition + ")");
  cboProcessCycle->Items().Clear();
  cboProcessCycle->Items().Add("Mid Month\tM");
  cboProcessCycle->Items().Add("End Month\tE");
  cboProcessCycle->Items().Add("Special Run\tS");
}

void TFormMain::FormShow() {
  const std::string& rawMode = ParamBlock.RunMode;
  cboProcessCycle->SetEnabled(ParamBlock.Switches == "ORVIK" || rawMode == "NONCLEAR" || rawMode == "NONCLEAR2");
  cboProcessCycle->SetItemIndex(cboProcessCycle->IndexOfValue(Cycle));
  cboProcessCycleCloseUp();
}

void TFormMain::cboProcessCycleCloseUp() {
  // A cycle the list does not offer (bonus or extra period set by the host)
  // has no entry to select; the window keeps it rather than running with none.
  if (cboProcessCycle->ItemIndex() >= 0) Cycle = cboProcessCycle->Value();
  Panel1->SetCaption(CycleCaption(Cycle));
}

std::string TFormMain::CycleCaption(const std::string& cycle) {
  if (cycle == "E") return "Transfer Pay Transaction for End Month";
  if (cycle == "B") return "Transfer Pay Transaction for Bonus Period";
  if (cycle == "S") return "Transfer Pay Transaction for Special Period";
  if (cycle == "C") return "Transfer Pay Transaction for 1st Claim Run";
  if (cycle == "D") return "Transfer Pay Transaction for 2nd Claim Run";
  if (cycle == "M") return "Transfer Pay Transaction for Mid Month";
  if (cycle == "X") return "Transfer Pay Transaction for Extra Period";
  return "Transfer Pay Transaction for Week " + cycle + " Cycle";
}

void TFormMain::Panel1DblClick() { ui::ShowMessage("Debug: Operation = " + Operation); }

bool TFormMain::CheckPeriodLock(const std::string& yearText, const std::string& period) {
  // (The embedded store keeps no table passwords to register.)
  qryLockCheck.Close();
  qryLockCheck.SQL().Clear();
  qryLockCheck.SQL().Add("SELECT LOCKPERIOD, LOCK FROM PAYPARA1 ");
  qryLockCheck.SQL().Add("WHERE ( YEAR = :YEAR ) ");
  qryLockCheck.ParamByName("YEAR").SetAsString(yearText);
  std::string refusal;
  try {
    qryLockCheck.Open();
    if (qryLockCheck.IsEmpty()) {
      refusal = "Operation Aborted! Company Setup for Year: " + yearText + " DID NOT EXIST!";
    } else {
      qryLockCheck.First();
      if (qryLockCheck.FieldByName("LOCK").AsString() == "T" &&
          period <= qryLockCheck.FieldByName("LOCKPERIOD").AsString())
        refusal = "Operation Aborted! Database Period : " + period + " LOCKED!";
    }
  } catch (...) {
    qryLockCheck.Close();
    throw;
  }
  qryLockCheck.Close();
  if (refusal.empty()) return false;
  host::ReportCallError(refusal);
  ui::ShowMessage(refusal);
  return true;
}

void TFormMain::ReadProfileCode() {
  if (!tblCustom.Active()) tblCustom.Open();
  try {
    for (tblCustom.First(); !tblCustom.Eof(); tblCustom.Next())
      if (rtl::UpperCase(tblCustom.FieldByName("PROGRAM").AsString()) == "LUM5TRF")
        host::LibraryValues().CustomerProfileCode = rtl::UpperCase(tblCustom.FieldByName("PARAMETER").AsString());
  } catch (...) {
    tblCustom.Close();
    throw;
  }
  tblCustom.Close();
}

void TFormMain::BuildBatchQuery() {
  auto sums = [this](const char* prefix, int count) {
    for (int n = 1; n <= count; ++n) {
      std::string column = prefix + std::to_string(n);
      qryBatchSummary.SQL().Add("  SUM( " + column + " ) AS " + column + ", ");
    }
  };
  qryBatchSummary.Close();
  qryBatchSummary.SQL().Clear();
  qryBatchSummary.SQL().Add("SELECT ");
  sums("OT", 16);
  sums("SHIFT", 10);
  sums("REST", 8);
  for (const char* column : {"NPL_DAY_C", "NPL_DAY_L", "NPL_HR_C", "NPL_HR_L", "ABS_C", "ABS_L", "P_REST_DAY_1",
                             "REST_DAY_2", "P_REST_DAY_1L", "REST_DAY_2L"})
    qryBatchSummary.SQL().Add(std::string("  SUM( ") + column + " ) AS " + column + ", ");
  if (RunMode == "CUST" || RunMode == "NONCLEAR") qryBatchSummary.SQL().Add("  SUM( PAYDAY ) AS PAYDAY, ");
  qryBatchSummary.SQL().Add("  EMP_NO, PERIOD, USERID ");
  qryBatchSummary.SQL().Add("FROM OTSHIFTREST ");
  qryBatchSummary.SQL().Add("WHERE ( PERIOD = :PERIOD ) ");
  qryBatchSummary.SQL().Add("  AND ( EMP_NO = :EmpCode ) ");
  qryBatchSummary.SQL().Add("  AND ( CYCLE = :CYCLE ) ");
  qryBatchSummary.SQL().Add("  AND ( USERID = :cUserID ) ");
  qryBatchSummary.SQL().Add("GROUP BY EMP_NO, PERIOD, USERID;");
}

void TFormMain::BitBtnProcessClick() {
  try {
    RunPayTransfer();
  } catch (const rtl::EInvalidOperation& e) {
    host::ReportCallError(e.what());
    ui::Toolkit().MessageBox(e.what(), "", ui::TMsgKind::Warning, ui::TMsgButtons::Ok);
  } catch (const rtl::EPayrunError& e) {
    host::ReportCallError(e.what());
    ui::Toolkit().MessageBox(e.what(), "", ui::TMsgKind::Error, ui::TMsgButtons::Ok);
  }
}

void TFormMain::RunPayTransfer() {
  ReadProfileCode();
  BuildBatchQuery();
  EditPeriod->SetText(Period);
  TPayRunDriver driver(*this);
  driver.Run();
}

}  // namespace payrun::front
