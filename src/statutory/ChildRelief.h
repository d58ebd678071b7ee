#pragma once

// The employee's child relief units of the period (FChildRelief), from the
// children declared per relief category (EMPCHILD) and the year's units
// per child (EMPCHILDRATE).

#include "engine/core/TrxEng.h"

namespace payrun::statutory {

// Installs LoadChildRelief.
void InstallChildRelief(engine::TTrxEng& engine);

}  // namespace payrun::statutory
