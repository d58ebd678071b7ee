#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::engine {

class TTrxEng;

// A calculation step that has not been built into this library yet. The
// driver rolls the employee back: a pay is never committed without one of
// its steps.
class EStepNotAvailable : public platform::rtl::EPayrunError {
 public:
  EStepNotAvailable(const std::string& employee, const std::string& step);
  const std::string& Step() const { return FStep; }

 private:
  std::string FStep;
};

[[noreturn]] void RaiseStepNotAvailable(TTrxEng& engine, const char* step);

// One step of the calculation, reached through its name. Unset, it raises
// EStepNotAvailable naming the step and the employee.
template <typename R>
class TStepSeam {
 public:
  using Function = std::function<R(TTrxEng&)>;
  explicit TStepSeam(const char* name) : FName(name) {}
  TStepSeam& operator=(Function f) {
    FFunction = std::move(f);
    return *this;
  }
  R operator()(TTrxEng& engine) const;
  const char* Name() const { return FName; }
  bool Installed() const { return static_cast<bool>(FFunction); }

 private:
  const char* FName;
  Function FFunction;
};

using TStep = TStepSeam<void>;

// Every step the per-employee flow calls, in the order it first calls them.
// The subject of each step is implemented in the folder of its subject
// (engine/core rates and days, engine pay lines and totals, statutory,
// items, side/formula) and installed by InstallSteps (engine/Flow.h); a step
// that is not installed raises EStepNotAvailable. Tests put doubles in
// their place.
#define PAYRUN_ENGINE_STEPS(X)                                                                    \
  /* Employee set-up: pay group dates and hours, working days, salaries, rates. */                \
  X(LoadPayGroupDates)                                                                            \
  X(LoadPayTypeHours)                                                                             \
  X(LoadWorkDays)                                                                                 \
  X(LoadPayGroupHours)                                                                            \
  X(CheckProgressionAge)                                                                          \
  /* FOtBaseSalary, FRdBaseSalary, FSalaryLastMonth, FSalaryNew. */                               \
  X(LoadSalaries)                                                                                 \
  /* FDailyRate and FHourlyRate, which the flow then rounds to 2 decimals. */                     \
  X(LoadEmployeeRates)                                                                            \
  /* FSocsoCategory, FEisCategory and FAge. */                                                    \
  X(LoadStatutoryCategories)                                                                      \
  X(LoadChildRelief)                                                                              \
  /* A new joiner's header. */                                                                    \
  X(TransferRecurringItems)                                                                       \
  X(TransferServicePointLine)                                                                     \
  X(TransferClaims)                                                                               \
  /* The lines of the pay. */                                                                     \
  X(TransferShift)                                                                                \
  X(RecalculateAllowanceLines)                                                                    \
  X(OtBaseOfAllowances)                                                                           \
  X(TransferRestDay)                                                                              \
  X(TransferOvertime)                                                                             \
  X(OtBaseOfNplItems)                                                                             \
  X(TransferNplDays)                                                                              \
  X(TransferNplHours)                                                                             \
  X(TransferAbsence)                                                                              \
  /* Totals. */                                                                                   \
  X(TotalDeductions)                                                                              \
  X(TotalNpl)                                                                                     \
  X(TotalAllowances)                                                                              \
  X(WriteLineTotals)                                                                              \
  X(AdjustSocsoWage)                                                                              \
  /* Statutory contributions and tax. */                                                          \
  X(GatherEarlierCycles)                                                                          \
  X(CalcEpf)                                                                                      \
  X(CalcForeignLevy)                                                                              \
  X(CalcHrdLevy)                                                                                  \
  X(CalcSocso)                                                                                    \
  X(CalcEis)                                                                                      \
  X(Tp1SocsoRelief)                                                                               \
  X(Tp1Relief)                                                                                    \
  X(CalcTax)                                                                                      \
  X(CalcBaitulmal)                                                                                \
  /* Header, nett, payment and year to date. */                                                   \
  X(WriteStatutoryAmounts)                                                                        \
  X(WriteFinalTotals)                                                                             \
  X(CarryNegativeNett)                                                                            \
  X(SplitPayment)                                                                                 \
  X(WriteYtd)                                                                                     \
  /* Second pass. */                                                                              \
  X(EvaluateUserFormulas)                                                                         \
  X(AdvanceFormula)

struct TEngineSteps {
#define PAYRUN_DECLARE_STEP(name) TStep name{#name};
  PAYRUN_ENGINE_STEPS(PAYRUN_DECLARE_STEP)
#undef PAYRUN_DECLARE_STEP
  // BASIC of a new joiner's header whose pay type begins with "S".
  TStepSeam<platform::rtl::Currency> ComputeBasic{"ComputeBasic"};
  // Whether an allowance line of the employee is driven by an advance
  // formula or a user formula.
  TStepSeam<bool> HasFormulaLines{"HasFormulaLines"};

  // Every step that returns nothing, in the order of the list.
  std::vector<TStep*> VoidSteps();
};

template <typename R>
R TStepSeam<R>::operator()(TTrxEng& engine) const {
  if (!FFunction) RaiseStepNotAvailable(engine, FName);
  return FFunction(engine);
}

}  // namespace payrun::engine
