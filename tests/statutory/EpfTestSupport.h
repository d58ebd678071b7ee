#pragma once

// Money in the statutory tests: written as ringgit, printed as text when an
// expectation fails.

#include <ostream>

#include "platform/rtl/Currency.h"

namespace payrun::platform::rtl {

inline void PrintTo(const Currency& value, std::ostream* os) { *os << value.ToString(); }

}  // namespace payrun::platform::rtl

namespace payrun::statutory::testing {

inline platform::rtl::Currency M(double ringgit) { return platform::rtl::Currency::FromDouble(ringgit); }

}  // namespace payrun::statutory::testing
