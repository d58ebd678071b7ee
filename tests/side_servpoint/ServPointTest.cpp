// The staff salary and service point window driven through the testing
// toolkit: withholding, refund, the grade percentages and the reports.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/FormMsg.h"
#include "engine/core/TrxEng.h"
#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"
#include "side/servpoint/ServPoint.h"
#include "support/CompanyFixture.h"

namespace {

using payrun::platform::rtl::Variant;
using payrun::side::TServPoint;
using payrun::test::TCompanyFixture;
using payrun::test::TFieldValues;
namespace ui = payrun::platform::ui;

// A company of March 2024 with the four withholding codes, two job grades
// and user ADMIN's employees:
//   E001 grade G10 (10 %), salary 3000.00, 3.01 points at 1.00 (and grade G50 for the points test)
//   E002 grade G50 (50 %), salary 3.01, 2 points at 10.00
//   E003 grade GXX (no such grade)
//   E004 on ADMIN's list without an end-month header
//   E900 on another user's list.
class ServPointFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Kit.AcceptDefaultMessageBoxes(false);
    Db.Insert("PAYPARA", {{"VERSION", 19.0},
                          {"SERV_DEC_CODE1", "SALWH"},
                          {"SERV_DEC_CODE2", "SVCWH"},
                          {"PAYMENT_CODE1", "SALRF"},
                          {"PAYMENT_CODE2", "SVCRF"}});
    Db.Insert("PAYPARA1", {{"YEAR", "2024"}, {"LOCK", "F"}});
    for (const char* code : {"SALWH", "SVCWH", "SALRF", "SVCRF", "OTHER"})
      Db.Insert("ALLOWNCE", {{"ALLOW_CODE", code}, {"YEAR", "2024"}, {"DESC", std::string("Desc ") + code}});
    Db.Insert("ALLOWNCE", {{"ALLOW_CODE", "OLD"}, {"YEAR", "2023"}, {"DESC", "Last year"}});
    Db.Insert("CODE", {{"CODE", "G10"}, {"CATEGORY", "JOB"}, {"DESC", "Grade ten"}, {"DAY", 10.0}});
    Db.Insert("CODE", {{"CODE", "G50"}, {"CATEGORY", "JOB"}, {"DESC", "Grade fifty"}, {"DAY", 50.0}});
    Db.Insert("CODE", {{"CODE", "G10"}, {"CATEGORY", "LEV"}, {"DESC", "Not a grade"}, {"DAY", 99.0}});
    AddEmployee("E001", "Chong", "G10", 3000.0, 3.01, 1.0);
    AddEmployee("E002", "Aminah", "G50", 3.01, 2.0, 10.0);
    AddEmployee("E003", "Bala", "GXX", 2000.0, 1.0, 1.0);
    AddEmployee("E004", "Devi", "G10", 1000.0, 0.0, 0.0, false);
    AddEmployee("E900", "Other", "G10", 5000.0, 0.0, 0.0, true, "CLERK");
    for (const char* period : {"202401", "202402", "202403"})
      Db.Insert("PGRP_TRX", {{"PAY_GROUP", "G1"}, {"YEAR", 2024}, {"PERIOD", period}});
  }
  void TearDown() override { payrun::catalogue::FreeProgressWindow(); }

  void AddEmployee(const std::string& code, const std::string& name, const std::string& grade, double salary,
                   double points, double pointAmount, bool header = true, const std::string& user = "ADMIN") {
    Db.Insert("EMPLOYEE", {{"EMP_NO", code},
                           {"EMP_NAME", name},
                           {"JOB_GRADE_CODE", grade},
                           {"SERVICE_POINT", points},
                           {"POINT_AMT", pointAmount},
                           {"PAY_TYPE", "M"},
                           {"HIRED_DATE", Variant::FromDate(payrun::platform::rtl::EncodeDate(2020, 1, 1))}});
    Db.Insert("EMPLOYMT", {{"EMP_NO", code}});
    Db.Insert("EMPSERV", {{"EMP_NO", code}, {"USERID", user}, {"NEW_SALARY", salary}});
    if (header) Db.Insert("P_HTRX", {{"EMPCODE", code}, {"PERIOD", "202403"}, {"CYCLE", "E"}});
  }

  // The window of user ADMIN for March 2024, created and shown (FormShow ran).
  std::unique_ptr<TServPoint> Open() {
    payrun::host::LibraryValues() = payrun::host::TLibraryValues();
    Context = std::make_unique<payrun::host::TDataModule1>(Db.Path(), "/nonexistent/ORVIK.ini");
    auto form = ui::CreateForm<TServPoint>(*Context);
    form->ParamBlock.UserId = "ADMIN";
    form->ParamBlock.Year = 2024;
    form->ParamBlock.Month = 3;
    form->ParamBlock.PeriodNumber = 202403;
    form->ParamBlock.CycleSelector = 1;
    form->Period = "202403";
    form->UserId = "ADMIN";
    form->OnPayRunWindow = [this](payrun::front::TFormMain& payRun) {
      PayRuns.push_back(payRun.Operation + " " + payRun.Cycle + " " + payRun.Period + " " + payRun.UserId + " | " +
                        payRun.Panel1->Caption());
    };
    form->FormShow();
    return form;
  }
  // The pay run window that an action opens is closed without a run.
  void ExpectPayRunWindow() { Kit.ScriptModal("FormMain", ui::TModalScript().Press("BitBtnCancel")); }

  std::string Rows(const std::string& table, const std::string& fields, const std::string& order) {
    std::string text;
    for (const auto& row : Db.Rows(table, {}, order)) {
      std::string line;
      size_t start = 0;
      while (start <= fields.size()) {
        size_t end = fields.find(';', start);
        if (end == std::string::npos) end = fields.size();
        const std::string field = fields.substr(start, end - start);
        line += (line.empty() ? "" : " ") + row[field].AsString();
        start = end + 1;
      }
      text += line + "\n";
    }
    return text;
  }
  std::string Withheld() {
    return Rows("S_WITHHOLD", "EMP_NO;PERIOD;ALLW_DED_CODE;AMOUNT", "EMP_NO;PERIOD;ALLW_DED_CODE");
  }
  std::string Refunded() {
    return Rows("S_WITHHOLD", "EMP_NO;PERIOD;ALLW_DED_CODE;AMOUNT;REFUND_PERIOD;REFUND_AMOUNT",
                "EMP_NO;PERIOD;ALLW_DED_CODE");
  }
  std::string Transfer() { return Rows("TABLE_REF", "USERID;EMP_NO;TABLE_NAME;FIELD;VALUE", "USERID;EMP_NO;FIELD"); }

  // A failure of the database on writing one employee's rows.
  void FailOn(const std::string& table, const std::string& employee) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(Db.DatabaseFile().c_str(), &raw), SQLITE_OK);
    const std::string sql = "CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table + " WHEN NEW.EMP_NO='" +
                            employee + "' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
  }

  // The text of a PDF file, its layout kept (pdftotext of poppler-utils).
  static std::string PdfText(const std::string& file) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("pdftotext -layout '" + file + "' - 2>&1").c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
    return text;
  }
  // The line of a text that holds a piece; empty when none does.
  static std::string LineWith(const std::string& text, const std::string& piece) {
    const size_t at = text.find(piece);
    if (at == std::string::npos) return {};
    const size_t start = text.rfind('\n', at);
    const size_t end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1, end == std::string::npos ? end : end - start - 1);
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : Kit.MessageBoxes()) texts.push_back(box.Text);
    return texts;
  }

  TCompanyFixture Db;
  ui::TTestingToolkit Kit;
  ui::TToolkitScope KitScope{Kit};
  std::unique_ptr<payrun::host::TDataModule1> Context;
  std::vector<std::string> PayRuns;
};

}  // namespace

TEST(ServPointAmounts, PercentOfABaseRoundsHalfAwayFromZeroToCents) {
  EXPECT_DOUBLE_EQ(TServPoint::WithheldAmount(3000.0, 10.0), 300.0);
  EXPECT_DOUBLE_EQ(TServPoint::WithheldAmount(3.01, 50.0), 1.51);
  EXPECT_DOUBLE_EQ(TServPoint::WithheldAmount(0.05, 10.0), 0.01);
  EXPECT_DOUBLE_EQ(TServPoint::WithheldAmount(1.0, 0.0), 0.0);
}

TEST_F(ServPointFixture, TheWindowOpensOnTheRefundTabWithTheCompanyCodesAndPeriods) {
  auto form = Open();
  EXPECT_EQ(form->Caption(), "Staff Salary & Service Point");
  EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet3);
  std::vector<std::string> tabs;
  for (auto* page : form->PageControl1->Pages()) tabs.push_back(page->Caption());
  EXPECT_EQ(tabs, (std::vector<std::string>{"Salary Withhold Transaction", "Grade and Percentage", "Refund Transaction",
                                            "Report"}));
  EXPECT_EQ(form->EditPeriod->Text(), "202403");
  EXPECT_EQ(form->EditRefundPeriod->Text(), "202403");
  EXPECT_EQ(form->cboSalaryCode->Value(), "SALWH");
  EXPECT_EQ(form->cboSvcPointCode->Value(), "SVCWH");
  EXPECT_EQ(form->cboSalaryRefund->Value(), "SALRF");
  EXPECT_EQ(form->cboSvcRefund->Value(), "SVCRF");
  EXPECT_EQ(form->cboRefundFrom->Value(), "202401");
  EXPECT_EQ(form->cboRefundTo->Value(), "202403");
  EXPECT_EQ(form->cboReportFrom->Value(), "202401");
  EXPECT_EQ(form->cboReportTo->Value(), "202403");
  EXPECT_EQ(form->cboRefundFrom->Items().Count(), 3);
  EXPECT_EQ(form->cboSalaryCode->Items().Count(), 5);  // the codes of 2024 only
  EXPECT_EQ(form->DBGrid1->RowCount(), 2);             // the "JOB" grades only
  EXPECT_EQ(form->BitBtnClose->Caption(), "Close");
}

TEST_F(ServPointFixture, WithholdingWritesWithheldRowsAndDeductionsAndOpensTheEndMonthRun) {
  // Rows the withholding must keep: another user's employee, another code
  // of the same employee, another period.
  Db.Insert("S_WITHHOLD", {{"EMP_NO", "E900"}, {"PERIOD", "202403"}, {"ALLW_DED_CODE", "SALWH"}, {"AMOUNT", 500.0}});
  Db.Insert("S_WITHHOLD", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"ALLW_DED_CODE", "OTHER"}, {"AMOUNT", 7.0}});
  Db.Insert("S_WITHHOLD", {{"EMP_NO", "E001"}, {"PERIOD", "202402"}, {"ALLW_DED_CODE", "SALWH"}, {"AMOUNT", 300.0}});
  // Rows it replaces: E003's old amount (its grade is gone) and E001's.
  Db.Insert("S_WITHHOLD", {{"EMP_NO", "E003"}, {"PERIOD", "202403"}, {"ALLW_DED_CODE", "SALWH"}, {"AMOUNT", 9.0}});
  Db.Insert("S_WITHHOLD", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"ALLW_DED_CODE", "SALWH"}, {"AMOUNT", 1.0}});
  // The user's old transfer rows go, another user's stay.
  Db.Insert("TABLE_REF",
            {{"USERID", "ADMIN"}, {"EMP_NO", "E001"}, {"TABLE_NAME", "P_DTRXAW"}, {"FIELD", "SALRF"}, {"VALUE", 10.0}});
  Db.Insert(
      "TABLE_REF",
      {{"USERID", "CLERK"}, {"EMP_NO", "E900"}, {"TABLE_NAME", "P_DTRXAW"}, {"FIELD", "SALWH"}, {"VALUE", -500.0}});
  auto form = Open();
  ExpectPayRunWindow();
  form->Button1Click();

  EXPECT_EQ(Withheld(),
            "E001 202402 SALWH 300\n"
            "E001 202403 OTHER 7\n"
            "E001 202403 SALWH 300\n"
            "E001 202403 SVCWH 0.3\n"   // 3.01 points x 1.00 x 10 % = 0.301
            "E002 202403 SALWH 1.51\n"  // 3.01 x 50 % = 1.505
            "E002 202403 SVCWH 10\n"
            "E900 202403 SALWH 500\n");
  EXPECT_EQ(Transfer(),
            "ADMIN E001 P_DTRXAW SALWH -300\n"
            "ADMIN E001 P_DTRXAW SVCWH -0.3\n"
            "ADMIN E002 P_DTRXAW SALWH -1.51\n"
            "ADMIN E002 P_DTRXAW SVCWH -10\n"
            "CLERK E900 P_DTRXAW SALWH -500\n");
  EXPECT_EQ(PayRuns,
            (std::vector<std::string>{"DEDUCT E 202403 ADMIN | Transfer Pay Transaction for Period of 202403"}));
  ASSERT_EQ(Kit.Previews().size(), 1u);
  EXPECT_EQ(Kit.Previews()[0].Title, "Staff Salary & Service Point Deduction Report");
  const std::string page = Kit.Previews()[0].Pages.at(0);
  EXPECT_NE(page.find("Payroll Period 202403"), std::string::npos) << page;
  EXPECT_NE(page.find("Desc SALWH"), std::string::npos) << page;
  EXPECT_NE(page.find("-301.51"), std::string::npos) << page;  // subtotal of the salary code
  EXPECT_NE(page.find("-311.81"), std::string::npos) << page;  // grand total
  EXPECT_TRUE(Kit.MessageBoxes().empty());
  EXPECT_FALSE(Context->AdsConnection1.InTransaction());
  Kit.VerifyDone();
}

TEST_F(ServPointFixture, WithholdingRefusesUnknownCodesWithTheirMessageAndWritesNothing) {
  Db.Insert("S_WITHHOLD", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"ALLW_DED_CODE", "SALWH"}, {"AMOUNT", 1.0}});
  Db.Insert("TABLE_REF",
            {{"USERID", "ADMIN"}, {"EMP_NO", "E001"}, {"TABLE_NAME", "P_DTRXAW"}, {"FIELD", "SALRF"}, {"VALUE", 10.0}});
  struct TCase {
    const char* Salary;
    const char* SvcPoint;
    const char* Message;
  };
  for (const TCase& c : std::vector<TCase>{{"", "SVCWH", "INVALID DEDUCTION CODE "},
                                           {"NOPE", "SVCWH", "INVALID DEDUCTION CODE NOPE"},
                                           {"OLD", "", "INVALID DEDUCTION CODE OLD"},  // a code of another year
                                           {"SALWH", "BAD", "INVALID DEDUCTION CODE BAD"}}) {
    SCOPED_TRACE(c.Message);
    Kit.Reset();
    auto form = Open();
    form->cboSalaryCode->SetText(c.Salary);
    form->cboSvcPointCode->SetText(c.SvcPoint);
    const std::string withheld = Withheld();
    const std::string transfer = Transfer();
    Kit.AnswerMessageBox(ui::mrOk);
    form->Button1Click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.Message});
    EXPECT_EQ(Kit.MessageBoxes().at(0).Kind, ui::TMsgKind::Error);
    EXPECT_EQ(Withheld(), withheld);
    EXPECT_EQ(Transfer(), transfer);
    EXPECT_TRUE(PayRuns.empty());
    EXPECT_TRUE(Kit.Previews().empty());
    Kit.VerifyDone();
  }
}

TEST_F(ServPointFixture, WithholdingWithoutAServicePointCodeOrWithItExcludedTakesOnlyTheSalary) {
  for (bool excluded : {false, true}) {
    SCOPED_TRACE(excluded);
    Kit.Reset();
    auto form = Open();
    if (excluded) {
      form->CheckBox1->SetChecked(true);
    } else {
      form->cboSvcPointCode->SetText("");
    }
    ExpectPayRunWindow();
    form->Button1Click();
    EXPECT_EQ(Withheld(), "E001 202403 SALWH 300\nE002 202403 SALWH 1.51\n");
    EXPECT_EQ(Transfer(), "ADMIN E001 P_DTRXAW SALWH -300\nADMIN E002 P_DTRXAW SALWH -1.51\n");
    Kit.VerifyDone();
  }
}

TEST_F(ServPointFixture, OneCodeForSalaryAndServicePointHoldsBothAmounts) {
  auto form = Open();
  form->cboSvcPointCode->SetText("SALWH");
  ExpectPayRunWindow();
  form->Button1Click();
  EXPECT_EQ(Withheld(), "E001 202403 SALWH 300.3\nE002 202403 SALWH 11.51\n");
  EXPECT_EQ(Transfer(), "ADMIN E001 P_DTRXAW SALWH -300.3\nADMIN E002 P_DTRXAW SALWH -11.51\n");
  // Running it again replaces the amounts instead of adding to them.
  ExpectPayRunWindow();
  form->Button1Click();
  EXPECT_EQ(Withheld(), "E001 202403 SALWH 300.3\nE002 202403 SALWH 11.51\n");
  Kit.VerifyDone();
}

TEST_F(ServPointFixture, AnErrorOrACancelDuringWithholdingLeavesEverythingAsItWas) {
  Db.Insert("S_WITHHOLD", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"ALLW_DED_CODE", "SALWH"}, {"AMOUNT", 1.0}});
  Db.Insert("TABLE_REF",
            {{"USERID", "ADMIN"}, {"EMP_NO", "E001"}, {"TABLE_NAME", "P_DTRXAW"}, {"FIELD", "SALRF"}, {"VALUE", 10.0}});
  const std::string withheld = Withheld();
  const std::string transfer = Transfer();
  {
    // The database fails on the second employee's withheld row.
    FailOn("S_WITHHOLD", "E002");
    auto form = Open();
    Kit.AnswerMessageBox(ui::mrOk, "disk I/O error");
    form->Button1Click();
    EXPECT_EQ(Withheld(), withheld);
    EXPECT_EQ(Transfer(), transfer);
    EXPECT_TRUE(PayRuns.empty());
    EXPECT_TRUE(Kit.Previews().empty());
    EXPECT_FALSE(Context->AdsConnection1.InTransaction());
    Kit.VerifyDone();
  }
  {
    Kit.Reset();
    auto form = Open();
    // Esc in the progress window, and the person confirms.
    Kit.InjectKey();
    Kit.AnswerMessageBox(ui::mrYes, "Terminate processing?");
    form->cboSvcPointCode->SetText("");
    form->Button1Click();
    EXPECT_EQ(Withheld(), withheld);
    EXPECT_EQ(Transfer(), transfer);
    EXPECT_TRUE(PayRuns.empty());
    Kit.VerifyDone();
  }
}

// Withheld rows of January to March for the refund tests.
class RefundFixture : public ServPointFixture {
 protected:
  void SetUp() override {
    ServPointFixture::SetUp();
    Withhold("E001", "202401", "SALWH", 300.0);
    Withhold("E001", "202402", "SVCWH", 0.3);
    Withhold("E002", "202402", "SALWH", 1.51);
    Withhold("E002", "202403", "SALWH", 0.0);             // nothing to pay, still marked refunded
    Withhold("E002", "202403", "OTHER", 8.0);             // no refund code: stays outstanding
    Withhold("E004", "202402", "SALWH", 100.0);           // no end-month header in March: stays outstanding
    Withhold("E003", "202401", "SALWH", 50.0, "202402");  // refunded in February already
    Withhold("E003", "202312", "SALWH", 70.0);            // before the range
  }
  void Withhold(const std::string& employee, const std::string& period, const std::string& code, double amount,
                const std::string& refundedIn = "") {
    TFieldValues row = {{"EMP_NO", employee}, {"PERIOD", period}, {"ALLW_DED_CODE", code}, {"AMOUNT", amount}};
    if (!refundedIn.empty()) {
      row.push_back({"REFUND_PERIOD", refundedIn});
      row.push_back({"REFUND_AMOUNT", amount});
    }
    Db.Insert("S_WITHHOLD", row);
  }
};

TEST_F(RefundFixture, RefundPaysBackTheRangeUnderTheRefundCodesAndMarksTheRows) {
  auto form = Open();
  ExpectPayRunWindow();
  form->Button2Click();
  EXPECT_EQ(Transfer(),
            "ADMIN E001 P_DTRXAW SALRF 300\n"
            "ADMIN E001 P_DTRXAW SVCRF 0.3\n"
            "ADMIN E002 P_DTRXAW SALRF 1.51\n");
  EXPECT_EQ(Refunded(),
            "E001 202401 SALWH 300 202403 300\n"
            "E001 202402 SVCWH 0.3 202403 0.3\n"
            "E002 202402 SALWH 1.51 202403 1.51\n"
            "E002 202403 OTHER 8  \n"
            "E002 202403 SALWH 0 202403 0\n"
            "E003 202312 SALWH 70  \n"
            "E003 202401 SALWH 50 202402 50\n"
            "E004 202402 SALWH 100  \n");
  EXPECT_EQ(PayRuns,
            (std::vector<std::string>{"REFUND E 202403 ADMIN | Transfer Pay Transaction for Period of 202403"}));
  ASSERT_EQ(Kit.Previews().size(), 1u);
  EXPECT_EQ(Kit.Previews()[0].Title, "Staff Salary & Service Point Refund Report");
  EXPECT_NE(Kit.Previews()[0].Pages.at(0).find("301.51"), std::string::npos) << Kit.Previews()[0].Pages.at(0);
  Kit.VerifyDone();

  // Run again in the same period: the same rows are paid once more in place of the first transfer.
  ExpectPayRunWindow();
  form->Button2Click();
  EXPECT_EQ(Transfer(),
            "ADMIN E001 P_DTRXAW SALRF 300\n"
            "ADMIN E001 P_DTRXAW SVCRF 0.3\n"
            "ADMIN E002 P_DTRXAW SALRF 1.51\n");
  Kit.VerifyDone();
}

TEST_F(RefundFixture, ExcludedOrUnchosenServicePointRowsStayOutstanding) {
  for (bool excluded : {true, false}) {
    SCOPED_TRACE(excluded);
    Kit.Reset();
    auto form = Open();
    if (excluded) {
      form->CheckBox2->SetChecked(true);
    } else {
      form->cboSvcRefund->SetText("");
    }
    ExpectPayRunWindow();
    form->Button2Click();
    EXPECT_EQ(Transfer(), "ADMIN E001 P_DTRXAW SALRF 300\nADMIN E002 P_DTRXAW SALRF 1.51\n");
    EXPECT_EQ(Db.Value("S_WITHHOLD", "REFUND_PERIOD", {{"EMP_NO", "E001"}, {"ALLW_DED_CODE", "SVCWH"}}).AsString(), "");
    Kit.VerifyDone();
  }
}

TEST_F(RefundFixture, RefundRefusesBadRangesAndCodesWithTheirMessageAndWritesNothing) {
  Db.Insert(
      "TABLE_REF",
      {{"USERID", "ADMIN"}, {"EMP_NO", "E001"}, {"TABLE_NAME", "P_DTRXAW"}, {"FIELD", "SALWH"}, {"VALUE", -300.0}});
  struct TCase {
    std::string From, To, Salary, SvcPoint, SalaryRefund, SvcRefund;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"", "202403", "SALWH", "SVCWH", "SALRF", "SVCRF", "Invalid Period !"},
      {"202401", "", "SALWH", "SVCWH", "SALRF", "SVCRF", "Invalid Period !"},
      {"202403", "202401", "SALWH", "SVCWH", "SALRF", "SVCRF", "Invalid Period Range !"},
      {"202401", "202403", "NOPE", "SVCWH", "SALRF", "SVCRF", "Invalid  Deduction CodeNOPE"},
      {"202401", "202403", "", "SVCWH", "SALRF", "SVCRF", "Invalid  Deduction Code"},
      {"202401", "202403", "SALWH", "SVCWH", "XX", "SVCRF", "Invalid Refund Code XX"},
      {"202401", "202403", "SALWH", "SVCWH", "SALRF", "YY", "Invalid Refund Code YY"},
      {"202401", "202403", "SALWH", "ZZ", "SALRF", "SVCRF", "Invalid Deduction Code ZZ"},
      {"202401", "202403", "SALWH", "", "SALRF", "SVCRF", "Invalid Deduction Code "},
  };
  const std::string refunded = Refunded();
  const std::string transfer = Transfer();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    Kit.Reset();
    auto form = Open();
    form->cboRefundFrom->SetText(c.From);
    form->cboRefundTo->SetText(c.To);
    form->cboSalaryCode->SetText(c.Salary);
    form->cboSvcPointCode->SetText(c.SvcPoint);
    form->cboSalaryRefund->SetText(c.SalaryRefund);
    form->cboSvcRefund->SetText(c.SvcRefund);
    Kit.AnswerMessageBox(ui::mrOk);
    form->Button2Click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.Message});
    EXPECT_EQ(Refunded(), refunded);
    EXPECT_EQ(Transfer(), transfer);
    EXPECT_TRUE(PayRuns.empty());
    Kit.VerifyDone();
  }
}

TEST_F(RefundFixture, AnErrorDuringTheRefundLeavesEverythingAsItWas) {
  Db.Insert(
      "TABLE_REF",
      {{"USERID", "ADMIN"}, {"EMP_NO", "E001"}, {"TABLE_NAME", "P_DTRXAW"}, {"FIELD", "SALWH"}, {"VALUE", -300.0}});
  const std::string refunded = Refunded();
  const std::string transfer = Transfer();
  FailOn("TABLE_REF", "E002");
  auto form = Open();
  Kit.AnswerMessageBox(ui::mrOk, "disk I/O error");
  form->Button2Click();
  EXPECT_EQ(Refunded(), refunded);
  EXPECT_EQ(Transfer(), transfer);
  EXPECT_TRUE(PayRuns.empty());
  EXPECT_FALSE(Context->AdsConnection1.InTransaction());
  Kit.VerifyDone();
}

TEST_F(RefundFixture, TheWithheldReportListsEachEmployeeByNameWithBalances) {
  // Two employees of the same name stay apart, in employee-number order.
  AddEmployee("E005", "Aminah", "G10", 1.0, 0.0, 0.0);
  Withhold("E005", "202401", "SALWH", 40.0);
  auto form = Open();
  form->cboReportFrom->SetText("202401");
  form->cboReportTo->SetText("202403");
  form->Button3Click();
  ASSERT_EQ(Kit.Previews().size(), 1u);
  EXPECT_EQ(Kit.Previews()[0].Title, "Staff Salary & Service Point Withhold Report");
  const std::string page = Kit.Previews()[0].Pages.at(0);
  SCOPED_TRACE(page);
  const size_t aminah = page.find("E002  Aminah");
  const size_t aminah2 = page.find("E005  Aminah");
  const size_t bala = page.find("E003  Bala");
  const size_t chong = page.find("E001  Chong");
  ASSERT_NE(aminah, std::string::npos);
  ASSERT_NE(aminah2, std::string::npos);
  ASSERT_NE(bala, std::string::npos);
  ASSERT_NE(chong, std::string::npos);
  EXPECT_LT(aminah, aminah2);
  EXPECT_LT(aminah2, bala);
  EXPECT_LT(bala, chong);
  EXPECT_NE(page.find("WithHeld"), std::string::npos);
  EXPECT_NE(page.find("Desc SALWH"), std::string::npos);         // codes shown by their description
  EXPECT_NE(page.find("Record Counts : 8"), std::string::npos);  // 202401..202403 rows
  EXPECT_NE(page.find("50.00"), std::string::npos);
  Kit.VerifyDone();
}

TEST_F(ServPointFixture, GradesTakeANewRowAndPercentagesFromZeroToAHundred) {
  auto form = Open();
  form->PageControl1->SelectPage(1);
  ui::TDBGrid& grid = *form->DBGrid1;
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.CellText(0, 2), "10.00");
  // An existing grade: only its percentage can change.
  EXPECT_THROW(grid.EditCell(0, 0, "G11"), payrun::platform::rtl::EInvalidOperation);
  EXPECT_THROW(grid.EditCell(0, 2, "-5"), payrun::platform::rtl::EInvalidOperation);
  try {
    grid.EditCell(0, 2, "150");
    ADD_FAILURE() << "150 % was taken";
  } catch (const payrun::platform::rtl::EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Percentage must be from 0.00 to 100.00");
  }
  grid.EditCell(0, 2, "12.5");
  form->btnSaveClick();
  EXPECT_EQ(Db.Value("CODE", "DAY", {{"CODE", "G10"}, {"CATEGORY", "JOB"}}).AsDouble(), 12.5);
  EXPECT_EQ(Db.Value("CODE", "DAY", {{"CODE", "G10"}, {"CATEGORY", "LEV"}}).AsDouble(), 99.0);
  // A new grade: code, description and percentage; a 12-character code fits.
  form->btnNewClick();
  ASSERT_EQ(grid.RowCount(), 3);
  grid.EditCell(2, 0, "MANAGER-GR01");
  grid.EditCell(2, 1, "Managers");
  grid.EditCell(2, 2, "7.25");
  // Leaving the tab posts the pending grade.
  form->PageControl1->SelectPage(0);
  EXPECT_EQ(Db.Value("CODE", "DAY", {{"CODE", "MANAGER-GR01"}, {"CATEGORY", "JOB"}}).AsDouble(), 7.25);
  form->PageControl1->SelectPage(1);
  EXPECT_EQ(grid.RowCount(), 3);
  // Delete removes the current grade; Cancel drops a pending change.
  grid.SelectRow(2);
  form->btnDeleteClick();
  EXPECT_EQ(Db.Count("CODE", {{"CODE", "MANAGER-GR01"}}), 0);
  grid.EditCell(0, 2, "99");
  form->btnCancelClick();
  EXPECT_EQ(Db.Value("CODE", "DAY", {{"CODE", "G10"}, {"CATEGORY", "JOB"}}).AsDouble(), 12.5);
  // Each row's percentage goes to that row's grade.
  grid.EditCell(1, 2, "51");
  form->btnSaveClick();
  grid.EditCell(0, 2, "11");
  form->btnSaveClick();
  EXPECT_EQ(Db.Value("CODE", "DAY", {{"CODE", "G10"}, {"CATEGORY", "JOB"}}).AsDouble(), 11.0);
  EXPECT_EQ(Db.Value("CODE", "DAY", {{"CODE", "G50"}, {"CATEGORY", "JOB"}}).AsDouble(), 51.0);
  // Closing the window on the grades tab posts a pending change.
  grid.EditCell(1, 2, "52");
  bool canClose = true;
  form->FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(Db.Value("CODE", "DAY", {{"CODE", "G50"}, {"CATEGORY", "JOB"}}).AsDouble(), 52.0);
  Kit.VerifyDone();
}

TEST_F(ServPointFixture, TheNestedPayRunMovesTheDeductionsIntoThePayLines) {
  auto form = Open();
  form->OnPayRunWindow = [](payrun::front::TFormMain& payRun) {
    payRun.OnEngineReady = [](payrun::engine::TTrxEng& engine) {
      // The calculation itself is not under test here.
      for (payrun::engine::TStep* step : engine.Steps.VoidSteps()) *step = [](payrun::engine::TTrxEng&) {};
      engine.Steps.ComputeBasic = [](payrun::engine::TTrxEng&) { return payrun::platform::rtl::Currency(); };
      engine.Steps.HasFormulaLines = [](payrun::engine::TTrxEng&) { return false; };
    };
  };
  Kit.AcceptDefaultMessageBoxes(true);
  Kit.ScriptModal("FormMain", ui::TModalScript().Press("BitBtnProcess"));
  Kit.ScriptModal("FormInit", ui::TModalScript().Press("BitBtnClose"));
  form->Button1Click();
  const auto lines = Db.Rows("P_DTRXAW", {{"EMPCODE", "E001"}, {"ALLW_DED_CODE", "SALWH"}});
  ASSERT_EQ(lines.size(), 1u) << [&] {
    std::string text;
    for (const std::string& box : BoxTexts()) text += "box: " + box + "\n";
    for (const auto& f : Kit.Forms()) text += "form: " + f.Name + " " + f.Caption + "\n";
    return text + Rows("P_DTRXAW", "EMPCODE;CYCLE;ALLW_DED_CODE;AMOUNT", "") + Rows("P_HTRX", "EMPCODE;CYCLE", "");
  }();
  EXPECT_DOUBLE_EQ(lines[0]["AMOUNT"].AsDouble(), -300.0);
  EXPECT_EQ(lines[0]["CYCLE"].AsString(), "E");
  EXPECT_EQ(Db.Count("P_DTRXAW", {{"EMPCODE", "E002"}, {"ALLW_DED_CODE", "SVCWH"}}), 1);
  EXPECT_EQ(Db.Count("P_DTRXAW", {{"EMPCODE", "E900"}}), 0);
}

TEST_F(ServPointFixture, ACompanyWithoutTheFourCodesOpensTheWindowAndRefusesBothActions) {
  payrun::platform::db::TQuery wipe(&Db.Connection());
  wipe.SQL().Add("DELETE FROM PAYPARA");
  wipe.ExecSQL();
  auto form = Open();
  EXPECT_EQ(form->cboSalaryCode->Value(), "");
  EXPECT_EQ(form->cboSvcRefund->Value(), "");
  Kit.AnswerMessageBox(ui::mrOk);
  form->Button1Click();
  Kit.AnswerMessageBox(ui::mrOk);
  form->Button2Click();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"INVALID DEDUCTION CODE ", "Invalid  Deduction Code"}));
  EXPECT_EQ(Db.Count("S_WITHHOLD"), 0);
  EXPECT_EQ(Db.Count("TABLE_REF"), 0);
  EXPECT_TRUE(PayRuns.empty());
  Kit.VerifyDone();
}

TEST_F(ServPointFixture, ADatabaseBusyWithAnotherRunRefusesTheActionWithItsMessage) {
  auto form = Open();
  Context->AdsConnection1.SetBusyTimeout(20);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Db.DatabaseFile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Kit.AnswerMessageBox(ui::mrOk);
  form->Button1Click();
  Kit.AnswerMessageBox(ui::mrOk);
  form->Button2Click();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Kit.MessageBoxes().size(), 2u);
  EXPECT_EQ(Db.Count("S_WITHHOLD"), 0);
  EXPECT_EQ(Db.Count("TABLE_REF"), 0);
  EXPECT_TRUE(PayRuns.empty());
  EXPECT_FALSE(Context->AdsConnection1.InTransaction());
  Kit.VerifyDone();
}

TEST_F(RefundFixture, ACancelledRefundLeavesEverythingAsItWas) {
  const std::string refunded = Refunded();
  auto form = Open();
  Kit.InjectKey();
  Kit.AnswerMessageBox(ui::mrYes, "Terminate processing?");
  form->Button2Click();
  EXPECT_EQ(Refunded(), refunded);
  EXPECT_EQ(Db.Count("TABLE_REF"), 0);
  EXPECT_TRUE(PayRuns.empty());
  EXPECT_TRUE(Kit.Previews().empty());
  Kit.VerifyDone();
}

TEST_F(ServPointFixture, TheDeductionReportIsSavedAsAPdfWithItsLinesSubtotalsAndGrandTotal) {
  auto form = Open();
  form->ReportOutput.PdfLibrary = PAYRUN_PDF_PLUGIN;
  const std::string file = Db.Path() + "/deduction report.pdf";
  ExpectPayRunWindow();
  Kit.ScriptPreview(ui::TPreviewScript().SavePdf(file));
  form->Button1Click();
  ASSERT_EQ(Kit.Previews().size(), 1u);
  EXPECT_EQ(Kit.Previews()[0].Actions, (std::vector<std::string>{"save " + file}));
  const std::string text = PdfText(file);
  SCOPED_TRACE(text);
  for (const char* line :
       {"Staff Salary & Service Point Deduction Report", "Payroll Period 202403", "Desc SALWH", "Desc SVCWH"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_NE(LineWith(text, "Chong").find("-300.00"), std::string::npos);
  EXPECT_NE(LineWith(text, "Record Counts : 2").find("SubTotal"), std::string::npos);
  // The subtotals of the two codes, then the sum of all four lines.
  const size_t salary = text.find("-301.51");
  const size_t svc = text.find("-10.30");
  ASSERT_NE(salary, std::string::npos);
  ASSERT_NE(svc, std::string::npos);
  EXPECT_LT(salary, text.find("Desc SVCWH"));
  const std::string total = LineWith(text, "Grand Total");
  EXPECT_NE(total.find("Record Counts : 4"), std::string::npos) << total;
  EXPECT_NE(total.find("-311.81"), std::string::npos) << total;
  Kit.VerifyDone();
}

TEST_F(RefundFixture, TheWithheldReportGoesToThePrinterOrSaysWhyItCannot) {
  const std::string spool = Db.Path() + "/spool";
  std::filesystem::create_directory(spool);
  setenv("FAKE_CUPS_SPOOL", spool.c_str(), 1);
  struct Case {
    const char* pdfLibrary;
    const char* cupsLibrary;
    bool save;
    std::string message;  // the start of the error box's text; empty: done
  } cases[] = {
      {PAYRUN_PDF_PLUGIN, PAYRUN_FAKE_CUPS_PRINT, false, ""},
      {"/nonexistent/libpayrun_pdf.so", PAYRUN_FAKE_CUPS_PRINT, true,
       "Cannot load the PDF library /nonexistent/libpayrun_pdf.so: cannot open shared object file"},
      {"/nonexistent/libpayrun_pdf.so", PAYRUN_FAKE_CUPS_PRINT, false, "Cannot load the PDF library /nonexistent/"},
      {PAYRUN_PDF_PLUGIN, "/nonexistent/libcups.so.2", false,
       "The print system (CUPS) is not available: /nonexistent/libcups.so.2: cannot open shared object file"},
      {PAYRUN_PDF_PLUGIN, PAYRUN_FAKE_CUPS_PRINT, true, "Cannot write the report file /nonexistent/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pdfLibrary) + " " + c.cupsLibrary);
    Kit.Reset();
    auto form = Open();
    form->ReportOutput.PdfLibrary = c.pdfLibrary;
    form->ReportOutput.CupsLibrary = c.cupsLibrary;
    form->ReportOutput.Printer = "Office";
    form->ReportOutput.TempFolder = Db.Path();
    if (c.save)
      Kit.ScriptPreview(ui::TPreviewScript().SavePdf("/nonexistent/folder/r.pdf"));
    else
      Kit.ScriptPreview(ui::TPreviewScript().Print());
    if (!c.message.empty()) Kit.AnswerMessageBox(ui::mrOk);
    form->Button3Click();
    if (c.message.empty()) {
      EXPECT_TRUE(Kit.MessageBoxes().empty());
      const std::string text = PdfText(spool + "/Office.pdf");
      EXPECT_NE(text.find("Staff Salary & Service Point Withhold Report"), std::string::npos) << text;
      EXPECT_NE(LineWith(text, "Grand Total").find("409.81"), std::string::npos) << text;
    } else {
      ASSERT_EQ(Kit.MessageBoxes().size(), 1u);
      EXPECT_EQ(Kit.MessageBoxes()[0].Text.rfind(c.message, 0), 0u) << Kit.MessageBoxes()[0].Text;
      EXPECT_EQ(Kit.MessageBoxes()[0].Kind, ui::TMsgKind::Error);
      EXPECT_NE(Kit.Previews()[0].Actions.at(0).find("(failed)"), std::string::npos);
    }
    Kit.VerifyDone();
  }
  // The PDF that waited for the printer is gone.
  for (const auto& entry : std::filesystem::directory_iterator(Db.Path()))
    EXPECT_NE(entry.path().filename().string().rfind("report-", 0), 0u) << entry.path();
  unsetenv("FAKE_CUPS_SPOOL");
}
