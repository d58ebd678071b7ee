/*
 * Maps a call's run mode to the window it opens and that window's set-up, and builds the message
 * for an unknown pay cycle selector.
 */
#include "host/RunModes.h"

namespace payrun::host {

TRunModeRule ResolveRunMode(const TParamBlock& block, const std::string& period) {
  TRunModeRule rule;
  const std::string& mode = block.RunMode;
  if (mode == "WITHHELD") {
    rule.Window = TRunWindow::ServicePoint;
    return rule;
  }
  if (mode == "TRANSFER") {
    // Selector 1 to 5 picks E, M, B, S or X; any other value, such as 0 or 6, leaves Cycle empty
    // and sets CycleError.
    static const char* cycles[] = {"E", "M", "B", "S", "X"};
    rule.Window = TRunWindow::PayRun;
    rule.RecordedMode = "TRANSFER";
    if (block.CycleSelector >= 1 && block.CycleSelector <= 5)
      rule.Cycle = cycles[block.CycleSelector - 1];
    else
      rule.CycleError = true;
    rule.Caption = "Transfer Pay  Transaction for Period of " + period;
    rule.CheckLock = true;
    const std::string& op = block.Operation;
    // Only these four operations run without showing the window, and they are matched exactly, so
    // "yul" still shows it.
    rule.Unattended = op == "TORMEK" || op == "YUL" || op == "STD_PAY" || op == "YTD_IMPORT";
    rule.PassSwitches = true;
    return rule;
  }
  if (mode == "NONCLEAR" || mode == "NONCLEAR2" || mode == "CUST") {
    rule.Window = TRunWindow::PayRun;
    rule.RecordedMode = mode == "CUST" ? "CUST" : "NONCLEAR";
    // Selector 1 gives E and any other value, 0 included, gives M, so these modes never set
    // CycleError.
    rule.Cycle = block.CycleSelector == 1 ? "E" : "M";
    rule.Caption = mode == "CUST" ? "Transfer Pay Transaction for Period of " + period
                                  : "Transfer Pay Transaction for period : " + period;
    rule.CheckLock = true;
    rule.Unattended = mode == "NONCLEAR2";
    rule.PassSwitches = mode != "CUST";
    return rule;
  }
  return rule;  // any other mode opens nothing
}

std::string CycleErrorMessage(int selector, const std::string& cycle) {
  return "Error: \r\nEditCycle = \"" + std::to_string(selector) + "\" Pay Cycle not defined.\r\nCycle = \"" + cycle +
         "\" Pay Cycle will be use as default cycle.";
}

}  // namespace payrun::host
