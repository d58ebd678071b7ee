#pragma once

// Zakat over values: the percentage zakat on the cycle's tax and the offset of
// zakat against the tax.

#include "statutory/EpfRounding.h"

namespace payrun::statutory {

// The standing "ZAKAT" record with IS_PCB "P": AMT percent of the cycle's tax,
// to the sen half away from zero, as a deduction (negative). No tax, no zakat.
Currency PercentageZakat(Currency cycleTax, RateBp percent);

// The zakat that offsets the tax (CUR_ZAKAT_AMT), positive: the percentage
// zakat, the zakat lines of the period's other cycles and the approved TP1
// zakat claims. Each part counts by its size whatever sign it is stored with
// (deduction lines are negative, claims positive).
Currency ZakatOffset(Currency percentageZakat, Currency otherCyclesZakat, Currency tp1Zakat);

// The tax after zakat: gross tax less the offset, zero when the offset is
// larger.
Currency TaxAfterZakat(Currency grossTax, Currency offset);

}  // namespace payrun::statutory
