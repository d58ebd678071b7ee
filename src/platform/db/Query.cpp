/*
 * Runs SQL text through the connection's driver and holds every result row in memory, serving
 * navigation, seeking, locating and editing from that copy. Prepare compiles the text once, trying
 * first with a row id column injected, and maps each result column to a field of one live table;
 * only mapped columns can be written back, through a TRowWriter. Execute reads all rows and,
 * inside a transaction, stamps them with the write counters of the tables read. Close keeps the
 * rows while that stamp holds, and the next open with equal parameters reuses them without running
 * the statement. The view is a list of row indices sorted by the order fields and narrowed by
 * fixed values, range and filter; FPos, FCurrentRow and FOutside track where the cursor is in it.
 */
#include "platform/db/Query.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/RowWriter.h"
#include "platform/db/Storage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {

using rtl::SameText;

TQuery::TQuery(TConnection* connection) : TDataSet(connection) {
  // Each change of the text closes the query, drops the compiled statement and kept rows, and only
  // marks the parameters stale, so they are reparsed on next use.
  FSql.SetOnChange([this] { SqlChanged(); });
}

TQuery::~TQuery() {
  Close();
  FStmt.reset();
}

std::string TQuery::DisplayName() const {
  if (FLiveTable) return "query on table " + FLiveTable->Name;
  return TextName(80);
}

// Every byte up to and including a blank collapses with its neighbours into one blank. For example
// "SELECT *\n\n  FROM T" becomes "SELECT * FROM T". Longer text is cut to length-3 bytes plus
// "...", which gives exactly length bytes, so length must be at least 3.
std::string TQuery::TextName(size_t length) const {
  std::string text;
  for (char c : FSql.Text()) {
    if (static_cast<unsigned char>(c) <= ' ') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  text = rtl::Trim(text);
  if (text.size() > length) text = text.substr(0, length - 3) + "...";
  return "query \"" + text + "\"";
}

// ---- text and parameters

namespace {

// An error in the text says on which line of it the engine stopped; the
// translation keeps the lines of the text as they are.
EDriverError WithLine(const EDriverError& e, const std::string& translated) {
  if (e.Offset() < 0 || static_cast<size_t>(e.Offset()) > translated.size()) return e;
  auto end = translated.begin() + e.Offset();
  long line = 1 + std::count(translated.begin(), end, '\n');
  return EDriverError(e.Fault(), e.Message() + " (line " + std::to_string(line) + " of the SQL text)", e.Offset());
}

}  // namespace

void TQuery::SqlChanged() {
  Close();
  FStmt.reset();
  FReadCounts.reset();
  ForgetKeptRows();
  FParamsStale = true;
}

void TQuery::ForgetKeptRows() {
  FKeptRows.clear();
  FKeptStamp = TReadStamp();
}

// Rows count as current only inside a transaction, with the connection's change serial unchanged,
// and with each read table's write counter equal to the one recorded. Writes[i] lines up with
// FReadCounts[i] because Execute filled it in that order.
bool TQuery::StampCurrent(const TReadStamp& stamp) const {
  if (!stamp.Valid || !FReadCounts || !Connection() || !Connection()->InTransaction() ||
      stamp.Changes != Connection()->ChangeSerial())
    return false;
  for (size_t i = 0; i < FReadCounts->size(); ++i)
    if (*(*FReadCounts)[i] != stamp.Writes[i]) return false;
  return true;
}

void TQuery::ParseParams() {
  // The translation here uses "?" markers and no row id, and serves only to list the parameter
  // names.
  std::vector<std::string> names = TranslateSql(
                                       FSql.Text(), [](int) { return std::string("?"); }, false, "rowid")
                                       .ParamNames;
  std::vector<std::unique_ptr<TParam>> params;
  for (const std::string& name : names) {
    // Names match without regard to case. Moving an old parameter out leaves a null in FParams,
    // which the search skips. A name listed twice therefore gets a fresh second parameter, and
    // FindParam always returns the first.
    auto old = std::find_if(FParams.begin(), FParams.end(),
                            [&](const std::unique_ptr<TParam>& p) { return p && SameText(p->Name(), name); });
    if (old != FParams.end())
      params.push_back(std::move(*old));  // a value set before survives the new text
    else
      params.push_back(std::make_unique<TParam>(name));
  }
  FParams = std::move(params);
  FParamsStale = false;
}

const std::vector<std::unique_ptr<TParam>>& TQuery::Params() {
  if (FParamsStale) ParseParams();
  return FParams;
}

TParam* TQuery::FindParam(std::string_view name) {
  for (const auto& p : Params())
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam& TQuery::ParamByName(std::string_view name) {
  TParam* p = FindParam(name);
  if (!p) Raise("Parameter " + std::string(name) + " not found in " + DisplayName());
  return *p;
}

void TQuery::Prepare() {
  // A compiled statement stays until the text changes or Unprepare runs, so every call after the
  // first returns here.
  if (FStmt) return;
  TConnection& c = RequireConnection();
  IDriver& d = c.Driver();
  if (FParamsStale) ParseParams();
  std::string text = FSql.Text();
  auto marker = [&d](int n) { return d.ParameterMarker(n); };
  TSqlContext context = c.SqlContext();
  // The true flag asks for a row id column so that rows of a single table can be written back.
  FTranslated = TranslateSql(text, marker, true, d.RowIdName(), &context);
  try {
    FStmt = d.Prepare(FTranslated.Sql);
  } catch (const EDriverError& e) {
    // When no row id was injected, a failure is already a fault in the text itself, and it is
    // reported with its line.
    if (!FTranslated.RowIdInjected) c.RaiseDriverError(WithLine(e, FTranslated.Sql), "Invalid SQL in " + DisplayName());
    // Not a table after all (a view, say): read-only then.
    FTranslated = TranslateSql(text, marker, false, d.RowIdName(), &context);
    try {
      FStmt = d.Prepare(FTranslated.Sql);
    } catch (const EDriverError& e2) {
      c.RaiseDriverError(WithLine(e2, FTranslated.Sql), "Invalid SQL in " + DisplayName());
    }
  }

  FReadCounts.reset();
  ForgetKeptRows();
  // Counters are taken only for read-only statements whose driver reports the tables they read.
  // Without them, no stamp is ever valid and no rows are kept.
  if (const std::vector<std::string>* reads = FStmt->ReadTables(); reads && FStmt->ReadOnly()) {
    FReadCounts.emplace();
    for (const std::string& table : *reads) FReadCounts->push_back(&c.TableWrites(table));
  }

  // Describe the result columns once per compiled statement.
  int offset = FTranslated.RowIdInjected ? 1 : 0;
  int n = FStmt->ColumnCount();
  FColumnDefs.clear();
  FColumnTyped.clear();
  FLiveColumn.assign(std::max(0, n - offset), -1);
  FLiveTable.reset();
  std::shared_ptr<const TTableDescription> live;
  if (!FTranslated.LiveTable.empty()) live = c.Table(FTranslated.LiveTable);
  bool anyLive = false;
  for (int i = offset; i < n; ++i) {
    std::string name = FStmt->ColumnName(i);
    TFieldDef def;
    bool typed = false;
    // A column takes the live field's definition only when it comes from that table and its origin
    // name matches a field. Otherwise it takes the driver's reading of the declared type. With
    // neither, it stays untyped until DoOpen sees data.
    if (live && SameText(FStmt->ColumnTableName(i), live->Name)) {
      std::string origin = FStmt->ColumnOriginName(i);
      for (size_t f = 0; f < live->Def.Fields.size(); ++f) {
        if (!SameText(live->Def.Fields[f].Name, origin)) continue;
        def = live->Def.Fields[f];
        FLiveColumn[i - offset] = static_cast<int>(f);
        typed = anyLive = true;
        break;
      }
    }
    if (!typed) {
      std::string declared = FStmt->ColumnDeclaredType(i);
      if (!declared.empty()) {
        def = d.FieldFromDeclaredType(name, declared);
        typed = true;
      }
    }
    // The definition keeps the result column's name, so an alias replaces the table field's name.
    def.Name = name;
    FColumnDefs.push_back(def);
    FColumnTyped.push_back(typed);
  }
  // FLiveTable is set only when at least one column maps to it. Without a mapped column, DoOpen
  // drops the writer and the query is read-only.
  if (anyLive) FLiveTable = live;
}

void TQuery::Disconnecting() { Unprepare(); }

void TQuery::Unprepare() {
  Close();
  FStmt.reset();
  FWriter.reset();
  FReadCounts.reset();
  ForgetKeptRows();
}

std::vector<TCell> TQuery::ParamCells() {
  std::vector<TCell> cells;
  cells.reserve(FTranslated.ParamNames.size());
  const std::string& dateFormat = RequireConnection().DateFormat();
  for (size_t k = 0; k < FTranslated.ParamNames.size(); ++k) {
    TParam* p = FindParam(FTranslated.ParamNames[k]);
    const std::optional<TFieldDef>& field = FTranslated.ParamFields[k];
    // One cell per marker, in translated order. A name with no parameter binds as NULL, and a
    // known compared field is passed along with the connection's date format.
    cells.push_back(ParameterCell(p ? p->Value() : rtl::Variant(), field ? &*field : nullptr, dateFormat));
  }
  return cells;
}

void TQuery::BindParams(const std::vector<TCell>& cells) {
  FStmt->Reset();
  // Driver parameter positions count from 1.
  for (size_t k = 0; k < cells.size(); ++k) BindCell(*FStmt, static_cast<int>(k) + 1, cells[k]);
}

std::int64_t TQuery::ExecSQL() {
  TConnection& c = RequireConnection();
  Prepare();
  BindParams(ParamCells());
  c.BeforeWrite();
  try {
    // Result rows are stepped through and discarded.
    while (FStmt->Step()) {
    }
  } catch (const EDriverError& e) {
    FStmt->Reset();
    // Writes are recorded even on failure, before the error is raised.
    c.StatementWrote(*FStmt);  // rows it wrote before it failed may stay
    c.RaiseDriverError(e, "Cannot run " + TextName(400));
  }
  FStmt->Reset();
  // Read-only statements report 0 changes rather than the driver's last count.
  std::int64_t changes = FStmt->ReadOnly() ? 0 : c.Driver().Changes();
  c.StatementWrote(*FStmt);
  c.ForgetTables();
  return changes;
}

void TQuery::Execute() {
  RequireConnection();
  Prepare();
  Execute(ParamCells());
}

void TQuery::Execute(std::vector<TCell> params) {
  TConnection& c = RequireConnection();
  BindParams(params);
  // The stamp is cleared first, so a read that fails leaves no valid stamp behind.
  FRowsStamp = TReadStamp();
  // A statement that writes notifies the connection before any row is stepped.
  if (!FStmt->ReadOnly()) {
    c.BeforeWrite();
    c.StatementWrote(*FStmt);
  }
  FRows.clear();
  const int offset = FTranslated.RowIdInjected ? 1 : 0;
  const int n = FStmt->ColumnCount();
  try {
    while (FStmt->Step()) {
      TRow& r = FRows.emplace_back();
      if (offset) r.RowId = FStmt->ColumnInteger(0);
      r.Cells.resize(n - offset);
      for (int i = offset; i < n; ++i) LoadCell(*FStmt, i, r.Cells[i - offset]);
    }
  } catch (const EDriverError& e) {
    FStmt->Reset();
    FRows.clear();
    c.RaiseDriverError(e, "Cannot open " + TextName(400));
  }
  FStmt->Reset();
  FSortValid = false;
  // The parameters move into the stamp so that DoOpen can compare them later. The counters are
  // captured after every row has been read.
  if (FReadCounts && c.InTransaction()) {
    FRowsStamp.Valid = true;
    FRowsStamp.Params = std::move(params);
    FRowsStamp.Changes = c.ChangeSerial();
    for (const std::uint64_t* count : *FReadCounts) FRowsStamp.Writes.push_back(*count);
  }
}

// ---- open and close

void TQuery::DoOpen() {
  RequireConnection();
  Prepare();
  std::vector<TCell> params = ParamCells();
  // The four-argument std::equal also requires the same number of parameters.
  if (StampCurrent(FKeptStamp) &&
      std::equal(params.begin(), params.end(), FKeptStamp.Params.begin(), FKeptStamp.Params.end(), SameCell)) {
    // Nothing the statement reads has changed since these rows were read.
    FRows = std::move(FKeptRows);
    FRowsStamp = std::move(FKeptStamp);
    ForgetKeptRows();
    FSortValid = false;
  } else {
    ForgetKeptRows();
    Execute(std::move(params));
  }
  FFieldDefs = FColumnDefs;
  for (size_t i = 0; i < FFieldDefs.size(); ++i) {
    // An untyped column is typed from its first non-null cell, for example Integer gives Int32 and
    // Real gives Double. A column of only NULLs, or an empty result, stays String with size 0.
    if (FColumnTyped[i]) continue;
    TFieldDef& def = FFieldDefs[i];
    def.Type = TFieldType::String;
    def.Size = 0;
    for (const TRow& r : FRows) {
      const TCell& cell = r.Cells[i];
      if (cell.IsNull()) continue;
      def.Type = cell.Kind == TStorageClass::Integer ? TFieldType::Int32
                 : cell.Kind == TStorageClass::Real  ? TFieldType::Double
                 : cell.Kind == TStorageClass::Blob  ? TFieldType::Blob
                                                     : TFieldType::String;
      break;
    }
  }
  // The writer and its compiled statements serve every opening of the
  // same compiled query: a query opened once per employee writes with
  // what it compiled for the first.
  if (!FLiveTable)
    FWriter.reset();
  else if (!FWriter || FWriter->Table() != FLiveTable.get())
    FWriter = std::make_unique<TRowWriter>(RequireConnection(), FLiveTable);
  // The view is left empty and the cursor on no row here.
  FView.clear();
  FPos = 0;
  FCurrentRow = -1;
}

void TQuery::DoClose() {
  // Rows whose stamp still holds are kept for the next open instead of being freed.
  if (StampCurrent(FRowsStamp)) {
    FKeptRows = std::move(FRows);
    FKeptStamp = std::move(FRowsStamp);
  } else {
    ForgetKeptRows();
  }
  FRowsStamp = TReadStamp();
  FRows.clear();
  FSorted.clear();
  FView.clear();
  FSortValid = false;
  FCurrentRow = -1;
}

bool TQuery::DoFieldWritable(int field) const {
  return FWriter && field < static_cast<int>(FLiveColumn.size()) && FLiveColumn[field] >= 0;
}

// ---- the view: sorted rows, narrowed

int TQuery::CompareOrder(const TRow& row, const std::vector<TCell>& key, size_t count) const {
  const std::vector<int>& order = OrderFields();
  for (size_t i = 0; i < count && i < order.size(); ++i) {
    int c = CompareCells(row.Cells[order[i]], key[i]);
    if (c != 0) return c;
  }
  return 0;
}

bool TQuery::RowBefore(std::uint32_t a, std::uint32_t b) const {
  for (int f : OrderFields()) {
    int c = CompareCells(FRows[a].Cells[f], FRows[b].Cells[f]);
    if (c != 0) return c < 0;
  }
  // Equal keys fall back to the row index, so the order is total. That lets lower_bound find the
  // exact index of a given row in FSorted and FView.
  return a < b;
}

// Deleted rows are left out. FSortedBy records the order used, so that BuildView and DoPost can
// tell when the sort is stale. With no order fields, rows stay in read order.
void TQuery::SortRows() {
  FSorted.clear();
  for (std::uint32_t i = 0; i < FRows.size(); ++i)
    if (!FRows[i].Deleted) FSorted.push_back(i);
  if (!OrderFields().empty())
    std::sort(FSorted.begin(), FSorted.end(), [this](std::uint32_t a, std::uint32_t b) { return RowBefore(a, b); });
  FSortedBy = OrderFields();
  FSortValid = true;
}

void TQuery::InsertSorted(std::uint32_t row) {
  auto at = std::lower_bound(FSorted.begin(), FSorted.end(), row,
                             [this](std::uint32_t a, std::uint32_t b) { return RowBefore(a, b); });
  FSorted.insert(at, row);
}

// Applies BuildView's fixed-value, range and filter tests to one row.
bool TQuery::InView(std::uint32_t row) const {
  if (ViewEmpty()) return false;
  const TRow& r = FRows[row];
  const std::vector<TCell>& fixed = FixedValues();
  if (CompareOrder(r, fixed, fixed.size()) != 0) return false;
  if (HasRange()) {
    if (CompareOrder(r, RangeFrom(), RangeFrom().size()) < 0) return false;
    if (CompareOrder(r, RangeTo(), RangeTo().size()) > 0) return false;
  }
  const TFilterExpression* filter = ActiveFilter();
  return !filter || filter->Evaluate([&r](int f) -> const TCell& { return r.Cells[f]; });
}

void TQuery::BuildView() {
  FView.clear();
  if (!FSortValid || FSortedBy != OrderFields()) SortRows();
  if (ViewEmpty()) return;
  const std::vector<TCell>& fixed = FixedValues();
  auto lo = FSorted.begin(), hi = FSorted.end();
  // Rows sharing the fixed values as a prefix of the sort key form one contiguous block, found by
  // two binary searches. The 0u is a dummy value that the comparators ignore.
  if (!fixed.empty()) {
    lo = std::lower_bound(FSorted.begin(), FSorted.end(), 0u,
                          [&](std::uint32_t r, unsigned) { return CompareOrder(FRows[r], fixed, fixed.size()) < 0; });
    hi = std::upper_bound(lo, FSorted.end(), 0u,
                          [&](unsigned, std::uint32_t r) { return CompareOrder(FRows[r], fixed, fixed.size()) > 0; });
  }
  const TFilterExpression* filter = ActiveFilter();
  for (auto it = lo; it != hi; ++it) {
    const TRow& r = FRows[*it];
    // Inside that block rows are still sorted by the order fields. A row before RangeFrom is
    // skipped, and the first row past RangeTo ends the scan.
    if (HasRange()) {
      if (CompareOrder(r, RangeFrom(), RangeFrom().size()) < 0) continue;
      if (CompareOrder(r, RangeTo(), RangeTo().size()) > 0) break;
    }
    if (filter && !filter->Evaluate([&r](int f) -> const TCell& { return r.Cells[f]; })) continue;
    FView.push_back(*it);
  }
}

// A row in the view gets its own position. Otherwise FOutside is set and FPos marks where the view
// goes on: the given at, clamped to the view size, or else where the row would sort.
void TQuery::PlaceRow(std::uint32_t row, std::ptrdiff_t at) {
  FCurrentRow = row;
  auto it = std::lower_bound(FView.begin(), FView.end(), row,
                             [this](std::uint32_t a, std::uint32_t b) { return RowBefore(a, b); });
  if (it != FView.end() && *it == row) {
    FPos = static_cast<size_t>(it - FView.begin());
    FOutside = false;
    return;
  }
  FPos = at >= 0 ? std::min(static_cast<size_t>(at), FView.size()) : static_cast<size_t>(it - FView.begin());
  FOutside = true;
}

void TQuery::DoViewChanged() {
  std::int64_t current = FCurrentRow;
  BuildView();
  FOutside = false;
  FPos = 0;
  FCurrentRow = FView.empty() ? -1 : FView[0];
  // The current row stays current when it still exists, even if it has left the view.
  if (current >= 0 && static_cast<size_t>(current) < FRows.size() && !FRows[current].Deleted)
    PlaceRow(static_cast<std::uint32_t>(current));
}

bool TQuery::DoFirst() {
  FOutside = false;
  if (FView.empty()) return false;
  FPos = 0;
  FCurrentRow = FView[0];
  return true;
}

bool TQuery::DoLast() {
  FOutside = false;
  if (FView.empty()) return false;
  FPos = FView.size() - 1;
  FCurrentRow = FView[FPos];
  return true;
}

bool TQuery::DoNext() {
  // When outside, FPos already names the next row, so moving to it does not advance FPos.
  if (FOutside) {
    if (FPos >= FView.size()) return false;
    FOutside = false;
    FCurrentRow = FView[FPos];
    return true;
  }
  if (FPos + 1 >= FView.size()) return false;
  FCurrentRow = FView[++FPos];
  return true;
}

bool TQuery::DoPrior() {
  // When outside, FPos is the row after, so --FPos reaches the row before.
  if (FPos == 0 || FView.empty()) return false;
  FOutside = false;
  FCurrentRow = FView[--FPos];
  return true;
}

bool TQuery::DoSeek(const std::vector<TCell>& key, bool) {
  // Finds the first view row whose order-field prefix is not below the key, and returns false when
  // every row is below it.
  auto it = std::lower_bound(FView.begin(), FView.end(), 0u,
                             [&](std::uint32_t r, unsigned) { return CompareOrder(FRows[r], key, key.size()) < 0; });
  if (it == FView.end()) return false;
  FOutside = false;
  FPos = static_cast<size_t>(it - FView.begin());
  FCurrentRow = *it;
  return true;
}

bool TQuery::DoLocate(const std::vector<int>& fields, const std::vector<TCell>& values) {
  for (size_t pos = 0; pos < FView.size(); ++pos) {
    const TRow& r = FRows[FView[pos]];
    bool match = true;
    for (size_t i = 0; i < fields.size() && match; ++i) match = CompareCells(r.Cells[fields[i]], values[i]) == 0;
    if (!match) continue;
    FOutside = false;
    FPos = pos;
    FCurrentRow = FView[pos];
    // A match that Accept rejects lets the scan go on.
    if (Accept()) return true;
  }
  return false;
}

std::int64_t TQuery::DoCount() { return static_cast<std::int64_t>(FView.size()); }

// There is no bounds check, so a row must be current.
const TCell& TQuery::DoCell(int field) { return FRows[FCurrentRow].Cells[field]; }

// A mark is the row itself (with where the view goes on, when it is out of it).
std::int64_t TQuery::DoSaveRow() {
  if (FCurrentRow < 0) return -1;
  // The low 32 bits hold the row index. The high bits hold FPos+1 when outside and 0 otherwise:
  // row 7 outside at position 3 gives 7 | 4<<32.
  return FCurrentRow | (FOutside ? static_cast<std::int64_t>(FPos + 1) << 32 : 0);
}

bool TQuery::DoRestoreRow(std::int64_t mark) {
  if (mark < 0) return false;
  std::int64_t row = mark & 0xffffffff;
  if (static_cast<size_t>(row) >= FRows.size() || FRows[row].Deleted) return false;
  // A mark taken inside the view gives -1, so PlaceRow places the row by its sort order.
  std::ptrdiff_t at = (mark >> 32) - 1;
  PlaceRow(static_cast<std::uint32_t>(row), at);
  return true;
}

bool TQuery::DoRefresh() {
  // Row ids exist only when a row id was injected; without one, only the old position is restored,
  // clamped to the new view.
  std::int64_t rowId = FCurrentRow >= 0 ? FRows[FCurrentRow].RowId : 0;
  size_t pos = FPos;
  RequireConnection().EndReads();  // lets go of every open read, so that others' changes show
  Execute();
  FCurrentRow = -1;
  FOutside = false;
  BuildView();
  if (FView.empty()) return false;
  FPos = std::min(pos, FView.size() - 1);
  if (FTranslated.RowIdInjected)
    for (size_t i = 0; i < FView.size(); ++i)
      if (FRows[FView[i]].RowId == rowId) FPos = i;
  FCurrentRow = FView[FPos];
  return true;
}

// ---- writing back

void TQuery::TableRow(const TRow& row, std::vector<TCell>& cells, std::vector<bool>& known) const {
  const size_t width = FLiveTable->Def.Fields.size();
  cells.assign(width, TCell());
  known.assign(width, false);
  for (size_t i = 0; i < FLiveColumn.size(); ++i) {
    int col = FLiveColumn[i];
    if (col < 0) continue;
    cells[col] = row.Cells[i];
    known[col] = true;
  }
}

bool TQuery::DoReread() {
  if (!FWriter || FCurrentRow < 0) return true;
  // Rows changed by a reread must not be kept as unchanged at close.
  FRowsStamp = TReadStamp();
  TRow& r = FRows[FCurrentRow];
  std::vector<TCell> now, expect;
  std::vector<bool> known;
  // Returns false when the row is gone or the writer's identity check rejects it. Otherwise only
  // the mapped columns are refreshed.
  if (!FWriter->Read(r.RowId, now)) return false;
  TableRow(r, expect, known);
  if (!FWriter->SameIdentity(now, expect, &known)) return false;
  for (size_t i = 0; i < FLiveColumn.size(); ++i)
    if (FLiveColumn[i] >= 0) r.Cells[i] = now[FLiveColumn[i]];
  return true;
}

bool TQuery::DoRolledBack() {
  try {
    return DoRefresh();
  } catch (const rtl::EDatabaseError&) {
    FRows.clear();
    FSortValid = false;
    FCurrentRow = -1;
    BuildView();
    return false;
  }
}

void TQuery::DoPost(bool inserting, std::vector<TCell>& cells, const std::vector<bool>& modified) {
  if (!FWriter) Raise("Cannot modify a read-only dataset: " + DisplayName());
  FRowsStamp = TReadStamp();
  const size_t width = FLiveTable->Def.Fields.size();
  std::vector<TCell> row(width);
  std::vector<bool> written(width, false);
  for (size_t i = 0; i < FLiveColumn.size(); ++i) {
    int col = FLiveColumn[i];
    if (col < 0) continue;
    row[col] = cells[i];
    // A field is written when any result column mapped to it was modified.
    written[col] = written[col] || modified[i];
  }
  std::uint32_t index;
  // Where the view goes on when the posted row leaves it: after the rows
  // that were before it.
  std::ptrdiff_t resume = inserting ? -1 : static_cast<std::ptrdiff_t>(FPos);
  if (inserting) {
    std::int64_t rowId = FWriter->Insert(row, written);
    int autoInc = FWriter->RowIdField();
    for (size_t i = 0; i < FLiveColumn.size(); ++i)
      if (autoInc >= 0 && FLiveColumn[i] == autoInc && cells[i].IsNull()) cells[i].SetInteger(rowId);
    index = static_cast<std::uint32_t>(FRows.size());
    FRows.push_back(TRow{rowId, std::move(cells), false});
  } else {
    index = static_cast<std::uint32_t>(FCurrentRow);
    std::vector<TCell> expect;
    std::vector<bool> known;
    TableRow(FRows[index], expect, known);
    FWriter->Update(FRows[index].RowId, row, written, &expect, &known);
    bool sorted = FSortValid && FSortedBy == OrderFields();
    if (sorted) {
      auto at = std::lower_bound(FSorted.begin(), FSorted.end(), index,
                                 [this](std::uint32_t a, std::uint32_t b) { return RowBefore(a, b); });
      if (at != FSorted.end() && *at == index) FSorted.erase(at);
    }
    // A row outside the view has no entry in FView to remove.
    if (!FOutside) {
      auto at = std::lower_bound(FView.begin(), FView.end(), index,
                                 [this](std::uint32_t a, std::uint32_t b) { return RowBefore(a, b); });
      if (at != FView.end() && *at == index) FView.erase(at);
    }
    FRows[index].Cells = std::move(cells);
    // If the sort was already stale it stays stale, and BuildView re-sorts everything.
    if (!sorted) FSortValid = false;
  }
  if (FSortValid && FSortedBy == OrderFields()) {
    InsertSorted(index);
    // An insert skips this shortcut and rebuilds the whole view.
    if (!inserting) {
      // Only this row changed: the view keeps its other rows.
      if (InView(index))
        FView.insert(std::lower_bound(FView.begin(), FView.end(), index,
                                      [this](std::uint32_t a, std::uint32_t b) { return RowBefore(a, b); }),
                     index);
      PlaceRow(index, resume);
      return;
    }
  } else {
    FSortValid = false;
  }
  BuildView();
  PlaceRow(index, resume);
}

bool TQuery::DoDelete() {
  if (!FWriter) Raise("Cannot modify a read-only dataset: " + DisplayName());
  FRowsStamp = TReadStamp();
  std::uint32_t index = static_cast<std::uint32_t>(FCurrentRow);
  {
    std::vector<TCell> expect;
    std::vector<bool> known;
    TableRow(FRows[index], expect, known);
    FWriter->Delete(FRows[index].RowId, &expect, &known);
  }
  // The row is only flagged as deleted, so the indices in FRows, FSorted, FView and in saved marks
  // stay valid; DoRestoreRow refuses deleted rows.
  FRows[index].Deleted = true;
  FSorted.erase(std::remove(FSorted.begin(), FSorted.end(), index), FSorted.end());
  if (!FOutside) FView.erase(FView.begin() + static_cast<std::ptrdiff_t>(FPos));
  FOutside = false;
  // After the erase, FPos names the following row. When outside, it already did. It returns false
  // when no row follows.
  if (FPos >= FView.size()) return false;
  FCurrentRow = FView[FPos];
  return true;
}

}  // namespace payrun::platform::db
