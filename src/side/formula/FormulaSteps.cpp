/*
 * Puts the engine's two formula steps into its seams; each call uses the window given at install,
 * else FormFormula1(), else reports the step as not available.
 */
#include "side/formula/FormulaSteps.h"

#include <string>

#include "engine/core/EngineSteps.h"
#include "engine/core/TrxEng.h"
#include "side/formula/FormFormula.h"

namespace payrun::formula {

namespace {

TFormFormula1& WindowFor(engine::TTrxEng& e, TFormFormula1* window, const char* step) {
  if (window != nullptr) return *window;
  if (TFormFormula1* current = FormFormula1()) return *current;
  engine::RaiseStepNotAvailable(e, step);
}

}  // namespace

void InstallFormulaSteps(engine::TTrxEng& engine, TFormFormula1* window) {
  engine::TEngineSteps& s = engine.Steps;
  // A null window is captured as it is, so the lookup waits for each call.
  s.FillFormulaVariables = [window](engine::TTrxEng& e) {
    WindowFor(e, window, "FillFormulaVariables").FillFormulaVariables(e);
  };
  s.EvaluateFormula = [window](engine::TTrxEng& e, const std::string& kind) {
    return WindowFor(e, window, "EvaluateFormula").EvaluateFormula(e, kind);
  };
}

}  // namespace payrun::formula
