#include "db/CompanyDatabase.h"

#include <filesystem>

#include "db/Tables.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::db {
namespace {

std::string Count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::string TCompanyDatabaseResult::Summary() const {
  if (Created) return "Created company database " + DatabaseFile + " with " + Count(TablesCreated, "table", "tables");
  if (TablesCreated == 0 && ColumnsAdded == 0 && IndexesAdded == 0)
    return "Company database " + DatabaseFile + " is up to date (" + Count(TableCount, "table", "tables") + ")";
  return "Updated company database " + DatabaseFile + ": added " + Count(TablesCreated, "table", "tables") + ", " +
         Count(ColumnsAdded, "column", "columns") + ", " + Count(IndexesAdded, "index", "indexes");
}

TCompanyDatabaseResult UpdateCompanyDatabase(platform::db::TConnection& connection) {
  TCompanyDatabaseResult result;
  result.DatabaseFile = connection.DatabaseFile();
  connection.BeginTransaction();
  try {
    for (const platform::db::TTableDef& def : CompanyTables()) {
      platform::db::TEnsureResult r = connection.EnsureTable(def);
      ++result.TableCount;
      if (r.Created) ++result.TablesCreated;
      result.ColumnsAdded += r.ColumnsAdded;
      if (!r.Created) result.IndexesAdded += r.IndexesAdded;
    }
    connection.Commit();
  } catch (...) {
    connection.Rollback();
    throw;
  }
  return result;
}

TCompanyDatabaseResult CreateCompanyDatabase(const std::string& path) {
  namespace fs = std::filesystem;
  platform::db::TConnection connection;
  std::error_code ec;
  std::string file = platform::db::TConnection::DatabaseFileFor(path);
  bool exists = fs::exists(file, ec) && !fs::is_directory(file, ec);
  if (exists)
    connection.Connect(path);
  else
    connection.Create(path);
  std::string created = connection.DatabaseFile();
  try {
    TCompanyDatabaseResult result = UpdateCompanyDatabase(connection);
    result.Created = !exists;
    return result;
  } catch (...) {
    connection.Disconnect();
    if (!exists)
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(created + suffix, ec);
    throw;
  }
}

}  // namespace payrun::db
