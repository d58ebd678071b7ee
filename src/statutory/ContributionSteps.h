#pragma once

// The contribution steps of the calculation over the engine's state: the
// gathering of the period's earlier cycles, the statutory categories and age,
// EPF, the foreign-worker and HRD levies, SOCSO, EIS and Baitulmal.

#include "engine/core/TrxEng.h"

namespace payrun::statutory {

// Assigns GatherEarlierCycles, LoadStatutoryCategories, CalcEpf,
// CalcForeignLevy, CalcHrdLevy, CalcSocso, CalcEis and CalcBaitulmal into
// engine.Steps. Their field handles are bound here, once per engine; the
// CPF, SOCSO and EIS tables are read on first use and kept for the run.
void InstallContributionSteps(engine::TTrxEng& engine);

}  // namespace payrun::statutory
