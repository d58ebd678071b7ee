// The settings reader on any file: it never fails, never keeps a line
// break in a value, and always has its temporary folders.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  payrun::host::TSettingsFile s = payrun::host::TSettingsFile::Parse(text, "/etc/payrun/ORVIK.ini");
  for (const std::string* value : {&s.ShareDir, &s.Dir, &s.TempDir, &s.TempWorkDir, &s.CredentialsFile})
    if (value->find('\n') != std::string::npos) __builtin_trap();
  if (s.TempDir.empty() || s.TempWorkDir.empty()) __builtin_trap();
  for (const std::string& warning : s.Warnings)
    if (warning.rfind("/etc/payrun/ORVIK.ini, line ", 0) != 0) __builtin_trap();
  return 0;
}
