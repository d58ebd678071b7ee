#pragma once

// The tax of the cycle (CalcTax) over the engine: gathers the period's
// figures, the earlier months' sums and the band table, takes the tax from
// TaxForCycle, writes the calculation records (TAXCAL_F), the month's
// summary (TAXCAL) and the cycle's "PCB" line, and leaves the deduction,
// the zakat and the employer-borne tax in the engine.

#include "engine/core/TrxEng.h"

namespace payrun::statutory {

// Installs CalcTax.
void InstallCalcTax(engine::TTrxEng& engine);

}  // namespace payrun::statutory
