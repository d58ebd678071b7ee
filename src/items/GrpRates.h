#pragma once

#include <string>

#include "engine/core/TrxEng.h"

namespace payrun::items {

// The GRP decimals of the year (6 with GRP_ROUND "6", else 2). With
// `logUnset`, an empty GRP_ROUND logs "GRP formula rounding method is not
// set. Please check Company -> Misc Parameter.".
int GrpDecimals(engine::TTrxEng& e, bool logUnset);

// The leave daily rate for the line type `t` ("X", "P", "L", "C" or empty)
// and the code's IS_GROSS_RATEPAY `g`; with mode "GRP" the GRP base is
// rebuilt first.
double LeaveDailyRateOf(engine::TTrxEng& e, const std::string& mode, const std::string& t, const std::string& g,
                        int decimals);

}  // namespace payrun::items
