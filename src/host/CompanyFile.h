#pragma once

#include <string>

namespace payrun::host {

// Checks made on a connect path before any connection is opened on it, so
// that a path that is no company database is refused without a change to
// whatever it names.

// A connect path must name a real file or folder: an empty or blank path
// (an unset shell variable), ":memory:" and "file:" addresses (which the
// database engine would take for an in-memory or URI database) raise
// EDatabaseError saying so.
void CheckConnectPath(const std::string& connectPath);

// The database file a connect path names: the path itself, or
// "company.db" in it when it is a folder.
std::string CompanyDatabaseFile(const std::string& connectPath);

// Whether the file starts as every database file of the embedded engine
// does (its 16-byte header text). Reads the file only.
bool HasDatabaseHeader(const std::string& file);

// The connect path names an existing company database: a regular file with
// the database header whose schema holds the table PAYPARA. The file is
// opened for reading only; nothing in it or beside it is changed. Raises
// EDatabaseError:
//   "Company database not found: <path>",
//   "Not a company database: <file> is not a database file",
//   "Not a company database: <path> has no table PAYPARA".
void CheckCompanyDatabaseFile(const std::string& connectPath);

}  // namespace payrun::host
