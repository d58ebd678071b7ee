#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace payrun::host {

// The keys this library reads from the settings file "ORVIK.ini" in the host
// program's folder. The file is shared with the suite's other modules, so it
// is read the way they read it: every line this library does not understand
// is skipped, and nothing in the file can stop a pay run.
struct TSettingsFile {
  std::string Path;             // the file read; empty when there was none
  std::string ShareDir;         // [PATH] SHAREDIR
  std::string Dir;              // [PATH] DIR
  std::string TempDir = "/tmp";                // [PATH] TempDir
  std::string TempWorkDir = "/tmp/ORVIK8TMP";  // [PATH] TempWorkDir
  std::string CredentialsFile;  // [SECURITY] CredentialsFile: where passwords are kept
  // Lines that were skipped as neither a [section], a key = value line, a
  // comment nor blank, and a file that could not be read: "<file>, line N:
  // ..." for the run log.
  std::vector<std::string> Warnings;

  // Reads the file; a missing or unreadable file gives the defaults.
  //  - Sections and keys compare without regard to letter case; blanks
  //    around them and around values are dropped, so an indented key is a key.
  //  - Lines starting with ";" or "#" are comments; a line that is not a
  //    [section] or a key = value line is skipped with a warning, as is a
  //    "[" line without its "]" (the section before it goes on).
  //  - When a key appears twice in its section the first one counts; a
  //    value in matching double or single quotes loses the quotes.
  //  - Lines of any length; LF or CR LF line ends; a UTF-8 byte-order mark
  //    at the start is skipped.
  //  - A folder or file value that is not absolute is taken relative to the
  //    settings file's own folder. A blank TempDir or TempWorkDir keeps the
  //    default.
  static TSettingsFile Read(const std::string& path);
  // The same on the text of a file whose path is `path` (used for relative
  // values and in warnings).
  static TSettingsFile Parse(std::string_view text, const std::string& path);
};

// AppFolder() + "ORVIK.ini".
std::string DefaultSettingsPath();

}  // namespace payrun::host
