#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/PayMod.h"
#include "host/DataModule.h"
#include "host/RunParameters.h"
#include "engine/core/EngineSteps.h"
#include "engine/core/ErrorList.h"
#include "engine/core/FieldHandle.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"


namespace payrun::engine {

struct TBasicPayFields;
struct TCalendarSpans;
struct TPayGroupPeriods;
struct TRateItemFields;

using platform::rtl::Currency;
using platform::rtl::TDateTime;

// The run: who, which period and cycle, and the driver's flags. Set by the
// driver before the first employee.
struct TRunContext {
  std::string FEmpNo;
  std::string FPeriod;
  std::string FCycle;
  int FYear = 0;
  std::string FCallerTag = "0";
  std::string FCycleFlag;
  bool FDeductFund = false;
  bool FTransferPass = false;
  bool FBatchMode = false;
  bool FRecurringPass = false;
  bool FResetInputs = false;
};

// The company's options of the year (PAYPARA1), loaded again for every
// employee, and the tax-year constants.
struct TRunOptions {
  std::string FProrateFormula;
  std::string FAllowanceProrateFormula;
  std::string FPremium;
  bool FCp39InNettTax = false;
  bool FEpfNoRound = false;
  bool FCompanyVolEpf = false;
  bool FSocsoPcb = false;
  std::string FVolRoundMethod;
  bool FVolRoundRes = false;
  double FMonthsSalary = 0;
  double FUserDefineDay = 0;
  bool FFormulaRateHourNpl = false;
  bool FOtRdAllCycles = false;
  int FOtRateDecimals = 2;
  std::string FOtRateFormat = "0.00";
  int FNplRateDecimals = 2;
  std::string FNplRateFormat = "0.00";
  int FFlatDayDecimals = 4;
  Currency FSdfMax, FSdfRate, FSdfMin;
  Currency FOtBaseSalary, FRdBaseSalary;
  int FMonthsPerYear = 12;
  Currency FTaxTableLimit, FTaxRateAbove, FReliefCapMonth, FReliefCapYear;
};

// Module settings read once when the engine is created.
struct TCustomOptions {
  std::string FClaimDefaultCycle;
  std::string FClaimMode;
  host::TCustomId FAutoNplRow;
  std::string FCustomOtAllowCode;
  bool FCustomOtProfile = false;
};

// The settings of the employee being calculated. Every field starts again
// from its initial value for each employee (ResetEmployee), the pay-group
// dates included, so nothing of the previous employee survives into the
// next: a missing pay-group period, hours row or work code gives 0.
struct TEmployeeSettings {
  TDateTime FPayGroupStart = 0, FPayGroupMid = 0, FPayGroupEnd = 0;
  std::string FPrevPeriod;
  double FPayGroupHours = 0;
  double FHoursPerDay = 0;
  bool FIsMonthly = false, FIsDaily = false, FIsHourly = false;
  bool FIsSemiMonthly = false;
  double FHoursPerYear = 0, FDaysPerWeek = 0;
  double FWorkCodeDays = 0;
  Currency FMonthDays;
  double FFirstHalfWorkDays = 0, FSecondHalfWorkDays = 0, FPrevPeriodWorkDays = 0;
  double FPayDays = 0;
  double FCalendarWorkDays = 0, FPeriodWorkDays = 0;
  Currency FSalaryNew, FSalaryLastMonth;
  Currency FDailyRate, FHourlyRate;
  double FRateBase = 0;
  std::string FFundLevy, FSocsoClass, FEisClass;
  std::string FSocsoCategory, FEisCategory;
  TDateTime FSsfwEffective = 0;
  bool FEpfCheck = false, FVolFixed = false, FWifeWorks = false;
  bool FForeignTax = false;
  bool FCustom4Fund = false;
  Currency FAge;
  bool FAgeKnown = false;  // the employee has a date of birth
  Currency FBonusFactor;
  std::string FPayGroup;
  std::string FPayType;
  Currency FChildRelief;
  bool FProgressionStale = false;
  TDateTime FChangeEffective = 0;
  bool FProgressionProrating = false;
  double FPrevNplDayRate = 0, FPrevAbsentRate = 0, FPrevNplHourRate = 0;
  double FCurNplDayRate = 0, FLastNplDayRate = 0;
  Currency FNplBase;
  bool FHasFormulaLines = false;
  std::int16_t FOtAdjustState = 0;
  // Previous period's end-month figures of a daily-rated employee.
  Currency FPrevOtWage, FPrevPayDay, FPrevBasic;
  // Sums the statutory and item steps accumulate from zero per employee.
  Currency FProgressionIncrement;
  Currency FOtBaseAllowances, FRdBaseAllowances, FGrpBaseAllowances;
  Currency FPrevNplSum, FPrevAbsentSum;
  // Allowance and deduction lines (items/AllowanceLines), rebuilt for every
  // employee: the "@$OTADJU" formula value of the last formula pass, and the
  // undefined codes already reported in this calculation, by code and line
  // number.
  Currency FOtAdjustFormulaValue;
  std::set<std::pair<std::string, std::int32_t>> FUndefinedCodesLogged;
  // Overtime, rest-day, shift and GRP working values (items/RateItemSteps):
  // the recurring OT top-up (the month-end allowances a mid-month OT rate
  // counts), which the allowance lines set while the OT base is collected;
  // last period's OT and rest-day allowances, read once per employee; the
  // six monthly GRP shift sums and their average.
  Currency FOtTopUp;
  bool FPrevOtAllowancesRead = false, FPrevRdAllowancesRead = false;
  Currency FPrevOtAllowances, FPrevRdAllowances;
  Currency FGrpShiftSlots[6];
  Currency FGrpAverageShift;
};

// Running totals of the employee's pay, set again by each calculation pass.
struct TRunningTotals {
  Currency FBasic;
  Currency FEpfWage, FEpfOrdinaryWage, FEpfBonusWage;
  Currency FVolWage, FVolOrdinaryWage, FVolBonusWage;
  Currency FEpfExtraWage;
  Currency FBonusWage;
  double FSocsoWage = 0, FEisWage = 0;
  Currency FSdfWage;
  Currency FPcbWage, FPcbBonusWage;
  Currency FBaitulmalWage;
  double FTaxExempt = 0;
  Currency FAddPayExempt;
  Currency FOtWage, FRdWage;
  double FTotalAllowance = 0, FTotalDeduction = 0;
  double FNplAmount = 0, FLatenessAmount = 0, FAbsentAmount = 0, FTotalNpl = 0;
  Currency FNplDays, FAbsentDays;
  double FOtAmount = 0, FRestAmount = 0, FShiftAmount = 0;
  Currency FNonGrossAdjust;
  Currency FTaxLines;
  Currency FPcbFreqBonus;
  Currency FGross;
};

// Results of the statutory steps. Zeroed for every employee at the start
// of each totals pass, in every cycle, so that a cycle without statutory
// steps never shows the previous employee's figures.
struct TStatutoryResults {
  Currency FEpfEe, FEpfEr, FVolEe, FVolEr;
  Currency FSocsoEe, FSocsoEr, FEisEe, FEisEr;
  Currency FHrdLevy, FForeignLevy;
  Currency FPcb, FPcbOri, FPcbEr, FPcbY1, FPcbYt, FZakat, FBaitulmal;
  Currency FPcbRelief, FPcbReliefBonus;
  Currency FNettTax;
  // Intermediate tax working values.
  Currency FTaxWork1, FTaxWork2;
  // What the month's earlier cycles of the employee already carried, which
  // the statutory steps settle against (gathered before the EPF step).
  double FEarlierSocsoWage = 0, FEarlierEisWage = 0;
  // Every sum of the period's other cycles (their YTDEMPL records) that the
  // EPF, SOCSO, EIS, HRD levy, Baitulmal and tax steps settle against,
  // gathered once per cycle for every employee before the EPF step
  // (statutory GatherEarlierCycles). Employee shares are stored negative.
  struct TEarlierCycles {
    Currency CpfOwWage, VolOwWage;                   // CPFOWWAGE, VOLOWWAGE
    Currency EmployeeCpf, EmployerCpf;               // EMPLOYEECPF, EMPLOYERCPF
    Currency EmployeeCpfVol, EmployerCpfVol;         // EMPLOYEECPFVOL, EMPLOYERCPFVOL
    Currency SocsoWage, SocsoEr, SocsoEe;            // SOCSO_WAGE, SOCSO_ER, SOCSO_EE
    Currency EisWage, EisEr, EisEe;                  // EIS_WAGE, EREIS, EIS
    Currency SdfWage, Hrd;                           // SDFWAGE, HRD
    Currency BaitulmalWage, Baitulmal;               // BAITULMAL_WAGE, BAITULMAL
    Currency GrossWage;                              // GROSSWAGE
    Currency PcbWage, PcbBonus, EpfBonus, VolBonus;  // PCB_WAGE, PCBBONUS, EPFBONUS, VOLBONUS
    Currency TaxExempt, AddPayExempt;                // TAX_EXEMPT, ADDPAY_EXEMPT
    Currency Pcb, PcbOri, ErPcb, Zakat;              // PCB, PCB_ORI, ERPCB, ZAKAT
    Currency PcbRelief, PcbReliefBonus;              // PCBRELIEF, PCBRELIEFBONUS
  };
  TEarlierCycles FEarlier;
};

// The pay calculation engine of one run: the run context, the company's
// options, the employee's settings and running totals, the error list, and
// the catalogue's datasets. One engine per run; the steps of the
// calculation are functions over it (see EngineSteps.h and engine/Flow.h).
class TTrxEng : public TRunContext,
                public TRunOptions,
                public TCustomOptions,
                public TEmployeeSettings,
                public TRunningTotals,
                public TStatutoryResults {
 public:
  // Reads the module settings and sets the tax-year constants of `year`.
  TTrxEng(host::TDataModule1& dataModule, catalogue::TPayMod& payMod, int year);
  ~TTrxEng();
  TTrxEng(const TTrxEng&) = delete;
  TTrxEng& operator=(const TTrxEng&) = delete;

  host::TDataModule1& DataModule() { return FDataModule; }
  catalogue::TPayMod& Cat() { return FPayMod; }

  // ---- Fields the engine reads for every employee --------------------------------
  struct TPayPara1Fields {
    TFieldHandle &HIRE_TERMINATE_PRORATE, &PRORATE_ALLW_FMLR, &PREMIUM, &CP39_IN_NETT_TAX_AMT, &EPF_NO_ROUND,
        &IS_COMP_EOFVOL, &IS_SOCSO_PCB, &VOL_ROUND_METHOD, &NO_MTH_SALARY, &USER_DEFINE_DAY, &IsFormulaRateHourNPL,
        &ON_OTRDForAllCycle, &CODE5, &CODE6, &HIRE_TRMT_FLATDAY, &SDF, &SDF_MAX, &SDF_MIN, &DEDUCT_MID_CPF,
        &DEDUCT_MID_SOCSO, &DEDUCT_MID_EIS, &PCB_BY_FORMULA, &LINK_CLAIM, &YEAR;
  };
  // PAYPARA1 (tblPayPara1).
  TPayPara1Fields& PayPara1();
  // The employee row of the run (qryEmp).
  struct TEmployeeFields {
    TFieldHandle &EMP_NO, &PAY_TYPE, &PAY_GROUP, &IS_SEMI_MTH, &HRS_WORK_PERYEAR, &DAY_WORK_PERWEEK, &IS_CP22A_OLD,
        &FUND_LEVY, &SOCSO_CLASS, &EIS_CLASS, &EffectiveDateSSFW, &EPFCHECK, &VOLNTRY_FIXED, &WIFE_WORK_STATUS,
        &IS_FOREIGN_TAX, &END_FT_PERIOD, &DOB, &BONUS_FACTOR, &HIRED_DATE, &TERMINATION_DATE, &LAST_PAYMENT_DATE,
        &IS_MID_DEDUCT_EPF, &IS_MID_DEDUCT_SOCSO, &IS_MID_DEDUCT_EIS, &NPLRATE_FMLR_CODE, &DAYRATE_FMLR_CODE;
  };
  TEmployeeFields& Employee();
  // The pay header (tblEmpHtrx).
  struct THeaderFields {
    TFieldHandle &EMPCODE, &PERIOD, &CYCLE, &BASIC, &PAYDAY, &DAILY_RATE, &HOURLY_RATE, &FWL, &SDF, &CHEQAMT;
  };
  THeaderFields& Header();
  // What the per-employee set-up reads besides the employee row: the
  // previous period's figures, the work code, the end-month header and the
  // employee master's statutory classes.
  struct TSetUpFields {
    TFieldHandle &YtdOtWage, &EndPayDay, &EndBasic, &EndSdf, &WorkCodeValue, &PrevAbsentRate, &PrevNplHourRate,
        &PrevNplDayRate, &MasterSocsoClass, &MasterFundLevy, &MasterEisClass;
  };
  TSetUpFields& SetUp();
  // A text of the year's PAYPARA1 record; empty without one.
  std::string PayPara1Text(TFieldHandle& field);

  // FYear, FPeriod and the tax-year constants of the run's period.
  void SetRunPeriod(const host::TRunPeriod& run);
  // The month before FPeriod.
  const std::string& PreviousPeriodOfRun();

  // ---- Run options --------------------------------------------------------------
  void SetTaxYearConstants(int year);
  // From the current PAYPARA1 record (all empty, false or 0 without one).
  void LoadRunOptions();
  void LoadRateDecimals();
  bool MidMonthEpf();
  bool MidMonthSocso();
  bool MidMonthEis();
  bool PcbByFormula();
  // PAYPARA1.LINK_CLAIM of the year.
  std::string LinkClaim();
  // FSdfMax, FSdfRate, FSdfMin and FFlatDayDecimals from PAYPARA1.
  void LoadLevyAndFlatDay();
  // Whether tblPayPara1 stands on the year of the period (PrepareEmployee).
  bool HasYearParameters() const { return FHasYearParameters; }
  void SetHasYearParameters(bool has) { FHasYearParameters = has; }

  // ---- Per employee ---------------------------------------------------------------
  // Every employee setting and running total back to its initial value.
  void ResetEmployee();
  void ResetRunningTotals();
  void ClearStatutoryResults();

  // ---- Error list ------------------------------------------------------------------
  // "Employee# <code> - <text>".
  std::string EmployeeMessage(const std::string& text) const { return "Employee# " + FEmpNo + " - " + text; }
  void LogError(const std::string& message, int errorType = 0);
  // Writes the list to the error log of the run's user; the list is then empty.
  void FlushErrors();
  const TErrorList& Errors() const { return FErrors; }
  int ErrorCount() const { return FErrorCount; }

  // ---- Field handles ------------------------------------------------------------
  // A handle on a field of a catalogue dataset, kept for the whole run; bind
  // handles once (when the steps are installed), never per employee.
  TFieldHandle& Field(platform::db::TDataSet& dataSet, const std::string& table, const std::string& field);
  // Every handle bound so far (checked against the table definitions by a test).
  const std::deque<TFieldHandle>& FieldHandles() const { return FFieldHandles; }

  // ---- Steps --------------------------------------------------------------------------
  // The steps of the calculation. Production code installs the real steps
  // (engine/Flow.h, InstallSteps); tests replace single steps by doubles.
  TEngineSteps Steps;

  // True from the start of CalculateEmployee until a new joiner's header is
  // created (the in-calculation flag).
  bool FInCalculation = false;
  // Allowance lines count towards the statutory flags (switched off while
  // the allowance lines are recalculated).
  bool FCountStatutoryFlags = true;
  // True during the second calculation pass (Recalculate).
  bool FInSecondPass = false;
  // The missing-year warning is shown once per run.
  bool FYearWarningShown = false;
  // The header's money fields that a new or old header gets as 0, found
  // once for the fields of the opened header (FHeaderMoneyFieldsOf).
  std::vector<platform::db::TField*> FHeaderMoneyFields;
  const platform::db::TField* FHeaderMoneyFieldsOf = nullptr;
  // Field handles of basic pay, day counts and salary progression, bound on
  // first use (BasicPayFields.h).
  std::shared_ptr<TBasicPayFields> FBasicPayFields;
  // The spans of the employee's working calendar counted so far (DayCounts.cpp).
  std::shared_ptr<TCalendarSpans> FCalendarSpans;
  // The pay groups' periods looked up so far in the run (PayGroupDays.cpp);
  // the run never writes them.
  std::shared_ptr<TPayGroupPeriods> FPayGroupPeriods;
  // Field handles and queries of the overtime, rest-day, shift and leave
  // steps, bound when those steps are installed.
  std::shared_ptr<TRateItemFields> FRateItemFields;

  // ---- Clock ------------------------------------------------------------------------
  // The current date and time as the steps see it (the local clock); a test
  // fixes it to make "now" a known day.
  std::function<TDateTime()> FNow = [] { return platform::rtl::Now(); };

 private:
  host::TDataModule1& FDataModule;
  catalogue::TPayMod& FPayMod;
  bool MidMonthDeduct(TFieldHandle& employeeField, TFieldHandle& companyField);

  std::deque<TFieldHandle> FFieldHandles;
  std::unique_ptr<TPayPara1Fields> FPayPara1;
  std::unique_ptr<TEmployeeFields> FEmployee;
  std::unique_ptr<THeaderFields> FHeader;
  std::unique_ptr<TSetUpFields> FSetUp;
  TErrorList FErrors;
  int FErrorCount = 0;
  bool FHasYearParameters = false;
  std::string FPrevPeriodOf, FPrevPeriodFor;
};

}  // namespace payrun::engine
