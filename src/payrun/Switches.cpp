#include "payrun/Switches.h"

#include "platform/rtl/Text.h"

namespace payrun::front {

TInputSwitches DecideSwitches(const std::string& runMode, const std::string& switches, const std::string& runUser,
                              const std::function<TPassRights()>& pass) {
  TInputSwitches s;
  if (runMode == "NONCLEAR" || runMode == "TRANSFER") {
    if (switches.empty()) {
      s.fill("T");
    } else {
      for (size_t k = 0; k < s.size() && k < switches.size(); ++k) s[k] = std::string(1, switches[k]);
      if (s[5].empty()) s[5] = "T";
    }
  } else if (runUser == "MASTER" || runMode == "CUST") {
    for (int k = 0; k < 4; ++k) s[k] = "T";
  } else if (runUser == "ORVIK" || runUser == "GLENBARD") {
    for (int k = 0; k < 3; ++k) s[k] = "T";
  } else {
    const TPassRights rights = pass();
    if (rights.Found) {
      s[0] = platform::rtl::UpperCase(rights.EnabledAllow);
      s[1] = platform::rtl::UpperCase(rights.EnabledOt);
      s[2] = platform::rtl::UpperCase(rights.EnabledShift);
      s[3] = platform::rtl::UpperCase(rights.EnabledRestDay);
    } else {
      for (int k = 0; k < 3; ++k) s[k] = "F";
    }
  }
  return s;
}

}  // namespace payrun::front
