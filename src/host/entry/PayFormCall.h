#pragma once

#include <cstdint>
#include <string>

#include "host/RunParameters.h"

namespace payrun::host {

// One call of the pay-run library: creates the run context on the company
// database, applies the company's date format, opens the window the run
// mode asks for (or runs it unattended), and tears everything down again,
// also after an error. Errors propagate after the tear-down.
void RunPayFormCall(const TParamBlock& block, const std::string& connectPath,
                    const std::string& settingsPath);

// The host's application window during a call (0 outside one), and the
// library's own when it is loaded.
std::intptr_t& ApplicationWindow();

}  // namespace payrun::host
