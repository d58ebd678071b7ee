/*
 * Builds the pay engine over a data module and catalogue and reads the module settings once at
 * construction. It also gives the per-employee reset, a store of field handles that lasts for the
 * run, and a buffered error list. Per-employee state is cleared by assigning freshly
 * value-initialised base structs. Errors collect in memory with a running count and reach the
 * database only when FlushErrors is called.
 */
#include "engine/core/TrxEng.h"

#include "host/Utilities.h"
#include "platform/db/Field.h"

namespace payrun::engine {

namespace db = platform::db;

TTrxEng::TTrxEng(host::TDataModule1& dataModule, catalogue::TPayMod& payMod, int year)
    : FDataModule(dataModule), FPayMod(payMod) {
  FYear = year;
  FAutoNplRow = FDataModule.CustomRecord("AUTONPL");
  FClaimDefaultCycle = FDataModule.CustomSetting("ECLAIM", "DEFAULT_CYCLE");
  FClaimMode = FDataModule.CustomSetting("ECLAIM", "ECLAIM");
  FCustomOtAllowCode = FDataModule.CustomSetting("CUSTOM_OT", "ALLOW_CODE");
  FCustomOtProfile = FDataModule.HasCustomProgram(FDataModule.TableCustom, "MORBEKOT");
  // The tax-year constants follow the constructor's year until SetRunPeriod sets them again for
  // the run's year.
  SetTaxYearConstants(year);
}

// The list is written by the driver after the employee loop (FlushErrors),
// never from here: a destructor that writes could fail during an unwind.
TTrxEng::~TTrxEng() = default;

void TTrxEng::SetRunPeriod(const host::TRunPeriod& run) {
  FYear = run.Year;
  FPeriod = run.Period;
  // Setting FPrevPeriodFor to the run's period marks run.PrevPeriod as the cached answer for it,
  // so PreviousPeriodOfRun returns it without a lookup until FPeriod changes.
  FPrevPeriodFor = run.Period;
  FPrevPeriodOf = run.PrevPeriod;
  SetTaxYearConstants(run.Year);
}

const std::string& TTrxEng::PreviousPeriodOfRun() {
  // The previous period is recomputed only when FPeriod differs from the period the cache was
  // filled for. The returned reference stays valid until the next recomputation.
  if (FPrevPeriodFor != FPeriod) {
    FPrevPeriodFor = FPeriod;
    FPrevPeriodOf = host::PreviousPeriod(FPeriod);
  }
  return FPrevPeriodOf;
}

void TTrxEng::ResetEmployee() {
  // Assigning a value-initialised base resets every field of that base at once, so a field added
  // to TEmployeeSettings needs no line here.
  static_cast<TEmployeeSettings&>(*this) = TEmployeeSettings{};
  ResetRunningTotals();
  ClearStatutoryResults();
}

void TTrxEng::ResetRunningTotals() { static_cast<TRunningTotals&>(*this) = TRunningTotals{}; }

void TTrxEng::ClearStatutoryResults() { static_cast<TStatutoryResults&>(*this) = TStatutoryResults{}; }

TFieldHandle& TTrxEng::Field(db::TDataSet& dataSet, const std::string& table, const std::string& field) {
  // A deque keeps its existing elements in place when appending, so references returned earlier
  // stay valid as more handles are bound. Nothing removes duplicates, so binding the same field
  // twice adds a second handle.
  return FFieldHandles.emplace_back(dataSet, table, field);
}

void TTrxEng::LogError(const std::string& message, int errorType) {
  // FErrorCount is never lowered by FlushErrors, so it counts every error of the run while the
  // list holds only the entries not yet written.
  FErrors.push_back(TObjError{host::NewIdText(), message, errorType});
  ++FErrorCount;
}

void TTrxEng::FlushErrors() {
  // WriteErrorLog skips a message already logged for the user, so duplicate entries in the list
  // give one row.
  for (const TObjError& entry : FErrors)
    FDataModule.WriteErrorLog(FPayMod.AdsQueryLog, entry.Message, entry.ErrorType);
  FErrors.clear();
}

}  // namespace payrun::engine
