#pragma once

#include <string>

namespace payrun::front {

// One pay run at a time on a company database: the run holds an exclusive
// lock on the file "<database file>.payrun-lock" beside the database for
// as long as it lives. A second run waits up to `waitMilliseconds` for the
// first one to end and then refuses with a message naming the database.
// The lock goes with the process that holds it, so a run that is killed
// never blocks the next one.
class TRunLock {
 public:
  TRunLock(const std::string& databaseFile, int waitMilliseconds);
  ~TRunLock();
  TRunLock(const TRunLock&) = delete;
  TRunLock& operator=(const TRunLock&) = delete;

  static std::string LockFileFor(const std::string& databaseFile) { return databaseFile + ".payrun-lock"; }

 private:
  int FHandle = -1;
};

}  // namespace payrun::front
