#pragma once

// The EPF step over the engine's state (CalcEpf) and the employee's
// statutory categories and age (LoadStatutoryCategories).

#include <memory>

#include "engine/core/TrxEng.h"
#include "statutory/ContributionTables.h"

namespace payrun::statutory {

// Installs LoadStatutoryCategories and CalcEpf.
void InstallEpfSteps(engine::TTrxEng& engine, std::shared_ptr<TContributionTables> tables);

}  // namespace payrun::statutory
