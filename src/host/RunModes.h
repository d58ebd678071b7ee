#pragma once

#include <string>

#include "host/RunParameters.h"

namespace payrun::host {

enum class TRunWindow { None, PayRun, ServicePoint };

// What a call does for its run mode: which window opens, with which cycle,
// caption and recorded mode, whether the period lock is checked, and
// whether the run starts at once without showing the window.
struct TRunModeRule {
  TRunWindow Window = TRunWindow::None;
  std::string RecordedMode;  // the run mode the pay run window works under
  std::string Cycle;         // empty when the selector names no cycle
  bool CycleError = false;   // the selector is outside the mode's cycles
  std::string Caption;       // title panel; empty for none
  bool CheckLock = false;
  bool Unattended = false;
  bool PassSwitches = false;
};

// Run modes are compared with regard to letter case.
TRunModeRule ResolveRunMode(const TParamBlock& block, const std::string& period);

// The three-line message for a pay cycle selector that the mode "TRANSFER"
// does not know; `cycle` is the window's current cycle (still empty then).
std::string CycleErrorMessage(int selector, const std::string& cycle);

}  // namespace payrun::host
