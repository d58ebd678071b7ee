#pragma once

#include <string>

#include "platform/rtl/Currency.h"

namespace payrun::host {

// The credential provider: hands the run context the passwords of the
// company connection, the administration connection and protected tables.
// Passwords come from the environment (PAYRUN_DB_PASSWORD,
// PAYRUN_TABLE_PASSWORD, PAYRUN_ADMIN_PASSWORD) or else from a credentials
// file that only its owner may read:
//
//   [credentials]
//   db = ...
//   table = ...
//   admin = ...
//
// None is ever written to a log or shown; errors name the file, never a
// value. A password that neither source gives is empty.
class TCrypto {
 public:
  // `credentialsFile` may be empty (environment only).
  explicit TCrypto(std::string credentialsFile);

  // Databases from structure version 20,190,000 on have their own
  // administration password; older ones share the table password.
  void SetStructureVersion(platform::rtl::Currency version) { FStructureVersion = version; }

  std::string TablePassword() const;
  std::string AdminPassword() const;
  std::string ConnectionPassword() const;

 private:
  std::string Lookup(const char* envName, const char* key) const;
  void LoadFile() const;

  std::string FCredentialsFile;
  platform::rtl::Currency FStructureVersion;
  mutable bool FLoaded = false;
  mutable std::string FDb, FTable, FAdmin;
};

}  // namespace payrun::host
