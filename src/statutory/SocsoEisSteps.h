#pragma once

// The SOCSO and EIS steps over the engine's state (CalcSocso, CalcEis): the
// contribution type from the CPF age bands, the row of the period's wage and
// the settlement against the period's earlier cycles.

#include <memory>

#include "engine/core/TrxEng.h"
#include "statutory/ContributionTables.h"

namespace payrun::statutory {

void InstallSocsoEisSteps(engine::TTrxEng& engine, std::shared_ptr<TContributionTables> tables);

}  // namespace payrun::statutory
