/*
 * Implements the cursor behaviour shared by tables and queries on top of the engine's Do* hooks:
 * this base decides which rows form the view and where the cursor stands, while the engine reads,
 * seeks and writes rows. Index, range, filter and master changes go through ApplyView, which
 * resolves the order, converts range values to cells, recomputes the fixed leading key values and
 * notifies the engine through ViewChanged. Every move bumps FMoveSerial through Moved; a detail
 * compares that serial with the one it last saw and rebuilds its view lazily in SyncMaster, which
 * also carries out a First left pending. Edits live in FEditCells and FModified until Post hands
 * them to DoPost, and navigation and view changes post an open edit first through CheckBrowseMode.
 */
#include "platform/db/DataSet.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Storage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::db {
namespace {

// Returned by FieldCell when the view has no current row, so readers see a null value instead of
// an error.
const TCell NullCell{};

// Folds only ASCII a-z to upper case; every other byte, including non-ASCII ones, passes through
// unchanged. For example, 'e' becomes 'E' and '_' stays '_'.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Renders a value for error messages: null as NULL, strings quoted ('ab'), and anything else as
// its plain text (5).
std::string ValueText(const rtl::Variant& v) {
  if (v.IsNull()) return "NULL";
  if (v.Type() == rtl::TVarType::String) return "'" + v.AsString() + "'";
  return v.AsString();
}

}  // namespace

// Xor-then-multiply hash over the upper-cased bytes, so names that differ only in ASCII case hash
// alike, as TCaseInsensitiveEqual requires for the field index.
size_t TDataSet::TCaseInsensitiveHash::operator()(std::string_view s) const {
  size_t h = 1469598103934665603ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(Upper(c))) * 1099511628211ull;
  return h;
}

bool TDataSet::TCaseInsensitiveEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

TDataSet::TDataSet(TConnection* connection) { SetConnection(connection); }

// Clears each detail's master pointer first so that no detail keeps a dangling master, then leaves
// this dataset's own master and its connection.
TDataSet::~TDataSet() {
  for (TDataSet* d : FDetails) d->FMaster = nullptr;
  DetachMaster();
  if (FConnection) FConnection->DetachDataSet(this);
}

void TDataSet::SetConnection(TConnection* connection) {
  if (connection == FConnection) return;
  // Runs before the old connection is detached; its default closes the dataset while the old
  // engine state can still be released.
  Disconnecting();
  if (FConnection) FConnection->DetachDataSet(this);
  FConnection = connection;
  if (FConnection) FConnection->AttachDataSet(this);
}

TConnection& TDataSet::RequireConnection() const {
  // Every operation that needs the database goes through here, so a missing connection fails with
  // the dataset's name instead of a null dereference.
  if (!FConnection) Raise("No connection is assigned to " + DisplayName());
  return *FConnection;
}

const std::string& TDataSet::DateFormat() const {
  // Used when no connection is assigned.
  static const std::string standard = "dd/mm/yyyy";
  return FConnection ? FConnection->DateFormat() : standard;
}

void TDataSet::Raise(const std::string& message) const { throw rtl::EDatabaseError(message); }

void TDataSet::CheckActive() const {
  if (FState == TDataSetState::Inactive) Raise("Cannot perform this operation on a closed dataset: " + DisplayName());
}

void TDataSet::CheckBrowseMode() {
  // Posts an open edit or insert, so a move or a view change never discards it; if the post fails,
  // the error stops the operation before anything moves.
  if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) Post();
}

// ---- open and close

void TDataSet::Open() {
  if (Active()) return;
  TConnection& c = RequireConnection();
  if (!c.Connected()) Raise("Cannot open " + DisplayName() + ": the connection is not connected");
  // The engine fills FFieldDefs here; BuildFields depends on them.
  DoOpen();
  try {
    BuildFields();
    // Browse must be set before ApplyView: an OnFilterRecord handler run while the first row is
    // read reads fields through FieldCell, which raises on an inactive dataset.
    FState = TDataSetState::Browse;
    ApplyView(false);
  } catch (...) {
    // On any failure the engine is closed again, so the dataset is never left half open.
    FState = TDataSetState::Inactive;
    DoClose();
    throw;
  }
}

void TDataSet::Close() {
  if (!Active()) return;
  FEditCells.clear();
  FModified.clear();
  DoClose();
  FState = TDataSetState::Inactive;
  FFirstPending = false;
  FHasRow = false;
  FBof = FEof = true;
  // Bumping the move serial lets details notice the close; their RecomputeFixed then sees an
  // inactive master and empties their view.
  Moved();
}

void TDataSet::BuildFields() {
  // When the reopened result has the same field names and types in the same order, the existing
  // TField objects are kept and only their definitions refreshed, so pointers to them stay valid
  // across a reopen.
  bool same = FFields.size() == FFieldDefs.size();
  for (size_t i = 0; same && i < FFields.size(); ++i)
    same = FFields[i]->FDef.Name == FFieldDefs[i].Name && FFields[i]->FDef.Type == FFieldDefs[i].Type;
  if (same) {
    for (size_t i = 0; i < FFields.size(); ++i) FFields[i]->FDef = FFieldDefs[i];
    return;
  }
  // Otherwise every field object is rebuilt and the name index with it.
  FFields.clear();
  FFieldIndex.clear();
  for (size_t i = 0; i < FFieldDefs.size(); ++i) {
    FFields.push_back(std::make_unique<TField>(*this, static_cast<int>(i), FFieldDefs[i]));
    FFieldIndex.emplace(FFieldDefs[i].Name, static_cast<int>(i));  // a repeated name keeps its first field
  }
}

TField* TDataSet::FindField(std::string_view name) {
  // The map's hash and equality ignore ASCII case, so "emp_id" finds EMP_ID.
  auto it = FFieldIndex.find(name);
  return it == FFieldIndex.end() ? nullptr : FFields[it->second].get();
}

TField& TDataSet::FieldByName(std::string_view name) {
  TField* f = FindField(name);
  if (!f) Raise("Field " + std::string(name) + " not found in " + DisplayName());
  return *f;
}

// ---- view definition

void TDataSet::DoResolveIndex(std::vector<int>& order, std::vector<int>& key) {
  // The base knows no named indexes, so any index name raises; engines with indexes override this
  // method.
  if (!FIndexName.empty()) Raise("Index " + FIndexName + " not found for " + DisplayName());
  order.clear();
  // The list is turned into field positions; for example "EMP;DATE" gives the positions of EMP and
  // DATE. An unknown name raises, and the key is the whole order.
  for (const std::string& name : SplitFieldList(FIndexFieldNames)) {
    TField* f = FindField(name);
    if (!f) Raise("Index field " + name + " not found in " + DisplayName());
    order.push_back(f->Index());
  }
  key = order;
}

void TDataSet::KeyCells(const std::vector<rtl::Variant>& values, const char* what, std::vector<TCell>& cells) const {
  // With no index only an empty value list is accepted.
  if (FOrder.empty() && !values.empty()) Raise(std::string(what) + ": no index is set for " + DisplayName());
  // Fewer values than order fields are allowed and match only the leading fields; for example, 3
  // values on a 2-field order raise "SetRange: 3 values for an index of 2 fields of ...".
  if (values.size() > FOrder.size())
    Raise(std::string(what) + ": " + std::to_string(values.size()) + " values for an index of " +
          std::to_string(FOrder.size()) + " fields of " + DisplayName());
  cells.resize(values.size());
  const std::string dateFormat = DateFormat();
  for (size_t i = 0; i < values.size(); ++i) {
    const TFieldDef& def = FFieldDefs[FOrder[i]];
    try {
      // Value i is converted to the type of the i-th order field; a storage error is rethrown as
      // EDatabaseError naming the value, the field and the dataset.
      ToStorage(def, values[i], dateFormat, cells[i], true);
    } catch (const EStorageError& e) {
      Raise(std::string(what) + ": " + ValueText(values[i]) + " does not fit field " + def.Name + " of " +
            DisplayName() + ": " + e.Message());
    }
  }
}

namespace {

// A master's value that a text field of the detail holds as it is: text
// with no trailing blanks, or null. The detail's key takes it unconverted.
bool TextAsKept(const TFieldDef& to, const TFieldDef& from, const TCell& cell) {
  if (to.Type != TFieldType::String || from.Type != TFieldType::String) return false;
  if (cell.IsNull()) return true;
  return cell.Kind == TStorageClass::Text && !cell.Text.empty() && static_cast<unsigned char>(cell.Text.back()) > ' ';
}

}  // namespace

TField* TDataSet::MasterField(size_t k) {
  // FMasterFieldAt caches where the name was last found. The cached position is trusted only while
  // the master field there still carries that name, because a reopen may rebuild or reorder the
  // master's fields.
  const std::string& name = FMasterNames[k];
  int& at = FMasterFieldAt[k];
  const auto& fields = FMaster->FFields;
  if (at >= 0 && static_cast<size_t>(at) < fields.size() && rtl::SameText(fields[at]->FDef.Name, name))
    return fields[at].get();
  TField* field = FMaster->FindField(name);
  // A miss is stored as -1, so the next call looks the name up again.
  at = field ? field->FIndex : -1;
  return field;
}

void TDataSet::RecomputeFixed() {
  FFixed.clear();
  // Each recomputation starts from a non-empty view; only the master checks below can empty it.
  FViewEmpty = false;
  if (FMaster) {
    // The master resolves its own master chain and pending First first, so its current row is the
    // one read here; the serial taken afterwards is what SyncMaster compares against later.
    FMaster->SyncMaster();
    FMasterSeen = FMaster->FMoveSerial;
    const std::vector<std::string>& names = FMasterNames;
    if (names.size() > FOrder.size())
      Raise("The master fields " + FMasterFields + " are more than the index fields of " + DisplayName());
    // A master that is inserting shows its new row: the details follow the
    // key it is being given (none while a key field is still empty).
    bool inserting = FMaster->FState == TDataSetState::Insert;
    if (!FMaster->Active() || (!FMaster->FHasRow && !inserting)) {
      FViewEmpty = true;
    } else {
      for (size_t k = 0; k < names.size(); ++k) {
        // Master field k pairs with this dataset's k-th order field. Its value is converted to
        // that field's type unless TextAsKept allows copying it as it is.
        TField* mf = MasterField(k);
        if (!mf) Raise("Master field " + names[k] + " not found in " + FMaster->DisplayName());
        const TFieldDef& def = FFieldDefs[FOrder[k]];
        const TCell& value = FMaster->FieldCell(mf->FIndex);
        TCell cell;
        if (TextAsKept(def, mf->FDef, value)) {
          cell = value;
        } else {
          try {
            ToStorage(def, mf->AsVariant(), DateFormat(), cell, true);
          } catch (const EStorageError&) {
            FViewEmpty = true;  // a master value that no row here can hold
          }
        }
        // While the master inserts, a key field it has not set yet leaves the detail view empty;
        // Append relies on this to refuse new rows.
        if (inserting && cell.IsNull()) FViewEmpty = true;
        FFixed.push_back(std::move(cell));
      }
    }
  }
  if (FHasRange) {
    size_t n = std::min(FRangeFrom.size(), FRangeTo.size());
    // After the master-fixed fields, each further leading position where both range ends are equal
    // is fixed as well. For example, with one master field, from [A,5,1] and to [A,5,9], position
    // 1 is added (5 equals 5) and position 2 stops the loop (1 differs from 9).
    for (size_t i = FFixed.size(); i < n && CompareCells(FRangeFrom[i], FRangeTo[i]) == 0; ++i)
      FFixed.push_back(FRangeFrom[i]);
    if (n == FFixed.size() && FRangeFrom.size() != FRangeTo.size()) {
      // One end longer than the other: the fixed prefix stops at the shorter.
    }
  }
}

void TDataSet::ApplyView(bool keepRow, bool rangeOnly) {
  // The row a pending First stands for is the one to keep.
  if (keepRow && FFirstPending) FirstInternal();
  if (!rangeOnly) {
    // Signals engines that order or filter changed; a range-only change does not bump it.
    ++FViewDefinitionSerial;
    std::vector<int> order, key;
    DoResolveIndex(order, key);
    FOrder = std::move(order);
    FKey = std::move(key);
    // The filter is parsed and resolved whenever the view is rebuilt, even while Filtered is
    // false; ActiveFilter decides whether the engine uses it.
    FFilterExpr = TFilterExpression::Parse(FFilterText);
    FFilterExpr.Resolve(
        [this](const std::string& name) {
          TField* f = FindField(name);
          return f ? f->Index() : -1;
        },
        [this](int i) -> const TFieldDef& { return FFieldDefs[i]; }, DateFormat());
  }
  if (FHasRange) {
    // Range values are converted again on each apply, because the order fields and their types may
    // have changed with the index.
    FRangeFrom = KeyCells(FRangeFromValues, "SetRange");
    FRangeTo = KeyCells(FRangeToValues, "SetRange");
  } else {
    FRangeFrom.clear();
    FRangeTo.clear();
  }
  RecomputeFixed();
  ViewChanged();
  // A kept row stays current; otherwise a range change defers its first read and any other change
  // reads it at once.
  if (keepRow && FHasRow) return;
  // A new range takes effect at once; its first row is read when the
  // dataset is next used, like First's.
  if (rangeOnly)
    FFirstPending = true;
  else
    FirstInternal();
}

bool TDataSet::SyncMaster(bool readFirst) {
  // Outside Browse (inactive, editing or inserting) nothing is followed, so an edit buffer never
  // sees its view change underneath it.
  if (FState != TDataSetState::Browse) return false;
  if (FMaster) {
    FMaster->SyncMaster();
    // A master that moved since the last look makes this view stale: it is rebuilt and the cursor
    // is sent to its first row on the next read.
    if (FMasterSeen != FMaster->FMoveSerial) {
      RecomputeFixed();
      ViewChanged();
      FFirstPending = true;
    }
  }
  // Returns true only when this call actually read the first row.
  if (!FFirstPending || !readFirst) return false;
  FirstInternal();
  return true;
}

void TDataSet::SetIndexFieldNames(const std::string& fields) {
  if (Active()) CheckBrowseMode();
  // An index field list and an index name exclude each other: setting one clears the other.
  FIndexFieldNames = fields;
  FIndexName.clear();
  if (Active()) ApplyView(true);
}

void TDataSet::SetIndexName(const std::string& name) {
  if (Active()) CheckBrowseMode();
  FIndexName = name;
  FIndexFieldNames.clear();
  if (Active()) ApplyView(true);
}

void TDataSet::SetRange(const std::vector<rtl::Variant>& from, const std::vector<rtl::Variant>& to) {
  if (Active()) CheckBrowseMode();
  FRangeFromValues = from;
  FRangeToValues = to;
  FHasRange = true;
  if (Active()) {
    try {
      // If converting the new range fails, the dataset is left without a range and the error is
      // rethrown.
      ApplyView(false, true);
    } catch (...) {
      FHasRange = false;
      throw;
    }
  }
}

TRangeScope::~TRangeScope() {
  // A destructor may run while an exception unwinds, and a second exception escaping it would end
  // the program, so errors of the cancel are swallowed.
  try {
    FDataSet.CancelRange();
  } catch (...) {
  }
}

void TDataSet::CancelRange() {
  if (Active()) CheckBrowseMode();
  // Without a range nothing changes, although an open edit has already been posted above.
  if (!FHasRange) return;
  FHasRange = false;
  FRangeFromValues.clear();
  FRangeToValues.clear();
  if (Active()) ApplyView(false, true);
}

void TDataSet::SetFilter(const std::string& text) {
  if (Active()) CheckBrowseMode();
  std::string old = FFilterText;
  FFilterText = text;
  // An inactive or unfiltered dataset only stores the text; it is parsed when the view is next
  // applied.
  if (Active() && FFiltered) {
    try {
      ApplyView(false);
    } catch (...) {
      // A text that fails to parse or resolve is replaced by the previous one, the view is rebuilt
      // with it, and the original error is rethrown.
      FFilterText = old;
      ApplyView(false);
      throw;
    }
  }
}

void TDataSet::SetFiltered(bool filtered) {
  if (Active()) CheckBrowseMode();
  if (FFiltered == filtered) return;
  FFiltered = filtered;
  if (Active()) ApplyView(false);
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler) {
  if (Active()) CheckBrowseMode();
  FOnFilterRecord = std::move(handler);
  // The handler runs row by row, so no view rebuild is needed; the cursor just moves to the first
  // row the new handler accepts.
  if (Active()) FirstInternal();
}

void TDataSet::DetachMaster() {
  if (!FMaster) return;
  auto& d = FMaster->FDetails;
  // Erase-remove drops this dataset from its master's detail list, so the master no longer
  // notifies it.
  d.erase(std::remove(d.begin(), d.end(), this), d.end());
  FMaster = nullptr;
}

void TDataSet::SetMasterSource(TDataSet* master, const std::string& masterFields) {
  if (Active()) CheckBrowseMode();
  // Walks the proposed master chain; for example, if B follows this dataset and this dataset is
  // asked to follow B, the walk reaches this dataset and raises.
  for (TDataSet* m = master; m; m = m->FMaster)
    if (m == this) Raise("A dataset cannot follow itself: " + DisplayName());
  DetachMaster();
  FMaster = master;
  FMasterFields = masterFields;
  FMasterNames = SplitFieldList(masterFields);
  // -1 marks every master field as not yet located.
  FMasterFieldAt.assign(FMasterNames.size(), -1);
  if (FMaster) FMaster->FDetails.push_back(this);
  if (Active()) ApplyView(false);
}

// Without a handler every row belongs to the view.
bool TDataSet::Accept() { return !FOnFilterRecord || FOnFilterRecord(*this); }

// ---- navigation

void TDataSet::FirstInternal() {
  FFirstPending = false;
  FHasRow = false;
  FBof = FEof = true;
  if (!FViewEmpty) {
    // A rejected row fails the loop condition and is skipped until one is accepted or the rows run
    // out.
    FHasRow = true;  // fields of the candidate row are readable by OnFilterRecord
    bool ok = DoFirst();
    while (ok && !Accept()) ok = DoNext();
    FHasRow = ok;
    // Bof stays true whatever happens: the cursor is on the first row or nowhere.
    FEof = !ok;
  }
  Moved();
}

void TDataSet::LastInternal() {
  FFirstPending = false;
  FHasRow = false;
  FBof = FEof = true;
  if (!FViewEmpty) {
    // Mirrors FirstInternal from the other end; here Eof stays true and Bof tells whether a row
    // was found.
    FHasRow = true;
    bool ok = DoLast();
    while (ok && !Accept()) ok = DoPrior();
    FHasRow = ok;
    FBof = !ok;
  }
  Moved();
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  // The first row (of the view that follows the master where it moved) is
  // read when the dataset is next used.
  SyncMaster(false);
  // The first read is deferred; Eof and Bof, field reads and moves call SyncMaster, which carries
  // it out. The key memo is dropped because the cursor is about to move.
  FFirstPending = true;
  FKeyMemo.Valid = false;
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  SyncMaster();
  LastInternal();
}

void TDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  SyncMaster();
  // With no row, or already past the end, Next only confirms Eof.
  if (!FHasRow || FEof) {
    FEof = true;
    return;
  }
  // The cursor comes back to this row when no further accepted row exists. For example, on the
  // last row DoNext fails, the saved row is restored and Eof is set, so the cursor stays on the
  // last row; if the restore fails, there is no current row.
  std::int64_t mark = DoSaveRow();
  while (true) {
    if (!DoNext()) {
      FHasRow = DoRestoreRow(mark);
      FEof = true;
      break;
    }
    if (Accept()) {
      FBof = false;
      break;
    }
  }
  Moved();
}

void TDataSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  SyncMaster();
  if (!FHasRow || FBof) {
    FBof = true;
    return;
  }
  std::int64_t mark = DoSaveRow();
  while (true) {
    if (!DoPrior()) {
      FHasRow = DoRestoreRow(mark);
      FBof = true;
      break;
    }
    if (Accept()) {
      FEof = false;
      break;
    }
  }
  Moved();
}

bool TDataSet::Eof() {
  SyncMaster();
  return FEof;
}

bool TDataSet::Bof() {
  SyncMaster();
  return FBof;
}

bool TDataSet::IsEmpty() {
  SyncMaster();
  // A dataset in Insert is never empty: the new row counts.
  return !FHasRow && FState != TDataSetState::Insert;
}

std::int64_t TDataSet::RecordCount() {
  CheckActive();
  // A count needs no row: a pending First stays pending.
  SyncMaster(false);
  if (FViewEmpty) return 0;
  // The engine's own count is used only when no handler has to judge rows; -1 asks for the walk
  // below.
  if (!FOnFilterRecord) {
    std::int64_t n = DoCount();
    if (n >= 0) return n;
  }
  // The walk needs a real row to save and restore, so a First still pending is carried out before
  // it.
  SyncMaster();
  bool had = FHasRow;
  std::int64_t mark = had ? DoSaveRow() : 0;
  std::int64_t n = 0;
  FHasRow = true;
  for (bool ok = DoFirst(); ok; ok = DoNext())
    if (Accept()) ++n;
  // The walk leaves the cursor wherever it ended; restoring puts it back on its row, or on no row
  // if there was none or the restore failed.
  FHasRow = had && DoRestoreRow(mark);
  return n;
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  SyncMaster();
  // A row that cannot be read again makes the cursor start over at the first row of the refreshed
  // view.
  if (!FHasRow || !DoRefresh()) {
    ViewChanged();
    FirstInternal();
    return;
  }
  Moved();
}

bool TDataSet::CurrentKeyEquals(const std::vector<TCell>& key) {
  for (size_t i = 0; i < key.size(); ++i)
    if (CompareCells(DoCell(FOrder[i]), key[i]) != 0) return false;
  return true;
}

bool TDataSet::KeyMemoAnswers(const std::vector<TCell>& key) {
  // A filter event may answer differently from one call to the next.
  if (!FKeyMemo.Valid || FOnFilterRecord || FKeyMemo.Key.size() != key.size()) return false;
  // A remembered hit is valid only while the cursor still stands on that row; a pending First
  // means it no longer does.
  if (FKeyMemo.Found && (!FHasRow || FFirstPending)) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (!SameCell(FKeyMemo.Key[i], key[i])) return false;
  // The base DoStampCurrent always answers false, so the memo only answers for engines that can
  // prove their rows unchanged.
  return DoStampCurrent(FKeyMemo.Stamp);
}

void TDataSet::RememberKey(const std::vector<TCell>& key, bool found) {
  FKeyMemo.Key = key;
  FKeyMemo.Found = found;
  FKeyMemo.Stamp = DoReadStamp();
  FKeyMemo.Valid = true;
}

bool TDataSet::FindKey(const std::vector<rtl::Variant>& values) {
  CheckActive();
  CheckBrowseMode();
  // A search does not need the first row that a pending First stands for:
  // it finds its own row, or leaves the First pending.
  SyncMaster(false);
  KeyCells(values, "FindKey", FSearchKey);
  const std::vector<TCell>& key = FSearchKey;
  if (FViewEmpty) return false;
  // Lookups of the same parameter row, employee after employee, cost no
  // statement while nothing could have changed it.
  if (KeyMemoAnswers(key)) return FKeyMemo.Found;
  // An OnFilterRecord handler rules out the engine's known-row shortcut, because only this loop
  // runs Accept.
  switch (FOnFilterRecord ? TKnownAnswer::Unknown : DoFindKnownRow(key)) {
    case TKnownAnswer::Found:
      FHasRow = true;
      FFirstPending = false;
      FBof = FEof = false;
      Moved();
      RememberKey(key, true);
      return true;
    case TKnownAnswer::Absent:
      RememberKey(key, false);
      return false;
    case TKnownAnswer::Unknown:
      break;
  }
  const bool pending = FFirstPending;
  // With a pending First there is no real row to come back to, so only the pending state is
  // restored on failure.
  bool had = FHasRow && !pending;
  std::int64_t mark = had ? DoSaveRow() : 0;
  FHasRow = true;
  bool ok = DoSeek(key, true);
  while (ok && CurrentKeyEquals(key) && !Accept()) ok = DoNext();
  if (ok && CurrentKeyEquals(key)) {
    FFirstPending = false;
    FBof = FEof = false;
    Moved();
    RememberKey(key, true);
    return true;
  }
  // On a miss the cursor is put back where it was, or the pending First is left pending.
  FHasRow = had && DoRestoreRow(mark);
  FFirstPending = pending;
  RememberKey(key, false);
  return false;
}

void TDataSet::FindNearest(const std::vector<rtl::Variant>& values) {
  CheckActive();
  CheckBrowseMode();
  SyncMaster(false);  // the search puts the cursor on a row of its own
  KeyCells(values, "FindNearest", FSearchKey);
  const std::vector<TCell>& key = FSearchKey;
  if (FViewEmpty) return;
  FHasRow = true;
  bool ok = DoSeek(key, false);
  while (ok && !Accept()) ok = DoNext();
  if (ok) {
    FFirstPending = false;
    FBof = FEof = false;
    Moved();
    return;
  }
  // Past the last key the cursor goes to the last accepted row with Eof set, instead of staying
  // where it was.
  LastInternal();
  FEof = true;
}

bool TDataSet::Locate(const std::string& fields, const std::vector<rtl::Variant>& values) {
  CheckActive();
  CheckBrowseMode();
  // Unlike FindKey, a pending First is carried out first, so on a miss the cursor is restored to a
  // real row.
  SyncMaster();
  std::vector<std::string> names = SplitFieldList(fields);
  if (names.size() != values.size())
    Raise("Locate: " + std::to_string(values.size()) + " values for " + std::to_string(names.size()) + " fields of " +
          DisplayName());
  std::vector<int> index;
  std::vector<TCell> cells(values.size());
  for (size_t i = 0; i < names.size(); ++i) {
    // An unknown field name raises, while a value no field can hold just returns false below.
    TField& f = FieldByName(names[i]);
    index.push_back(f.Index());
    try {
      ToStorage(f.Def(), values[i], DateFormat(), cells[i], true);
    } catch (const EStorageError&) {
      return false;  // no row can hold such a value
    }
  }
  if (FViewEmpty) return false;
  bool had = FHasRow;
  std::int64_t mark = had ? DoSaveRow() : 0;
  FHasRow = true;
  if (DoLocate(index, cells)) {
    FBof = FEof = false;
    Moved();
    return true;
  }
  FHasRow = had && DoRestoreRow(mark);
  return false;
}

// ---- editing

void TDataSet::Edit() {
  CheckActive();
  // An edit or insert already in progress is left as it is.
  if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) return;
  SyncMaster();
  if (!DoCanModify()) Raise("Cannot modify a read-only dataset: " + DisplayName());
  if (!FHasRow) {
    Append();
    return;
  }
  // As the classic client: the row is read again, so that the edit starts
  // from what the database holds, not from what this cursor read earlier.
  if (!DoReread())
    Raise("Cannot edit the record of " + DisplayName() + ": it was deleted or changed by another user");
  // The edit buffer starts as a copy of every cell of the row just read again; nothing is marked
  // changed yet.
  FEditCells.resize(FFieldDefs.size());
  for (size_t i = 0; i < FFieldDefs.size(); ++i) FEditCells[i] = DoCell(static_cast<int>(i));
  FModified.assign(FFieldDefs.size(), false);
  FState = TDataSetState::Edit;
}

void TDataSet::Append() {
  CheckActive();
  CheckBrowseMode();
  SyncMaster();
  if (!DoCanModify()) Raise("Cannot modify a read-only dataset: " + DisplayName());
  // While the master is inserting and its key is incomplete, RecomputeFixed has emptied the view,
  // so no detail row can take the missing key.
  if (FMaster && FMaster->FState == TDataSetState::Insert && FViewEmpty)
    Raise("Cannot append to " + DisplayName() + ": its master " + FMaster->DisplayName() +
          " is inserting a record whose key fields " + FMasterFields + " are not all set");
  FEditCells.assign(FFieldDefs.size(), TCell());
  FModified.assign(FFieldDefs.size(), false);
  // A new detail row belongs to the master's current (or pending) row.
  if (FMaster && !FViewEmpty) {
    size_t n = FMasterNames.size();
    // Only the master-linked leading fields are prefilled; fields fixed by a range are left null.
    // They are marked changed so that the insert writes them.
    for (size_t k = 0; k < n && k < FFixed.size(); ++k) {
      FEditCells[FOrder[k]] = FFixed[k];
      FModified[FOrder[k]] = true;
    }
  }
  FState = TDataSetState::Insert;
  // Bumping the move serial makes details follow the empty new row; without details it is skipped,
  // and the key memo stays valid.
  if (!FDetails.empty()) Moved();  // the details follow the new row
}

void TDataSet::Insert() { Append(); }

void TDataSet::Post() {
  CheckActive();
  if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
    Raise("Cannot post: " + DisplayName() + " is not in edit or insert mode");
  bool inserting = FState == TDataSetState::Insert;
  // An edit writes only the fields it changed; one that changed nothing
  // writes nothing.
  bool changed = inserting;
  if (!inserting)
    for (size_t i = 0; i < FModified.size(); ++i)
      if (FModified[i]) {
        // A field written back to its stored value counts as unchanged. For example, setting
        // SALARY to the value it already holds clears its flag, and an edit with no real change
        // calls DoPost not at all.
        FModified[i] = !SameCell(FEditCells[i], DoCell(static_cast<int>(i)));
        changed = changed || FModified[i];
      }
  if (changed) DoPost(inserting, FEditCells, FModified);
  FState = TDataSetState::Browse;
  FEditCells.clear();
  FModified.clear();
  FHasRow = true;
  FBof = FEof = false;
  Moved();
}

void TDataSet::Cancel() {
  if (FState != TDataSetState::Edit && FState != TDataSetState::Insert) return;
  FState = TDataSetState::Browse;
  FEditCells.clear();
  FModified.clear();
  // Moved lets details that followed an inserted key return to the master's current row.
  Moved();
}

void TDataSet::RolledBack() {
  if (!Active()) return;
  if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) {
    FState = TDataSetState::Browse;
    FEditCells.clear();
    FModified.clear();
  }
  // With a First pending, only the engine's read state is dropped; the pending read then sees the
  // rolled-back data.
  if (FFirstPending) {
    ViewChanged();  // the pending First reads the view as the rollback left it
  } else if (!FHasRow || !DoRolledBack()) {
    ViewChanged();
    FirstInternal();
  }
  Moved();
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting a row that has not been posted just cancels the insert.
  if (FState == TDataSetState::Insert) {
    Cancel();
    return;
  }
  if (FState == TDataSetState::Edit) Cancel();
  SyncMaster();
  if (!FHasRow) Raise("Cannot delete from an empty dataset: " + DisplayName());
  if (!DoCanModify()) Raise("Cannot modify a read-only dataset: " + DisplayName());
  bool ok = DoDelete();
  while (ok && !Accept()) ok = DoNext();
  if (ok) {
    FEof = false;
    Moved();
    return;
  }
  // With no accepted row after the deleted one, the cursor goes to the new last row with Eof set,
  // or to no row when the view is now empty.
  LastInternal();
  FEof = true;
}

// ---- fields

const TCell& TDataSet::FieldCell(int field) {
  // While editing or inserting, reads come from the edit buffer, so a detail's RecomputeFixed sees
  // key values written into an unposted master row.
  if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) return FEditCells[field];
  if (FState == TDataSetState::Inactive)
    Raise("Cannot read field " + FFieldDefs[field].Name + ": " + DisplayName() + " is not open");
  SyncMaster();
  if (!FHasRow) return NullCell;
  return DoCell(field);
}

void TDataSet::WriteField(int field, const rtl::Variant& value) {
  const TFieldDef& def = FFieldDefs[field];
  if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
    Raise("Cannot change field " + def.Name + ": " + DisplayName() + " is not in edit or insert mode");
  // Engines can refuse single fields, for example computed ones, through DoFieldWritable.
  if (!DoFieldWritable(field)) Raise("Field " + def.Name + " of " + DisplayName() + " cannot be changed");
  TCell cell;
  try {
    // A conversion failure raises an error that names the value, the field and the dataset.
    ToStorage(def, value, DateFormat(), cell);
  } catch (const EStorageError& e) {
    Raise("Cannot store " + ValueText(value) + " in field " + def.Name + " of " + DisplayName() + ": " + e.Message());
  }
  FEditCells[field] = std::move(cell);
  FModified[field] = true;
  // Details recompute their view from the new key value on their next use.
  if (!FDetails.empty()) Moved();  // the details follow the key being written
}

}  // namespace payrun::platform::db
