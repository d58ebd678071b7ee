#pragma once

#include <functional>

#include "engine/core/TrxEng.h"

// The year-to-date record (YTDEMPL) of the employee, period and cycle.
namespace payrun::engine {

// Finds the record and puts it in edit; a missing record is appended with
// its key, posted and put in edit. A record already in edit stays so.
void OpenYearToDate(TTrxEng& engine);

// WriteYtd. `writeGrp` writes the GRP figures into the record in edit
// before it is posted; empty, they are left as they are.
void InstallYearToDateSteps(TTrxEng& engine, std::function<void(TTrxEng&)> writeGrp = {});

}  // namespace payrun::engine
