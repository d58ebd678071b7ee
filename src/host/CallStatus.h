#pragma once

#include <string>

namespace payrun::host {

// What the host learns about a call besides its effects in the database:
// the message of an error that ended it, or of a refusal or failure that
// the call reported to the person (a locked period, a run that stopped with
// an error). Empty after a call that ended normally.
void ResetCallError();
void ReportCallError(const std::string& message);
const std::string& CallError();

// Where the features of the system that this build does not have yet are
// reached. Raises EInvalidOperation "<feature> is not available in this
// build of the pay-run library yet." so the person is told and the host's
// call ends with that message instead of doing nothing.
[[noreturn]] void NotYetAvailable(const std::string& feature);

}  // namespace payrun::host
