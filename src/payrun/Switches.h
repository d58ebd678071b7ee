#pragma once

#include <array>
#include <functional>
#include <string>

namespace payrun::front {

// The six input-group switches of a run, each a one-character text; a group
// is transferred when its switch is exactly "T":
//   [0] allowances and deductions, [1] overtime, [2] shift, [3] rest day,
//   [4] no-pay leave and absence, [5] "F" forbids resetting the copied
//   inputs in the first pass of the profiles "YUL" and "STD_PAY".
using TInputSwitches = std::array<std::string, 6>;

inline bool SwitchOn(const std::string& value) { return value == "T"; }

// A user's rights row in PASS.
struct TPassRights {
  bool Found = false;
  std::string EnabledAllow, EnabledOt, EnabledShift, EnabledRestDay;
};

// The switches of a run:
//   - run mode "NONCLEAR" or "TRANSFER": character k of `switches` (a missing
//     character gives an empty switch, an empty switch 6 becomes "T"); all
//     six "T" when `switches` is empty;
//   - else run user "MASTER" or run mode "CUST": 1 to 4 "T";
//   - else run user "ORVIK" or "GLENBARD": 1 to 3 "T";
//   - else the user's PASS row (read through `pass`, only in this case):
//     1 to 4 from its upper-cased rights, or 1 to 3 "F" without a row.
// Switches no rule sets stay empty.
TInputSwitches DecideSwitches(const std::string& runMode, const std::string& switches, const std::string& runUser,
                              const std::function<TPassRights()>& pass);

}  // namespace payrun::front
