#pragma once

#include "engine/core/TrxEng.h"

namespace payrun::engine {

// Puts the no-pay and absence steps, the wage totals, the payment split and
// the year-to-date record into the engine's seams.
void InstallTotalsSteps(TTrxEng& engine);

}  // namespace payrun::engine
