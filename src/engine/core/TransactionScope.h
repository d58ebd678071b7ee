#pragma once

#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

namespace payrun::engine {

// One employee's changes as one transaction: begun on construction,
// committed by Commit, rolled back when the scope ends without a commit
// (an error, an exception, a cancelled run). Before a rollback every
// dataset still editing a row abandons it, so no pending edit of the
// failed employee is posted later into the next employee's transaction.
class TTransactionScope {
 public:
  TTransactionScope(platform::db::TConnection& connection, std::vector<platform::db::TDataSet*> dataSets);
  ~TTransactionScope();
  TTransactionScope(const TTransactionScope&) = delete;
  TTransactionScope& operator=(const TTransactionScope&) = delete;

  void Commit();
  // Abandons the pending edits and rolls back now.
  void Rollback();
  bool Active() const { return FActive; }

 private:
  void CancelEdits();

  platform::db::TConnection& FConnection;
  std::vector<platform::db::TDataSet*> FDataSets;
  bool FActive = false;
};

}  // namespace payrun::engine
