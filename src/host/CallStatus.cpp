/*
 * Holds the first error message of a host call in a function-local static string, cleared by
 * ResetCallError, and raises the not-yet-available error.
 */
#include "host/CallStatus.h"

#include "platform/rtl/Exceptions.h"

namespace payrun::host {
namespace {

std::string& Error() {
  static std::string error;
  return error;
}

}  // namespace

void ResetCallError() { Error().clear(); }

void ReportCallError(const std::string& message) {
  // The first problem is the one the host reports.
  if (Error().empty()) Error() = message.empty() ? "The call ended with an error." : message;
}

const std::string& CallError() { return Error(); }

void NotYetAvailable(const std::string& feature) {
  throw platform::rtl::EInvalidOperation(feature + " is not available in this build of the pay-run library yet.");
}

}  // namespace payrun::host
