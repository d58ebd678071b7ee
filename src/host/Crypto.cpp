/*
 * Resolves each password from its environment variable first, then from a credentials file in INI
 * form that is parsed lazily. The file is read at most once per object. It must first pass three
 * checks: it is a regular file, it belongs to the effective user, and it has no group or other
 * permission bits set. Keys the file does not give stay empty strings.
 */
#include "host/Crypto.h"

#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::host {

using platform::rtl::EPayrunError;
using platform::rtl::SameText;

namespace {

struct FileValues {
  std::string* Db;
  std::string* Table;
  std::string* Admin;
};

// ini_parse_file calls this for every name/value pair. Entries outside the credentials section and
// unknown names are ignored, and returning 1 lets parsing go on. A name repeated later in the
// section overwrites the earlier value.
int OnEntry(void* user, const char* section, const char* name, const char* value) {
  auto* v = static_cast<FileValues*>(user);
  if (!SameText(section, "credentials")) return 1;
  std::string text = value ? value : "";
  if (SameText(name, "db")) *v->Db = text;
  else if (SameText(name, "table")) *v->Table = text;
  else if (SameText(name, "admin")) *v->Admin = text;
  return 1;
}

}  // namespace

TCrypto::TCrypto(std::string credentialsFile) : FCredentialsFile(std::move(credentialsFile)) {}

void TCrypto::LoadFile() const {
  if (FLoaded) return;
  // FLoaded is set before the checks, so a file that throws is never read again. Later lookups
  // then fall back to empty values.
  FLoaded = true;
  if (platform::rtl::IsBlank(FCredentialsFile)) return;
  const std::string& path = FCredentialsFile;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw platform::rtl::EOSError("Cannot read credentials file " + path, errno);
  if (!S_ISREG(st.st_mode)) throw EPayrunError("Credentials file " + path + " is not a regular file");
  if (st.st_uid != geteuid())
    throw EPayrunError("Credentials file " + path + " belongs to another user; refusing to read passwords from it");
  // The mask 077 covers the group and other permission bits. For example, mode 0640 has group read
  // set and is refused, while 0600 passes.
  if ((st.st_mode & 077) != 0)
    throw EPayrunError("Credentials file " + path +
                       " can be read or written by others than its owner; refusing to use it (chmod 600 " + path + ")");
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) throw platform::rtl::EOSError("Cannot read credentials file " + path, errno);
  FileValues values{&FDb, &FTable, &FAdmin};
  int line = ini_parse_file(f, OnEntry, &values);
  std::fclose(f);
  // A non-zero result means parsing failed. Values read before the bad line stay in the members,
  // but the call still throws.
  if (line != 0) throw EPayrunError("Credentials file " + path + ", line " + std::to_string(line) + ": malformed line");
}

std::string TCrypto::Lookup(const char* envName, const char* key) const {
  const char* env = std::getenv(envName);
  // An environment variable set to an empty string counts as unset and falls through to the file.
  if (env != nullptr && *env != '\0') return env;
  LoadFile();
  std::string k = key;
  // Any key other than "db" or "table" returns the admin value.
  return k == "db" ? FDb : k == "table" ? FTable : FAdmin;
}

std::string TCrypto::TablePassword() const { return Lookup("PAYRUN_TABLE_PASSWORD", "table"); }

std::string TCrypto::AdminPassword() const {
  // Structure versions below 20190000 have no separate admin password, so they get the table
  // password through its own environment variable and file key.
  if (FStructureVersion < platform::rtl::Currency::FromInt(20190000)) return TablePassword();
  return Lookup("PAYRUN_ADMIN_PASSWORD", "admin");
}

std::string TCrypto::ConnectionPassword() const { return Lookup("PAYRUN_DB_PASSWORD", "db"); }

}  // namespace payrun::host
