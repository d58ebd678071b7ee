#include "engine/core/TransactionScope.h"

namespace payrun::engine {

namespace db = platform::db;

TTransactionScope::TTransactionScope(db::TConnection& connection, std::vector<db::TDataSet*> dataSets)
    : FConnection(connection), FDataSets(std::move(dataSets)) {
  FConnection.BeginTransaction();
  FActive = true;
}

TTransactionScope::~TTransactionScope() {
  if (!FActive) return;
  try {
    Rollback();
  } catch (...) {
    // A rollback that fails leaves the transaction to the connection,
    // which abandons it when it closes; a destructor must not throw.
  }
}

void TTransactionScope::CancelEdits() {
  for (db::TDataSet* dataSet : FDataSets)
    if (dataSet->State() == db::TDataSetState::Edit || dataSet->State() == db::TDataSetState::Insert)
      dataSet->Cancel();
}

void TTransactionScope::Commit() {
  // A row still being edited at the end of an employee is a fault of the
  // calculation; it is not committed half-written.
  CancelEdits();
  FConnection.Commit();
  FActive = false;
}

void TTransactionScope::Rollback() {
  if (!FActive) return;
  FActive = false;
  CancelEdits();
  // A commit that failed may have ended the transaction already.
  if (FConnection.InTransaction()) FConnection.Rollback();
}

}  // namespace payrun::engine
