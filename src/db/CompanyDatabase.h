#pragma once

#include <string>

#include "platform/db/Connection.h"

namespace payrun::db {

// What creating or updating a company database did.
struct TCompanyDatabaseResult {
  std::string DatabaseFile;
  bool Created = false;  // a new database file
  int TableCount = 0;    // tables of the company table list
  int TablesCreated = 0;
  int ColumnsAdded = 0;
  int IndexesAdded = 0;

  // "Created company database /x/company.db with 120 tables",
  // "Updated company database /x/company.db: added 1 table, 2 columns, 1 index",
  // "Company database /x/company.db is up to date (120 tables)".
  std::string Summary() const;
};

// Creates a company database holding every table of CompanyTables() with
// its indexes, or brings an existing one up to date: missing tables,
// columns and indexes are added, every row is kept. All in one transaction:
// on an error nothing is changed (and a database file created by the call is
// removed again).
//
// The path is a connect path (see TConnection): a database file, or a
// folder whose database is "company.db". A path that does not exist is a
// file unless it ends with "/". An empty path or an in-memory address is
// refused; an existing file is changed only when it is a company database
// (or empty). A folder that may not be written is named as such. Two calls
// on the same file at once run one after the other: one creates, the other
// finds the database up to date.
TCompanyDatabaseResult CreateCompanyDatabase(const std::string& path);

// The same on an open connection (inside one transaction of its own).
TCompanyDatabaseResult UpdateCompanyDatabase(platform::db::TConnection& connection);

}  // namespace payrun::db
