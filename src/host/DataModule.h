#pragma once

#include <memory>
#include <string>

#include "host/Crypto.h"
#include "host/SettingsFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace payrun::host {

// One row of the module settings table CUSTOM, trimmed.
struct TCustomId {
  int Id = 0;
  std::string PROGRAM;
  std::string DESC;
  std::string MODULE;
  std::string PARAMETER;
  std::string PARAMETER_VALUE;
};

// The run context of one call: the company connection, the company
// parameter tables, the module settings and their lookups, the statutory
// queries of the tax calculation, and the error-log writer. Created at the
// start of every call and freed at its end.
class TDataModule1 {
 public:
  // Runs the creation steps: reads the settings file, connects to the
  // company database at `connectPath` and reads its versions from PAYPARA,
  // sets up the working folders and builds the statutory queries. A path
  // that is not a company database raises EDatabaseError naming it.
  explicit TDataModule1(const std::string& connectPath, const std::string& settingsPath = DefaultSettingsPath());
  ~TDataModule1();
  TDataModule1(const TDataModule1&) = delete;
  TDataModule1& operator=(const TDataModule1&) = delete;

  // ---- Components ----------------------------------------------------------
  platform::db::TConnection AdsConnection1;
  platform::db::TTable AdsTablePara;  // PAYPARA1, index YEAR
  platform::db::TTable AdsTable1;     // PAYPARA
  platform::db::TTable TableCustom;   // CUSTOM
  platform::db::TQuery adsqrySetting;  // working query of the CUSTOM lookups
  platform::db::TTable AdsTblPara;    // GLPARA, index CODE;KEY

  // Statutory queries of the tax calculation.
  platform::db::TQuery qEmpTP1, qEmpTP3, qEmpChild, qChildRate, qTaxExemMax, qTP2MonthlyAmt, qTaxExemAccum,
      qAccumRelief, qAccumTaxwage, qAccumELP, qAccumZakat, qAccumPCB, qTaxRefundCurrent, qTaxRefundMax,
      qTaxRefundAccum, qTP1Relief, qTP1Zakat, qXPCB;
  // The employee's statutory classes, by :EMP_NO.
  platform::db::TQuery qEmpStatutory;

  // ---- Operations ------------------------------------------------------------
  // Connection user name of the company database.
  static constexpr const char* UserName = "ORVIKLUM5";

  // Closes every statutory query and writes its text again. Idempotent.
  void BuildStatutoryQueries();
  // Reads the CUSTOM rows into the library-wide values (custom ids and the
  // customer profile code).
  void ReadCustomSettings();
  // PARAMETER_VALUE of the CUSTOM row of a module and parameter, trimmed;
  // empty when there is none.
  std::string CustomSetting(const std::string& module, const std::string& parameter);
  // The first CUSTOM row whose PROGRAM is `program`; empty texts when none.
  TCustomId CustomRecord(const std::string& program);
  // Whether the given CUSTOM table has a row whose PROGRAM is exactly `program`.
  bool HasCustomProgram(platform::db::TDataSet& table, const std::string& program);
  // PARAMETER of the GLPARA row (code, key), trimmed; empty when not found.
  std::string GlParameter(const std::string& code, const std::string& key);
  // Deletes every error-log row of the user through the given error-log query.
  void ClearErrorLog(platform::db::TQuery& query);
  // Adds a row for the user unless the same text is logged already; the
  // text is the message, then " Filename : " and the file name when given.
  void WriteErrorLog(platform::db::TQuery& query, const std::string& message, int errorType,
                     const std::string& fileName = "");
  // REFUND_CODE of the refund table's row for group "SOCSO" / "SPOUSE" and
  // the year; empty when there is none.
  std::string SocsoRefundCode(int year, platform::db::TDataSet& table);
  std::string SpouseRefundCode(int year, platform::db::TDataSet& table);
  // PERIOD of the first leave year (LEAVESET rows) that contains the first
  // day of the period; `result` is left as it was when none does.
  void LeavePeriodOf(platform::db::TDataSet& table, const std::string& period, std::string& result);

  // Switches the parameter tables to the company's date format: "MM/DD/CCYY"
  // when the year's G_DATEFORMAT is "MM/DD/YYYY", the default when the row
  // has another value, "DD/MM/CCYY" when the year has no row.
  void ApplyDateFormat(int year);

  const TSettingsFile& Settings() const { return FSettings; }
  TCrypto& Credentials() { return FCrypto; }

 private:
  std::string RefundCode(const std::string& group, int year, platform::db::TDataSet& table);

  TSettingsFile FSettings;
  TCrypto FCrypto;
};

}  // namespace payrun::host
