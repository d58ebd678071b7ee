#pragma once

#include <cstdlib>
#include <filesystem>

// The folder of case scripts: under PAYRUN_SOURCE_DIR when it is set, else
// where the build found it.
inline std::filesystem::path CasesFolder() {
  if (const char* source = std::getenv("PAYRUN_SOURCE_DIR"))
    return std::filesystem::path(source) / "tests" / "platform_script" / "cases";
  return PAYRUN_SCRIPT_CASES_DIR;
}
