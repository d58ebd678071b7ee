#include "engine/core/BasicPaySteps.h"

#include "engine/core/Basic.h"
#include "engine/core/BasicPayFields.h"
#include "engine/core/PayGroupDays.h"
#include "engine/core/Progression.h"
#include "engine/core/Rates.h"
#include "engine/core/TrxEng.h"

namespace payrun::engine {

void InstallBasicPaySteps(TTrxEng& engine) {
  TEngineSteps& s = engine.Steps;
  s.LoadPayGroupDates = [](TTrxEng& e) { LoadPayGroupDates(e); };
  s.LoadPayTypeHours = [](TTrxEng& e) { LoadPayTypeHours(e); };
  s.LoadWorkDays = [](TTrxEng& e) { LoadWorkDays(e); };
  s.LoadPayGroupHours = [](TTrxEng& e) { LoadPayGroupHours(e); };
  s.CheckProgressionAge = [](TTrxEng& e) { CheckProgressionAge(e); };
  s.LoadSalaries = [](TTrxEng& e) { LoadSalaries(e); };
  s.LoadEmployeeRates = [](TTrxEng& e) { LoadEmployeeRates(e); };
  s.ComputeBasic = [](TTrxEng& e) {
    Currency slot;
    return ComputeBasic(e, slot, false, "");
  };
  // The field handles are bound now, once for the run.
  BasicPayFields(engine);
}

}  // namespace payrun::engine
