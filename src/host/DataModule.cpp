/*
 * Builds the company data module. It reads the settings file and fills the library-wide folder and
 * version values. It checks the company file and opens the connection, then prepares the tables
 * and parameterised queries the statutory steps use, all on the one connection AdsConnection1.
 * Helper methods then read CUSTOM, GLPARA and PAYPARA1 settings, write error-log rows without
 * duplicates, and look up refund codes and leave periods. The constructor's steps depend on their
 * order: the file check comes before Connect, and the structure version reaches the credential
 * provider as soon as it is read.
 */
#include "host/DataModule.h"

#include <sys/stat.h>

#include "host/CompanyFile.h"
#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::host {

namespace db = platform::db;
namespace rtl = platform::rtl;
using rtl::Variant;

namespace {

bool FolderExists(const std::string& folder) {
  struct stat st {};
  // An empty folder string counts as missing rather than being passed to stat.
  return !folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Working folders are made when missing; a folder that cannot be made is
// left alone, as nothing of a pay run is written there.
void TryForceDirectories(const std::string& folder) {
  try {
    ForceDirectories(folder);
  } catch (const rtl::EOSError&) {
  }
}

void SetText(db::TQuery& query, std::initializer_list<const char*> lines) {
  // The query is closed first so its SQL can be replaced even when it was left open. The lines are
  // added in order, one SQL line each.
  query.Close();
  query.SQL().Clear();
  for (const char* line : lines) query.SQL().Add(line);
}

// The queries that sum over the tax trail of a range of periods.
void SetAccumText(db::TQuery& query, const char* sum) {
  query.Close();
  query.SQL().Clear();
  // Every accumulating query shares the same filter: one employee, an inclusive period range,
  // TAX_TYPE other than 'X', and STATUS 'A'. Only the summed expression and its alias differ.
  query.SQL().Add(std::string("SELECT ") + sum);
  for (const char* line : {"FROM TAXCAL_F", "WHERE EMPCODE = :EMPCODE", "  AND PERIOD >= :PERIOD_FROM",
                           "  AND PERIOD <= :PERIOD_TO", "  AND TAX_TYPE <> 'X'", "  AND STATUS = 'A'"})
    query.SQL().Add(line);
}

}  // namespace

// Every dataset is created on AdsConnection1, and FCrypto is built from the credentials file named
// in the settings read just before it.
TDataModule1::TDataModule1(const std::string& connectPath, const std::string& settingsPath)
    : AdsTablePara(&AdsConnection1),
      AdsTable1(&AdsConnection1),
      TableCustom(&AdsConnection1),
      adsqrySetting(&AdsConnection1),
      AdsTblPara(&AdsConnection1),
      qEmpTP1(&AdsConnection1),
      qEmpTP3(&AdsConnection1),
      qEmpChild(&AdsConnection1),
      qChildRate(&AdsConnection1),
      qTaxExemMax(&AdsConnection1),
      qTP2MonthlyAmt(&AdsConnection1),
      qTaxExemAccum(&AdsConnection1),
      qAccumRelief(&AdsConnection1),
      qAccumTaxwage(&AdsConnection1),
      qAccumELP(&AdsConnection1),
      qAccumZakat(&AdsConnection1),
      qAccumPCB(&AdsConnection1),
      qTaxRefundCurrent(&AdsConnection1),
      qTaxRefundMax(&AdsConnection1),
      qTaxRefundAccum(&AdsConnection1),
      qTP1Relief(&AdsConnection1),
      qTP1Zakat(&AdsConnection1),
      qXPCB(&AdsConnection1),
      qEmpStatutory(&AdsConnection1),
      FSettings(TSettingsFile::Read(settingsPath)),
      FCrypto(FSettings.CredentialsFile) {
  TLibraryValues& values = LibraryValues();
  // 1. Folders of the program and the user.
  values.AppFolder = AppFolder();
  // The temporary base is taken once here. An empty result means there is none, and step 6 then
  // skips the folder that would be made under it.
  const std::string userTempBase = TempBase();
  // 2. The settings file (read above, before the members that need it).
  // Lines it skipped are noted in the run log; a log that cannot be written
  // does not stop the run.
  for (const std::string& warning : FSettings.Warnings) {
    try {
      // Each skipped settings line becomes one run-log entry under the SETTINGS tag. A log that
      // fails with an OS error is passed over so the constructor can go on.
      AppendLog("SETTINGS", warning);
    } catch (const rtl::EOSError&) {
    }
  }
  values.TempFolder = FolderValue(FSettings.TempDir);
  values.TempWorkFolder = FolderValue(FSettings.TempWorkDir);
  // 3 and 4. The company connection, and the versions of its database.
  // The embedded store asks for no password; the credential provider is
  // asked only by stores that need one, so a missing credentials file does
  // not stop a run on a local database.
  // The path is checked to be a company database before the connection
  // opens it: opening for writing changes the file (its journal form).
  CheckCompanyDatabaseFile(connectPath);
  // Connect runs only after CheckCompanyDatabaseFile has accepted the path, so a path that is no
  // company database throws before the connection touches it.
  AdsConnection1.SetConnectPath(connectPath);
  AdsConnection1.Connect();
  // The open connection is checked again for PAYPARA and refused with the same message the file
  // check uses.
  if (!AdsConnection1.TableExists("PAYPARA"))
    throw rtl::EDatabaseError("Not a company database: " + connectPath + " has no table PAYPARA");
  AdsTable1.SetTableName("PAYPARA");
  AdsTable1.Open();
  AdsTable1.First();
  // VERSION is read from the first PAYPARA row. DBVERSION is optional, and a table without it
  // records -1, which AdminPassword treats as an older structure.
  values.DbVersion = AdsTable1.FieldByName("VERSION").AsCurrency();
  db::TField* structure = AdsTable1.FindField("DBVERSION");
  values.DbStructureVersion = structure ? structure->AsCurrency() : rtl::Currency::FromInt(-1);
  FCrypto.SetStructureVersion(values.DbStructureVersion);
  // 5. The program folder of the settings, and the share folder.
  if (!rtl::IsBlank(FSettings.Dir)) values.AppFolder = FolderValue(FSettings.Dir);
  values.ShareFolder = FolderValue(FSettings.ShareDir);
  // A share folder that is not an existing directory, including an empty setting, falls back to
  // SHARE_FOLDER/ under the program folder. The next steps try to create that folder.
  if (!FolderExists(values.ShareFolder)) values.ShareFolder = values.AppFolder + "SHARE_FOLDER/";
  // 6. Working folders. Those under the user's temporary base are made only
  // when there is such a base: never relative to the current folder.
  TryForceDirectories(values.TempFolder);
  TryForceDirectories(values.TempWorkFolder);
  TryForceDirectories(values.AppFolder + "SHARE_FOLDER/");
  // This folder is made only when a temporary base exists, so an empty base never makes a path
  // relative to the current folder.
  if (!userTempBase.empty()) TryForceDirectories(userTempBase + "Quarnel/Temp/ORVIK8TMP/");
  // 7. The statutory queries.
  AdsTablePara.SetTableName("PAYPARA1");
  // PAYPARA1 is indexed on YEAR so ApplyDateFormat can FindKey the year's row, and GLPARA on
  // CODE;KEY for GlParameter.
  AdsTablePara.SetIndexFieldNames("YEAR");
  TableCustom.SetTableName("CUSTOM");
  AdsTblPara.SetTableName("GLPARA");
  AdsTblPara.SetIndexFieldNames("CODE;KEY");
  BuildStatutoryQueries();
}

TDataModule1::~TDataModule1() {
  // Datasets are closed before the connection goes.
  AdsConnection1.Disconnect();
}

void TDataModule1::BuildStatutoryQueries() {
  // Sums an employee's active, approved tax-refund amounts for the period, counting rows with no
  // period too. It is limited to employees the user is linked to through EMPSERV, so the USERID
  // parameter must be set.
  SetText(qEmpTP1, {"SELECT EMP_TAXREF.EMPCODE, SUM( EMP_TAXREF.AMOUNT ) AS TP1AMT",
                    "FROM EMP_TAXREF, EMPLOYEE, EMPSERV",
                    "WHERE EMP_TAXREF.EMPCODE = EMPLOYEE.EMP_NO",
                    "  AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO",
                    "  AND EMPSERV.USERID = :USERID",
                    "  AND EMP_TAXREF.EMPCODE = :EMPCODE",
                    "  AND ( EMP_TAXREF.PERIOD = :PERIOD OR EMP_TAXREF.PERIOD IS NULL )",
                    "  AND EMP_TAXREF.STATUS = 'A'",
                    "  AND EMP_TAXREF.APPROVAL = 'Y'",
                    "GROUP BY EMP_TAXREF.EMPCODE"});
  SetText(qEmpTP3, {"SELECT * FROM TAXCAL_F", "WHERE PERIOD = :PERIOD", "  AND EMPCODE = :EMPCODE",
                    "  AND STATUS = 'A'"});
  // The index is set after the text so the rows of the period are ordered by cycle, employee and
  // tax type.
  qEmpTP3.SetIndexFieldNames("PERIOD;CYCLE;EMPCODE;TAX_TYPE");
  // Child rows are taken up to and including YEAR, ordered so the latest year and period come
  // last.
  SetText(qEmpChild, {"SELECT * FROM EMPCHILD", "WHERE EMP_NO = :EMP_NO", "  AND YEAR <= :YEAR",
                      "ORDER BY EMP_NO, YEAR, PERIOD"});
  qEmpChild.SetIndexFieldNames("EMP_NO;YEAR;PERIOD");
  // Five category codes are bound separately. A category the caller leaves unused needs a value
  // that matches no code.
  SetText(qChildRate, {"SELECT * FROM EMPCHILDRATE", "WHERE YEAR = :YEAR",
                       "  AND ( CODE = :CAT_A OR CODE = :CAT_B OR CODE = :CAT_C OR CODE = :CAT_D OR CODE = :CAT_E )",
                       "ORDER BY YEAR, CODE"});
  qChildRate.SetIndexFieldNames("CODE");
  SetText(qTaxExemMax, {"SELECT TAXEXMP_TBL.MAX_EXEMPTION FROM TAXEXMP_TBL", "WHERE YEAR = :YEAR",
                        "  AND TAX_EXEMPT_CODE = :TAX_EXEMPT_CODE", "  AND STATUS = 'A'"});
  SetText(qTP2MonthlyAmt,
          {"SELECT SUM( EMPTP2.AMOUNT ) AS AMOUNT FROM EMPTP2", "WHERE PERIOD = :PERIOD", "  AND EMP_NO = :EMP_NO"});
  // Sums the employee's allowance amounts over a period range for allowances of the year carrying
  // the given exemption code.
  SetText(qTaxExemAccum, {"SELECT SUM( P_DTRXAW.AMOUNT ) AS TOTAL_AMT", "FROM P_DTRXAW, ALLOWNCE",
                          "WHERE P_DTRXAW.ALLW_DED_CODE = ALLOWNCE.ALLOW_CODE", "  AND ALLOWNCE.YEAR = :YEAR",
                          "  AND P_DTRXAW.EMPCODE = :EMPCODE", "  AND P_DTRXAW.PERIOD >= :PERIOD_FROM",
                          "  AND P_DTRXAW.PERIOD <= :PERIOD_TO",
                          "  AND ALLOWNCE.TAX_EXEMPT_CODE = :TAX_EXEMPT_CODE"});
  SetAccumText(qAccumRelief, "SUM( F_K1 + F_KT ) AS TOT_RELIEF");
  SetAccumText(qAccumTaxwage, "SUM( F_Y1 + F_YT ) AS TOT_TAX_WAGE");
  SetAccumText(qAccumELP, "SUM( F_LP1 ) AS TOT_AMT");
  SetAccumText(qAccumZakat, "SUM( CUR_ZAKAT_AMT ) AS TOT_ZAKAT");
  SetAccumText(qAccumPCB, "SUM( NETT_TAX_AMT ) AS TOT_NETT_TAX");
  SetText(qTaxRefundCurrent, {"SELECT SUM( EMP_TAXREF.AMOUNT ) AS TOTAL_AMT FROM EMP_TAXREF", "WHERE YEAR = :YEAR",
                              "  AND PERIOD = :PERIOD", "  AND EMPCODE = :EMPCODE", "  AND REFUND_CODE = :REFUND_CODE",
                              "  AND APPROVAL = 'Y'"});
  SetText(qTaxRefundMax, {"SELECT PCBREF_TBL.MAX_REFUND FROM PCBREF_TBL", "WHERE YEAR = :YEAR",
                          "  AND REFUND_CODE = :REFUND_CODE", "  AND STATUS = 'A'"});
  SetText(qTaxRefundAccum, {"SELECT SUM( EMP_TAXREF.AMOUNT ) AS TOTAL_AMT FROM EMP_TAXREF", "WHERE YEAR = :YEAR",
                            "  AND EMPCODE = :EMPCODE", "  AND PERIOD >= :PERIOD_FROM", "  AND PERIOD <= :PERIOD_TO",
                            "  AND REFUND_CODE = :REFUND_CODE", "  AND APPROVAL = 'Y'"});
  // Sums the employee's refunds of one period whose refund code belongs to the CPFEMPEE group in
  // PCBREF_TBL for the same year.
  SetText(qTP1Relief, {"SELECT SUM( EMP_TAXREF.AMOUNT ) AS TOT_AMT", "FROM EMP_TAXREF, PCBREF_TBL",
                       "WHERE EMP_TAXREF.YEAR = PCBREF_TBL.YEAR",
                       "  AND EMP_TAXREF.REFUND_CODE = PCBREF_TBL.REFUND_CODE", "  AND EMP_TAXREF.EMPCODE = :EMPCODE",
                       "  AND EMP_TAXREF.YEAR = :YEAR", "  AND EMP_TAXREF.PERIOD = :PERIOD",
                       "  AND PCBREF_TBL.GROUP_CODE = 'CPFEMPEE'"});
  // Like qTP1Relief but for the ZAKAT group. Only approved refunds whose table row is active, of
  // type 'R' and not itself a group are counted.
  SetText(qTP1Zakat, {"SELECT SUM( EMP_TAXREF.AMOUNT ) AS TOTAL_AMT", "FROM EMP_TAXREF, PCBREF_TBL",
                      "WHERE EMP_TAXREF.YEAR = PCBREF_TBL.YEAR",
                      "  AND EMP_TAXREF.REFUND_CODE = PCBREF_TBL.REFUND_CODE", "  AND PCBREF_TBL.GROUP_CODE = 'ZAKAT'",
                      "  AND EMP_TAXREF.YEAR = :YEAR", "  AND EMP_TAXREF.PERIOD = :PERIOD",
                      "  AND EMP_TAXREF.EMPCODE = :EMPCODE", "  AND EMP_TAXREF.APPROVAL = 'Y'",
                      "  AND PCBREF_TBL.STATUS = 'A'", "  AND PCBREF_TBL.TYPE = 'R'", "  AND PCBREF_TBL.IS_GROUP = 'N'"});
  // Reads the yearly and gross tax of one active TAXCAL_F row, picked by employee, period, cycle
  // and tax type.
  SetText(qXPCB, {"SELECT TAXCAL_F.TAX_YEAR_AMT, TAXCAL_F.GROSS_TAX_AMT FROM TAXCAL_F", "WHERE EMPCODE = :EMPCODE",
                  "  AND PERIOD = :PERIOD", "  AND CYCLE = :CYCLE", "  AND TAX_TYPE = :TAX_TYPE",
                  "  AND STATUS = 'A'"});
  SetText(qEmpStatutory, {"SELECT", "   SOCSO_CLASS,", "   FUND_LEVY,", "   EIS_CLASS   ", "FROM EMPLOYEE",
                          "WHERE EMPLOYEE.EMP_NO = :EMP_NO;"});
}

void TDataModule1::ReadCustomSettings() {
  TLibraryValues& values = LibraryValues();
  // CUSTOM is opened if needed and every row is scanned. The cursor goes back to the first row
  // afterwards for other readers of TableCustom.
  if (!TableCustom.Active()) TableCustom.Open();
  TableCustom.First();
  while (!TableCustom.Eof()) {
    const std::string program = TableCustom.FieldByName("PROGRAM").AsString();
    const std::string parameter = TableCustom.FieldByName("PARAMETER").AsString();
    const std::string parameterValue = TableCustom.FieldByName("PARAMETER_VALUE").AsString();
    // "CUSTOMID" is the first custom id, "CUSTOMID1" the second ... "CUSTOMID9" the tenth.
    if (program.rfind("CUSTOMID", 0) == 0 && program.size() <= 9) {
      std::string digit = program.substr(8);
      int index = digit.empty() ? 0 : (digit[0] >= '1' && digit[0] <= '9' ? digit[0] - '0' : -1);
      if (index >= 0) {
        values.CustomIds[static_cast<size_t>(index)] = parameter;
        values.CustomIdValues[static_cast<size_t>(index)] = parameterValue;
      }
    } else if (rtl::UpperCase(program) == "LUM5TRF") {
      values.CustomerProfileCode = rtl::UpperCase(parameter);
    }
    TableCustom.Next();
  }
  TableCustom.First();
}

std::string TDataModule1::CustomSetting(const std::string& module, const std::string& parameter) {
  // The module and parameter go in as query parameters, not into the text.
  SetText(adsqrySetting, {"SELECT PARAMETER_VALUE FROM CUSTOM ", "WHERE ( MODULE = :MODULE ) ",
                          "  AND ( PARAMETER = :PARAMETER ) "});
  adsqrySetting.ParamByName("MODULE").SetAsString(module);
  adsqrySetting.ParamByName("PARAMETER").SetAsString(parameter);
  adsqrySetting.Open();
  std::string result;
  // With no matching row the result is empty. With several, the first row's value is taken, with
  // spaces trimmed. The query is closed before returning either way.
  if (!adsqrySetting.IsEmpty()) {
    adsqrySetting.First();
    result = rtl::Trim(adsqrySetting.FieldByName("PARAMETER_VALUE").AsString());
  }
  adsqrySetting.Close();
  return result;
}

TCustomId TDataModule1::CustomRecord(const std::string& program) {
  TCustomId record;
  // This reuses the shared adsqrySetting and replaces its SQL. A program with no row leaves every
  // field of the record empty.
  SetText(adsqrySetting, {"SELECT * FROM CUSTOM ", "WHERE ( [PROGRAM] = :PROGRAM );"});
  adsqrySetting.ParamByName("PROGRAM").SetAsString(program);
  try {
    adsqrySetting.Open();
    if (!adsqrySetting.IsEmpty()) {
      adsqrySetting.First();
      auto text = [&](const char* field) { return rtl::Trim(adsqrySetting.FieldByName(field).AsString()); };
      record.PROGRAM = text("PROGRAM");
      record.DESC = text("DESC");
      record.MODULE = text("MODULE");
      record.PARAMETER = text("PARAMETER");
      record.PARAMETER_VALUE = text("PARAMETER_VALUE");
    }
  } catch (...) {
    // On any exception the shared query is closed before the error is passed on.
    adsqrySetting.Close();
    throw;
  }
  adsqrySetting.Close();
  return record;
}

bool TDataModule1::HasCustomProgram(db::TDataSet& table, const std::string& program) {
  // The table is opened if needed and searched from its first row for an exact PROGRAM value. It
  // stays open afterwards.
  if (!table.Active()) table.Open();
  table.First();
  return table.Locate("PROGRAM", {Variant(program)});
}

std::string TDataModule1::GlParameter(const std::string& code, const std::string& key) {
  std::string result;
  try {
    if (!AdsTblPara.Active()) AdsTblPara.Open();
    // FindKey uses the CODE;KEY index set in the constructor, and a missing pair gives an empty
    // string. The table is closed after every call, whether it succeeds or throws.
    if (AdsTblPara.FindKey({Variant(code), Variant(key)}))
      result = rtl::Trim(AdsTblPara.FieldByName("PARAMETER").AsString());
  } catch (...) {
    AdsTblPara.Close();
    throw;
  }
  AdsTblPara.Close();
  return result;
}

void TDataModule1::ClearErrorLog(db::TQuery& query) {
  query.Close();
  // The query is reopened for the current user and rows are deleted until it returns none, so
  // every row it selects for that user is removed.
  query.ParamByName("USERID").SetAsString(LibraryValues().UserId);
  query.Open();
  query.First();
  while (!query.IsEmpty()) query.Delete();
}

void TDataModule1::WriteErrorLog(db::TQuery& query, const std::string& message, int errorType,
                                 const std::string& fileName) {
  const std::string& user = LibraryValues().UserId;
  // A query that is already open is reused with whatever user it was opened for. Only a closed
  // query is opened with the current user's USERID.
  if (!query.Active()) {
    query.ParamByName("USERID").SetAsString(user);
    query.Open();
  }
  // A file name is appended after " Filename : ", and the combined text is what the duplicate
  // check compares.
  const std::string text = fileName.empty() ? message : message + " Filename : " + fileName;
  query.First();
  // A message already present for the user is not written again, so a repeated error leaves one
  // row.
  if (query.Locate("USERID;MSG", {Variant(user), Variant(text)})) return;
  query.Append();
  query.FieldByName("USERID").SetAsString(user);
  query.FieldByName("MSG").SetAsString(text);
  // CreateDate and ErrorType are set only when the log table has those columns.
  if (db::TField* created = query.FindField("CreateDate")) created->SetAsDateTime(rtl::Now());
  if (db::TField* type = query.FindField("ErrorType")) type->SetAsInteger(errorType);
  query.Post();
}

std::string TDataModule1::RefundCode(const std::string& group, int year, db::TDataSet& table) {
  table.First();
  // The year is compared as text. The first row matching both group and year gives its
  // REFUND_CODE; with none the result is an empty string.
  if (table.Locate("GROUP_CODE;YEAR", {Variant(group), Variant(std::to_string(year))}))
    return table.FieldByName("REFUND_CODE").AsString();
  return "";
}

std::string TDataModule1::SocsoRefundCode(int year, db::TDataSet& table) { return RefundCode("SOCSO", year, table); }

std::string TDataModule1::SpouseRefundCode(int year, db::TDataSet& table) {
  return RefundCode("SPOUSE", year, table);
}

void TDataModule1::LeavePeriodOf(db::TDataSet& table, const std::string& period, std::string& result) {
  // Takes the first row whose START_DATE to END_DATE range holds the period's first day, comparing
  // dates only. With no such row, result keeps the value it had on entry.
  const rtl::TDateTime day = PeriodStart(period);
  for (table.First(); !table.Eof(); table.Next()) {
    if (rtl::CompareDate(table.FieldByName("START_DATE").AsDateTime(), day) <= 0 &&
        rtl::CompareDate(table.FieldByName("END_DATE").AsDateTime(), day) >= 0) {
      result = table.FieldByName("PERIOD").AsString();
      return;
    }
  }
}

void TDataModule1::ApplyDateFormat(int year) {
  if (!AdsTablePara.Active()) AdsTablePara.Open();
  // When the year has a PAYPARA1 row, only MM/DD/YYYY changes the connection's format, and any
  // other value leaves it as it was. Without a row the day-first format is set.
  if (AdsTablePara.FindKey({Variant(std::to_string(year))})) {
    if (AdsTablePara.FieldByName("G_DATEFORMAT").AsString() == "MM/DD/YYYY") AdsConnection1.SetDateFormat("MM/DD/CCYY");
  } else {
    AdsConnection1.SetDateFormat("DD/MM/CCYY");
  }
}

}  // namespace payrun::host
