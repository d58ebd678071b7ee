#pragma once

#include <string>

namespace payrun::host {

// The keys this library reads from the settings file "ORVIK.ini" in the host
// program's folder. Other modules' keys in the same file are ignored.
struct TSettingsFile {
  std::string Path;             // the file read; empty when there was none
  std::string ShareDir;         // [PATH] SHAREDIR
  std::string Dir;              // [PATH] DIR
  std::string TempDir = "/tmp";                // [PATH] TempDir
  std::string TempWorkDir = "/tmp/ORVIK8TMP";  // [PATH] TempWorkDir
  std::string CredentialsFile;  // [SECURITY] CredentialsFile: where passwords are kept

  // Reads the file; a missing file gives the defaults. Sections and keys
  // compare without regard to letter case. A malformed line raises
  // EPayrunError naming the file and the line number.
  static TSettingsFile Read(const std::string& path);
};

// AppFolder() + "ORVIK.ini".
std::string DefaultSettingsPath();

}  // namespace payrun::host
