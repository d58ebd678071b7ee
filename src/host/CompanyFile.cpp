/*
 * Validates a connect path before any connection opens it. The path text is checked first, then
 * the named file's existence and type, its leading header bytes, its readability and finally
 * whether its schema has PAYPARA. Every refusal is an EDatabaseError whose message names the path
 * or file.
 */
#include "host/CompanyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::host {

namespace rtl = platform::rtl;
using rtl::EDatabaseError;

namespace {

constexpr char DatabaseHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

}  // namespace

void CheckConnectPath(const std::string& connectPath) {
  if (rtl::IsBlank(connectPath))
    throw EDatabaseError("No company database given: the connect path is empty");
  // Only the first five characters are compared, and without regard to case, so "FILE:x" is
  // refused as well as "file:x".
  if (connectPath == ":memory:" || rtl::SameText(connectPath.substr(0, 5), "file:"))
    throw EDatabaseError("Not a company database path: " + connectPath +
                         " (an in-memory or URI address; give a database file or a folder)");
}

std::string CompanyDatabaseFile(const std::string& connectPath) {
  return platform::db::TConnection::DatabaseFileFor(connectPath);
}

bool HasDatabaseHeader(const std::string& file) {
  // O_NONBLOCK keeps open from waiting when the path names a pipe. The fstat check then rejects
  // anything that is not a regular file before any read.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  char header[sizeof DatabaseHeader] = {};
  // A file shorter than the header makes read return fewer bytes, so it fails the size test before
  // the bytes are compared.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
            std::memcmp(header, DatabaseHeader, sizeof header) == 0;
  close(fd);
  return ok;
}

void CheckCompanyDatabaseFile(const std::string& connectPath) {
  CheckConnectPath(connectPath);
  std::string file = CompanyDatabaseFile(connectPath);
  struct stat st {};
  // ENOENT or ENOTDIR means the path or one of its parents is missing. Any other errno, such as a
  // permission denial, is reported with its system text.
  if (stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw EDatabaseError("Company database not found: " + connectPath);
    throw EDatabaseError("Cannot open company database " + file + ": " + std::strerror(errno));
  }
  // A device, a pipe or a folder is never opened as a database: opening it
  // would leave a journal file beside it.
  if (!S_ISREG(st.st_mode) || !HasDatabaseHeader(file)) {
    // A regular file that failed the header test may simply be unreadable. The access call tells
    // that case apart, so the message gives the permission error instead of calling the file no
    // database.
    if (S_ISREG(st.st_mode) && access(file.c_str(), R_OK) != 0)
      throw EDatabaseError("Cannot open company database " + file + ": " + std::strerror(errno));
    throw EDatabaseError("Not a company database: " + file + " is not a database file");
  }
  std::string error;
  // A non-empty error means the schema could not be read at all. An empty one means it was read
  // and has no PAYPARA table.
  if (!platform::db::DatabaseFileHasTable(file, "PAYPARA", error)) {
    if (!error.empty()) throw EDatabaseError("Cannot open company database " + file + ": " + error);
    throw EDatabaseError("Not a company database: " + connectPath + " has no table PAYPARA");
  }
}

}  // namespace payrun::host
