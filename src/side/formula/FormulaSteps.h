#pragma once

namespace payrun::engine {
class TTrxEng;
}

namespace payrun::formula {

class TFormFormula1;

// Puts the formula window's services into engine.Steps: FillFormulaVariables
// and EvaluateFormula. They are answered by `window` when one is given,
// else by the window of the current pay run window (FormFormula1()); with
// neither the step is not available and the employee is not paid.
void InstallFormulaSteps(engine::TTrxEng& engine, TFormFormula1* window = nullptr);

}  // namespace payrun::formula
