#pragma once

// The fields that basic pay, day counts and salary progression read, bound
// once per run on the engine's catalogue datasets (private to engine/core).

#include <memory>

#include "engine/core/FieldHandle.h"

namespace payrun::engine {

class TTrxEng;
struct TProgressionRead;

struct TBasicPayFields {
  // EMP_PROS (tblEmpPros, by EMP_CODE, PAY_EFFECTIVE_DATE).
  TFieldHandle &ProsEmpCode, &ProsId, &ProsEffective, &ProsProgression, &ProsOld, &ProsNew, &ProsIncrement,
      &ProsPercent, &ProsSalType;
  // EMP_CLD (tblEmpCld, by EMP_NO, DATE).
  TFieldHandle &CldEmpNo, &CldDate, &CldWorkCode;
  // PGRP_TRX (tblPayGrpPara), PGRP_HDR (TblPGRP_HDR), PPARA_DR (tblDHrPara), YRCODE (tblYrCode).
  TFieldHandle &GroupStart, &GroupEnd, &GroupMid, &GroupHours, &DailyHour, &WorkCodeValue;
  // The employee row (qryEmp).
  TFieldHandle &MidMonthPercent, &MidMonthAmount;
  // PAYPARA1.
  TFieldHandle &HireTerminateProrate, &FlatDay, &Code1, &RdRateLastMonth;
  // The edited pay header (tblEmpHtrx) and another header of the employee (tblEmpHtrxT).
  TFieldHandle &CalendarWorkDays, &PeriodWorkDays, &OtherBasic, &OtherPayDay;
  // The employee's salary changes as last read (Progression.cpp).
  std::shared_ptr<TProgressionRead> ProgressionRead = nullptr;
};

// The engine's handles, bound on first use.
TBasicPayFields& BasicPayFields(TTrxEng& e);

}  // namespace payrun::engine
