#pragma once

namespace payrun::engine {

class TTrxEng;

// Puts the steps of basic pay, working days, rates and salary progression
// into engine.Steps: LoadPayGroupDates, LoadPayTypeHours, LoadWorkDays,
// LoadPayGroupHours, CheckProgressionAge, LoadSalaries, LoadEmployeeRates
// and ComputeBasic.
void InstallBasicPaySteps(TTrxEng& engine);

}  // namespace payrun::engine
