/*
 * Builds the EOSError message by appending the system's text for the error number.
 */
#include "platform/rtl/Exceptions.h"

#include <cstring>

namespace payrun::platform::rtl {

EOSError::EOSError(const std::string& what, int errorNumber)
    : EPayrunError(what + ": " + std::strerror(errorNumber)), FErrorNumber(errorNumber) {}

}  // namespace payrun::platform::rtl
