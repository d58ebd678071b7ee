#pragma once

#include <string>

#include "engine/core/TrxEng.h"

// No-pay days, no-pay hours (lateness) and absence: the pricing of their
// lines and their totals.
namespace payrun::engine {

// −(rate × frequency) as the no-pay day and absence totals store it: the
// product taken to money, then to 2 decimals.
Currency NplLineAmount(double rate, double frequency);
// −(rate × frequency) of a no-pay hour line: to 4 decimals, then to 2.
Currency NplHourLineAmount(double rate, double frequency);

// The formula code of the absence rates by the company's PREMIUM: "90" the
// employee's own no-pay code, "99" "A", "10" "L", "11" "P", anything else
// the PREMIUM itself.
std::string AbsentFormulaCode(const std::string& premium, const std::string& employeeCode);

// TransferNplDays, TransferNplHours, TransferAbsence and TotalNpl.
void InstallNoPaySteps(TTrxEng& engine);

}  // namespace payrun::engine
