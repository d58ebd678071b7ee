#pragma once

#include <functional>
#include <string>
#include <utility>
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

// The amount of one tax exemption code summed over the cycle's lines.
struct TObjTax {
  std::string Code;
  platform::rtl::Currency Amount;
};

// One step of the calculation, reached through its name. Unset, it raises
// EStepNotAvailable naming the step and the employee.
template <typename R, typename... A>
class TStepSeam {
 public:
  using Function = std::function<R(TTrxEng&, A...)>;
  explicit TStepSeam(const char* name) : FName(name) {}
  TStepSeam& operator=(Function f) {
    FFunction = std::move(f);
    return *this;
  }
  R operator()(TTrxEng& engine, A... args) const;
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

  // Services one kind of pay item asks of another. The allowance lines
  // answer for the overtime and rest-day rates and the leave lines; the
  // rates price the leave lines; the prorated allowances price their lines;
  // the formula window fills the formula variables and evaluates formulas.
  //
  // The allowance part of the OT base allowances (sets the recurring OT
  // top-up too).
  TStepSeam<platform::rtl::Currency> CollectAllowanceBases{"CollectAllowanceBases"};
  // The "@$OTADJU" amount of the cycle: its formula value or its amount.
  TStepSeam<platform::rtl::Currency> OtAdjustmentAmount{"OtAdjustmentAmount"};
  // A code's full recurring amount for the rate rules that use it (code,
  // line amount).
  TStepSeam<platform::rtl::Currency, const std::string&, platform::rtl::Currency> FullRecurringAmount{
      "FullRecurringAmount"};
  // Prices the leave line of the current "%" or "&" allowance line and
  // returns its amount.
  TStepSeam<platform::rtl::Currency> PriceLeaveLine{"PriceLeaveLine"};
  // Prices the current allowance line of the given code when it is the
  // service-point or a prorated allowance, and writes its back pay.
  TStepSeam<void, const std::string&> PriceProratedLine{"PriceProratedLine"};
  // Rewrites the user's formula variables for the current employee.
  TStepSeam<void> FillFormulaVariables{"FillFormulaVariables"};
  // The value, as text, of the formula of the current allowance line: its
  // advance formula with kind "ADVANCE", else the code's user formula.
  TStepSeam<std::string, const std::string&> EvaluateFormula{"EvaluateFormula"};

  // The exempt part of the cycle's amounts per tax exemption code, each
  // within the code's yearly maximum after what the year has used.
  TStepSeam<platform::rtl::Currency, const std::vector<TObjTax>&> CapTaxExemptions{"CapTaxExemptions"};

  // Every step that returns nothing, in the order of the list.
  std::vector<TStep*> VoidSteps();
};

template <typename R, typename... A>
R TStepSeam<R, A...>::operator()(TTrxEng& engine, A... args) const {
  if (!FFunction) RaiseStepNotAvailable(engine, FName);
  return FFunction(engine, std::forward<A>(args)...);
}

}  // namespace payrun::engine
