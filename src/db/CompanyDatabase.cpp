#include "db/CompanyDatabase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "db/Tables.h"
#include "host/CompanyFile.h"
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
    if (connection.InTransaction()) connection.Rollback();  // a failed commit may have ended it
    throw;
  }
  return result;
}

namespace {

// The open database file of one init, locked against other inits of the
// same file until it is closed (the lock is the file's own advisory lock,
// apart from the engine's record locks). Closed only after the
// connection: closing another descriptor of the file while the engine has
// it open would drop the engine's locks.
class TInitLock {
 public:
  explicit TInitLock(int fd) : FFd(fd) {}
  ~TInitLock() {
    if (FFd >= 0) close(FFd);
  }
  TInitLock(const TInitLock&) = delete;
  TInitLock& operator=(const TInitLock&) = delete;
  int Fd() const { return FFd; }

 private:
  int FFd;
};

std::string FolderOf(const std::filesystem::path& file) {
  std::string folder = file.parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

TCompanyDatabaseResult CreateCompanyDatabase(const std::string& path) {
  namespace fs = std::filesystem;
  using platform::rtl::EDatabaseError;
  host::CheckConnectPath(path);
  std::error_code ec;
  bool folderForm = fs::is_directory(path, ec) || path.back() == '/';
  fs::path file = folderForm ? fs::path(path) / platform::db::TConnection::FolderDatabaseName : fs::path(path);
  fs::path parent = file.parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) throw EDatabaseError("Cannot create folder " + parent.string() + ": " + ec.message());
  }
  // Whoever makes the file creates the database; another init of the same
  // file waits for it and then finds the database there.
  bool created = true;
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = open(file.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) throw EDatabaseError("Company database not found: " + file.string());
    if (fd < 0 && errno == EISDIR) throw EDatabaseError("Not a company database: " + file.string() + " is a folder");
    if (fd < 0)
      throw EDatabaseError("Cannot open company database " + file.string() + " for writing: " + std::strerror(errno));
  } else if (fd < 0) {
    int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS)
      throw EDatabaseError("Cannot write in folder " + FolderOf(file) + ": " + std::strerror(error));
    throw EDatabaseError("Cannot create company database " + file.string() + ": " + std::strerror(error));
  }
  TInitLock lock(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0)
    throw EDatabaseError("Cannot open company database " + file.string() + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw EDatabaseError("Not a company database: " + file.string() + " is not a database file");
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR)
      throw EDatabaseError("Cannot lock company database " + file.string() + ": " + std::strerror(errno));
  // Another init may have made the database between the open and the lock.
  if (fstat(fd, &st) != 0)
    throw EDatabaseError("Cannot open company database " + file.string() + ": " + std::strerror(errno));
  if (st.st_size > 0) {
    created = false;
    // What is there is changed only when it is a company database.
    host::CheckCompanyDatabaseFile(file.string());
  }
  platform::db::TConnection connection;
  try {
    connection.Connect(folderForm ? path : file.string());
    TCompanyDatabaseResult result = UpdateCompanyDatabase(connection);
    result.Created = created;
    connection.Disconnect();
    return result;
  } catch (...) {
    connection.Disconnect();
    if (created)
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + suffix, ec);
    throw;
  }
}

}  // namespace payrun::db
