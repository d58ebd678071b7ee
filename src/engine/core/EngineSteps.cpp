/*
 * Builds the error raised when a step is called with no function installed, and lists the steps
 * that return nothing in the order PAYRUN_ENGINE_STEPS gives them.
 */
#include "engine/core/EngineSteps.h"

#include "engine/core/TrxEng.h"

namespace payrun::engine {

EStepNotAvailable::EStepNotAvailable(const std::string& employee, const std::string& step)
    : EPayrunError("Employee# " + employee + " - The pay step " + step +
                   " is not available in this build of the pay-run library yet; the employee was not paid."),
      FStep(step) {}

void RaiseStepNotAvailable(TTrxEng& engine, const char* step) { throw EStepNotAvailable(engine.FEmpNo, step); }

std::vector<TStep*> TEngineSteps::VoidSteps() {
  std::vector<TStep*> steps;
// Expands once for each entry of the step list and pushes the address of the member of that name,
// so the vector follows the list's order.
#define PAYRUN_LIST_STEP(name) steps.push_back(&name);
  PAYRUN_ENGINE_STEPS(PAYRUN_LIST_STEP)
#undef PAYRUN_LIST_STEP
  return steps;
}

}  // namespace payrun::engine
