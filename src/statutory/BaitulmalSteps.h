#pragma once

// The Baitulmal step over the engine's state (CalcBaitulmal): the period's
// band less what the earlier cycles deducted, written on the cycle's
// "BAITULSW" line and kept in FBaitulmal.

#include "engine/core/TrxEng.h"

namespace payrun::statutory {

void InstallBaitulmalSteps(engine::TTrxEng& engine);

}  // namespace payrun::statutory
