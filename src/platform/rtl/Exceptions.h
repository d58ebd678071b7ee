#pragma once

#include <stdexcept>
#include <string>

namespace payrun::platform::rtl {

// Base of every error the system raises. Carries a message meant for the
// person running the payroll; the kinds below let handlers tell apart the few
// cases that are treated differently (a warning box for an invalid
// operation, an error box otherwise).
class EPayrunError : public std::runtime_error {
 public:
  explicit EPayrunError(const std::string& message) : std::runtime_error(message) {}
  const std::string Message() const { return what(); }
};

// An operation that is not allowed in the current state.
class EInvalidOperation : public EPayrunError {
 public:
  using EPayrunError::EPayrunError;
};

// A failure of the database or of a dataset.
class EDatabaseError : public EPayrunError {
 public:
  using EPayrunError::EPayrunError;
};

// A formula script that does not parse or fails while it runs.
class EScriptError : public EPayrunError {
 public:
  using EPayrunError::EPayrunError;
};

// A value that cannot be converted (text to number, invalid date, overflow).
class EConvertError : public EPayrunError {
 public:
  using EPayrunError::EPayrunError;
};

// Wraps an operating-system error number with the path or operation it
// concerns: "Cannot create folder /x/y: Permission denied".
class EOSError : public EPayrunError {
 public:
  EOSError(const std::string& what, int errorNumber);
  int ErrorNumber() const { return FErrorNumber; }

 private:
  int FErrorNumber;
};

}  // namespace payrun::platform::rtl
