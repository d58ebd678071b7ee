#pragma once

// The gathering of what the period's other cycles of the employee carried
// (their year-to-date records), done once per cycle for every employee
// before the EPF step, whatever the EPF step then finds: SOCSO, EIS, the HRD
// levy, Baitulmal and the tax settle against the same sums
// (TStatutoryResults::FEarlier), also when the EPF row is missing or the
// fund code is unknown.

#include <string_view>

#include "engine/core/TrxEng.h"

namespace payrun::statutory {

// How much of another cycle's record a cycle takes. When the period's bonus
// cycle is kept apart (CYCLE "B" of the period has FLAG "L"), a bonus run
// takes only the gross wage and CPFOWWAGE of the other cycles, and any other
// cycle only those two of the bonus cycle's record.
enum class EEarlierPart { All, GrossAndEpfWage, Nothing };
EEarlierPart EarlierPart(std::string_view currentCycle, std::string_view recordCycle, bool bonusKeptApart);

// Installs GatherEarlierCycles: clears FEarlier, FEarlierSocsoWage and
// FEarlierEisWage, then adds up the records so that it can be repeated.
void InstallEarlierCycles(engine::TTrxEng& engine);

}  // namespace payrun::statutory
