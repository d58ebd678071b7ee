#pragma once

// The TP1 figures of the month the tax step reads: the approved relief
// claims (FTaxWork1, the TP1 relief beside the EPF relief) and the approved
// deduction claims capped by their yearly maxima (FTaxWork2, LP1).

#include "engine/core/TrxEng.h"

namespace payrun::statutory {

// Installs Tp1Relief and Tp1SocsoRelief.
void InstallReliefSteps(engine::TTrxEng& engine);

}  // namespace payrun::statutory
