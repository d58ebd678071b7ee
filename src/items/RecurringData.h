#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/TrxEng.h"
#include "items/StandingRecords.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace payrun::items {

using engine::TFieldHandle;
using engine::TTrxEng;
using platform::rtl::Currency;
using platform::rtl::TDateTime;

// One standing record (EMP_ALW) as read. A record without an ID (null or 0)
// has HasId false.
struct TRecurringRecord {
  bool HasId = false;
  std::int64_t Id = 0;
  std::string Code;
  Currency Amt;
  TRecordTerm Term;
  TDateTime StartDate = 0;
  std::string PayFlag;  // IS_PAY_MONTHLY
  std::string IsPcb;
};

// The leave flags of a prorated code (PPARA_PR).
struct TProrationRow {
  bool Nsp = false, Npl = false, Absent = false, Annual = false, Sick = false;
  std::array<std::string, 5> Other;
};

// The datasets, statements and parameter tables the recurring items, the
// negative nett, the service points and the prorated allowances share:
// their own cursors (the catalogue's stay where its users left them), every
// statement compiled once for the run, every parameter table read once.
class TRecurringData {
 public:
  explicit TRecurringData(TTrxEng& e);

  // The employee's standing records in key order (code, start month, start year).
  std::vector<TRecurringRecord> EmployeeRecords(TTrxEng& e);

  // The code's FORMULA_CODE and BACK_ALLOW in the run year; null when the
  // year has no such code.
  struct TCodeInfo {
    std::string Formula;
    std::string BackAllow;
  };
  const TCodeInfo* Code(TTrxEng& e, const std::string& code);
  // The code's proration row; null when the code is not prorated.
  const TProrationRow* ProrationRow(TTrxEng& e, const std::string& code);

  // Allowance and deduction lines, key PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO.
  platform::db::TTable& Lines();
  // Standing records, key EMP_NO;ALLOW_CODE;START_MTH;START_YEAR.
  platform::db::TTable& Records();
  // The highest ID of the standing records (0 without any).
  std::int64_t MaxRecordId();

  // Day sources of the proration (each 0 when there are no rows).
  // DAY + HOUR of approved leave of the code in the period, cycle a or b.
  double LeaveDays(TTrxEng& e, const std::string& period, const std::string& code, const std::string& a,
                   const std::string& b);
  // The leave of the cycle by code: DAY and HOUR summed per LEAVE_CODE,
  // whatever the approval.
  std::vector<std::pair<std::string, std::pair<double, double>>> LeaveSummary(TTrxEng& e);
  // Sum of FREQUENCY over the cycle's no-pay day (P_DTRXND) or absence
  // (P_DTRXAS) lines.
  double NplFrequency(TTrxEng& e);
  double AbsentFrequency(TTrxEng& e);
  // NPLDAY and ABSENTDAY of the employee's YTDEMPL records of the period
  // (one cycle, or every cycle when `cycle` is empty); false when none.
  bool YtdDays(TTrxEng& e, const std::string& period, const std::string& cycle, double& npl, double& absent);
  // ANLV_CUR and SICKLV_CUR of the employee's pay headers of the period
  // (one cycle, or every cycle when `cycle` is empty); false when none.
  bool HeaderLeave(TTrxEng& e, const std::string& period, const std::string& cycle, double& annual, double& sick);
  // START_DATE and END_DATE of the pay group's period; false without it.
  bool PayGroupPeriod(const std::string& group, const std::string& period, TDateTime& start, TDateTime& end);

  // Fields of the employee row, the year's parameters and the header.
  TFieldHandle &ServiceCode, &ServicePoint, &PointAmt, &SvsPeriod, &SvsPercent, &HiredDate, &TerminationDate;
  TFieldHandle& Audit;
  TFieldHandle &NettWage, &TotalAllowance, &TotalDeduction, &GrossWage, &AnnualCur, &SickCur;
  // Fields of the catalogue's allowance lines (the line being priced).
  TFieldHandle &LineCode, &LineNo, &LineAmount;

 private:
  platform::db::TQuery& Prepared(platform::db::TQuery& q);
  void Add(platform::db::TQuery& q, std::initializer_list<const char*> lines);
  void LoadCodes(TTrxEng& e);

  platform::db::TConnection* FConnection;
  platform::db::TTable FLines, FRecords, FPayGroups;
  platform::db::TQuery FEmployeeRecords, FMaxId, FLeaveDays, FLeaveSummary, FNplFrequency, FAbsentFrequency, FYtdDays,
      FYtdDaysAll, FHeaderLeave, FHeaderLeaveAll, FCodes, FProration;
  std::map<std::string, TCodeInfo> FCodeInfo;
  int FCodesYear = -1;
  std::map<std::string, TProrationRow> FProrationRows;
  bool FProrationLoaded = false;
};

// The record is due in the engine's cycle, or in force, in its period
// (whose last day is the pay group's end date).
bool RecordDue(TTrxEng& e, const TRecurringRecord& r);
bool RecordInForceNow(TTrxEng& e, const TRecurringRecord& r);

}  // namespace payrun::items
