// Pay transactions: the pay header and its lines, the tax trail, the payment
// split, the year-to-date figures and the bonus worksheet.

#include "db/TablesBuilder.h"

namespace payrun::db {

using platform::db::TFieldType;
using platform::db::TTableDef;

namespace {

// Every transaction record starts with its period, cycle and employee.
TTableBuilder Transaction(const char* name) {
  TTableBuilder b(name);
  b.Text("PERIOD", 6).Text("CYCLE", 1).Text("EMPCODE", 12);
  return b;
}

// Pay header: one record per period, cycle and employee.
TTableDef PHtrx() {
  return Transaction("P_HTRX")
      .Double({"PAYDAY"})
      .Money({"DAILY_RATE", "HOURLY_RATE", "BASIC", "NPL_AMT", "ABSENT_AMT", "LATENESS_AMT", "TOTAL_NPL", "CPFEMPEE",
              "CPFEMPER", "FWL", "SDF", "GROSS_WAGE", "CPF_WAGE", "NETT_WAGE", "OTAMT", "SHIFTAMT", "RESTAMT",
              "TOTAL_ALLOWANCE", "TOTAL_DEDUCTION"})
      .Double({"ANLV_CUR", "ANLV_YTD", "ANLV_BAL", "SICKLV_CUR", "SICKLV_YTD", "SICKLV_BAL"})
      .Money({"TOTAL_CPF", "NVC", "BASICNVC"})
      .Text("USERID", 8)
      .Text({"DEPARTMENT", "COSTCENTE", "CATEGORY"}, 12)
      .Text("COMPANY", 8)
      .Money({"SOCSO", "ERSOCSO", "VOLUN", "ERVOLUN", "SOCSO_WAGE", "TOTAL_SOCSO"})
      .Double({"WORKDAY_CALENDAR_DAY", "WORKDAY_PAY_PERIOD"})
      .Money({"CASHAMT", "CHEQAMT", "BANKAMT"})
      .Text("CHEQNO", 20)
      .Money({"BAITULMAL"})
      .Logical({"ISLOCK"})
      .Money(
          {"EIS", "EREIS", "EIS_WAGE", "TOTAL_EIS", "PCB", "PCB_ORI", "ERPCB", "PCB_Y1", "PCB_YT", "PCB_WAGE", "ZAKAT"})
      .Unique("PRIMARY", "PERIOD;CYCLE;EMPCODE")
      .Index("HTRX1", "EMPCODE;PERIOD;CYCLE;PAYDAY")
      .Index("EMPCODE", "EMPCODE")
      .Index("EMPCODE1", "EMPCODE;CYCLE")
      .Index("EMPCODE2", "EMPCODE;CYCLE")
      .Index("PERIOD", "PERIOD")
      .Index("CYCLE", "CYCLE");
}

// Allowance and deduction lines; NO numbers the lines of one code (a
// recurring record's ID, or a marker of the transfer that wrote the line).
TTableDef PDtrxAw() {
  return Transaction("P_DTRXAW")
      .Text("ALLW_DED_CODE", 8)
      .Int32({"NO"})
      .Money({"AMOUNT", "RATE", "FREQUENCY"})
      .Index("PRIMARY", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO")
      .Index("MODINDEX2", "EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE")
      .Index("ALLW1", "ALLW_DED_CODE")
      .Index("ALLW2", "EMPCODE;PERIOD;ALLW_DED_CODE")
      .Index("EMPLOYEE", "EMPCODE");
}

// Overtime lines, one per overtime type. OTTYPE holds the type number as
// text; the year's types run to 16, so it is two characters wide.
TTableDef PDtrxOt() {
  return Transaction("P_DTRXOT")
      .Text("OTTYPE", 2)
      .Text("OT_DESC", 10)
      .Double({"OTFACTOR"})
      .Text("OT_TYPE", 1)
      .Double({"OTHRS"})
      .Money({"OTRATE", "OTAMT"})
      .Unique("PRIMARY", "PERIOD;CYCLE;EMPCODE;OTTYPE")
      .Index("DTRXOT1", "EMPCODE;PERIOD")
      .Index("OTINDEX3", "EMPCODE;PERIOD;CYCLE;OTTYPE");
}

// Rest-day lines, one per rest-day type (the type number as text, or a named
// type such as "1.0D Day").
TTableDef PDtrxRd() {
  return Transaction("P_DTRXRD")
      .Text("RESTDAY_TYPE", 10)
      .Text("RD_DESC", 10)
      .Text("RD_TYPE", 1)
      .Double({"FREQUENCY"})
      .Money({"RATE", "AMOUNT"})
      .Unique("PRIMARY", "PERIOD;CYCLE;EMPCODE;RESTDAY_TYPE")
      .Index("RDINDEX2", "EMPCODE;PERIOD;CYCLE;RESTDAY_TYPE")
      .Index("RDINDEX1", "EMPCODE")
      .Index("PERIOD", "PERIOD")
      .Index("CYCLE", "CYCLE");
}

// Shift lines, one per shift type.
TTableDef PDtrxSf() {
  return Transaction("P_DTRXSF")
      .Text("SHIFT_STATUS", 10)
      .Text("SHIFT_DESC", 10)
      .Double({"SHIFT_NO"})
      .Money({"SHIFT_RATE", "SHIFTAMT"})
      .Unique("PRIMARY", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS")
      .Index("SHIFTINDEX2", "EMPCODE;PERIOD;CYCLE;SHIFT_STATUS")
      .Index("EMPCODE", "EMPCODE");
}

// No-pay day, no-pay hour and absence lines share one layout.
TTableDef NoPayLines(const char* name, const char* typeField, const char* secondIndex, const char* thirdIndex) {
  std::string type = typeField;
  return Transaction(name)
      .Text(type, 10)
      .Money({"RATE"})
      .Double({"FREQUENCY"})
      .Money({"AMOUNT"})
      .Unique("PRIMARY", "PERIOD;CYCLE;EMPCODE;" + type)
      .Index(secondIndex, "EMPCODE;PERIOD;CYCLE;" + type)
      .Index(thirdIndex, "EMPCODE");
}

// Leave lines of "%" and "&" allowance codes.
TTableDef PDtrxLv() {
  return Transaction("P_DTRXLV")
      .Text("ALLW_DED_CODE", 8)
      .AutoInc("ID")
      .Double({"DAY", "HOUR"})
      .Money({"HOURLYRATE", "DAILYRATE", "AMOUNT", "DAILYAMT", "HOURLYAMT"})
      .Text("type", 1)        // "X", "P", "L", "C" or empty: which salary values the line
      .Text("PDtrxAwNo", 11)  // NO of the allowance line, as text
      .Unique("PRIMARY", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;ID")
      .Index("P_DTRXLVL", "EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE")
      .Index("EMPLOYEE", "EMPCODE");
}

// The tax trail layout, shared by TAXCAL_F (per period, cycle, employee and
// tax type) and TAXCAL (the per-period summary of the tax options).
TTableBuilder TaxTrail(const char* name) {
  TTableBuilder b(name);
  b.Text("EMPCODE", 12)
      .Text("PERIOD", 6)  // year + "00": the opening record of the year
      .Text("OPTION", 1)
      .Text("DESC", 40)
      .Money({"N_PCB_WAGE", "N_RELIEF", "N_TAX"})
      .Text("TAX_CATEGORY", 6)  // full code such as "KA2.0", "KN10.5"
      .Money({"B_PCB_WAGE", "B_RELIEF", "B_TAX", "B_FINAL_TAX", "B_PLUS_N_WAGE", "TOTAL_TAX", "T_PCB_WAGE", "T_RELIEF",
              "T_TAX"})
      .Text("CYCLE", 1)
      .Text("TAX_TYPE", 1)  // "N", "X", "B"
      .Text("DESCRIPTION", 60)
      .Money({"TAX_WAGE", "TAX_EXEMPT",    "ADDPAY_EXEMPT", "MAX_RELIEF",   "EPF_RELIEF",  "TP1_RELIEF", "CUR_RELIEF",
              "F_K",      "F_K1",          "F_K2",          "F_KT",         "F_N",         "F_Y",        "F_Y1",
              "F_Y2",     "F_YT",          "F_D",           "F_S",          "F_C",         "F_ELP",      "F_LP1",
              "F_P",      "F_M",           "F_R",           "F_B",          "F_DU",        "F_SU",       "F_Z",
              "F_X",      "GROSS_TAX_AMT", "CUR_ZAKAT_AMT", "NETT_TAX_AMT", "TAX_YEAR_AMT"})
      .Text({"NEGATIVE_YT", "NEGATIVE_KT", "STATUS"}, 1)  // STATUS "A" active, "I" inactive
      .Text("MODIFIED_BY", 8)
      .DateTime({"MODIFIED_DATE"})
      .Text("REMARKS", 60);
  return b;
}

TTableDef TaxCalF() {
  return TaxTrail("TAXCAL_F").Unique("PRIMARY", "PERIOD;CYCLE;EMPCODE;TAX_TYPE").Index("EMPCODE", "EMPCODE;PERIOD");
}

TTableDef TaxCal() { return TaxTrail("TAXCAL").Unique("PRIMARY", "EMPCODE;PERIOD"); }

// Split of nett pay over the employee's accounts.
TTableDef BankTrx() {
  return TTableBuilder("BANKTRX")
      .Text("EMPCODE", 12)
      .Text("PERIOD", 6)
      .Text("CYCLE", 1)
      .Int32({"TRXID"})
      .Text("BANK_AC_NO", 30)
      .Text("CURR_CODE", 12)
      .Double({"TRAN_AMT", "BANK_AMT", "EX_RATE"})
      .Text("MODIFIED_BY", 8)
      .Date({"MODIFIED_DATE"})
      .Text("BANK_ID", 4)
      .Text("FIXED_AMT_INDICATOR", 1)
      .Text("BANK_NAME", 30)
      .Text("BANK_BRANCH", 12)
      .Double({"SPLIT_AMT"})
      .Text("DEF_CURR_CODE", 12)
      .Unique("EMPCODE", "EMPCODE;PERIOD;CYCLE;TRXID")
      .Index("EMPCODE2", "EMPCODE;PERIOD;CYCLE;TRXID")
      .Index("IDXBANKTRX", "PERIOD;CYCLE;EMPCODE;TRXID");
}

// Year-to-date figures per employee, period and cycle.
TTableDef YtdEmpl() {
  return TTableBuilder("YTDEMPL")
      .Text("EMPCODE", 12)
      .Text("PERIOD", 6)
      .Text("CYCLE", 1)
      .Money({"CPFOWWAGE", "CPFAWWAGE", "EmployeeCPF", "EmployerCPF", "OTWAGE", "NPLWAGE"})
      .Double({"NPLDAY", "ABSENTDAY", "WORKDAY", "GROSSWAGE"})
      .Money({"GRP_BASIC", "GRP_ALLOWANCE", "GRP_TOTAL"})
      .Money({"GRP_C_SHIFT"})  // also holds the payment mode code "0".."4"
      .Series("GRP_", 1, 6, 0, TFieldType::Money, 0, "_SHIFT")
      .Money({"GRP_AVG_SHIFT", "GRP_D_RATE", "GRP_H_RATE", "ACTUAL_AW_PAID", "OWCPFEMPEE", "OWCPFEMPER", "AWCPFEMPEE",
              "AWCPFEMPER", "NSPOT", "NSPSHIFT", "NSPALLW", "NSPDAILY", "NSPRATE", "MSOWAGE", "MSO", "BONUSP",
              "BONUSPEE", "BONUSPER", "ADJCPFWAGE"})
      .Money({"EMPLOYEECPFVOL", "EMPLOYERCPFVOL", "VOLOWWAGE",     "SOCSO_WAGE",
              "SOCSO_ER",       "SOCSO_EE",       "EIS_WAGE",      "EIS",
              "EREIS",          "TAX_EXEMPT",     "ADDPAY_EXEMPT", "HRD",
              "SDFWAGE",        "BAITULMAL_WAGE", "BAITULMAL",     "PCB",
              "PCB_ORI",        "ERPCB",          "ZAKAT",         "PCB_WAGE",
              "PCBBONUS",       "EPFBONUS",       "VOLBONUS",      "PCBRELIEF",
              "PCBRELIEFBONUS", "RDWAGE"})
      .Unique("PRIMARY", "EMPCODE;PERIOD;CYCLE");
}

TTableDef Bonus() {
  return TTableBuilder("BONUS")
      .Text("EMPCODE", 12)
      .Text("NAME", 40)
      .Text("PAY_TYPE", 1)
      .Money({"WAGE"})
      .Double({"FACTOR"})
      .Date({"HIRE_DATE"})
      .Double({"MTH_DAY"})
      .Money({"BONUS"})
      .Date({"TERM_DATE"})
      .Money({"VAR_BONUS1", "VAR_BONUS2", "HOURLY_FACTOR", "PAYDAY"})
      .Text("USERID", 8)
      .Text("REPTYPE", 2)
      .Unique("PRIMARY", "EMPCODE");
}

}  // namespace

std::vector<TTableDef> TransactionTables() {
  return {PHtrx(),
          PDtrxAw(),
          PDtrxOt(),
          PDtrxRd(),
          PDtrxSf(),
          NoPayLines("P_DTRXND", "NPL_DAY_TYPE", "INDEXNPL2", "EMPCODE"),
          NoPayLines("P_DTRXNH", "NPL_HOUR_TYPE", "NPLHOUR2", "P_DTRXNH2"),
          NoPayLines("P_DTRXAS", "ABSENT_TYPE", "ABSINDEX3", "EMPCODE"),
          PDtrxLv(),
          TaxCalF(),
          TaxCal(),
          BankTrx(),
          YtdEmpl(),
          Bonus()};
}

}  // namespace payrun::db
