#pragma once

// The fields and queries the overtime, rest-day, shift and leave steps
// read and write, bound once per run (InstallRateItemSteps). Private to the
// items folder.

#include "engine/core/TrxEng.h"
#include <initializer_list>
#include <string>
#include <utility>

#include "items/OvertimeRates.h"
#include "platform/db/Query.h"

namespace payrun::engine {

struct TRateItemFields {
  explicit TRateItemFields(TTrxEng& e);

  // PAYPARA1 of the year.
  TFieldHandle &CODE1, &PREV_MTH_OT, &OT_CEILING_BASIC, &OT_CEILING_MAX, &OT_CEILING_MIN, &RD_CEILING_BASIC,
      &RD_CEILING_MAX, &RD_CEILING_MIN, &RD_RATE_LMTH_CODE, &RD_RATE_FMLR_CODE, &SHF_AVG_MTH, &GRP_ROUND,
      &IS_FIX_GRP, &IS_FIX_OT;
  // The employee row.
  TFieldHandle &EmpClassification, &EmpServicePoint, &EmpPointAmount;
  // Overtime types and lines (of the header; by employee first).
  TFieldHandle &OtType, &OtDesc, &OtRate, &OtStatus, &OtIsSocso, &OtIsFund, &OtIsSdf, &OtIsVoluntary, &OtIsPcb,
      &OtIsPcbFreq, &OtIsEis, &OtIsNpl, &OtIsGrp, &OtSdfMin;
  TFieldHandle &OtlPeriod, &OtlCycle, &OtlEmpCode, &OtlType, &OtlDesc, &OtlFactor, &OtlStatus, &OtlHours, &OtlRate,
      &OtlAmount;
  TFieldHandle &OtlmStatus, &OtlmFactor, &OtlmRate;
  // Rest-day types and lines.
  TFieldHandle &RdStatus, &RdDesc, &RdRate, &RdType, &RdIsOt, &RdIsSdf, &RdIsVoluntary, &RdIsPcb, &RdIsPcbFreq,
      &RdIsSocso, &RdIsEis, &RdIsFund, &RdIsBaitulmal, &RdSdfMin;
  TFieldHandle &RdlPeriod, &RdlCycle, &RdlEmpCode, &RdlType, &RdlDesc, &RdlRdType, &RdlFrequency, &RdlRate,
      &RdlAmount;
  TFieldHandle &RdlmType, &RdlmRdType, &RdlmRate;
  // Shift types and lines.
  TFieldHandle &SfStatus, &SfDesc, &SfRate, &SfIsOt, &SfIsVoluntary, &SfIsFund, &SfIsNpl, &SfIsPcb, &SfIsPcbFreq,
      &SfIsSocso, &SfIsEis, &SfIsSdf, &SfIsRd, &SfIsBaitulmal, &SfIsGrp;
  TFieldHandle &SflPeriod, &SflCycle, &SflEmpCode, &SflStatus, &SflDesc, &SflNo, &SflRate, &SflAmount;
  // Ceilings by classification.
  TFieldHandle &OtcMode, &OtcMax, &OtcMin, &OtcFixRate;
  TFieldHandle &RdcMode, &RdcMax, &RdcMin, &RdcFixRate;
  // The employee's miscellaneous record.
  TFieldHandle &MiscNumeric1, &MiscNumeric2;
  // Leave lines, the current allowance line and the code table.
  TFieldHandle &LvPeriod, &LvCycle, &LvEmpCode, &LvCode, &LvDay, &LvHour, &LvDailyRate, &LvHourlyRate, &LvDailyAmt,
      &LvHourlyAmt, &LvAmount, &LvType, &LvAwNo;
  TFieldHandle &AwCode, &AwNo;
  TFieldHandle &CodeCode, &CodeGrossRatePay, &CodeIsAbsent;
  // Pay group periods.
  TFieldHandle &PgStart, &PgEnd;
  // The GRP figures of the year-to-date record.
  TFieldHandle &GRP_BASIC, &GRP_ALLOWANCE, &GRP_AVG_SHIFT, &GRP_TOTAL, &GRP_D_RATE, &GRP_H_RATE;
  TFieldHandle* GrpShift[6];

  // The employee's allowance lines of a period with their codes' flags:
  // of the cycles that have a year-to-date record, of cycle "M" only when
  // it has one, of the cycles other than the current one and "M", of one
  // cycle; and all of the period.
  platform::db::TQuery qYtdCycleLines, qMidCycleLines, qOtherCycleLines, qCycleLines, qPeriodLines;
  // The employee's shift lines of a period (all cycles, or all but one).
  platform::db::TQuery qPeriodShifts, qOtherCycleShifts;
  // The employee's "TSRA" standing allowance records.
  platform::db::TQuery qTsra;
  // The NO of the allowance lines of a code in the cycle.
  platform::db::TQuery qCodeLineNos;
};

}  // namespace payrun::engine

namespace payrun::items {

using engine::TTrxEng;
using platform::rtl::Currency;

engine::TRateItemFields& Fields(TTrxEng& e);

inline bool IsT(const std::string& text) { return text == "T"; }
Currency Round2(Currency value);
// The code table's year of the run.
std::string CodeYear(TTrxEng& e);
// Opens `q` again with the parameters given by name.
void Reopen(platform::db::TQuery& q, std::initializer_list<std::pair<const char*, std::string>> params);

// The wage-base flags of an overtime, rest-day or shift type.
struct TWageFlags {
  bool Socso = false, Eis = false, Sdf = false, Voluntary = false, Pcb = false, Baitulmal = false;
  std::string Fund;  // "O" ordinary wage; "A" (overtime only) EPF wage alone
  long PcbFrequency = 0;
};
void AddToWageBases(TTrxEng& e, const TWageFlags& flags, Currency amount);

// Logs the divisor a rate lacked ("Employee# <code> - ...").
void LogRateGap(TTrxEng& e, TRateGap gap, const std::string& what);

}  // namespace payrun::items
