#pragma once

#include <array>
#include <string>

#include "platform/rtl/Currency.h"

namespace payrun::host {

// Values kept while the library is loaded. Each call sets the ones it reads
// and leaves the others as the previous call left them.
struct TLibraryValues {
  std::string AppFolder;        // program folder, or [PATH] DIR; trailing "/"
  std::string ShareFolder;      // [PATH] SHAREDIR, or AppFolder + "SHARE_FOLDER/"
  std::string TempFolder;       // [PATH] TempDir; trailing "/"
  std::string TempWorkFolder;   // [PATH] TempWorkDir; trailing "/"
  platform::rtl::Currency DbVersion;           // PAYPARA.VERSION
  platform::rtl::Currency DbStructureVersion;  // PAYPARA.DBVERSION, -1 without the field
  int Year = 0;
  std::string PeriodText;       // decimal text of the period number
  std::string UserId;
  std::string CustomerProfileCode;  // upper case
  // The "CUSTOMID" .. "CUSTOMID9" rows: first custom id is index 0.
  std::array<std::string, 10> CustomIds;
  std::array<std::string, 10> CustomIdValues;
};

TLibraryValues& LibraryValues();

}  // namespace payrun::host
