// Inputs that the pay run transfers into the pay lines (time attendance,
// leave, claims, imported and non-recurring amounts, loans), the transfer
// detail rows, the service-point withholding, and the audit trail and error log.

#include "db/TablesBuilder.h"

namespace payrun::db {

using platform::db::TFieldType;
using platform::db::TTableDef;

namespace {

// Leave taken, with the period and cycle it is paid in.
TTableDef LeavTrx() {
  return TTableBuilder("LEAV_TRX")
      .Text("EMPCODE", 12)
      .Text("LEAVE_CODE", 12)
      .Text("PERIOD", 6)
      .Text("CYCLE", 1)
      .Date({"DATE"})
      .Double({"DAY", "HOUR"})
      .Text("APPROVED", 1)  // "Y": approved
      .Text("PAYPERIOD", 6)
      .Text("PAYCYCLE", 1)
      .Index("EMPCODE", "EMPCODE;LEAVE_CODE;PERIOD;CYCLE")
      .Index("PAYPERIOD", "EMPCODE;PAYPERIOD;PAYCYCLE");
}

// Leave ledger per leave year and month.
TTableDef EmpLvtx() {
  return TTableBuilder("EMP_LVTX")
      .Text("FIN_PERIOD", 4)
      .Text("EMPCODE", 12)
      .Text("LEAVE_CODE", 8)
      .Text("YEAR", 4)
      .Text("MONTH", 2)
      .Money({"ENTITLE_DAY", "TXTOTAL", "TXBF", "TXENTITLE", "TXTAKE", "TXBALANCE"})
      .Text("DESC", 15)
      .Unique("PRIMARY", "FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH")
      .Index("EMPCODE", "EMPCODE");
}

// The claim fields shared by MEDICAL and INSTALLMENT.
TTableBuilder& ClaimFields(TTableBuilder& b) {
  return b.Text("EMPCODE", 12)
      .Text("MEDICAL_CODE", 12)  // claim type: CODE of category "MED"
      .Text("ALLW_DED_CODE", 8)
      .Text("PERIOD_TO_TRANSFER", 6)
      .Text("CYCLE", 1)
      .Logical({"CLAIM_APPROVED"})
      .Date({"APPROVED_DATE", "MEDICAL_DATE"})
      .Logical({"IS_ALLOWANCE"})
      .Money({"EMPLOYER_AMOUNT", "EMPLOYEE_AMOUNT"})
      .Logical({"TRANSFER_TO_PAYROLL"});
}

// Claims: money claims, and time claims carrying overtime hours or days of a
// day allowance.
TTableDef Medical() {
  TTableBuilder b("MEDICAL");
  ClaimFields(b);
  return b.Text("STATUS", 10)
      .Money({"C2"})
      .Int32({"OTTYPE"})
      .Double({"HRFREQ"})
      .Int32({"OTTYPE1"})
      .Double({"HRFREQ1"})
      .Text("DAYALLOW", 8)
      .Double({"DAYFREQ"})
      .Text("STRING2", 30)
      .Money({"CURRENCY4"})
      .Index("EMPCODE", "EMPCODE;PERIOD_TO_TRANSFER;CYCLE;ALLW_DED_CODE")
      .Index("PERIOD", "PERIOD_TO_TRANSFER;CYCLE;EMPCODE");
}

TTableDef Installment() {
  TTableBuilder b("INSTALLMENT");
  ClaimFields(b);
  return b.Index("EMPCODE", "EMPCODE;PERIOD_TO_TRANSFER;CYCLE");
}

// Batch summaries of time attendance per period, cycle, employee and user.
TTableDef OtShiftRest() {
  return TTableBuilder("OTSHIFTREST")
      .Text("PERIOD", 6)
      .Text("CYCLE", 1)
      .Text("EMP_NO", 12)
      .Text("USERID", 8)
      .Series("OT", 1, 16, 0, TFieldType::Double)
      .Series("SHIFT", 1, 10, 0, TFieldType::Double)
      .Series("REST", 1, 8, 0, TFieldType::Double)
      .Double({"NPL_DAY_C", "NPL_DAY_L", "NPL_HR_C", "NPL_HR_L", "ABS_C", "ABS_L", "P_REST_DAY_1", "REST_DAY_2",
               "P_REST_DAY_1L", "REST_DAY_2L", "PAYDAY"})
      .Index("EMP_NO", "EMP_NO;PERIOD;CYCLE;USERID")
      .Index("PERIOD", "PERIOD;CYCLE");
}

// Batch allowance rows per period, cycle and employee.
TTableDef AllowTrx() {
  return TTableBuilder("ALLOW_TRX")
      .Text("PERIOD", 6)
      .Text("CYCLE", 1)
      .Text("EMP_NO", 12)
      .Text("ALLW_CODE", 8)
      .Money({"AMOUNT"})
      .Double({"DAY"})
      .Money({"TOTAL_UNIT_AMT", "RATE"})
      .Index("EMP_NO", "EMP_NO;PERIOD;CYCLE")
      .Index("PERIOD", "PERIOD;CYCLE");
}

// Staging lines of imported allowances.
TTableDef TmpTransAw() {
  return TTableBuilder("TMPTRANSAW")
      .Text("EMPCODE", 12)
      .Int32({"FROM_NO"})
      .Text("TYPE", 10)
      .Text("CODE", 8)
      .Text("PERIOD", 6)
      .Text("CYCLE", 1)
      .Money({"AMOUNT"})
      .Index("EMPCODE", "EMPCODE;FROM_NO;TYPE;CODE");
}

// Non-recurring items of a period, marked once processed.
TTableDef NonRecurring() {
  return TTableBuilder("C_NonRecurring")
      .Text("PERIOD", 6)
      .Text("EMP_NO", 12)
      .Text("ALLOW_CODE", 8)
      .Money({"AMOUNT"})
      .Logical({"IsProcessed"})
      .Index("PERIOD", "PERIOD;EMP_NO");
}

// Staff purchases deducted in a period.
TTableDef PcsTrans() {
  return TTableBuilder("PCS_TRANS")
      .Text("EMP_NO", 12)
      .Text("DEDUCT_PERIOD", 6)
      .Text("STATUS", 1)
      .Text("ENT_TYPE", 3)
      .Double({"TOTAL_QUANTITY"})
      .Money({"TOTAL_PRICE"})
      .Index("DEDUCT_PERIOD", "DEDUCT_PERIOD;EMP_NO");
}

// Layout of imported time-clock columns.
TTableDef TclkDtl() {
  return TTableBuilder("TCLKDTL")
      .Text("CATEGORY", 3)
      .AutoInc("ID2")
      .Text("TABLE", 20)
      .Text("ALLOW_DED_CODE", 15)
      .Text("TYPE", 10)
      .Text("DESC", 25)
      .Int32({"WIDTH"})
      .Text("VALUE", 15)
      .Unique("PRIMARY", "CATEGORY;ID2");
}

// Transfer detail rows: per user and employee, a value for a pay header
// field or a line type or allowance code of a line table.
TTableDef TableRef() {
  return TTableBuilder("TABLE_REF")
      .Text("USERID", 8)
      .Text("TABLE_NAME", 30)
      .Text("FIELD", 30)
      .Money({"VALUE"})
      .Text("EMP_NO", 12)
      .Double({"FREQUENCY"})  // copied to the allowance line with RATE
      .Money({"RATE"})
      .Index("USERID", "USERID;EMP_NO;FIELD");
}

TTableDef Loans() {
  return TTableBuilder("LOANS")
      .AutoInc("ID")
      .Text("EMP_NO", 12)
      .Text("ALLOW_CODE", 8)
      .Text("TRANSFER_TO_PAY", 3)  // "YES"
      .Text("PAY_PERIOD", 1)       // the cycle the repayment is paid in
      .Unique("PRIMARY", "ID")
      .Index("EMP_NO", "EMP_NO");
}

TTableDef LoansRed() {
  return TTableBuilder("LOANS_RED")
      .Int32({"LINKID"})  // LOANS.ID
      .Text("PERIOD", 6)
      .Money({"TOTAL_MONTHLY_PAY"})
      .Index("LINKID", "LINKID;PERIOD")
      .Index("PERIOD", "PERIOD");
}

TTableDef ThriftLoan() {
  return TTableBuilder("THRIFTLOAN")
      .Text("EMP_NO", 12)
      .Text("ALLOW_CODE", 8)
      .Text("PERIOD", 6)
      .Money({"AMOUNT"})
      .Index("EMP_NO", "EMP_NO");
}

// Withheld service-point and salary amounts and their refunds.
TTableDef SWithhold() {
  return TTableBuilder("S_WITHHOLD")
      .Text("EMP_NO", 12)
      .Text("PERIOD", 6)
      .Money({"AMOUNT"})
      .Text("ALLW_DED_CODE", 8)
      .Text("REFUND_PERIOD", 6)
      .Money({"REFUND_AMOUNT"})
      .Unique("EMP_NO", "EMP_NO;PERIOD;ALLW_DED_CODE");
}

// The audit header and detail records share one layout.
TTableBuilder& AuditFields(TTableBuilder& b, bool detail) {
  b.Text("USERID", 8).Date({"DATE"}).Time({"TIME"});
  if (detail) {
    b.Int32({"TRNNO"}).AutoInc("ID");  // TRNNO of the header record
  } else {
    b.AutoInc("TRNNO");
  }
  return b.Text("EMPCODE", 12).Text("OPERATION", 60).Text("PERIOD", 6).Text("CYCLE", 1);
}

TTableDef AuditDet() {
  TTableBuilder b("AUDITDET");
  return AuditFields(b, false).Unique("PRIMARY", "USERID;DATE;TIME;TRNNO");
}

TTableDef AuditDtl() {
  TTableBuilder b("AUDITDTL");
  return AuditFields(b, true).Unique("PRIMARY", "TRNNO;ID");
}

TTableDef UserAudit() {
  return TTableBuilder("USERAUDIT")
      .Text("EMP_NO", 12)
      .AutoInc("ID")
      .Text({"FIELD_NAME", "OLD_VALUE", "NEW_VALUE"}, 30)
      .Text({"SECTION_CODE", "COMPANY_CODE", "DEPARTMENT_CODE"}, 8)
      .Date({"CREATION_DATE", "VERIFICATION_DATE"})
      .Text("CHECKED", 1)
      .Text("USERID", 8)
      .Time({"CREATION_TIMES"})
      .Text("OPERATION", 20)
      .Text({"HR_CHECKED", "HIDEWAGE", "SALARY_FIELD"}, 1)
      .Text("TABLE_NAME", 30)
      .Text("EMP_NAME", 40)
      .Index("EMP_NO", "EMP_NO;ID")
      .Index("SECTION_CODE", "SECTION_CODE");
}

// Error lines of a user's runs; one row per distinct message.
TTableDef ErrorLog() {
  return TTableBuilder("ERRORLOG")
      .Text("USERID", 8)
      .Memo({"MSG"})
      .DateTime({"CreateDate"})
      .Int32({"ErrorType"})  // 0 calculation warning, 1 code missing from the code table
      .Index("USERID", "USERID;ErrorType;CreateDate");
}

}  // namespace

std::vector<TTableDef> InputTables() {
  return {LeavTrx(),  EmpLvtx(), Medical(),  Installment(), OtShiftRest(), AllowTrx(),   TmpTransAw(), NonRecurring(),
          PcsTrans(), TclkDtl(), TableRef(), Loans(),       LoansRed(),    ThriftLoan(), SWithhold()};
}

std::vector<TTableDef> AuditTables() { return {AuditDet(), AuditDtl(), UserAudit(), ErrorLog()}; }

}  // namespace payrun::db
