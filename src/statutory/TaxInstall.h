#pragma once

// The steps of the monthly tax deduction over the engine: the child relief
// units of the employee, the TP1 reliefs of the month and the tax of the
// cycle with its calculation records.

#include "engine/core/TrxEng.h"

namespace payrun::statutory {

// Installs LoadChildRelief, Tp1SocsoRelief, Tp1Relief and CalcTax.
void InstallTaxSteps(engine::TTrxEng& engine);

}  // namespace payrun::statutory
