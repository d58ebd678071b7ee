// Statutory tables (EPF, SOCSO, EIS, levy, tax schedules) and the employee's
// declarations and claims that the tax deduction uses.

#include "db/TablesBuilder.h"

namespace payrun::db {

using platform::db::TFieldType;
using platform::db::TTableDef;

namespace {

// EPF contribution table, also holding the SOCSO and EIS age bands
// (CPF_CAT "SOCSO1".."SOCSO4", "EIS1".."EIS3" with the type in WAGE1_3).
TTableDef Cpf() {
  return TTableBuilder("CPF")
      .Text("YEAR", 4)
      .Text("CPF_CAT", 8)
      .Text("CPF_AGE_TYPE", 2)
      .Text("AGE_CODE", 1)
      .Text("DESC", 30)
      .Double({"AGE_FROM", "AGE_TO"})
      .Series("SALARY_FROM", 1, 4, 0, TFieldType::Money)
      .Series("SALARY_TO", 1, 4, 0, TFieldType::Money)
      .Series("EMP_R%", 1, 4, 0, TFieldType::Double)  // employer rate
      .Series("EMP_E%", 1, 4, 0, TFieldType::Double)  // employee rate
      .Int16({"FRACTOR1_3", "FRACTOR2_3", "FRACTOR1A_3", "FRACTOR2A_3"})
      .Text({"WAGE1_3", "WAGE2_3"}, 8)
      .Money({"AMT1_3", "AMT2_3"})
      .Text({"WAGE_CODE1_4", "WAGE_CODE2_4"}, 8)
      .Money({"MAX_CPF1_4", "MAX_CPF2_4"})
      .Text({"OTH_WAGE_CODE1_4", "OTH_WAGE_CODE2_4"}, 8)
      .Double({"OTH_EMP_R%4", "OTH_EMP_E%4"})
      .Unique("PRIMARY", "YEAR;CPF_CAT;CPF_AGE_TYPE");
}

// SOCSO and EIS contribution tables share one layout.
TTableDef WageBands(const char* name) {
  return TTableBuilder(name)
      .Money({"WAGES_FROM", "WAGES_TO"})
      .Double({"TYPE1_ER", "TYPE1_EE", "TYPE2_ER", "TYPE2_EE"})
      .Money({"TYPE3_ER"})
      .Unique("PRIMARY", "WAGES_FROM");
}

// Foreign-worker levy classes; kept in the catalogue, no amount is taken from it.
TTableDef FwLevy() {
  return TTableBuilder("FW_LEVY")
      .Text("YEAR", 4)
      .Text("CLASS", 8)
      .Text("CATEGORY", 12)
      .Text("DESC", 30)
      .Money({"LEVY"})
      .Unique("PRIMARY", "YEAR;CLASS;CATEGORY");
}

// Monthly tax schedule of the table method.
TTableDef Pcb() {
  return TTableBuilder("PCB")
      .Text("YEAR", 4)
      .Money({"TAXWAGE_FROM", "TAXWAGE_TO"})
      .Double({"K1"})
      .Series("KA", 0, 10, 0, TFieldType::Double)
      .Series("KN", 0, 10, 0, TFieldType::Double)
      .Unique("PRIMARY", "YEAR;TAXWAGE_FROM");
}

// Tax bands of the formula method, per base category code.
TTableDef PcbF() {
  return TTableBuilder("PCB_F")
      .Text("YEAR", 4)
      .Text("TAX_CATEGORY", 6)
      .Money({"TAXWAGE_FROM", "TAXWAGE_TO"})
      .Money({"F_M", "F_R", "F_B", "F_D", "F_S", "F_C", "F_DU", "F_SU"})
      .Unique("PRIMARY", "YEAR;TAX_CATEGORY;TAXWAGE_FROM");
}

// Children for tax relief, counted per relief category and share.
TTableDef EmpChild() {
  TTableBuilder b("EMPCHILD");
  b.Text("EMP_NO", 12).Text("YEAR", 4).Text("PERIOD", 6);
  for (const char* category : {"ChildA", "ChildB", "ChildC", "ChildD", "ChildE"})
    b.Field(std::string(category) + "100", TFieldType::Double).Field(std::string(category) + "50", TFieldType::Double);
  return b.Unique("PRIMARY", "EMP_NO;YEAR;PERIOD");
}

TTableDef EmpChildRate() {
  return TTableBuilder("EMPCHILDRATE")
      .Text("YEAR", 4)
      .Text("CODE", 8)
      .Double({"Rate100", "Rate50"})
      .Unique("PRIMARY", "YEAR;CODE");
}

// TP1 claims: refunds, reliefs and the automatic SOCSO claim (IS_LOCK 1).
TTableDef EmpTaxRef() {
  return TTableBuilder("EMP_TAXREF")
      .Text("EMPCODE", 12)
      .Text("YEAR", 4)
      .Text("PERIOD", 6)
      .Text("REFUND_CODE", 8)
      .Money({"AMOUNT"})
      .Text({"STATUS", "APPROVAL"}, 1)
      .Date({"REFUND_DATE"})
      .Text({"REFERENCE", "REMARKS"}, 60)
      .Date({"APPROVED_DATE"})
      .Int16({"IS_LOCK"})
      .Text("MODIFIED_BY", 8)
      .DateTime({"MODIFIED_DATE"})
      .Index("EMPCODE", "EMPCODE;YEAR;PERIOD;REFUND_CODE")
      .Index("YEAR", "YEAR;REFUND_CODE");
}

TTableDef PcbRefTbl() {
  return TTableBuilder("PCBREF_TBL")
      .Text("YEAR", 4)
      .Text("REFUND_CODE", 8)
      .Money({"MAX_REFUND"})
      .Text("DESCRIPTION", 60)
      .Text("GROUP_CODE", 12)
      .Text({"TYPE", "IS_GROUP", "STATUS"}, 1)
      .Text("CATEGORY", 8)
      .Int32({"LINE_NO"})
      .Unique("PRIMARY", "YEAR;REFUND_CODE")
      .Index("GROUP_CODE", "GROUP_CODE;YEAR");
}

TTableDef TaxExmpTbl() {
  return TTableBuilder("TAXEXMP_TBL")
      .Text("YEAR", 4)
      .Text("TAX_EXEMPT_CODE", 12)
      .Money({"MAX_EXEMPTION"})
      .Text({"STATUS", "TYPE"}, 1)
      .Unique("PRIMARY", "YEAR;TAX_EXEMPT_CODE");
}

// Monthly declared benefits.
TTableDef EmpTp2() {
  return TTableBuilder("EMPTP2")
      .Text("EMP_NO", 12)
      .Text("PERIOD", 6)
      .Money({"AMOUNT"})
      .Index("EMP_NO", "EMP_NO;PERIOD");
}

}  // namespace

std::vector<TTableDef> StatutoryTables() {
  return {Cpf(),      WageBands("SOCSO"), WageBands("EIS"), FwLevy(),    Pcb(),        PcbF(),
          EmpChild(), EmpChildRate(),     EmpTaxRef(),      PcbRefTbl(), TaxExmpTbl(), EmpTp2()};
}

}  // namespace payrun::db
