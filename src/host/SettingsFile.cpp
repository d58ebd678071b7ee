#include "host/SettingsFile.h"

#include <ini.h>

#include <cerrno>
#include <cstdio>

#include "host/Utilities.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::host {

using platform::rtl::SameText;

namespace {

int OnEntry(void* user, const char* section, const char* name, const char* value) {
  auto* s = static_cast<TSettingsFile*>(user);
  std::string v = platform::rtl::Trim(value ? value : "");
  if (SameText(section, "PATH")) {
    if (SameText(name, "SHAREDIR")) s->ShareDir = v;
    else if (SameText(name, "DIR")) s->Dir = v;
    else if (SameText(name, "TempDir")) s->TempDir = v;
    else if (SameText(name, "TempWorkDir")) s->TempWorkDir = v;
  } else if (SameText(section, "SECURITY") && SameText(name, "CredentialsFile")) {
    s->CredentialsFile = v;
  }
  return 1;
}

}  // namespace

TSettingsFile TSettingsFile::Read(const std::string& path) {
  TSettingsFile s;
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    if (errno == ENOENT) return s;
    throw platform::rtl::EOSError("Cannot read settings file " + path, errno);
  }
  s.Path = path;
  int line = ini_parse_file(f, OnEntry, &s);
  std::fclose(f);
  if (line != 0)
    throw platform::rtl::EPayrunError("Settings file " + path + ", line " + std::to_string(line) +
                                      ": not a [section] or a key = value line");
  // A blank value of a key with a default keeps the default.
  if (platform::rtl::IsBlank(s.TempDir)) s.TempDir = "/tmp";
  if (platform::rtl::IsBlank(s.TempWorkDir)) s.TempWorkDir = "/tmp/ORVIK8TMP";
  return s;
}

std::string DefaultSettingsPath() { return AppFolder() + "ORVIK.ini"; }

}  // namespace payrun::host
