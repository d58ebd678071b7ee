#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Cell.h"
#include "platform/db/Field.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/Schema.h"
#include "platform/rtl/Variant.h"

namespace payrun::platform::db {

class TConnection;

enum class TDataSetState { Inactive, Browse, Edit, Insert };

// Common behaviour of tables and queries: a cursor over an ordered set of
// rows (the view) that is positioned, searched, walked, edited and posted.
//
// The view is the rows of the table or query result, in the order of the
// current index, narrowed by
//   - a master link (SetMasterSource): only rows whose leading index fields
//     equal the master's current field values; an inactive or empty master
//     leaves the view empty; the view follows the master lazily, the next
//     time this dataset is used after the master moved; while the master
//     is in Insert state the view follows the key of its new row as its
//     fields are set (and is empty, and Append refused, while one of them
//     is empty), so a detail appended then belongs to the new row;
//   - a range (SetRange): rows whose key lies between two keys, inclusive;
//   - the Filter text while Filtered is true;
//   - the OnFilterRecord handler whenever one is set: it is called with the
//     dataset positioned on each candidate row and returns whether the row
//     belongs to the view.
//
// Cursor rules, as the classic client: First/Last set Bof/Eof (First, and
// SetRange and CancelRange, read the first row when the dataset is next
// used, so a move that nothing reads costs nothing); Next on the last row
// sets Eof and stays on that row, Prior on the first sets Bof.
// A failed FindKey or Locate leaves the cursor where it was. FindNearest
// past the last key goes to the last row with Eof set. Moving while editing
// posts the edit first. Post keeps the cursor on the posted row (also when
// its key changed); Cancel restores the row; Delete moves to the next row,
// or to the new last row with Eof set. Edit on an empty view appends.
// Edit reads the row again first (so an edit starts from what another
// cursor posted), and fails when the row is gone. Post and Delete write
// only the row the cursor shows, never another row that took its row
// identifier; after a rollback every dataset of the connection drops its
// edit and reads its row again (or goes to the first row when it is gone).
//
// Not found is an answer, never an error: a key, range, filter, master or
// Locate value longer than its field finds no row equal to it (and sorts
// in its place for FindNearest and ranges). Writing such a value into a
// field is an error naming the table, the field and the value.
class TDataSet {
 public:
  using TFilterRecordEvent = std::function<bool(TDataSet&)>;

  explicit TDataSet(TConnection* connection);
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  void SetConnection(TConnection* connection);  // closes the dataset
  TConnection* Connection() const { return FConnection; }
  // "table EMPLOYEE", "query SELECT * FROM ...": for messages.
  virtual std::string DisplayName() const = 0;

  void Open();
  void Close();
  bool Active() const { return FState != TDataSetState::Inactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  TDataSetState State() const { return FState; }

  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof();
  bool Bof();
  bool IsEmpty();
  // Rows in the view.
  std::int64_t RecordCount();
  // Reads the current row again (and sees changes made by others).
  void Refresh();

  // The current index as a ";"-separated list of fields; a table uses the
  // index that starts with these fields, or orders by them when it has none.
  void SetIndexFieldNames(const std::string& fields);
  const std::string& IndexFieldNames() const { return FIndexFieldNames; }
  // The current index by name (tables only).
  void SetIndexName(const std::string& name);
  const std::string& IndexName() const { return FIndexName; }

  // One value per leading key field. True when a row with that key is in
  // the view; the cursor is then on the first such row.
  bool FindKey(const std::vector<rtl::Variant>& values);
  // Goes to the first row whose key is equal to or greater than the values.
  void FindNearest(const std::vector<rtl::Variant>& values);
  // Narrows the view to keys from..to (inclusive; fewer values than key
  // fields compare the leading fields only) and goes to the first row.
  void SetRange(const std::vector<rtl::Variant>& from, const std::vector<rtl::Variant>& to);
  void CancelRange();
  // First row of the view, in index order, whose fields ("F1;F2") equal the
  // values exactly.
  bool Locate(const std::string& fields, const std::vector<rtl::Variant>& values);

  void SetFilter(const std::string& text);
  const std::string& Filter() const { return FFilterText; }
  void SetFiltered(bool filtered);
  bool Filtered() const { return FFiltered; }
  void SetOnFilterRecord(TFilterRecordEvent handler);

  // Follows master's current row on masterFields ("F1;F2"): master field k
  // is matched with this dataset's k-th index field.
  void SetMasterSource(TDataSet* master, const std::string& masterFields);
  TDataSet* MasterSource() const { return FMaster; }
  const std::string& MasterFields() const { return FMasterFields; }

  void Edit();
  void Append();
  void Insert();
  void Post();
  void Cancel();
  void Delete();

  // Field by name without regard to letter case; FieldByName raises
  // EDatabaseError naming the dataset and the field when there is none.
  TField& FieldByName(std::string_view name);
  TField* FindField(std::string_view name);
  const std::vector<std::unique_ptr<TField>>& Fields() const { return FFields; }
  int FieldCount() const { return static_cast<int>(FFields.size()); }

 protected:
  // ---- for the engines (TTable, TQuery)
  // Learns the fields (FFieldDefs) and gets ready to read; may raise.
  virtual void DoOpen() = 0;
  virtual void DoClose() = 0;
  // Maps the index name or field list to the order fields (the full order)
  // and the key fields (what FindKey and ranges use; a prefix of the order).
  virtual void DoResolveIndex(std::vector<int>& order, std::vector<int>& key);
  // The view definition changed (index, master values, range, filter):
  // cached reads are void; the current row, if any, stays current.
  virtual void DoViewChanged() = 0;
  // Moves within the view, OnFilterRecord aside; false when there is no
  // such row (the current row is then undefined until restored).
  virtual bool DoFirst() = 0;
  virtual bool DoLast() = 0;
  virtual bool DoNext() = 0;
  virtual bool DoPrior() = 0;
  // First row of the view whose order key is >= key (a prefix). With
  // keyOnly (FindKey) only a row whose key equals key is of use: when there
  // is none, the answer may be false without looking for the next row.
  virtual bool DoSeek(const std::vector<TCell>& key, bool keyOnly) = 0;
  // A search answered from rows the dataset knows to be current: Found
  // puts the cursor on the only row of the view with this key; Absent: the
  // view has no such row (the cursor is where it was); Unknown: the search
  // must look (the cursor is where it was).
  enum class TKnownAnswer { Unknown, Absent, Found };
  virtual TKnownAnswer DoFindKnownRow(const std::vector<TCell>& key) {
    (void)key;
    return TKnownAnswer::Unknown;
  }
  // First row of the view, in order, with these cells that Accept()s.
  virtual bool DoLocate(const std::vector<int>& fields, const std::vector<TCell>& values) = 0;
  // Rows of the view, or -1 to have the base walk them.
  virtual std::int64_t DoCount() = 0;
  virtual const TCell& DoCell(int field) = 0;
  virtual std::int64_t DoSaveRow() = 0;
  virtual bool DoRestoreRow(std::int64_t mark) = 0;
  // Writes the row; on success the posted row is the current row.
  virtual void DoPost(bool inserting, std::vector<TCell>& cells, const std::vector<bool>& modified) = 0;
  // Deletes the current row and moves to the next row of the view.
  virtual bool DoDelete() = 0;
  // Reads the current row again; false when it is gone.
  virtual bool DoRefresh() = 0;
  // Edit is about to start: reads the current row again unless what the
  // dataset holds is known to be current; false when the row is gone or is
  // no longer the row the cursor showed (its identity fields differ).
  virtual bool DoReread() { return true; }
  // What the database holds for the dataset's rows, as a stamp, and
  // whether it still holds that at a stamp taken before (nothing written to
  // the rows since, no other connection committed); a dataset that cannot
  // tell is never current.
  struct TReadStamp {
    std::uint64_t Changes = 0;
    std::uint64_t TableWrites = 0;
  };
  virtual TReadStamp DoReadStamp() { return {}; }
  virtual bool DoStampCurrent(const TReadStamp& stamp) { return false; }
  // The connection rolled back: forget what was read; false when the
  // current row is gone (the cursor then goes to the first row).
  virtual bool DoRolledBack() = 0;
  virtual bool DoCanModify() const { return true; }
  virtual bool DoFieldWritable(int field) const { return true; }

 public:
  // The connection is about to write: keep nothing that a write could
  // disturb (open reads of the engine).
  virtual void ReleaseReads() {}
  // The connection is closing or changing: close, and drop everything
  // compiled for it.
  virtual void Disconnecting() { Close(); }
  // The connection rolled back its transaction: an edit in progress is
  // cancelled and every row read is read again (a row the rollback removed
  // is never written through this cursor).
  void RolledBack();

 protected:
  bool Accept();
  const std::vector<TFieldDef>& FieldDefs() const { return FFieldDefs; }
  const std::vector<int>& OrderFields() const { return FOrder; }
  const std::vector<int>& KeyFields() const { return FKey; }
  // Leading order fields fixed to one value each (master link, then a range
  // whose ends agree).
  const std::vector<TCell>& FixedValues() const { return FFixed; }
  bool ViewEmpty() const { return FViewEmpty; }
  const std::vector<TCell>& RangeFrom() const { return FRangeFrom; }
  const std::vector<TCell>& RangeTo() const { return FRangeTo; }
  bool HasRange() const { return FHasRange; }
  // The resolved filter while Filtered, else null.
  const TFilterExpression* ActiveFilter() const { return FFiltered && !FFilterExpr.Empty() ? &FFilterExpr : nullptr; }
  bool HasCurrentRow() const { return FHasRow; }
  // Changes whenever the order or the filter of the view changes.
  std::uint64_t ViewDefinitionSerial() const { return FViewDefinitionSerial; }
  const std::string& DateFormat() const;
  TConnection& RequireConnection() const;
  [[noreturn]] void Raise(const std::string& message) const;

  std::vector<TFieldDef> FFieldDefs;

 private:
  friend class TField;
  struct TCaseInsensitiveHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const;
  };
  struct TCaseInsensitiveEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  const TCell& FieldCell(int field);
  // The master's field of the k-th master field name; null when it has none.
  TField* MasterField(size_t k);
  void WriteField(int field, const rtl::Variant& value);
  void CheckActive() const;
  void CheckBrowseMode();
  // Follows a master that moved since the last look (the cursor then goes
  // to the first row of the new view) and carries out a pending First;
  // true when that put the cursor on the first row. With readFirst false
  // the First stays pending, for a search that places the cursor itself.
  bool SyncMaster(bool readFirst = true);
  void Moved() {
    ++FMoveSerial;
    FKeyMemo.Valid = false;
  }
  // The view's definition or master values changed: for the engine and
  // for searches remembered.
  void ViewChanged() {
    FKeyMemo.Valid = false;
    DoViewChanged();
  }
  // The same search as the last one, with the cursor where it left it and
  // the rows as they were: its answer stands.
  bool KeyMemoAnswers(const std::vector<TCell>& key);
  void RememberKey(const std::vector<TCell>& key, bool found);
  void ApplyView(bool keepRow, bool rangeOnly = false);
  void RecomputeFixed();
  void KeyCells(const std::vector<rtl::Variant>& values, const char* what, std::vector<TCell>& cells) const;
  std::vector<TCell> KeyCells(const std::vector<rtl::Variant>& values, const char* what) const {
    std::vector<TCell> cells;
    KeyCells(values, what, cells);
    return cells;
  }
  bool CurrentKeyEquals(const std::vector<TCell>& key);
  void FirstInternal();
  void LastInternal();
  void BuildFields();
  void DetachMaster();

  TConnection* FConnection = nullptr;
  TDataSetState FState = TDataSetState::Inactive;
  std::vector<std::unique_ptr<TField>> FFields;
  std::unordered_map<std::string, int, TCaseInsensitiveHash, TCaseInsensitiveEqual> FFieldIndex;

  std::string FIndexFieldNames;
  std::string FIndexName;
  std::vector<int> FOrder;
  std::vector<int> FKey;

  bool FHasRange = false;
  std::vector<rtl::Variant> FRangeFromValues, FRangeToValues;
  std::vector<TCell> FRangeFrom, FRangeTo;

  std::string FFilterText;
  bool FFiltered = false;
  TFilterExpression FFilterExpr;
  TFilterRecordEvent FOnFilterRecord;

  TDataSet* FMaster = nullptr;
  std::string FMasterFields;
  // The master fields as a list, and where each was last found among the
  // master's fields (-1 before): the view follows every move of the master.
  std::vector<std::string> FMasterNames;
  std::vector<int> FMasterFieldAt;
  std::vector<TDataSet*> FDetails;
  std::uint64_t FMasterSeen = 0;
  std::vector<TCell> FFixed;
  bool FViewEmpty = false;

  bool FHasRow = false;
  bool FFirstPending = false;  // First was asked for and is carried out on the next use
  bool FBof = true;
  bool FEof = true;
  std::uint64_t FMoveSerial = 1;
  std::uint64_t FViewDefinitionSerial = 1;

  std::vector<TCell> FSearchKey;  // the key of the last FindKey/FindNearest (kept to spare allocations)
  // The last FindKey, while the cursor has not moved since.
  struct TKeyMemo {
    bool Valid = false;
    bool Found = false;
    std::vector<TCell> Key;
    TReadStamp Stamp;
  } FKeyMemo;
  std::vector<TCell> FEditCells;
  std::vector<bool> FModified;
};

// Gives up the range of a dataset when the scope ends, also after an error;
// an error of the cancel itself is dropped there (the error that ends the
// scope is the one to report).
class TRangeScope {
 public:
  explicit TRangeScope(TDataSet& dataSet) : FDataSet(dataSet) {}
  ~TRangeScope();
  TRangeScope(const TRangeScope&) = delete;
  TRangeScope& operator=(const TRangeScope&) = delete;

 private:
  TDataSet& FDataSet;
};

}  // namespace payrun::platform::db
