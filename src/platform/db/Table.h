#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Driver.h"

namespace payrun::platform::db {

class TRowWriter;

// A table of the company database opened by name (".ADT" suffix optional,
// any letter case). Its fields and indexes are read from the database.
//
// Reading is streamed along the current index: a move runs (or continues)
// one compiled statement that starts at the current key and yields rows in
// index order, so a walk over a range costs one statement, not one per row.
// Statements are compiled once per dataset and kept. Field values of the
// current row are read from the statement when first asked for. Any write
// through the connection releases open reads first; the next move resumes
// from the current row's key, so a walk sees rows written before the move
// and a row whose key was changed by Post shows up at its new place (when
// the new key takes it out of the master's rows or the range, the walk goes
// on from where it was).
class TTable : public TDataSet {
 public:
  explicit TTable(TConnection* connection = nullptr);
  ~TTable() override;

  void SetTableName(const std::string& name);
  const std::string& TableName() const { return FTableName; }
  // The table's own index names (open tables).
  std::vector<std::string> IndexNames() const;

  std::string DisplayName() const override;
  void ReleaseReads() override;

 protected:
  void DoOpen() override;
  void DoClose() override;
  void DoResolveIndex(std::vector<int>& order, std::vector<int>& key) override;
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
  TReadStamp DoReadStamp() override;
  bool DoStampCurrent(const TReadStamp& stamp) override;
  bool DoRolledBack() override;
  TKnownAnswer DoFindKnownRow(const std::vector<TCell>& key) override;

 private:
  // A row this table knows as it is now, by its unique key (see Table.cpp).
  struct TKnownRow {
    std::vector<TCell> Key;
    std::int64_t RowId = 0;
    std::vector<TCell> Cells;
  };
  // A compiled statement and where each of its parameters comes from.
  struct TPlan {
    std::unique_ptr<IStatement> Stmt;
    std::unique_ptr<IStatement> Twin;  // the same text, for a walk that starts while the last one still runs
    std::string Sql;
    std::vector<std::pair<char, int>> Binds;  // 'F' fixed value, 'L' filter value, 'B' bound key value
    bool EndInSql = false;  // the statement stops at the range's end: no row past it comes back
  };
  // One ordered piece of a walk (see Table.cpp).
  struct TSegment {
    char Kind;
    int Level;
  };

  std::string StripSuffix() const;
  std::string PositionSql(int position) const;
  TPlan& Plan(const TSegment& segment, bool forward);
  TPlan& CompilePlan(std::string key, const std::string& sql, std::vector<std::pair<char, int>> binds);
  void BindPlan(TPlan& plan) { BindPlan(plan, *plan.Stmt); }
  void BindPlan(TPlan& plan, IStatement& stmt);
  void RetireWalk();
  void EndStream();
  // A new walk; its segments are added to FSegments before the first step.
  void StartStream(bool forward);
  bool StreamStep();
  void TakeRow(IStatement& stmt);
  void Materialize();
  // Tells the connection that this table has a read under way.
  void NoteReads();
  bool OutsideRange(bool forward);
  std::vector<TCell> CurrentExtendedKey();
  // The segments of a walk from FBound.
  // With exactFirst (a search), rows equal to FBound come from a statement
  // of their own, which SQLite answers as an equality lookup.
  void AddSeekSegments(bool forward, bool inclusive, bool exactFirst = false);
  // The range end that a walk's statements can stop at: the one field
  // after the fixed ones, when the range gives it on that side (and,
  // going forward, the start leaves out empty values there); -1 for none.
  int RangeEndLevel(bool forward) const;
  std::string FixedWhere(std::vector<std::pair<char, int>>& binds, int& marker) const;
  // Reads the row again; with expect, false also when its identity fields
  // (TRowWriter) differ from those of expect.
  bool ReloadRow(std::int64_t rowId, const std::vector<TCell>* expect = nullptr);
  bool IdentityLoaded() const;
  // The current row's key fits the master values and the range.
  bool KeyInView();
  void HoldCurrentRow(std::int64_t rowId);
  // Whether every write to the table since the known rows were noted was
  // this table's own, in this transaction.
  bool KnownRowsCurrent();
  // The known rows hold for the connection's and the table's counts now.
  void StampKnownRows();
  // Notes the row just written; keepOthers: the rows known before are still
  // as noted (KnownRowsCurrent held before the write).
  enum class TWritten { Row, Deleted, Unrecorded };  // Unrecorded: holds what this table did not write
  void KnowWrittenRow(bool keepOthers, TWritten written);
  void ForgetKnownRows();
  bool AddKnownRow(TKnownRow row);
  // Reads every row of the master's (the view) to know them all.
  bool KnowWholeView();
  // Every row of the view is known as it is now: a walk goes over the known
  // rows. With learn, the view is read whole first when it may be.
  bool WalkKnownRows(bool learn);
  // The next known row of the view after bound (before it, going back; the
  // first or last with no bound) made current; false when there is none.
  bool KnownWalkStep(bool forward, const std::vector<TCell>* bound);
  bool TableHasTriggers();

  std::string FTableName;
  std::shared_ptr<const TTableDescription> FDesc;
  std::vector<TKnownRow> FKnownRows;
  bool FKnownStamped = false;            // the two counts below are set
  std::uint64_t FKnownChanges = 0;       // connection change serial the known rows hold for
  std::uint64_t FKnownTableWrites = 0;   // and the table's write count
  // The known rows hold every row of the view with these fixed (master)
  // values; or the view was too big to hold (FWholeViewTooBig).
  bool FWholeViewKnown = false;
  bool FWholeViewTooBig = false;
  std::vector<TCell> FWholeViewFixed;
  bool FReadingWholeView = false;
  // The master values of the last walk that went by statements.
  bool FWalked = false;
  std::vector<TCell> FWalkedFixed;
  size_t FUniqueKeyLength = 0;           // leading order fields a unique index covers; 0 for none
  std::uint64_t FTriggersCheckedAt = UINT64_MAX;  // change serial of the last look for triggers
  bool FHasTriggers = true;
  std::unique_ptr<TRowWriter> FWriter;
  std::vector<std::string> FColumnSql;
  std::string FSelectHead;
  std::string FOrderAsc, FOrderDesc;
  std::string FFilterSql;
  std::vector<TCell> FFilterBinds;
  int FFilterMarkers = 0;
  std::unordered_map<std::string, std::unique_ptr<TPlan>> FPlans;
  std::unordered_map<std::uint64_t, TPlan*> FPlanShapes;  // walk plans of FPlans by their shape
  std::uint64_t FPlansFor = 0;  // view definition the compiled statements were made for
  std::string FPlanKey;

  // The walk in progress.
  std::vector<TSegment> FSegments;
  size_t FNextSegment = 0;
  size_t FSegmentLimit = SIZE_MAX;  // the walk ends before this segment
  TPlan* FCurrent = nullptr;
  IStatement* FStream = nullptr;   // statement of the walk
  IStatement* FRetired = nullptr;  // the walk before, reset once the new one has read
  bool FForward = true;
  bool FStreaming = false;
  std::uint64_t FStreamRow = 0;  // row serial the walk last produced
  std::vector<TCell> FBound;
  std::vector<TCell> FLocateValues;
  TCell FReloadRowId;

  // The current row.
  std::int64_t FRowId = 0;
  std::vector<TCell> FCells;
  std::vector<std::uint64_t> FLoaded;  // a cell is read when its entry equals FRowSerial
  std::uint64_t FRowSerial = 1;
  IStatement* FRowSource = nullptr;
  bool FReloadPending = false;  // FRowId is current; its fields are read on first use
  bool FReadsNoted = false;     // the connection releases this table's reads before its next write
  // A posted row that left the view: the walk goes on from this key while
  // the row is current (FResumeSerial equals FRowSerial).
  std::vector<TCell> FResumeBound;
  std::uint64_t FRowRead = 0;  // RowsGoneSerial of the connection when the current row was read
  std::uint64_t FRowTableWrites = 0;  // writes to the table through the connection then
  std::uint64_t FResumeSerial = 0;
};

}  // namespace payrun::platform::db
