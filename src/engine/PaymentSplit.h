#pragma once

#include <string>

#include "engine/core/TrxEng.h"

// The split of the nett wage over bank, cash and cheque.
namespace payrun::engine {

// Counts of an employee's payment account rows.
struct TAccountCounts {
  int Cash = 0, Cheque = 0, Bank = 0;
};
// "CASH" with cash rows only, "CHEQ" with cheque rows only, else "BANK".
std::string PaymentModeOf(const TAccountCounts& counts);

struct TPaymentAmounts {
  Currency Bank, Cash, Cheque;
};
struct TSplitResult {
  TPaymentAmounts Amounts;
  std::string Code;  // the payment mode code to keep on the year-to-date record
};
// Splits `nett` by the payment mode code ("0" bank, "1" cheque, "2" cash,
// "3"/"4" the user's cash and cheque with the bank taking the rest; any
// other code is chosen from `mode` and returned). `entered` holds the cash
// and cheque amounts already on the header. A negative bank remainder of a
// positive nett goes to the cheque, or else to the cash.
TSplitResult SplitNett(Currency nett, const std::string& code, const TPaymentAmounts& entered,
                       const std::string& mode);

// SplitPayment; the year-to-date record it opens stays in edit for WriteYtd.
void InstallPaymentSplitSteps(TTrxEng& engine);

}  // namespace payrun::engine
