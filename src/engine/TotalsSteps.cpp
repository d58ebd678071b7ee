/*
 * Installs the no-pay, wage totals, payment split and year-to-date steps, handing
 * items::WriteGrpFigures to the year-to-date step.
 */
#include "engine/TotalsSteps.h"

#include "engine/NoPay.h"
#include "engine/PaymentSplit.h"
#include "engine/WageTotals.h"
#include "engine/YearToDate.h"
#include "items/RateItemSteps.h"

namespace payrun::engine {

void InstallTotalsSteps(TTrxEng& engine) {
  InstallNoPaySteps(engine);
  InstallWageTotalsSteps(engine);
  InstallPaymentSplitSteps(engine);
  InstallYearToDateSteps(engine, items::WriteGrpFigures);
}

}  // namespace payrun::engine
