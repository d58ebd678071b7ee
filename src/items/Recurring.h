#pragma once

#include <string>
#include <vector>

namespace payrun::engine {
class TTrxEng;
}

namespace payrun::items {

class TRecurringData;
struct TRecurringRecord;

// Installs the standing-record steps: TransferRecurringItems,
// CarryNegativeNett, TransferServicePointLine and PriceProratedLine.
void InstallRecurringItemSteps(engine::TTrxEng& engine);

// Brings every standing record due in the cycle into the cycle's
// allowance and deduction lines.
void TransferRecurringItems(engine::TTrxEng& e, TRecurringData& data);

// The records that can be written: a record without an ID, or with the ID
// of a record before it, is left out and named in `problems`.
std::vector<TRecurringRecord> RecordsWithUsableIds(const std::vector<TRecurringRecord>& records,
                                                   std::vector<std::string>& problems);

}  // namespace payrun::items
