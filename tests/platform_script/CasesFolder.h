#pragma once

#include <filesystem>

// The folder of case scripts in the source tree.
inline std::filesystem::path CasesFolder() {
  return std::filesystem::path(PAYRUN_SOURCE_DIR) / "tests" / "platform_script" / "cases";
}
