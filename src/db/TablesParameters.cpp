// Code tables, calendars, company parameters, users and pay parameters.

#include "db/TablesBuilder.h"

namespace payrun::db {

using platform::db::TFieldType;
using platform::db::TTableDef;

namespace {

// Allowance and deduction codes, one record per code and year.
TTableDef Allownce() {
  // One record per code and year; the YEAR index reads a year's codes in code order. Twelve IS_
  // flags share one Text call, each one character wide, while IS_PCB_FREQ is an Int32.
  return TTableBuilder("ALLOWNCE")
      .Text("ALLOW_CODE", 8)
      .Text("YEAR", 4)
      .Text("DESC", 30)
      .Text("IS_ABSENT", 1)  // "X": excluded from every base
      .Text("IS_BONUS", 1)
      .Int32({"IS_PCB_FREQ"})
      .Text("IS_PCB", 1)
      .Text("TAX_EXEMPT_CODE", 12)
      .Text({"IS_FUND", "IS_VOL", "IS_ADDEPF", "IS_SDF", "IS_SOCSO", "IS_EIS", "IS_NPL", "IS_GRP", "IS_RD", "IS_OT",
             "IS_BAITULMAL", "IS_ZAKAT"},
            1)
      .Text("FORMULA_CODE", 8)
      .Memo({"ACTUAL_FORMULA"})
      .Money({"AMT"})
      .Text("IS_GROSS_RATEPAY", 1)
      .Text("BACK_ALLOW", 8)  // code under which back pay of this allowance is paid
      .Unique("PRIMARY", "ALLOW_CODE;YEAR")
      .Index("YEAR", "YEAR;ALLOW_CODE");
}

// Leave and other codes by category ("MED" claim types map to an allowance
// code through MAPFIELD; "JOB" grades carry the withholding percentage in DAY).
TTableDef Code() {
  // PRIMARY is CODE;CATEGORY, so one code may appear in several categories. The index "BY
  // CATEGORY", whose name holds a space, lists a category's codes in order, and DESC1 is not
  // unique.
  return TTableBuilder("CODE")
      .Text("CODE", 12)
      .Text("CATEGORY", 3)
      .Text("DESC", 30)
      .Text("METHOD", 1)
      .Money({"DAY"})
      .Text("SELECTED", 1)
      .Int32({"ELVFLAG", "REFFLAG", "CONFIRM_APPLY", "LEVEL_1ST"})
      .Text({"N1CLAIM", "N2CLAIM"}, 8)
      .Int32({"ADV_ON"})
      .Text("APY_MSG", 40)
      .Text("LEAVE_IND", 1)
      .Int32({"SATNUM", "URGENTDY"})
      .Money({"MAXBF", "MAXDAY"})
      .Int32({"PERIOD_APPLY"})
      .Text("MAPFIELD", 8)
      .Unique("PRIMARY", "CODE;CATEGORY")
      .Index("DESC1", "DESC")
      .Index("BY CATEGORY", "CATEGORY;CODE");
}

// The periods and cycles that have been run.
TTableDef Cycle() {
  // At most one row per PERIOD and CYCLE. These have the same widths as the PERIOD and CYCLE
  // fields of LEAV_TRX and OTSHIFTREST.
  return TTableBuilder("CYCLE")
      .Text("PERIOD", 6)
      .Text("CYCLE", 1)
      .Text("DEDUCT_FUND", 1)
      .Text("FLAG", 1)
      .Unique("PRIMARY", "PERIOD;CYCLE");
}

TTableDef YrCode() {
  // One row per YRCODE and 2-character CODE; the unique index is named YRCODE rather than PRIMARY.
  return TTableBuilder("YRCODE")
      .Text("YRCODE", 4)
      .Text("CODE", 2)
      .Text("DESCR", 30)
      .Double({"VALUE"})
      .Unique("YRCODE", "YRCODE;CODE");
}

TTableDef LeaveSet() {
  // One row per PERIOD, which here is 4 characters rather than the 6 of CYCLE.PERIOD. CUT_OFF_DATE
  // is an Int16, not a date.
  return TTableBuilder("LEAVESET")
      .Text("PERIOD", 4)
      .Date({"START_DATE", "END_DATE"})
      .Text("METHOD_C_A", 1)
      .Int16({"CUT_OFF_DATE"})
      .Text({"LEAVE_ENTITLEMENT", "PRORATE_METHOD", "CURRENT_METHOD", "CATEGORY", "ALTERNATE"}, 1)
      .Unique("PRIMARY", "PERIOD");
}

TTableDef PgrpHdr() {
  // The builder is named because the loop below cannot sit inside a call chain.
  TTableBuilder b("PGRP_HDR");
  b.Text("PAY_GROUP", 8)
      .Int32({"YEAR"})
      .Date({"START_DATE", "END_DATE"})
      .Text({"NPL_FORMULA", "DAILR_RATE_FORMULA"}, 8)
      .Text("OT_FORMULA", 1);
  // Adds MON_1..MON_4 through SUN_1..SUN_4, 28 one-character fields, between OT_FORMULA and
  // IS_ALT_WEEK_SAME, since fields keep the order of the calls that add them.
  for (const char* day : {"MON_", "TUE_", "WED_", "THU_", "FRI_", "SAT_", "SUN_"})
    b.Series(day, 1, 4, 0, TFieldType::String, 1);
  // This continues the same builder, so the converted definition holds every field added above.
  // There is one row per PAY_GROUP and YEAR.
  return b.Text("IS_ALT_WEEK_SAME", 1)
      .Double({"DAY_WORKPERWEEK"})
      .Int32({"HOUR_WORKPERYEAR"})
      .Text("ADV_SETTING", 1)
      .Money({"HOURWORK"})
      .Unique("PRIMARY", "PAY_GROUP;YEAR");
}

// A pay group's dates per period; also the claim windows "ECLAIM" and "EAPP".
TTableDef PgrpTrx() {
  // PRIMARY allows one row per group, year and period. PGRP_TRX1 and PGRP_TRX2 are not unique and
  // find a period with or without its group.
  return TTableBuilder("PGRP_TRX")
      .Text("PAY_GROUP", 8)
      .Int32({"YEAR"})
      .Text("PERIOD", 6)
      .Date({"START_DATE", "END_DATE", "MID_DATE"})
      .Money({"HOURWORK"})
      .Unique("PRIMARY", "PAY_GROUP;YEAR;PERIOD")
      .Index("PGRP_TRX1", "PAY_GROUP;PERIOD")
      .Index("PGRP_TRX2", "PERIOD");
}

// The company identity columns that PASS carries a copy of.
TTableBuilder& CompanyColumns(TTableBuilder& b) {
  // Adds ten fields: COMPANY, CADDR1..CADDR3 of 40 characters, CPOSTAL_CODE, two 18-character
  // numbers and the 20-character CTEL_NO and CFAX_NO. It appends to the caller's builder and
  // returns it, so the caller decides where the fields fall.
  return b.Text("COMPANY", 60)
      .Text({"CADDR1", "CADDR2", "CADDR3"}, 40)
      .Text("CPOSTAL_CODE", 8)
      .Text({"CFUND_NO", "CSOCSO_NO"}, 18)
      .Text({"CTEL_NO", "CFAX_NO"}, 20);
}

// Company parameters, one record per year.
TTableDef PayPara1() {
  TTableBuilder b("PAYPARA1");
  b.Text("YEAR", 4);
  // The company columns follow YEAR here, starting at the second field, while PASS places them
  // after its five leading fields.
  CompanyColumns(b);
  // Only YEAR is in PRIMARY, so there is at most one record per year.
  return b.Text("OT_CEILING_BASIC", 1)
      .Double({"OT_CEILING_MAX", "OT_CEILING_MIN"})
      .Text("PREV_MTH_OT", 1)
      .Text("LOCAL_CURR_CODE", 8)
      .Int32({"TAX_OPTION"})
      .Money({"NO_MTH_SALARY"})
      .Double({"PREMIUM"})
      .Int32({"SHF_AVG_MTH"})
      .Text({"DAYRATE_FMLR_CODE", "OTRATE_FMLR_CODE", "NPLRATE_FMLR_CODE", "IS_HIRE_TRMT_PRORATE",
             "HIRE_TERMINATE_PRORATE"},
            1)
      .Int32({"HIRE_TRMT_FLATDAY"})
      .Text("SUBJECT_NPL", 1)
      .Double({"SDF"})
      .Money({"SDF_MIN", "SDF_MAX"})
      .Text("DEDUCT_MID_CPF", 1)
      .Text("G_DATEFORMAT", 10)
      .Text({"AUDIT", "LINK_LEAVE"}, 1)
      .Text("MASTER", 20)
      .Text("PRORATE_ALLW_FMLR", 1)
      .Text("LOCKPERIOD", 6)
      .Text({"LOCK", "IS_SOCSO", "IS_VOL", "IS_COMP_EOFVOL", "IS_PCB", "DEDUCT_MID_SOCSO", "IS_SDF", "IS_FIX_NPL",
             "IS_FIX_GRP"},
            1)
      .Money({"USER_DEFINE_DAY"})
      .Text("VOL_ROUND_METHOD", 3)
      .Text({"CODE1", "CODE5", "CODE6", "CODE10", "LINK_CLAIM", "PCB_BY_FORMULA", "CP39_IN_NETT_TAX_AMT",
             "EPF_NO_ROUND", "RD_RATE_FMLR_CODE", "RD_RATE_LMTH_CODE", "RD_CEILING_BASIC"},
            1)
      .Double({"RD_CEILING_MIN", "RD_CEILING_MAX"})
      .Text({"IS_FIX_OT", "GRP_ROUND", "IS_MID_END", "DEDUCT_MID_EIS", "IS_SOCSO_PCB", "IsFormulaRateHourNPL",
             "ON_OTRDForAllCycle"},
            1)
      .Unique("PRIMARY", "YEAR");
}

// Company-wide settings of the suite, one record.
TTableDef PayPara() {
  // Eight 15-character fields share one Text call, and no index is defined for this table.
  return TTableBuilder("PAYPARA")
      .Text({"GROSS_WAGE", "BASIC", "TOTAL_NPL", "CPF_WAGE", "NETT_WAGE", "CHEQUE", "NUMERIC1", "NUMERIC2"}, 15)
      .Text("ZAKAT", 18)
      .Text("TOTAL_DEDUCTION", 16)
      .Text("DOC_FOLDER", 150)
      .Text("COMPANY", 50)
      .Text("CYCLE", 1)
      .Text("TEMPLATE", 8)
      .Double({"VERSION", "DBVERSION"})
      // deduction and payment codes of the salary and service-point withholding
      .Text({"SERV_DEC_CODE1", "SERV_DEC_CODE2", "PAYMENT_CODE1", "PAYMENT_CODE2"}, 8);
}

// Users and their switches.
TTableDef Pass() {
  TTableBuilder b("PASS");
  // An 8-character ID and four one-character ENABLED_ switches precede the company columns.
  // PRIMARY allows one row per ID.
  b.Text("ID", 8).Text({"ENABLED_ALLOW", "ENABLED_OT", "ENABLED_SHIFT", "ENABLED_RESTDAY"}, 1);
  CompanyColumns(b);
  return b.Unique("PRIMARY", "ID");
}

TTableDef PassTbl() {
  // PRIMARY allows one row per user, category and item number. PASSTBL1 finds a user's entries by
  // MENU and is not unique.
  return TTableBuilder("PASSTBL")
      .Text("ID", 8)
      .Text("CATEGORY", 15)
      .Int32({"ITEMNO"})
      .Logical({"ACCESS"})
      .Text("MENU", 30)
      .Text({"READ_MODE", "WRITE_MODE", "DELETE_MOD"}, 1)
      .Unique("PRIMARY", "ID;CATEGORY;ITEMNO")
      .Index("PASSTBL1", "ID;MENU");
}

// Module settings and the customer profile; read in table order.
TTableDef Custom() {
  // ID is a plain Int32 that is not auto-incremented, and no index is defined.
  return TTableBuilder("CUSTOM")
      .Int32({"ID"})
      .Text("PROGRAM", 25)
      .Text({"DESC", "MODULE", "PARAMETER", "PARAMETER_VALUE"}, 30);
}

TTableDef GlPara() {
  // Neither index is unique, so ID;KEY and CODE;KEY may both repeat.
  return TTableBuilder("GLPARA")
      .Text("CODE", 8)
      .Text("KEY", 20)
      .Int32({"ID"})
      .Text("DESC", 30)
      .Text("PARAMETER", 100)
      .Text("FLAG", 1)
      .Index("ID", "ID;KEY")
      .Index("CODE2", "CODE;KEY");
}

TTableDef QueryHd() {
  // One DESCRIPTION per 8-character CODE.
  return TTableBuilder("QUERYHD").Text("CODE", 8).Text("DESCRIPTION", 30).Unique("PRIMARY", "CODE");
}

// The wage-base flags shared by the overtime, rest-day and shift types.
TTableDef PparaOt() {
  // PRIMARY is YEAR;OTTYPE;OT_DESC, so one OTTYPE number may carry several descriptions in a year.
  // IS_PCB_FREQ is an Int32, while the other IS_ flags are one-character text.
  return TTableBuilder("PPARA_OT")
      .Text("YEAR", 4)
      .Int32({"OTTYPE"})
      .Text("OT_DESC", 10)
      .Double({"OT_RATE"})
      .Text({"OT_STATUS", "IS_SOCSO", "IS_FUND", "IS_SDF", "IS_VOLUNTARY", "IS_PCB"}, 1)
      .Int32({"IS_PCB_FREQ"})
      .Text({"IS_EIS", "IS_NPL", "IS_GRP"}, 1)
      .Money({"SDF_MIN"})
      .Unique("PRIMARY", "YEAR;OTTYPE;OT_DESC");
}

TTableDef PparaRd() {
  // Same shape as PPARA_OT, keyed by STATUS and RD_DESC. It has IS_TAX as an Int32, adds RD_TYPE
  // and IS_BAITULMAL, and has two non-unique single-field indexes.
  return TTableBuilder("PPARA_RD")
      .Text("YEAR", 4)
      .Int32({"STATUS"})
      .Text("RD_DESC", 10)
      .Double({"RD_RATE"})
      .Text({"IS_FUND", "IS_VOLUNTARY", "IS_SOCSO", "IS_OT", "IS_NPL"}, 1)
      .Int32({"IS_TAX"})
      .Text({"IS_PCB", "IS_SDF", "RD_TYPE"}, 1)
      .Int32({"IS_PCB_FREQ"})
      .Text({"IS_EIS", "IS_BAITULMAL"}, 1)
      .Money({"SDF_MIN"})
      .Unique("PRIMARY", "YEAR;STATUS;RD_DESC")
      .Index("PARARD1", "STATUS")
      .Index("PARARD2", "RD_DESC");
}

TTableDef PparaSf() {
  // Keyed like PPARA_RD, by SHIFT_STATUS and SHIFT_DESC. Its rate field is named RATE, and it has
  // no SDF_MIN field.
  return TTableBuilder("PPARA_SF")
      .Text("YEAR", 4)
      .Int32({"SHIFT_STATUS"})
      .Text("SHIFT_DESC", 10)
      .Double({"RATE"})
      .Text({"IS_FUND", "IS_VOLUNTARY", "IS_SOCSO", "IS_OT", "IS_NPL"}, 1)
      .Int32({"IS_TAX"})
      .Text({"IS_GRP", "IS_PCB", "IS_EIS", "IS_SDF", "IS_RD", "IS_BAITULMAL"}, 1)
      .Int32({"IS_PCB_FREQ"})
      .Unique("PRIMARY", "YEAR;SHIFT_STATUS;SHIFT_DESC")
      .Index("PARASHIFT1", "SHIFT_STATUS")
      .Index("PARASHIFT2", "SHIFT_DESC");
}

TTableDef PparaDr() {
  // One DAILY_HOUR value per year and 8-character DAY_DESC.
  return TTableBuilder("PPARA_DR")
      .Text("YEAR", 4)
      .Text("DAY_DESC", 8)
      .Double({"DAILY_HOUR"})
      .Unique("PRIMARY", "YEAR;DAY_DESC");
}

// Prorated allowance codes and the leave that reduces them.
TTableDef PparaPr() {
  // OTH1..OTH5 are 12 characters wide, matching CODE.CODE.
  return TTableBuilder("PPARA_PR")
      .Text("PRORATE_CODE", 8)
      .Text({"IS_NSP", "IS_NPL", "IS_ABSENT", "IS_ANL", "IS_SIC"}, 1)
      .Series("OTH", 1, 5, 0, TFieldType::String, 12)  // further leave codes
      .Unique("PRIMARY", "PRORATE_CODE");
}

// Builds two layouts from one shape: the prefix "OT" gives OT_CEILING_BASIC, OT_CEILING_MAX and
// OT_CEILING_MIN. Each resulting table has one row per CODE.
TTableDef Ceiling(const char* name, const char* prefix) {
  // A std::string is needed because two char pointers cannot be joined with +, whereas p +
  // "_CEILING_MAX" yields a std::string.
  std::string p = prefix;
  // The two limits go through Field because Double takes only a list of char pointers, not a built
  // std::string.
  return TTableBuilder(name)
      .Text("CODE", 8)
      .Text(p + "_CEILING_BASIC", 1)
      .Field(p + "_CEILING_MAX", TFieldType::Double)
      .Field(p + "_CEILING_MIN", TFieldType::Double)
      .Double({"FIXRATE", "FROM", "TO", "SALARY"})
      .Unique("CODE", "CODE");
}

TTableDef Npvp() {
  // At most one allowance code per class and year.
  return TTableBuilder("NPVP")
      .Text("CLASS_CODE", 8)
      .Text("YEAR", 4)
      .Text("ALLOW_CODE", 8)
      .Double({"FIXAMOUNT", "PERCENT"})
      .Date({"EFF_DATE"})
      .Unique("CLASS_CODE", "CLASS_CODE;YEAR");
}

// Bonus parameters; the run reads and edits the first record.
TTableDef BoTable() {
  // No index is defined for this table.
  return TTableBuilder("BOTABLE")
      .Text("CODE", 8)
      .Int32({"YEAR", "MONTH"})
      .Double({"FACTOR"})
      .Int32({"BONUS_PAYMENT"})
      .Double({"BONUS_AMT"})
      .Int32({"NPUP", "BONUS_PERIOD", "BONUS_CALC_MTH", "CLDR_PRD_MTH", "MONTH2", "YEAR2"})
      .Text({"VARBONUS1", "VARBONUS2"}, 8)
      .Date({"HIRED_BEFORE", "TERMINATE_AFTER"})
      .Int32({"ROUNDING", "ALLOWNPL"})
      .Text({"CONFIRM_DUE", "UNIONTABLE", "EXCLUDE_NPL", "EXCLUDE_ABS", "EXCLUDE_ANN", "EXCLUDE_SICK", "AWS_INDICATOR",
             "UNION_TALBE"},
            1);
}

// Advance formulas: the script body of a code is in MEMO.
TTableDef Advance() {
  // PRIMARY allows one formula per code.
  return TTableBuilder("ADVANCE")
      .Text("ALLW_DED_CODE", 8)
      .Text("DESC", 30)
      .Memo({"MEMO"})
      .Unique("PRIMARY", "ALLW_DED_CODE");
}

TTableDef ExRate() {
  // CURR and EXCODE are each 12 characters, and PRIMARY allows one RATE per CURR, EXCODE and
  // PERIOD.
  return TTableBuilder("EXRATE")
      .Text({"CURR", "EXCODE"}, 12)
      .Text("PERIOD", 6)
      .Double({"RATE"})
      .Unique("PRIMARY", "CURR;EXCODE;PERIOD");
}

// The fields a user formula may use: VA01 fills FORTRX.A01.
TTableDef Formula() {
  // FIELD holds up to 4 characters, as in VA01, and is the unique key; the auto-incremented ID is
  // not part of it.
  return TTableBuilder("FORMULA")
      .Text("FIELD", 4)
      .AutoInc("ID")
      .Text({"DESC", "FIELDTABLE"}, 25)
      .Text("TABLE", 20)
      .Unique("PRIMARY", "FIELD");
}

// One row of formula variables per user.
TTableDef ForTrx() {
  // A01..A70 are money fields padded to two digits. B01 is one-character text and B02
  // six-character text, then B03..B10 are money, so the B numbers run unbroken: 81 fields counting
  // USERID.
  return TTableBuilder("FORTRX")
      .Text("USERID", 8)
      .Series("A", 1, 70, 2, TFieldType::Money)
      .Text("B01", 1)
      .Text("B02", 6)
      .Series("B", 3, 10, 2, TFieldType::Money)
      .Unique("PRIMARY", "USERID");
}

}  // namespace

std::vector<TTableDef> ParameterTables() {
  // Twenty-seven definitions in this order, with Ceiling called twice to give OTCEILING and
  // RDCEILING. CompanyTables appends them after the employee tables.
  return {Allownce(),
          Code(),
          Cycle(),
          YrCode(),
          LeaveSet(),
          PgrpHdr(),
          PgrpTrx(),
          PayPara1(),
          PayPara(),
          Pass(),
          PassTbl(),
          Custom(),
          GlPara(),
          QueryHd(),
          PparaOt(),
          PparaRd(),
          PparaSf(),
          PparaDr(),
          PparaPr(),
          Ceiling("OTCEILING", "OT"),
          Ceiling("RDCEILING", "RD"),
          Npvp(),
          BoTable(),
          Advance(),
          ExRate(),
          Formula(),
          ForTrx()};
}

}  // namespace payrun::db
