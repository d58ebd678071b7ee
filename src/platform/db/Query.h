#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Driver.h"
#include "platform/db/Param.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlLines.h"

namespace payrun::platform::db {

class TRowWriter;

// An SQL query in the system's dialect (see SqlDialect.h) with named
// parameters. Open runs it and keeps the whole result; the statement is
// compiled once and kept until the SQL text changes, so a query reopened
// with new parameter values compiles nothing.
//
// The result can be given an index (SetIndexFieldNames): it is then ordered
// by those fields (exactly, null first, ties in result order) and FindKey,
// FindNearest, SetRange and a master link work on it as on a table.
//
// A select of one table (no join, grouping, DISTINCT, union or aggregate)
// is live: Edit/Append/Post/Delete write its rows back to the table by row
// identifier; computed columns cannot be changed. Any other result is
// read-only. A posted row that no longer belongs to the view (filter,
// range, master) stays current until the next move, which goes on from the
// place it had, so a loop that edits every row visits each once.
class TQuery : public TDataSet {
 public:
  explicit TQuery(TConnection* connection = nullptr);
  ~TQuery() override;

  TSqlLines& SQL() { return FSql; }
  const TSqlLines& SQL() const { return FSql; }

  // Parameters of the SQL text, in order of first appearance; names match
  // without regard to letter case. ParamByName raises EDatabaseError naming
  // the query when there is no such parameter.
  const std::vector<std::unique_ptr<TParam>>& Params();
  TParam& ParamByName(std::string_view name);
  TParam* FindParam(std::string_view name);

  // Compiles the statement now (Open and ExecSQL do it when needed).
  void Prepare();
  void Unprepare();
  bool Prepared() const { return FStmt != nullptr; }
  // Runs a statement that returns no rows; the number of rows changed.
  std::int64_t ExecSQL();
  // The result rows can be written back.
  bool Live() const { return Active() && FWriter != nullptr; }

  std::string DisplayName() const override;
  void Disconnecting() override;

 protected:
  void DoOpen() override;
  void DoClose() override;
  void DoViewChanged() override;
  bool DoFirst() override;
  bool DoLast() override;
  bool DoNext() override;
  bool DoPrior() override;
  bool DoSeek(const std::vector<TCell>& key, bool keyOnly) override;
  bool DoLocate(const std::vector<int>& fields, const std::vector<TCell>& values) override;
  std::int64_t DoCount() override;
  const TCell& DoCell(int field) override;
  std::int64_t DoSaveRow() override;
  bool DoRestoreRow(std::int64_t mark) override;
  void DoPost(bool inserting, std::vector<TCell>& cells, const std::vector<bool>& modified) override;
  bool DoDelete() override;
  bool DoRefresh() override;
  bool DoReread() override;
  bool DoRolledBack() override;
  bool DoCanModify() const override { return FWriter != nullptr; }
  bool DoFieldWritable(int field) const override;

 private:
  struct TRow {
    std::int64_t RowId = 0;
    std::vector<TCell> Cells;
    bool Deleted = false;
  };

  // What the rows held were read at: the parameter values, and the
  // connection's change serial and the write counts of the tables the
  // statement reads. Not valid when the rows were read outside a
  // transaction, by a statement whose reads are not known, or have been
  // changed since.
  struct TReadStamp {
    bool Valid = false;
    std::vector<TCell> Params;
    std::uint64_t Changes = 0;
    std::vector<std::uint64_t> Writes;
  };

  void SqlChanged();
  // Drops the rows kept from the last opening.
  void ForgetKeptRows();
  bool StampCurrent(const TReadStamp& stamp) const;
  // "query \"SELECT ...\"" with the text cut to length characters.
  std::string TextName(size_t length) const;
  void ParseParams();
  // The parameter values as the statement is given them.
  std::vector<TCell> ParamCells();
  void BindParams(const std::vector<TCell>& cells);
  void Execute();
  void Execute(std::vector<TCell> params);
  void SortRows();
  void BuildView();
  int CompareOrder(const TRow& row, const std::vector<TCell>& key, size_t count) const;
  // Makes row current: at its place in the view, or, when it is not in the
  // view, between the view rows around its place (at, when given: the
  // position in the view of the first row after it).
  void PlaceRow(std::uint32_t row, std::ptrdiff_t at = -1);
  // Result order: the index fields, then the order of the result.
  bool RowBefore(std::uint32_t a, std::uint32_t b) const;
  bool InView(std::uint32_t row) const;
  void InsertSorted(std::uint32_t row);
  // A result row in the live table's field order, and which fields it has.
  void TableRow(const TRow& row, std::vector<TCell>& cells, std::vector<bool>& known) const;

  TSqlLines FSql;
  std::vector<std::unique_ptr<TParam>> FParams;
  bool FParamsStale = true;
  TTranslatedSql FTranslated;
  std::unique_ptr<IStatement> FStmt;
  // Result fields as the compiled statement describes them; a column with
  // no declared type (an expression) takes its type from its first value.
  std::vector<TFieldDef> FColumnDefs;
  std::vector<bool> FColumnTyped;

  std::vector<TRow> FRows;
  TReadStamp FRowsStamp;
  // The write counts of the tables the statement reads (the connection's
  // counters); none when what it reads is not known.
  std::optional<std::vector<const std::uint64_t*>> FReadCounts;
  // The rows of the last opening, kept when it closed: opened again with
  // the same parameter values while its stamp holds (the transaction lasts
  // and nothing it reads has been written), the query gives them back
  // instead of running the statement again.
  std::vector<TRow> FKeptRows;
  TReadStamp FKeptStamp;
  std::vector<std::uint32_t> FSorted;  // live rows in index order
  std::vector<int> FSortedBy;
  bool FSortValid = false;
  std::vector<std::uint32_t> FView;
  size_t FPos = 0;
  // The current row is not in the view (a post took it out): FPos is the
  // position of the view row after it, where the next move goes on.
  bool FOutside = false;
  std::int64_t FCurrentRow = -1;  // row of FRows under the cursor

  std::shared_ptr<const TTableDescription> FLiveTable;
  std::vector<int> FLiveColumn;  // table field of each result field, or -1
  std::unique_ptr<TRowWriter> FWriter;
};

}  // namespace payrun::platform::db
