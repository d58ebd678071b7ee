#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/DataModule.h"
#include "host/RunParameters.h"
#include "payrun/FormMain.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TabSheet.h"

namespace payrun::side {

// The "Staff Salary & Service Point" window of one pay period: withholds a
// job-grade percentage of the salary and of the service-point money as
// deduction lines, refunds withheld amounts of a range of periods as
// payment lines, keeps the grade percentages and reports what was withheld
// and refunded.
//
// The window writes transfer detail rows (TABLE_REF) under its user and
// opens the pay run window with the operation "DEDUCT" or "REFUND", which
// moves them into the pay transactions.
class TServPoint : public platform::ui::TForm {
 public:
  explicit TServPoint(host::TDataModule1& context);
  ~TServPoint() override;

  // ---- Values set by the caller ----------------------------------------------
  host::TParamBlock ParamBlock;
  std::string Period;  // "YYYYMM"
  std::string UserId;

  // ---- Controls ------------------------------------------------------------------
  platform::ui::TPageControl* PageControl1;
  platform::ui::TTabSheet* TabSheet1;  // "Salary Withhold Transaction"
  platform::ui::TTabSheet* TabSheet2;  // "Grade and Percentage"
  platform::ui::TTabSheet* TabSheet3;  // "Refund Transaction"
  platform::ui::TTabSheet* TabSheet4;  // "Report"
  // Withholding.
  platform::ui::TEdit* EditPeriod;
  platform::ui::TComboBox* cboSalaryCode;    // PAYPARA.SERV_DEC_CODE1
  platform::ui::TComboBox* cboSvcPointCode;  // PAYPARA.SERV_DEC_CODE2
  platform::ui::TCheckBox* CheckBox1;        // "Excludes Service Point ?"
  platform::ui::TButton* Button1;
  // Grades.
  platform::ui::TDBGrid* DBGrid1;
  platform::ui::TButton* btnNew;
  platform::ui::TButton* btnSave;
  platform::ui::TButton* btnDelete;
  platform::ui::TButton* btnCancel;
  // Refund.
  platform::ui::TEdit* EditRefundPeriod;
  platform::ui::TComboBox* cboSalaryRefund;  // PAYPARA.PAYMENT_CODE1
  platform::ui::TComboBox* cboSvcRefund;     // PAYPARA.PAYMENT_CODE2
  platform::ui::TComboBox* cboRefundFrom;
  platform::ui::TComboBox* cboRefundTo;
  platform::ui::TCheckBox* CheckBox2;  // "Excludes Service Point ?"
  platform::ui::TButton* Button2;
  // Report.
  platform::ui::TComboBox* cboReportFrom;
  platform::ui::TComboBox* cboReportTo;
  platform::ui::TButton* Button3;
  platform::ui::TPanel* Panel1;  // bottom bar
  platform::ui::TButton* BitBtnClose;

  // ---- Datasets --------------------------------------------------------------------
  platform::db::TTable tblPayPara;         // PAYPARA
  platform::db::TQuery qryCodes;           // allowance and deduction codes of the year
  platform::db::TQuery qryGrades;          // CODE rows of category "JOB", live
  platform::db::TQuery qryPeriods;         // the periods of the pay groups
  platform::db::TQuery AdsQueryEmp;        // the employees to withhold from
  platform::db::TTable tblWithhold;        // S_WITHHOLD
  platform::db::TQuery qryDeleteWithheld;  // an employee's withheld rows of the period and codes
  platform::db::TQuery qryWithheldRange;   // withheld rows of a range of periods, live
  platform::db::TTable tblTableRef;        // TABLE_REF
  platform::db::TQuery qryClearTableRef;   // the user's transfer detail rows
  platform::db::TQuery qryHeader;          // whether an employee has a pay header of the run
  platform::db::TQuery qryReport;          // the deduction and refund report
  platform::db::TQuery qryWithheldReport;  // the withheld report

  // ---- State of the actions ----------------------------------------------------------
  std::string Operation;  // "DEDUCT" or "REFUND" for the pay run window
  // Called with every pay run window the window opens, before it is shown.
  std::function<void(front::TFormMain&)> OnPayRunWindow;
  // The last report previewed.
  std::unique_ptr<platform::report::TReportPages> LastReport;
  // Where the preview saves a report as a PDF file or prints it: the
  // printer of the call (the host's printer index) and its temporary
  // folder, set on creation.
  platform::report::TReportOutput ReportOutput;

  // ---- Handlers and operations -----------------------------------------------------------
  void FormShow();
  void TabSheet2Show();
  void TabSheet2Exit();
  void TabSheet3Show();
  void FormCloseQuery(bool& canClose);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void btnNewClick();
  void btnSaveClick();
  void btnDeleteClick();
  void btnCancelClick();
  // Opens the pay run window for the current Operation, in the given cycle.
  void OpenPayRunWindow(const std::string& cycle);
  void AddTransferAmount(const std::string& tableName, const std::string& code, const std::string& employee,
                         double amount);

  // The cycle of the pay run the refund feeds: "E" when the host's cycle
  // selector is 1, else "M". Withholding always works on the end-month run.
  std::string RefundCycle() const { return ParamBlock.CycleSelector == 1 ? "E" : "M"; }
  static constexpr const char* WithholdCycle = "E";

  // Amount withheld of a base at a grade percentage, rounded to cents.
  static double WithheldAmount(double base, double percentage);

 private:
  bool IsCodeOfYear(const std::string& code);
  std::string CodeDescription(const std::string& code);
  bool HasPayHeader(const std::string& employee, const std::string& cycle);
  void WriteWithheld(const std::string& employee, const std::string& code, double amount);
  // The withholding's work inside its transaction; false when cancelled.
  bool WithholdEmployees(const std::string& salaryCode, const std::string& svcCode, bool withSvc);
  bool RefundRows(const std::string& from, const std::string& to, const std::string& salaryCode,
                  const std::string& svcCode, const std::string& salaryRefund, const std::string& svcRefund);
  void PreviewTransferReport(const std::string& title);
  void Preview(const platform::report::TReport& report);
  void ReloadPeriodLists();

  host::TDataModule1& FContext;
};

}  // namespace payrun::side
