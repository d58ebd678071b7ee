/*
 * Opens the file read-only, looks up the table by name in sqlite_master through a bound parameter,
 * and closes the connection on each path; any failure leaves found false and fills error.
 */
#include "platform/db/DatabaseFile.h"

#include <sqlite3.h>

namespace payrun::platform::db {

bool DatabaseFileHasTable(const std::string& file, const std::string& table, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  bool found = false;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
                            &stmt, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_STATIC);
      rc = sqlite3_step(stmt);
      found = rc == SQLITE_ROW;
      // A row means the table exists; DONE means it does not, which is an answer and not an error,
      // so only other codes reach the error text.
      if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
  } else {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  }
  sqlite3_close_v2(db);
  return found;
}

}  // namespace payrun::platform::db
