// Employee master and the records kept per employee.

#include "db/TablesBuilder.h"

namespace payrun::db {

using platform::db::TFieldType;
using platform::db::TTableDef;

namespace {

// The employee master. Text sizes are character widths, while dates, amounts and numbers take the
// builder's default size of 0.
TTableDef Employee() {
  // Each call appends to the temporary builder and returns it, and the return converts it to a
  // copy of the finished definition. Both PRIMARY and EMPLOYEE are unique on EMP_NO, so an EMP_NO
  // appears at most once. EMPNAME is not unique, so two employees may share a name.
  return TTableBuilder("EMPLOYEE")
      .Text("EMP_NO", 12)
      .Text("EMP_NAME", 40)
      .Date({"CHANGE_DATE"})
      .Money({"BASE_WAGE"})
      .Text({"LOCAL_CURR_CODE", "FCURR_CODE"}, 12)
      .Date({"FWL_TO_PR_DATE", "LAST_PAYMENT_DATE"})
      .Money({"INCREMENT", "TOT_WAGES"})
      .Double({"MID_MTH_PERCENT"})
      .Money({"MID_MTH_AMT"})
      .Double({"BONUS_FACTOR"})
      .Text("IS_SEMI_MTH", 1)
      .Text("PAY_TYPE", 8)
      .Text({"HIDE_WAGE", "FUND_CLASS", "IS_CHG_FUND"}, 1)
      .Double({"EE_VOLNTRY_FUND", "ER_VOLNTRY_FUND"})
      .Text("VOLNTRY_DESC", 10)
      .Double({"SOCSO_CLASS", "DAY_WORK_PERWEEK", "HRS_WORK_PERYEAR"})
      .Date({"DOB"})
      .Text({"SEX", "MARITAL_STATUS"}, 1)
      .Int32({"DEPENDENT_CHILD"})
      .Text("RACE_CODE", 12)
      .Text({"RFUND_CODE1", "RFUND_CODE2"}, 8)
      .Text({"NATIONAL_CODE", "LOCATION_CODE", "DIVISION_CODE", "DEPARTMENT_CODE", "CATEGORY_CODE", "COST_CENTRE_CODE",
             "SECTION_CODE", "CLASSIFICATION_CODE", "OCCUPATION_CODE"},
            12)
      .Text("BANK_ID", 4)
      .Date({"HIRED_DATE"})
      .Double({"LEN_OF_SVS_MTH", "LEN_OF_SVS_YRS"})
      .Date({"TERMINATION_DATE"})
      .Text("TERMINATION_STATUS", 1)
      .Date({"CONFIRM_DUE_DATE", "CONFIRM_ON_DATE"})
      .Text({"IS_CP22A_OLD", "WIFE_WORK_STATUS"}, 1)
      .Text("NK_NO", 2)
      .Text("JOB_GRADE_CODE", 12)
      .Text("PAY_GROUP", 8)
      .Text("CATEGORY", 12)
      .Text("FUND_LEVY", 8)
      .Text({"DAYRATE_FMLR_CODE", "NPLRATE_FMLR_CODE"}, 1)
      .Money({"SERVICE_POINT", "POINT_AMT"})
      .Text("SERVICE_CODE", 8)
      .Money({"TOTAL_SERVAMT"})
      .Text("SVS_PERIOD", 1)
      .Money({"SVS_PERCENT"})
      .Text({"LEAVE_SCHEME", "BENEFIT_SCHEME", "USERID"}, 12)
      .Text("FWL1TOFWL2", 8)
      .Date({"FWLCHGDATE"})
      .Text("STOP_IND", 1)
      .Date({"STOP_STDATE", "STOP_ENDDATE"})
      // statutory switches
      .Text({"IS_MID_DEDUCT_EPF", "IS_MID_DEDUCT_SOCSO", "IS_MID_DEDUCT_EIS", "EPFCHECK", "VOLNTRY_FIXED"}, 1)
      .Date({"EffectiveDateSSFW"})
      .Text("EIS_CLASS", 2)
      .Text("IS_FOREIGN_TAX", 1)
      .Text("END_FT_PERIOD", 6)
      .Text("PCB_TYPE", 8)  // "REP", "IRDA" or other
      .Text("REP_ENDPERIOD", 6)
      .Text({"DISABLEDINDIVIDUAL", "DISABLEDSPOUSE", "IS_HRD"}, 1)
      // further columns of the employee selection
      .Date({"PR_APPROVE_DATE"})
      .Text("FUND_INITIAL", 8)
      .Text("REASON_TERMINATE_CODE", 12)
      .Date({"EMP_PASS_ISSUE_DATE", "EMP_PASS_EXPIRY", "RENEWAL", "EMP_PASS_CANCEL"})
      .Text("E_PASS", 20)
      .Text({"COMPANY_CODE", "WP_TYPE"}, 12)
      .Text({"IS_SVS_DISPY_YR", "IS_BNK_OLD"}, 1)
      .Text("OLD_LVSCHEME", 12)
      .Text("EMPLOYEE_STATUS", 1)
      .Date({"PASSPORT_EXPIRE_DATE"})
      .Text("REMARK1", 60)
      .Text("IS_EIS_OLD", 1)
      .Text("REPORT_SUPERVISOR", 12)
      .Text("SOCSO_AC_NO", 20)
      .Unique("PRIMARY", "EMP_NO")
      .Unique("EMPLOYEE", "EMP_NO")
      .Index("EMPNAME", "EMP_NAME");
}

// Numbered spare fields, with one record per employee through the unique EMPLOYEE index.
TTableDef EmpMisc() {
  // A padding of 0 gives unpadded numbers: CHAR1..CHAR10 of 30 characters, DATE1..DATE10,
  // BOOLEAN1..BOOLEAN10 as one-character text, and NUMERIC1..NUMERIC10. With EMP_NO and EXCLUDE60
  // that makes 42 fields.
  return TTableBuilder("EMPMISC")
      .Text("EMP_NO", 12)
      .Series("CHAR", 1, 10, 0, TFieldType::String, 30)
      .Series("DATE", 1, 10, 0, TFieldType::Date)
      .Series("BOOLEAN", 1, 10, 0, TFieldType::String, 1)
      .Series("NUMERIC", 1, 10, 0, TFieldType::Double)
      .Text("EXCLUDE60", 1)
      .Unique("EMPLOYEE", "EMP_NO");
}

// Standing allowances and deductions (recurring records).
TTableDef EmpAlw() {
  // EMPALW is not unique, so an employee may hold several records of one code and start month;
  // only ID tells them apart. Each key string lists its fields, split at ";", in key order.
  return TTableBuilder("EMP_ALW")
      .Text("EMP_NO", 12)
      .Text("ALLOW_CODE", 8)
      .Int32({"ID"})
      .Money({"AMT"})
      .Int32({"START_MTH", "START_YEAR", "END_MTH", "END_YEAR"})
      .Date({"EFFDATE", "ENDDATE", "STARTDATE"})
      .Text({"IS_PAY_MONTHLY", "IS_PCB"}, 1)
      .Money({"TAMT"})
      .Double({"NO_INSTALMENT"})  // number of instalments of TAMT
      .Index("EMPALW", "EMP_NO;ALLOW_CODE;START_MTH;START_YEAR")
      .Index("EMPALW2", "EMP_NO;ALLOW_CODE;IS_PAY_MONTHLY")
      .Unique("ID", "ID");
}

// Payment accounts. The bank details besides BANK_ID, AMOUNT and PERCENT
// are the ones the payment split copies into BANKTRX.
TTableDef EmpBnk() {
  // This table keys the employee as EMP_CODE. Its index is not unique, so one employee may have
  // several accounts.
  return TTableBuilder("EMP_BNK")
      .Text("EMP_CODE", 12)
      .Text("BANK_ID", 4)
      .Money({"AMOUNT"})
      .Double({"PERCENT"})
      .Text("BANK_AC_NO", 30)
      .Text("BANK_NAME", 30)
      .Text("BANK_BRANCH", 12)
      .Text("CURR_CODE", 12)
      .Text("FIXED_AMT_INDICATOR", 1)
      .Index("EMP_CODE", "EMP_CODE");
}

// Salary progression: one record per salary change.
TTableDef EmpPros() {
  // PRIMARY orders an employee's changes by effective date, and ID separates two changes that
  // share a date.
  return TTableBuilder("EMP_PROS")
      .Text("EMP_CODE", 12)
      .Int32({"ID"})
      .Date({"PAY_EFFECTIVE_DATE", "PROGRESSION_DATE"})
      .Money({"OLD_SALARY", "NEW_SALARY", "INCREMENT_AMT"})
      .Double({"PERCENT"})
      .Text("SALTYPE", 1)
      .Text("CODE", 12)
      .Text("COMPANY", 8)
      .Text({"DEPARTMENT", "COST_CENTRE", "CATEGORY"}, 12)
      .Unique("PRIMARY", "EMP_CODE;PAY_EFFECTIVE_DATE;ID")
      .Index("PROINDE2", "EMP_CODE;CODE")
      .Index("PROSINDEX", "EMP_CODE;PROGRESSION_DATE")
      .Index("EMPLOYEE", "EMP_CODE");
}

// Working calendar: WORKCODE "F" full day, "H" half day, other a day off.
TTableDef EmpCld() {
  // At most one calendar entry per employee and date.
  return TTableBuilder("EMP_CLD")
      .Text("EMP_NO", 12)
      .Date({"DATE"})
      .Text("WORKCODE", 1)
      .Unique("PRIMARY", "EMP_NO;DATE");
}

// The employees a user may process, with the user's view of their salary.
TTableDef EmpServ() {
  // PRIMARY allows one row per employee and user. The USERID index reads one user's employees in
  // EMP_NO order.
  return TTableBuilder("EMPSERV")
      .Text("EMP_NO", 12)
      .Text("USERID", 8)
      .Text("EMP_STATUS", 1)
      .Money({"OLD_SALARY", "INCREMENT_SALARY", "NEW_SALARY"})
      .Text("GRADE", 12)
      .Date({"PAYMENT_DATE", "END_DATE"})
      .Double({"LEN_OF_SVS_MTH", "LEN_OF_SVS_YRS"})
      .Unique("PRIMARY", "EMP_NO;USERID")
      .Index("USERID", "USERID;EMP_NO");
}

TTableDef EmployMt() {
  // One FESTIVAL_ADVANCE amount per employee.
  return TTableBuilder("EMPLOYMT").Text("EMP_NO", 12).Money({"FESTIVAL_ADVANCE"}).Unique("PRIMARY", "EMP_NO");
}

// Entitlement per employee, four-character FIN_PERIOD and leave code.
TTableDef EmpEnt() {
  // ID numbers rows automatically but is not part of PRIMARY, so uniqueness rests on employee,
  // period and code alone.
  return TTableBuilder("EMPENT")
      .Text("EMPCODE", 12)
      .Text("FIN_PERIOD", 4)
      .Text("LEAVE_CODE", 12)
      .AutoInc("ID")
      .Money({"FULL", "BF", "CURRENT", "AENTITLE", "TAKEN", "AVAIL"})
      .Unique("PRIMARY", "EMPCODE;FIN_PERIOD;LEAVE_CODE");
}

TTableDef EmpLieu() {
  // The unique index here is named EMP_NO and covers EMP_NO;LEAVE_CODE;LEAVE_DATE, allowing one
  // row per employee, code and date. The index named ID, on the auto-increment field, is not
  // declared unique.
  return TTableBuilder("EMPLIEU")
      .Text("EMP_NO", 12)
      .Text("LEAVE_CODE", 12)
      .Date({"LEAVE_DATE"})
      .AutoInc("ID")
      .Double({"LVDAY", "LVHOUR"})
      .Date({"EXPIRED_DATE"})
      .Text("REMARKS", 40)
      .Date({"SEND_DATE"})
      .Text("SEND_WHO", 12)
      .Int32({"WHICH_SENT", "SENT_HOUR"})
      .Text({"CANCEL_FLAG", "APPROVAL"}, 1)
      .Double({"TAKEN"})
      .Int32({"APPLY_ID"})
      .Double({"BALANCE"})
      .Int32({"EXPIRED_DAY"})
      .Text("USERID", 8)
      .Index("ID", "ID")
      .Unique("EMP_NO", "EMP_NO;LEAVE_CODE;LEAVE_DATE");
}

// EMPCODE is not unique, so one employee may have several MEMO rows.
TTableDef Memo() { return TTableBuilder("MEMO").Text("EMPCODE", 12).Memo({"MEMO"}).Index("EMPCODE", "EMPCODE"); }

}  // namespace

// Builds all eleven definitions afresh on each call. CompanyTables calls it once and places them
// first, in this order.
std::vector<TTableDef> EmployeeTables() {
  return {Employee(), EmpMisc(),  EmpAlw(), EmpBnk(),  EmpPros(), EmpCld(),
          EmpServ(),  EmployMt(), EmpEnt(), EmpLieu(), Memo()};
}

}  // namespace payrun::db
