/*
 * Checks the static table definitions from CompanyTables and FindCompanyTable without opening a
 * database. The tests cover unique table names, well-formed fields and indexes, and the presence
 * of tables, indexes, keys, field types and widths that other code depends on. They also check
 * that lookup ignores letter case and a ".ADT" suffix. The helper Problems collects faults in one
 * definition, IndexServing finds an index by its leading keys, and Split and Join convert between
 * field lists and the semicolon form used in the case tables. Names are compared without regard to
 * case through UpperCase and SameText.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/Tables.h"
#include "platform/rtl/Text.h"

using namespace payrun::db;
using payrun::platform::db::FieldTypeName;
using payrun::platform::db::TFieldDef;
using payrun::platform::db::TFieldType;
using payrun::platform::db::TIndexDef;
using payrun::platform::db::TTableDef;
using payrun::platform::rtl::SameText;
using payrun::platform::rtl::UpperCase;

namespace {

// Joins with ';' and puts no separator before the first part, giving the same form as the case
// tables. For example, {PERIOD, CYCLE} becomes "PERIOD;CYCLE", so an index's field list can be
// compared with a literal.
std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : ";") + p;
  return s;
}

// Problems found in one table's definition, each naming what and where.
std::vector<std::string> Problems(const TTableDef& t) {
  std::vector<std::string> found;
  // Each report starts with the table name, so problems gathered across all tables can still be
  // traced to their table.
  auto report = [&](const std::string& what) { found.push_back(t.Name + ": " + what); };
  if (t.Fields.empty()) report("no fields");
  // Names are stored in upper case, so "Emp_No" and "EMP_NO" count as the same field.
  std::set<std::string> names;
  int autoIncs = 0;
  for (const TFieldDef& f : t.Fields) {
    if (f.Name.empty()) report("field without a name");
    // insert reports false in .second when the name is already in the set, which marks a
    // duplicate.
    if (!names.insert(UpperCase(f.Name)).second) report("field " + f.Name + " defined twice");
    if (f.Type == TFieldType::AutoInc) ++autoIncs;
    // A text field needs a positive Size, and any other type must have Size 0. For example, a Memo
    // field with Size 10 is reported as "<type name> field X with a width".
    if (f.Type == TFieldType::String && f.Size <= 0) report("text field " + f.Name + " without a width");
    if (f.Type != TFieldType::String && f.Size != 0)
      report(std::string(FieldTypeName(f.Type)) + " field " + f.Name + " with a width");
  }
  // More than one AutoInc field is reported once, together with the count.
  if (autoIncs > 1) report(std::to_string(autoIncs) + " autoinc fields");
  std::set<std::string> indexNames;
  for (const TIndexDef& i : t.Indexes) {
    // Index names are also compared in upper case.
    if (!indexNames.insert(UpperCase(i.Name)).second) report("index " + i.Name + " defined twice");
    if (i.Fields.empty()) report("index " + i.Name + " without key fields");
    std::set<std::string> keys;
    for (const std::string& k : i.Fields) {
      // Each key that the table's FindField cannot resolve is reported on its own.
      if (!t.FindField(k)) report("index " + i.Name + " names missing field " + k);
      if (!keys.insert(UpperCase(k)).second) report("index " + i.Name + " repeats field " + k);
    }
  }
  // An empty result means the definition passed every check.
  return found;
}

// An index of the table whose leading key fields are the given list.
const TIndexDef* IndexServing(const TTableDef& t, const std::vector<std::string>& keys) {
  // Returns the first index whose first keys.size() fields equal the keys, in order and ignoring
  // case. A longer index qualifies because a search on its leading fields can use it. For example,
  // "EMP_NO;DATE" is served by EMP_NO;DATE;ID but not by DATE;EMP_NO.
  for (const TIndexDef& i : t.Indexes) {
    // Skipping shorter indexes also keeps i.Fields[k] within range.
    if (i.Fields.size() < keys.size()) continue;
    bool match = true;
    // The loop stops at the first key that differs.
    for (size_t k = 0; k < keys.size() && match; ++k) match = SameText(i.Fields[k], keys[k]);
    if (match) return &i;
  }
  return nullptr;
}

// Splits on ';' and keeps empty parts. With "<=" a trailing ';' gives a final empty part. Trace
// for "A;": first "A", then start 2 equals the size, find fails, and "" is added. "" gives one
// empty part.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

// Upper-casing makes names that differ only in case collide; FindCompanyTable ignores case, so
// such a pair could not be told apart.
TEST(CompanyTables, TableNamesAreUniqueWithoutRegardToCase) {
  std::set<std::string> names;
  for (const TTableDef& t : CompanyTables()) {
    EXPECT_FALSE(t.Name.empty());
    EXPECT_TRUE(names.insert(UpperCase(t.Name)).second) << t.Name << " defined twice";
  }
}

TEST(CompanyTables, EveryTableIsWellFormed) {
  // Unique field and index names, index keys that exist, one autoinc at
  // most, a width on every text field and on nothing else.
  std::vector<std::string> all;
  // All problems are gathered first and each is reported with ADD_FAILURE, so one run lists every
  // fault in every table rather than stopping at the first.
  for (const TTableDef& t : CompanyTables()) {
    std::vector<std::string> p = Problems(t);
    all.insert(all.end(), p.begin(), p.end());
  }
  for (const std::string& p : all) ADD_FAILURE() << p;
}

TEST(CompanyTables, EveryTableTheSystemUsesIsDefined) {
  const char* names[] = {
      "EMPLOYEE",    "EMPMISC",    "EMP_ALW",  "EMP_BNK",   "EMP_PROS",     "EMP_CLD",     "EMPSERV",
      "EMPLOYMT",    "EMPENT",     "EMPLIEU",  "EMPCHILD",  "EMPCHILDRATE", "EMP_TAXREF",  "PCBREF_TBL",
      "TAXEXMP_TBL", "EMPTP2",     "ALLOWNCE", "CODE",      "CYCLE",        "YRCODE",      "LEAVESET",
      "PGRP_HDR",    "PGRP_TRX",   "PAYPARA1", "PAYPARA",   "PASS",         "PASSTBL",     "CUSTOM",
      "GLPARA",      "QUERYHD",    "PPARA_OT", "PPARA_RD",  "PPARA_SF",     "PPARA_DR",    "PPARA_PR",
      "OTCEILING",   "RDCEILING",  "CPF",      "SOCSO",     "EIS",          "FW_LEVY",     "NPVP",
      "PCB",         "PCB_F",      "BOTABLE",  "ADVANCE",   "EXRATE",       "INSTALLMENT", "LOANS",
      "LOANS_RED",   "THRIFTLOAN", "TCLKDTL",  "TABLE_REF", "FORMULA",      "FORTRX",      "MEMO",
      "P_HTRX",      "P_DTRXAW",   "P_DTRXOT", "P_DTRXRD",  "P_DTRXSF",     "P_DTRXND",    "P_DTRXNH",
      "P_DTRXAS",    "P_DTRXLV",   "TAXCAL_F", "TAXCAL",    "BANKTRX",      "YTDEMPL",     "BONUS",
      "LEAV_TRX",    "EMP_LVTX",   "MEDICAL",  "ALLOW_TRX", "OTSHIFTREST",  "TMPTRANSAW",  "C_NonRecurring",
      "PCS_TRANS",   "S_WITHHOLD", "AUDITDET", "AUDITDTL",  "USERAUDIT",    "ERRORLOG"};
  // Each name must resolve through FindCompanyTable, which also covers mixed-case names such as
  // C_NonRecurring.
  for (const char* n : names) EXPECT_NE(FindCompanyTable(n), nullptr) << n;
}

TEST(CompanyTables, NamedKeysHaveTheirFieldsAndUniqueness) {
  struct Case {
    const char* table;
    const char* index;
    const char* fields;
    bool unique;
  } cases[] = {
      {"P_HTRX", "PRIMARY", "PERIOD;CYCLE;EMPCODE", true},
      {"P_HTRX", "HTRX1", "EMPCODE;PERIOD;CYCLE;PAYDAY", false},
      // lines of one code may share a sequence number (claims leave it empty)
      {"P_DTRXAW", "PRIMARY", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO", false},
      {"P_DTRXOT", "PRIMARY", "PERIOD;CYCLE;EMPCODE;OTTYPE", true},
      {"P_DTRXLV", "PRIMARY", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;ID", true},
      {"BANKTRX", "EMPCODE", "EMPCODE;PERIOD;CYCLE;TRXID", true},
      {"BANKTRX", "IDXBANKTRX", "PERIOD;CYCLE;EMPCODE;TRXID", false},
      {"YTDEMPL", "PRIMARY", "EMPCODE;PERIOD;CYCLE", true},
      {"TAXCAL_F", "PRIMARY", "PERIOD;CYCLE;EMPCODE;TAX_TYPE", true},
      {"TAXCAL", "PRIMARY", "EMPCODE;PERIOD", true},
      {"FORTRX", "PRIMARY", "USERID", true},
      {"FORMULA", "PRIMARY", "FIELD", true},
      {"EMPENT", "PRIMARY", "EMPCODE;FIN_PERIOD;LEAVE_CODE", true},
      {"EMPLIEU", "EMP_NO", "EMP_NO;LEAVE_CODE;LEAVE_DATE", true},
      {"EMP_PROS", "PRIMARY", "EMP_CODE;PAY_EFFECTIVE_DATE;ID", true},
      {"EMP_PROS", "PROSINDEX", "EMP_CODE;PROGRESSION_DATE", false},
      {"EMPLOYEE", "PRIMARY", "EMP_NO", true},
      {"EMPLOYEE", "EMPNAME", "EMP_NAME", false},
      {"CODE", "BY CATEGORY", "CATEGORY;CODE", false},
      {"S_WITHHOLD", "EMP_NO", "EMP_NO;PERIOD;ALLW_DED_CODE", true},
      {"AUDITDET", "PRIMARY", "USERID;DATE;TIME;TRNNO", true},
      {"AUDITDTL", "PRIMARY", "TRNNO;ID", true},
      {"TABLE_REF", "USERID", "USERID;EMP_NO;FIELD", false},
      {"GLPARA", "CODE2", "CODE;KEY", false},
      {"CPF", "PRIMARY", "YEAR;CPF_CAT;CPF_AGE_TYPE", true},
      {"PAYPARA1", "PRIMARY", "YEAR", true},
  };
  // ASSERT stops the test at the first missing table or index, because later lines dereference the
  // result.
  for (const Case& c : cases) {
    const TTableDef* t = FindCompanyTable(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    const TIndexDef* i = t->FindIndex(c.index);
    ASSERT_NE(i, nullptr) << c.table << " index " << c.index;
    // The fields are compared as one joined string, so both their order and their spelling must
    // match exactly.
    EXPECT_EQ(Join(i->Fields), c.fields) << c.table << " index " << c.index;
    EXPECT_EQ(i->Unique, c.unique) << c.table << " index " << c.index;
  }
}

// Mixed-case entries such as "TaxCal" and "Period;Cycle" also exercise lookup and key matching
// without regard to case.
TEST(CompanyTables, EveryKeyTheSystemSearchesByIsServedByAnIndex) {
  // Index field lists that datasets are opened with or searched by: an index
  // must start with exactly these fields.
  struct Case {
    const char* table;
    const char* keys;
  } cases[] = {
      {"P_DTRXND", "PERIOD;CYCLE;EMPCODE;NPL_DAY_TYPE"},
      {"P_DTRXNH", "PERIOD;CYCLE;EMPCODE;NPL_HOUR_TYPE"},
      {"P_DTRXAS", "PERIOD;CYCLE;EMPCODE;ABSENT_TYPE"},
      {"P_DTRXSF", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS"},
      {"P_DTRXRD", "PERIOD;CYCLE;EMPCODE;RESTDAY_TYPE"},
      {"P_DTRXAW", "EMPCODE;PERIOD;ALLW_DED_CODE"},
      {"P_DTRXOT", "EMPCODE;PERIOD;CYCLE;OTTYPE"},
      {"P_DTRXRD", "EMPCODE;PERIOD;CYCLE;RESTDAY_TYPE"},
      {"P_DTRXND", "EMPCODE;PERIOD;CYCLE;NPL_DAY_TYPE"},
      {"P_DTRXNH", "EMPCODE;PERIOD;CYCLE;NPL_HOUR_TYPE"},
      {"P_DTRXAS", "EMPCODE;PERIOD;CYCLE;ABSENT_TYPE"},
      {"P_DTRXSF", "EMPCODE;PERIOD;CYCLE;SHIFT_STATUS"},
      {"P_DTRXLV", "EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE"},
      {"BANKTRX", "PERIOD;CYCLE;EMPCODE;TRXID"},
      {"BANKTRX", "EMPCODE;PERIOD;CYCLE;TRXID"},
      {"EMPLOYEE", "EMP_NO"},
      {"EMPMISC", "EMP_NO"},
      {"EMP_BNK", "EMP_CODE"},
      {"EMP_PROS", "EMP_CODE;PAY_EFFECTIVE_DATE"},
      {"EMP_PROS", "EMP_CODE;PROGRESSION_DATE"},
      {"EMP_CLD", "EMP_NO;DATE"},
      {"EMP_ALW", "EMP_NO;ALLOW_CODE;START_MTH;START_YEAR"},
      {"EMP_ALW", "EMP_NO;ALLOW_CODE;IS_PAY_MONTHLY"},
      {"MEMO", "EMPCODE"},
      {"EMPENT", "EMPCODE;FIN_PERIOD;LEAVE_CODE"},
      {"EMPLIEU", "EMP_NO;LEAVE_CODE;LEAVE_DATE"},
      {"EMPSERV", "EMP_NO;USERID"},
      {"EMPCHILD", "EMP_NO;YEAR;PERIOD"},
      {"EMP_TAXREF", "EMPCODE;YEAR;PERIOD;REFUND_CODE"},
      {"PCBREF_TBL", "YEAR;REFUND_CODE"},
      {"TaxCal", "EMPCODE;PERIOD"},
      {"PPARA_OT", "YEAR;OTTYPE;OT_DESC"},
      {"PPARA_SF", "YEAR;SHIFT_STATUS;SHIFT_DESC"},
      {"PPARA_RD", "YEAR;STATUS;RD_DESC"},
      {"PPARA_DR", "YEAR;DAY_DESC"},
      {"PPARA_PR", "PRORATE_CODE"},
      {"OTCEILING", "CODE"},
      {"RDCEILING", "CODE"},
      {"PGRP_TRX", "PAY_GROUP;PERIOD"},
      {"PGRP_HDR", "PAY_GROUP;YEAR"},
      {"LEAVESET", "PERIOD"},
      {"YRCODE", "YRCODE;CODE"},
      {"CODE", "CODE;CATEGORY"},
      {"ALLOWNCE", "ALLOW_CODE;YEAR"},
      {"CYCLE", "Period;Cycle"},
      {"BONUS", "EMPCODE"},
      {"ADVANCE", "ALLW_DED_CODE"},
      {"NPVP", "CLASS_CODE;YEAR"},
      {"FW_LEVY", "YEAR;CLASS;CATEGORY"},
      {"SOCSO", "WAGES_FROM"},
      {"EIS", "WAGES_FROM"},
      {"PCB", "YEAR;TAXWAGE_FROM"},
      {"PCB_F", "YEAR;TAX_CATEGORY;TAXWAGE_FROM"},
      {"TCLKDTL", "CATEGORY;ID2"},
      {"TABLE_REF", "USERID;EMP_NO"},
      {"LEAV_TRX", "EMPCODE;LEAVE_CODE;PERIOD;CYCLE"},
      {"EMP_LVTX", "FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH"},
      {"MEDICAL", "EMPCODE;PERIOD_TO_TRANSFER;CYCLE;ALLW_DED_CODE"},
      {"TMPTRANSAW", "EMPCODE;FROM_NO;TYPE;CODE"},
      {"EXRATE", "CURR;EXCODE;PERIOD"},
      {"AUDITDTL", "TRNNO"},
      {"PASS", "ID"},
      {"OTSHIFTREST", "EMP_NO;PERIOD;CYCLE;USERID"},
      {"ALLOW_TRX", "EMP_NO;PERIOD;CYCLE"},
      {"C_NonRecurring", "PERIOD;EMP_NO"},
      {"ERRORLOG", "USERID"},
  };
  for (const Case& c : cases) {
    const TTableDef* t = FindCompanyTable(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    // Split turns the literal into the key list; any index starting with those keys passes.
    EXPECT_NE(IndexServing(*t, Split(c.keys)), nullptr) << c.table << " has no index on " << c.keys;
  }
}

// Non-text fields are expected to have size 0, in line with the width rule of the well-formed
// check.
TEST(CompanyTables, FieldsOtherCodeReliesOnHaveTheirTypes) {
  struct Case {
    const char* table;
    const char* field;
    TFieldType type;
    int size;
  } cases[] = {
      {"ERRORLOG", "USERID", TFieldType::String, 8},
      {"ERRORLOG", "MSG", TFieldType::Memo, 0},
      {"ERRORLOG", "CREATEDATE", TFieldType::DateTime, 0},
      {"ERRORLOG", "ErrorType", TFieldType::Int32, 0},
      {"FORTRX", "A01", TFieldType::Money, 0},
      {"FORTRX", "A70", TFieldType::Money, 0},
      {"FORTRX", "B01", TFieldType::String, 1},
      {"FORTRX", "B02", TFieldType::String, 6},
      {"FORTRX", "B03", TFieldType::Money, 0},
      {"FORTRX", "B10", TFieldType::Money, 0},
      {"OTSHIFTREST", "OT16", TFieldType::Double, 0},
      {"OTSHIFTREST", "SHIFT10", TFieldType::Double, 0},
      {"OTSHIFTREST", "REST8", TFieldType::Double, 0},
      {"OTSHIFTREST", "REST_DAY_2L", TFieldType::Double, 0},
      {"EMPMISC", "CHAR10", TFieldType::String, 30},
      {"EMPMISC", "NUMERIC2", TFieldType::Double, 0},
      {"PGRP_HDR", "SUN_4", TFieldType::String, 1},
      {"CPF", "EMP_R%4", TFieldType::Double, 0},
      {"CPF", "SALARY_TO1", TFieldType::Money, 0},
      {"PCB", "KN10", TFieldType::Double, 0},
      {"YTDEMPL", "EMPLOYEECPF", TFieldType::Money, 0},
      {"YTDEMPL", "GRP_6_SHIFT", TFieldType::Money, 0},
      {"YTDEMPL", "GROSSWAGE", TFieldType::Double, 0},
      {"P_HTRX", "ISLOCK", TFieldType::Logical, 0},
      {"P_HTRX", "CHEQAMT", TFieldType::Money, 0},
      {"P_DTRXLV", "TYPE", TFieldType::String, 1},
      {"MEDICAL", "CLAIM_APPROVED", TFieldType::Logical, 0},
      {"MEDICAL", "OTTYPE1", TFieldType::Int32, 0},
      {"ADVANCE", "MEMO", TFieldType::Memo, 0},
      {"ALLOWNCE", "ACTUAL_FORMULA", TFieldType::Memo, 0},
      {"ALLOWNCE", "IS_PCB_FREQ", TFieldType::Int32, 0},
      {"EMPENT", "ID", TFieldType::AutoInc, 0},
      {"C_NonRecurring", "ISPROCESSED", TFieldType::Logical, 0},
      {"TABLE_REF", "FREQUENCY", TFieldType::Double, 0},
      {"PAYPARA", "SERV_DEC_CODE1", TFieldType::String, 8},
  };
  for (const Case& c : cases) {
    const TTableDef* t = FindCompanyTable(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    const TFieldDef* f = t->FindField(c.field);
    ASSERT_NE(f, nullptr) << c.table << "." << c.field;
    // Comparing type names rather than enum values makes a failure message show readable names.
    EXPECT_EQ(FieldTypeName(f->Type), std::string(FieldTypeName(c.type))) << c.table << "." << c.field;
    EXPECT_EQ(f->Size, c.size) << c.table << "." << c.field;
  }
}

// For each group of aliases, every field in any table named by one of them must be text of the
// group's width. For example, an "EmpCode" field anywhere must be String 12.
TEST(CompanyTables, CodesCopiedBetweenTablesHaveOneWidthEverywhere) {
  // An employee code, cycle or allowance code read from one table is written
  // into others; a narrower field anywhere would refuse it.
  struct Case {
    const char* fields;
    int size;
  } cases[] = {
      {"EMP_NO;EMPCODE;EMP_CODE", 12},
      {"CYCLE;PAYCYCLE", 1},
      {"ALLW_DED_CODE;ALLOW_CODE;ALLW_CODE;SERVICE_CODE;BACK_ALLOW", 8},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names = Split(c.fields);
    for (const TTableDef& t : CompanyTables()) {
      for (const TFieldDef& f : t.Fields) {
        bool named = false;
        // The match ignores case, so differently spelled aliases in any table are caught.
        for (const std::string& n : names) named = named || SameText(f.Name, n);
        if (!named) continue;
        EXPECT_EQ(f.Type, TFieldType::String) << t.Name << "." << f.Name;
        EXPECT_EQ(f.Size, c.size) << t.Name << "." << f.Name;
      }
    }
  }
}

// Each asked name, in any case and with or without ".ADT", must resolve to the definition of its
// canonical name.
TEST(FindCompanyTable, AnyLetterCaseAndTheAdtSuffixFindTheSameDefinition) {
  struct Case {
    const char* asked;
    const char* name;
  } cases[] = {
      {"P_HTRX", "P_HTRX"},           {"p_htrx", "P_HTRX"},
      {"P_HTRX.ADT", "P_HTRX"},       {"p_htrx.adt", "P_HTRX"},
      {"TaxCal_F", "TAXCAL_F"},       {"TaxCal", "TAXCAL"},
      {"TABLE_REF.ADT", "TABLE_REF"}, {"c_nonrecurring", "C_NonRecurring"},
      {"ErrorLog.Adt", "ERRORLOG"},
  };
  for (const Case& c : cases) {
    const TTableDef* t = FindCompanyTable(c.asked);
    ASSERT_NE(t, nullptr) << c.asked;
    EXPECT_EQ(t->Name, c.name) << c.asked;
    // Compares pointers, not just names, so both lookups return the same definition object.
    EXPECT_EQ(t, FindCompanyTable(c.name)) << c.asked << " gives another definition";
    bool inList = false;
    // The address test shows that the result points into the CompanyTables list.
    for (const TTableDef& listed : CompanyTables()) inList = inList || &listed == t;
    EXPECT_TRUE(inList) << c.asked;
  }
}

TEST(FindCompanyTable, UnknownNamesAndBareSuffixesFindNothing) {
  // Only a full table name followed by the exact suffix ".ADT" (in any case) is stripped. A bare
  // suffix, another extension, extra letters, a trailing space, a missing dot or an empty name all
  // find nothing.
  for (const char* asked : {"", ".ADT", "ADT", "NOSUCHTABLE", "P_HTRX.DBF", "P_HTRX.ADTX", "P_HTRX ", "P_HTRXADT"})
    EXPECT_EQ(FindCompanyTable(asked), nullptr) << "'" << asked << "'";
}
