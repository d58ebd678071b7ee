#pragma once

// The foreign-worker levy and the HRD levy over the engine's state.

#include "engine/core/TrxEng.h"

namespace payrun::statutory {

// CalcForeignLevy: FForeignLevy and the header's FWL are 0.00 in every
// cycle that runs it. CalcHrdLevy: FHrdLevy, the levy on the period's SDF
// wage less what the earlier cycles charged; the flow writes it to the
// headers (in a mid-month cycle also to the end-month header).
void InstallLevySteps(engine::TTrxEng& engine);

}  // namespace payrun::statutory
