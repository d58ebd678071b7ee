#include "platform/db/Table.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/RowWriter.h"
#include "platform/db/SqlDialect.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

// How a walk is cut into index ranges.
//
// Rows are ordered by the index fields and then the row identifier: the
// "extended key" (k0 .. kn-1, rowid). The first p index fields may be fixed
// to single values (master link, or a range whose two ends agree); they are
// plain equality conditions. Moving from a bound B = (b0 .. bm-1) means
// reading the rows after (or before) B in that order. SQLite compares row
// values with NULL as unknown, while its indexes sort NULL first, so:
//   - forward with no NULL in B: one statement "(kp..km-1) > (bp..bm-1)" (or
//     ">=" to include B), which an index serves as a range (a row whose
//     later fields are NULL is decided by its earlier, larger fields);
//   - otherwise a chain of statements, each an index range, read one after
//     the other: for level j from m-1 down to p, rows equal to B on kp..kj-1
//     and with kj after bj ("> bj", or "IS NOT NULL" when bj is NULL), or,
//     backwards, before bj ("< bj" then "IS NULL": NULL sorts first).
// Segment kinds: N all rows; E equal to B; R/r after B (row value, strict/
// inclusive); G/U level j after bj (value/NULL); L/Z level j before bj
// (value, then NULLs).

namespace payrun::platform::db {

using rtl::SameText;

TTable::TTable(TConnection* connection) : TDataSet(connection) {}

TTable::~TTable() {
  Close();
  FPlans.clear();
  FPlanShapes.clear();
}

void TTable::SetTableName(const std::string& name) {
  if (Active()) Raise("Cannot change the table name of an open table: " + DisplayName());
  FTableName = name;
}

std::string TTable::StripSuffix() const { return StripTableSuffix(FTableName); }

std::string TTable::DisplayName() const { return "table " + (FDesc ? FDesc->Name : StripSuffix()); }

std::vector<std::string> TTable::IndexNames() const {
  std::vector<std::string> names;
  if (FDesc)
    for (const TIndexDef& i : FDesc->Def.Indexes) names.push_back(i.Name);
  return names;
}

// ---- open and close

void TTable::DoOpen() {
  TConnection& c = RequireConnection();
  FDesc = c.Table(FTableName);
  if (!FDesc) Raise("Table " + StripSuffix() + " not found in company database " + c.DatabaseFile());
  FFieldDefs = FDesc->Def.Fields;
  IDriver& d = c.Driver();
  FColumnSql.clear();
  FSelectHead = "SELECT " + d.RowIdName();
  for (const TFieldDef& f : FFieldDefs) {
    FColumnSql.push_back(d.QuoteIdentifier(f.Name));
    FSelectHead += ", " + FColumnSql.back();
  }
  FSelectHead += " FROM " + d.QuoteIdentifier(FDesc->Name);
  FWriter = std::make_unique<TRowWriter>(c, FDesc);
  FPlans.clear();
  FPlanShapes.clear();
  FCurrent = nullptr;
  FStream = FRetired = nullptr;
  FStreaming = false;
  FCells.assign(FFieldDefs.size(), TCell());
  FLoaded.assign(FFieldDefs.size(), 0);
  FReloadPending = false;
  ++FRowSerial;
  FRowSource = nullptr;
  ForgetKnownRows();
  FUniqueKeyLength = 0;
  FTriggersCheckedAt = UINT64_MAX;
}

void TTable::DoClose() {
  EndStream();
  ForgetKnownRows();
  FRowSource = nullptr;
  // Noted again when it reads next, on whatever connection it has then.
  FReadsNoted = false;
  FPlans.clear();
  FPlanShapes.clear();
  FWriter.reset();
  FDesc.reset();
}

void TTable::DoResolveIndex(std::vector<int>& order, std::vector<int>& key) {
  order.clear();
  key.clear();
  auto fieldIndex = [&](const std::string& name) {
    TField* f = FindField(name);
    if (!f) Raise("Index field " + name + " not found in " + DisplayName());
    return f->Index();
  };
  if (!IndexName().empty()) {
    const TIndexDef* index = FDesc->Def.FindIndex(IndexName());
    if (!index) {
      std::string known;
      for (const std::string& n : IndexNames()) known += (known.empty() ? "" : ", ") + n;
      Raise("Index " + IndexName() + " not found for " + DisplayName() + " (its indexes: " + known + ")");
    }
    for (const std::string& f : index->Fields) order.push_back(fieldIndex(f));
    key = order;
    return;
  }
  std::vector<std::string> names = SplitFieldList(IndexFieldNames());
  for (const std::string& n : names) key.push_back(fieldIndex(n));
  // The shortest index that starts with these fields gives the order (its
  // further fields included, so that the index serves it).
  const TIndexDef* best = nullptr;
  for (const TIndexDef& index : FDesc->Def.Indexes) {
    if (names.empty() || index.Fields.size() < names.size()) continue;
    bool match = true;
    for (size_t i = 0; i < names.size() && match; ++i) match = SameText(index.Fields[i], names[i]);
    if (match && (!best || index.Fields.size() < best->Fields.size())) best = &index;
  }
  if (best)
    for (const std::string& f : best->Fields) order.push_back(fieldIndex(f));
  else
    order = key;
}

void TTable::DoViewChanged() {
  Materialize();
  EndStream();
  // Master values and ranges are parameters: the compiled statements stay
  // good until the order or the filter changes.
  if (ViewDefinitionSerial() == FPlansFor && !FPlans.empty()) return;
  FPlans.clear();
  FPlanShapes.clear();
  FPlansFor = ViewDefinitionSerial();
  // The known rows are by the leading order fields that a unique index
  // covers (in any order): a key of those values names one row at most.
  ForgetKnownRows();
  FUniqueKeyLength = 0;
  const std::vector<int>& order = OrderFields();
  for (const TIndexDef& index : FDesc->Def.Indexes) {
    const size_t n = index.Fields.size();
    if (!index.Unique || n == 0 || n > order.size() || (FUniqueKeyLength && n >= FUniqueKeyLength)) continue;
    bool covered = true;
    for (const std::string& name : index.Fields) {
      const TField* f = FindField(name);
      covered = covered && f && std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), f->Index()) !=
                                    order.begin() + static_cast<std::ptrdiff_t>(n);
    }
    if (covered) FUniqueKeyLength = n;
  }
  FFilterBinds.clear();
  if (const TFilterExpression* filter = ActiveFilter())
    filter->ToSql([this](int f) { return FColumnSql[f]; }, [] { return std::string("?"); }, FFilterBinds);
  IDriver& d = RequireConnection().Driver();
  FOrderAsc = " ORDER BY ";
  FOrderDesc = " ORDER BY ";
  for (int f : OrderFields()) {
    FOrderAsc += FColumnSql[f] + ", ";
    FOrderDesc += FColumnSql[f] + " DESC, ";
  }
  FOrderAsc += d.RowIdName();
  FOrderDesc += d.RowIdName() + " DESC";
}

// ---- statements

std::string TTable::PositionSql(int position) const {
  const std::vector<int>& order = OrderFields();
  if (position < static_cast<int>(order.size())) return FColumnSql[order[position]];
  return RequireConnection().Driver().RowIdName();
}

std::string TTable::FixedWhere(std::vector<std::pair<char, int>>& binds, int& marker) const {
  IDriver& d = RequireConnection().Driver();
  std::string where;
  const std::vector<TCell>& fixed = FixedValues();
  for (size_t i = 0; i < fixed.size(); ++i) {
    where += (where.empty() ? "" : " AND ") + PositionSql(static_cast<int>(i));
    if (fixed[i].IsNull()) {
      where += " IS NULL";
    } else {
      where += " = " + d.ParameterMarker(++marker);
      binds.emplace_back('F', static_cast<int>(i));
    }
  }
  if (const TFilterExpression* filter = ActiveFilter()) {
    std::vector<TCell> ignored;
    int k = 0;
    std::string sql = filter->ToSql([this](int f) { return FColumnSql[f]; },
                                    [&] {
                                      binds.emplace_back('L', k++);
                                      return d.ParameterMarker(++marker);
                                    },
                                    ignored);
    where += (where.empty() ? "" : " AND ") + sql;
  }
  return where;
}

TTable::TPlan& TTable::CompilePlan(std::string key, const std::string& sql, std::vector<std::pair<char, int>> binds) {
  auto plan = std::make_unique<TPlan>();
  try {
    plan->Stmt = RequireConnection().Driver().Prepare(sql);
  } catch (const EDriverError& e) {
    RequireConnection().RaiseDriverError(e, "Cannot read " + DisplayName());
  }
  plan->Binds = std::move(binds);
  plan->Sql = sql;
  TPlan& ref = *plan;
  FPlans[std::move(key)] = std::move(plan);
  return ref;
}

TTable::TPlan& TTable::Plan(const TSegment& s, bool forward) {
  const std::vector<TCell>& fixed = FixedValues();
  const int p = static_cast<int>(fixed.size());
  const int m = static_cast<int>(FBound.size());
  const int endLevel = RangeEndLevel(forward);
  // The plan's shape as a number, for the usual keys of up to 24 values:
  // kind, direction, level, bound length, which values are NULL (which
  // changes the text: IS NULL instead of a parameter) and the range end.
  std::uint64_t shape = 0;
  if (m <= 24 && p <= m) {
    shape = static_cast<std::uint64_t>(static_cast<unsigned char>(s.Kind)) | (forward ? 1ull << 8 : 0) |
            static_cast<std::uint64_t>(s.Level & 31) << 9 | static_cast<std::uint64_t>(m) << 14 |
            static_cast<std::uint64_t>(p) << 19 | (endLevel >= 0 ? 1ull << 24 : 0);
    for (int i = 0; i < m; ++i)
      if ((i < p ? fixed[i] : FBound[i]).IsNull()) shape |= 1ull << (25 + i);
    auto known = FPlanShapes.find(shape);
    if (known != FPlanShapes.end()) return *known->second;
  }
  std::string& key = FPlanKey;
  key.clear();
  key += 'S';
  key += s.Kind;
  key += forward ? '+' : '-';
  key += static_cast<char>('0' + s.Level);
  key += static_cast<char>('0' + m);
  for (int i = 0; i < p; ++i) key += fixed[i].IsNull() ? '0' : '1';
  key += '/';
  for (int i = p; i < m; ++i) key += FBound[i].IsNull() ? '0' : '1';
  key += endLevel >= 0 ? 'e' : '-';
  auto it = FPlans.find(key);
  if (it != FPlans.end()) {
    if (shape) FPlanShapes[shape] = it->second.get();
    return *it->second;
  }

  IDriver& d = RequireConnection().Driver();
  std::vector<std::pair<char, int>> binds;
  int marker = 0;
  std::string where = FixedWhere(binds, marker);
  auto add = [&](const std::string& cond) { where += (where.empty() ? "" : " AND ") + cond; };
  auto equalTo = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      if (FBound[i].IsNull()) {
        add(PositionSql(i) + " IS NULL");
      } else {
        add(PositionSql(i) + " = " + d.ParameterMarker(++marker));
        binds.emplace_back('B', i);
      }
    }
  };
  auto compare = [&](int i, const char* op) {
    add(PositionSql(i) + " " + op + " " + d.ParameterMarker(++marker));
    binds.emplace_back('B', i);
  };
  switch (s.Kind) {
    case 'N':
      break;
    case 'E':
      equalTo(p, m);
      break;
    case 'R':
    case 'r': {
      const char* op = s.Kind == 'R' ? ">" : ">=";
      if (m - p == 1) {
        compare(p, op);
        break;
      }
      std::string left = "(", right = "(";
      for (int i = p; i < m; ++i) {
        left += (i > p ? ", " : "") + PositionSql(i);
        right += (i > p ? ", " : "") + d.ParameterMarker(++marker);
        binds.emplace_back('B', i);
      }
      add(left + ") " + op + " " + right + ")");
      break;
    }
    case 'G':
      equalTo(p, s.Level);
      compare(s.Level, ">");
      break;
    case 'U':
      equalTo(p, s.Level);
      add(PositionSql(s.Level) + " IS NOT NULL");
      break;
    case 'L':
      equalTo(p, s.Level);
      compare(s.Level, "<");
      break;
    case 'Z':
      equalTo(p, s.Level);
      add(PositionSql(s.Level) + " IS NULL");
      break;
  }
  if (endLevel >= 0) {
    add(PositionSql(endLevel) + (forward ? " <= " : " >= ") + d.ParameterMarker(++marker));
    binds.emplace_back(forward ? 'T' : 'W', endLevel);
  }
  std::string sql = FSelectHead + (where.empty() ? "" : " WHERE " + where) + (forward ? FOrderAsc : FOrderDesc);
  TPlan& plan = CompilePlan(key, sql, std::move(binds));
  plan.EndInSql = endLevel >= 0;
  if (shape) FPlanShapes[shape] = &plan;
  return plan;
}

int TTable::RangeEndLevel(bool forward) const {
  if (!HasRange()) return -1;
  const size_t p = FixedValues().size();
  const std::vector<TCell>& end = forward ? RangeTo() : RangeFrom();
  if (end.size() != p + 1 || end[p].IsNull()) return -1;
  if (forward && (RangeFrom().size() <= p || RangeFrom()[p].IsNull())) return -1;
  return static_cast<int>(p);
}

void TTable::BindPlan(TPlan& plan, IStatement& s) {
  s.Reset();
  int n = 0;
  for (const auto& [source, i] : plan.Binds) {
    switch (source) {
      // The values live in this dataset and change only before the
      // statement is bound again, so their text need not be copied.
      case 'F':
        s.Bind(++n, FixedValues()[i], true);
        break;
      case 'L':
        s.Bind(++n, FFilterBinds[i], true);
        break;
      case 'B':
        s.Bind(++n, FBound[i], true);
        break;
      case 'V':
        s.Bind(++n, FLocateValues[i], true);
        break;
      case 'R':
        s.Bind(++n, FReloadRowId, true);
        break;
      case 'T':
        s.Bind(++n, RangeTo()[i], true);
        break;
      case 'W':
        s.Bind(++n, RangeFrom()[i], true);
        break;
    }
  }
}

void TTable::AddSeekSegments(bool forward, bool inclusive, bool exactFirst) {
  const size_t boundSize = FBound.size();
  const int p = static_cast<int>(FixedValues().size());
  const int m = static_cast<int>(boundSize);
  const int n = static_cast<int>(OrderFields().size());
  std::vector<TSegment>& segments = FSegments;
  if (forward) {
    bool anyNull = false;
    for (int i = p; i < m; ++i) anyNull = anyNull || FBound[i].IsNull();
    if (!anyNull) {
      if (inclusive && exactFirst) {
        segments.push_back({'E', m});
        segments.push_back({'R', m});
      } else {
        segments.push_back({inclusive ? 'r' : 'R', m});
      }
      return;
    }
    if (inclusive) segments.push_back({'E', m});
    for (int j = m - 1; j >= p; --j) segments.push_back({FBound[j].IsNull() ? 'U' : 'G', j});
    return;
  }
  if (inclusive) segments.push_back({'E', m});
  for (int j = m - 1; j >= p; --j) {
    if (FBound[j].IsNull()) continue;
    segments.push_back({'L', j});
    if (j < n) segments.push_back({'Z', j});
  }
}

// ---- the walk

// A new walk starts before the last one is reset: the connection then
// always has a statement under way, so SQLite keeps its read transaction
// instead of ending and starting one (file locks) for every search.
void TTable::RetireWalk() {
  if (!FRetired) return;
  if (FRowSource == FRetired) FRowSource = nullptr;
  FRetired->Reset();
  FRetired = nullptr;
}

void TTable::EndStream() {
  if (FStream) {
    if (FRowSource == FStream) FRowSource = nullptr;
    FStream->Reset();
    FStream = nullptr;
  }
  RetireWalk();
  FCurrent = nullptr;
  FStreaming = false;
  FSegments.clear();
  FNextSegment = 0;
  FSegmentLimit = SIZE_MAX;
}

void TTable::StartStream(bool forward) {
  if (FStream) {
    RetireWalk();
    FRetired = FStream;
    FStream = nullptr;
  }
  FCurrent = nullptr;
  FSegments.clear();
  FNextSegment = 0;
  FSegmentLimit = SIZE_MAX;
  FForward = forward;
  FStreaming = true;
}

void TTable::TakeRow(IStatement& stmt) {
  NoteReads();
  FReloadPending = false;
  ++FRowSerial;
  FRowSource = &stmt;
  FRowId = stmt.ColumnInteger(0);
  FRowRead = Connection()->RowsGoneSerial();
  FRowTableWrites = FWriter->TableWrites();
}

bool TTable::StreamStep() {
  while (FStreaming) {
    if (FStream) {
      IStatement& s = *FStream;
      bool row;
      try {
        row = s.Step();
      } catch (const EDriverError& e) {
        EndStream();
        RequireConnection().RaiseDriverError(e, "Cannot read " + DisplayName());
      }
      RetireWalk();
      if (row) {
        TakeRow(s);
        if (!(FCurrent && FCurrent->EndInSql) && OutsideRange(FForward)) {
          EndStream();
          return false;
        }
        FStreamRow = FRowSerial;
        return true;
      }
      if (FRowSource == &s) FRowSource = nullptr;
      s.Reset();
      FStream = nullptr;
      FCurrent = nullptr;
    }
    if (FNextSegment >= FSegments.size() || FNextSegment >= FSegmentLimit) {
      FStreaming = false;
      RetireWalk();
      return false;
    }
    FCurrent = &Plan(FSegments[FNextSegment++], FForward);
    IStatement* stmt = FCurrent->Stmt.get();
    if (stmt == FRetired) {
      if (!FCurrent->Twin) {
        try {
          FCurrent->Twin = RequireConnection().Driver().Prepare(FCurrent->Sql);
        } catch (const EDriverError& e) {
          EndStream();
          RequireConnection().RaiseDriverError(e, "Cannot read " + DisplayName());
        }
      }
      stmt = FCurrent->Twin.get();
    }
    BindPlan(*FCurrent, *stmt);
    NoteReads();
    FStream = stmt;
  }
  return false;
}

bool TTable::OutsideRange(bool forward) {
  if (!HasRange()) return false;
  const std::vector<TCell>& bound = forward ? RangeTo() : RangeFrom();
  if (bound.size() <= FixedValues().size()) return false;
  const std::vector<int>& order = OrderFields();
  const std::vector<TCell>& fixed = FixedValues();
  for (size_t i = 0; i < bound.size(); ++i) {
    // The leading fields are fixed by the statement: no need to read them.
    int c = CompareCells(i < fixed.size() ? fixed[i] : DoCell(order[i]), bound[i]);
    if (c != 0) return forward ? c > 0 : c < 0;
  }
  return false;
}

std::vector<TCell> TTable::CurrentExtendedKey() {
  std::vector<TCell> key;
  key.reserve(OrderFields().size() + 1);
  for (int f : OrderFields()) key.push_back(DoCell(f));
  TCell rowId;
  rowId.SetInteger(FRowId);
  key.push_back(std::move(rowId));
  return key;
}

void TTable::Materialize() {
  if (!FRowSource) return;
  for (size_t i = 0; i < FCells.size(); ++i) DoCell(static_cast<int>(i));
  FRowSource = nullptr;
}

void TTable::ReleaseReads() {
  FReadsNoted = false;
  Materialize();
  EndStream();
}

void TTable::NoteReads() {
  if (FReadsNoted) return;
  FReadsNoted = true;
  RequireConnection().NoteReads(this);
}

const TCell& TTable::DoCell(int field) {
  if (FReloadPending) ReloadRow(FRowId);
  if (FLoaded[field] != FRowSerial) {
    if (FRowSource)
      FRowSource->Load(field + 1, FCells[field]);
    else
      FCells[field].SetNull();
    FLoaded[field] = FRowSerial;
  }
  return FCells[field];
}

bool TTable::DoFirst() {
  if (ViewEmpty()) return false;
  if (WalkKnownRows(true)) return KnownWalkStep(true, nullptr);
  const size_t p = FixedValues().size();
  if (HasRange() && RangeFrom().size() > p) {
    FBound = RangeFrom();
    StartStream(true);
    AddSeekSegments(true, true);
  } else {
    FBound.clear();
    StartStream(true);
    FSegments.push_back({'N', 0});
  }
  return StreamStep();
}

bool TTable::DoLast() {
  if (ViewEmpty()) return false;
  if (WalkKnownRows(true)) return KnownWalkStep(false, nullptr);
  const size_t p = FixedValues().size();
  if (HasRange() && RangeTo().size() > p) {
    FBound = RangeTo();
    StartStream(false);
    AddSeekSegments(false, true);
  } else {
    FBound.clear();
    StartStream(false);
    FSegments.push_back({'N', 0});
  }
  return StreamStep();
}

bool TTable::DoNext() {
  if (FStreaming && FForward && FStream && FStreamRow == FRowSerial) return StreamStep();
  FBound = FResumeSerial == FRowSerial ? FResumeBound : CurrentExtendedKey();
  if (WalkKnownRows(false)) return KnownWalkStep(true, &FBound);
  StartStream(true);
  AddSeekSegments(true, false);
  return StreamStep();
}

bool TTable::DoPrior() {
  if (FStreaming && !FForward && FStream && FStreamRow == FRowSerial) return StreamStep();
  FBound = FResumeSerial == FRowSerial ? FResumeBound : CurrentExtendedKey();
  if (WalkKnownRows(false)) return KnownWalkStep(false, &FBound);
  StartStream(false);
  AddSeekSegments(false, false);
  return StreamStep();
}

bool TTable::DoSeek(const std::vector<TCell>& key, bool keyOnly) {
  if (ViewEmpty()) return false;
  const std::vector<TCell>& fixed = FixedValues();
  const size_t p = fixed.size();
  for (size_t i = 0; i < key.size() && i < p; ++i) {
    int c = CompareCells(key[i], fixed[i]);
    if (c < 0) return DoFirst();
    if (c > 0) return false;
  }
  if (key.size() <= p) return DoFirst();
  const std::vector<TCell>* bound = &key;
  if (HasRange() && !RangeFrom().empty()) {
    const std::vector<TCell>& from = RangeFrom();
    int c = 0;
    for (size_t i = 0; i < key.size() && i < from.size() && c == 0; ++i) c = CompareCells(key[i], from[i]);
    if (c < 0 || (c == 0 && key.size() < from.size())) {
      if (from.size() <= p) return DoFirst();
      bound = &from;
    }
  }
  FBound = *bound;
  StartStream(true);
  AddSeekSegments(true, true, bound == &key);
  if (!keyOnly || bound != &key || FSegments.front().Kind != 'E') return StreamStep();
  // The rows equal to the key come first, from a statement of their own;
  // when there are none, the walk past them is not started. Once one is
  // found, a move goes on through the rest.
  FSegmentLimit = 1;
  const bool found = StreamStep();
  FSegmentLimit = SIZE_MAX;
  return found;
}

bool TTable::DoLocate(const std::vector<int>& fields, const std::vector<TCell>& values) {
  EndStream();
  FLocateValues = values;
  IDriver& d = RequireConnection().Driver();
  std::string key = "X";
  for (size_t i = 0; i < fields.size(); ++i) key += std::to_string(fields[i]) + (values[i].IsNull() ? "n," : ",");
  for (const TCell& c : FixedValues()) key += c.IsNull() ? '0' : '1';
  TPlan* plan;
  auto it = FPlans.find(key);
  if (it != FPlans.end()) {
    plan = it->second.get();
  } else {
    std::vector<std::pair<char, int>> binds;
    int marker = 0;
    std::string where = FixedWhere(binds, marker);
    for (size_t i = 0; i < fields.size(); ++i) {
      where += (where.empty() ? "" : " AND ") + FColumnSql[fields[i]];
      if (values[i].IsNull()) {
        where += " IS NULL";
      } else {
        where += " = " + d.ParameterMarker(++marker);
        binds.emplace_back('V', static_cast<int>(i));
      }
    }
    plan = &CompilePlan(key, FSelectHead + " WHERE " + where + FOrderAsc, std::move(binds));
  }
  BindPlan(*plan);
  try {
    while (plan->Stmt->Step()) {
      TakeRow(*plan->Stmt);
      if (OutsideRange(true) || OutsideRange(false)) continue;
      if (Accept()) {
        // The row is kept; the statement is not left open (only walks are).
        Materialize();
        plan->Stmt->Reset();
        return true;
      }
    }
  } catch (const EDriverError& e) {
    RequireConnection().RaiseDriverError(e, "Cannot read " + DisplayName());
  }
  FRowSource = nullptr;
  plan->Stmt->Reset();
  return false;
}

std::int64_t TTable::DoCount() {
  const size_t p = FixedValues().size();
  if (HasRange() && (RangeFrom().size() > p || RangeTo().size() > p)) return -1;
  std::string key = "C";
  for (const TCell& c : FixedValues()) key += c.IsNull() ? '0' : '1';
  TPlan* plan;
  auto it = FPlans.find(key);
  if (it != FPlans.end()) {
    plan = it->second.get();
  } else {
    std::vector<std::pair<char, int>> binds;
    int marker = 0;
    std::string where = FixedWhere(binds, marker);
    plan = &CompilePlan(key,
                        "SELECT count(*) FROM " + RequireConnection().Driver().QuoteIdentifier(FDesc->Name) +
                            (where.empty() ? "" : " WHERE " + where),
                        std::move(binds));
  }
  BindPlan(*plan);
  std::int64_t n = 0;
  try {
    if (plan->Stmt->Step()) n = plan->Stmt->ColumnInteger(0);
  } catch (const EDriverError& e) {
    RequireConnection().RaiseDriverError(e, "Cannot count the rows of " + DisplayName());
  }
  plan->Stmt->Reset();
  return n;
}

// ---- rows kept and read again

std::int64_t TTable::DoSaveRow() { return FRowId; }

// The row was current a moment ago (a walk ran past it, or a search did not
// find its key): it is read again only when one of its fields is asked for,
// so that a walk to the end costs no extra statement.
bool TTable::DoRestoreRow(std::int64_t mark) {
  EndStream();
  if (WalkKnownRows(false)) {
    for (const TKnownRow& row : FKnownRows) {
      if (row.RowId != mark) continue;
      FCells = row.Cells;
      HoldCurrentRow(mark);
      return true;
    }
  }
  FRowId = mark;
  FRowSource = nullptr;
  ++FRowSerial;
  FReloadPending = true;
  return true;
}

bool TTable::ReloadRow(std::int64_t rowId, const std::vector<TCell>* expect) {
  FReloadPending = false;
  EndStream();
  FReloadRowId.SetInteger(rowId);
  TPlan* plan;
  auto it = FPlans.find("I");
  if (it != FPlans.end()) {
    plan = it->second.get();
  } else {
    IDriver& d = RequireConnection().Driver();
    plan = &CompilePlan("I", FSelectHead + " WHERE " + d.RowIdName() + " = " + d.ParameterMarker(1), {{'R', 0}});
  }
  BindPlan(*plan);
  bool found;
  try {
    found = plan->Stmt->Step();
  } catch (const EDriverError& e) {
    RequireConnection().RaiseDriverError(e, "Cannot read " + DisplayName());
  }
  if (!found) {
    FRowSource = nullptr;
    ++FRowSerial;
    return false;
  }
  TakeRow(*plan->Stmt);
  Materialize();
  plan->Stmt->Reset();
  if (expect && !FWriter->SameIdentity(FCells, *expect)) {
    ++FRowSerial;  // another row under the same identifier: not the one shown
    return false;
  }
  return true;
}

bool TTable::IdentityLoaded() const {
  for (int f : FWriter->IdentityFields())
    if (FLoaded[f] != FRowSerial) return false;
  return true;
}

// An open read that produced the row holds the database as it was when
// the row was read, so the row is current; so is a row read in the current
// transaction (no other connection writes while it lasts) when nothing
// has been written to its table or removed since. Otherwise it is read
// again.
bool TTable::DoReread() {
  if (FReloadPending) return ReloadRow(FRowId);
  if (FRowSource) return true;
  if (!RequireConnection().RowMayHaveGone(FRowRead) && FRowTableWrites == FWriter->TableWrites()) return true;
  if (!IdentityLoaded()) return ReloadRow(FRowId);
  std::vector<TCell> expect = FCells;
  return ReloadRow(FRowId, &expect);
}

TDataSet::TReadStamp TTable::DoReadStamp() {
  return {RequireConnection().ChangeSerial(), FWriter->TableWrites()};
}

// Inside a transaction no other connection writes; between transactions
// another may have.
bool TTable::DoStampCurrent(const TReadStamp& stamp) {
  TConnection& c = RequireConnection();
  return c.InTransaction() && stamp.Changes == c.ChangeSerial() && stamp.TableWrites == FWriter->TableWrites();
}

bool TTable::DoRolledBack() {
  EndStream();
  if (FReloadPending) return true;
  Materialize();
  if (!IdentityLoaded()) {
    FReloadPending = true;
    return true;
  }
  std::vector<TCell> expect = FCells;
  return ReloadRow(FRowId, &expect);
}

bool TTable::DoRefresh() {
  RequireConnection().EndReads();  // lets go of every open read, so that others' changes show
  return ReloadRow(FRowId);
}

// ---- writing

void TTable::DoPost(bool inserting, std::vector<TCell>& cells, const std::vector<bool>& modified) {
  const bool keepKnown = KnownRowsCurrent();
  std::int64_t rowId = FRowId;
  // A key change may take the row out of the view (master, range): the walk
  // then goes on from where the row was.
  bool keyChanged = false;
  if (!inserting)
    for (int f : OrderFields()) keyChanged = keyChanged || modified[f];
  std::vector<TCell> oldKey;
  if (keyChanged) oldKey = CurrentExtendedKey();
  if (inserting) {
    rowId = FWriter->Insert(cells, modified);
    int autoInc = FWriter->RowIdField();
    if (autoInc >= 0 && cells[autoInc].IsNull()) cells[autoInc].SetInteger(rowId);
  } else if (RequireConnection().RowMayHaveGone(FRowRead)) {
    for (int f : FWriter->IdentityFields()) DoCell(f);
    FWriter->Update(rowId, cells, modified, &FCells);
  } else {
    FWriter->Update(rowId, cells, modified, nullptr);
  }
  // The posted row is the current row; the next move starts from its key.
  EndStream();
  FCells.swap(cells);  // the edit buffer gets the old row's storage back
  HoldCurrentRow(rowId);
  if (keyChanged && !KeyInView()) {
    FResumeBound = std::move(oldKey);
    FResumeSerial = FRowSerial;
  }
  // A new row with columns the database filled in is not known as written.
  KnowWrittenRow(keepKnown, inserting && FDesc->FillsColumns ? TWritten::Unrecorded : TWritten::Row);
}

// FCells hold row rowId as the database holds it now: the current row,
// read in full, with no statement behind it.
void TTable::HoldCurrentRow(std::int64_t rowId) {
  FReloadPending = false;
  ++FRowSerial;
  FLoaded.assign(FCells.size(), FRowSerial);
  FRowSource = nullptr;
  FRowId = rowId;
  FRowRead = RequireConnection().RowsGoneSerial();
  FRowTableWrites = FWriter->TableWrites();
}

bool TTable::KeyInView() {
  const std::vector<int>& order = OrderFields();
  const std::vector<TCell>& fixed = FixedValues();
  for (size_t i = 0; i < fixed.size(); ++i)
    if (CompareCells(DoCell(order[i]), fixed[i]) != 0) return false;
  return !OutsideRange(true) && !OutsideRange(false);
}

bool TTable::DoDelete() {
  FBound = CurrentExtendedKey();
  bool check = RequireConnection().RowMayHaveGone(FRowRead);
  if (check)
    for (int f : FWriter->IdentityFields()) DoCell(f);
  const bool keepKnown = KnownRowsCurrent();
  FWriter->Delete(FRowId, check ? &FCells : nullptr);
  KnowWrittenRow(keepKnown, TWritten::Deleted);
  if (WalkKnownRows(false)) return KnownWalkStep(true, &FBound);
  StartStream(true);
  AddSeekSegments(true, false);
  return StreamStep();
}

// ---- rows this table wrote

// A search by a key that a unique index makes name one row is answered
// without a statement from the rows this table wrote in the transaction,
// and from the rows of a master's view that it read whole, while every
// write to the table since was this table's own: no other row can have
// taken the key, and each known row holds what was written. A pay run's
// passes over an employee's lines find the lines the pass before wrote,
// and the first pass learns with one read that the lines are not there.

namespace {

constexpr size_t KnownRowsCapacity = 32;
constexpr size_t WholeViewLimit = 16;

// Keys of the same values in the index order.
bool SameKey(const std::vector<TCell>& a, const std::vector<TCell>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (CompareCells(a[i], b[i]) != 0) return false;
  return true;
}

}  // namespace

void TTable::ForgetKnownRows() {
  FKnownRows.clear();
  FKnownStamped = false;
  FWholeViewKnown = FWholeViewTooBig = false;
}

void TTable::StampKnownRows() {
  FKnownStamped = true;
  FKnownChanges = RequireConnection().ChangeSerial();
  FKnownTableWrites = FWriter->TableWrites();
}

bool TTable::KnownRowsCurrent() {
  if (!FKnownStamped) return false;
  const TConnection& c = RequireConnection();
  return c.InTransaction() && c.ChangeSerial() == FKnownChanges && FWriter->TableWrites() == FKnownTableWrites;
}

// Triggers on the table could change other rows than the one written.
bool TTable::TableHasTriggers() {
  TConnection& c = RequireConnection();
  if (FTriggersCheckedAt != c.ChangeSerial()) {
    try {
      FHasTriggers = c.Driver().HasTriggers(FDesc->Name);
    } catch (const EDriverError&) {
      FHasTriggers = true;
    }
    FTriggersCheckedAt = c.ChangeSerial();
  }
  return FHasTriggers;
}

// False when the row cannot be known by its key (a unique index lets
// several rows have no value there) or there is no room.
bool TTable::AddKnownRow(TKnownRow row) {
  const std::vector<int>& order = OrderFields();
  for (size_t i = 0; i < FUniqueKeyLength; ++i) {
    const TCell& cell = row.Cells[order[i]];
    if (cell.IsNull()) return false;
    row.Key.push_back(cell);
  }
  if (FKnownRows.size() >= KnownRowsCapacity) return false;
  FKnownRows.push_back(std::move(row));
  return true;
}

void TTable::KnowWrittenRow(bool keepOthers, TWritten written) {
  TConnection& c = RequireConnection();
  // A write the connection could not attribute to its tables moves the
  // change serial: nothing known before holds.
  if (!keepOthers || c.ChangeSerial() != FKnownChanges) ForgetKnownRows();
  // Rows are known for searches by a unique key and for walks of a master's
  // view (or of a range's fixed values).
  if (!c.InTransaction() || (FUniqueKeyLength == 0 && FixedValues().empty()) || TableHasTriggers()) {
    ForgetKnownRows();
    return;
  }
  StampKnownRows();
  const std::int64_t rowId = FRowId;
  std::erase_if(FKnownRows, [rowId](const TKnownRow& r) { return r.RowId == rowId; });
  if (written == TWritten::Deleted) return;
  if (written == TWritten::Unrecorded || !AddKnownRow({{}, rowId, FCells})) {
    // A row of the view that is not known: the view is no longer known whole.
    FWholeViewKnown = FWholeViewTooBig = false;
    if (FKnownRows.size() >= KnownRowsCapacity) ForgetKnownRows();
  }
}

bool TTable::KnowWholeView() {
  const std::int64_t mark = FRowId;
  std::vector<TKnownRow> rows;
  bool whole = true;
  // The read is a walk of statements, whatever is known.
  FReadingWholeView = true;
  struct TReading {
    bool& Flag;
    ~TReading() { Flag = false; }
  } reading{FReadingWholeView};
  for (bool more = DoFirst(); more; more = DoNext()) {
    TKnownRow row;
    row.RowId = FRowId;
    row.Cells.reserve(FCells.size());
    for (size_t i = 0; i < FCells.size(); ++i) row.Cells.push_back(DoCell(static_cast<int>(i)));
    rows.push_back(std::move(row));
    if (rows.size() > WholeViewLimit) {
      whole = false;
      break;
    }
  }
  DoRestoreRow(mark);
  FWholeViewFixed = FixedValues();
  if (!FKnownStamped) StampKnownRows();
  // Rows of other masters' views are let go: a search now is for this one's.
  const std::vector<TCell>& fixed = FWholeViewFixed;
  const std::vector<int>& order = OrderFields();
  std::erase_if(FKnownRows, [&fixed, &order](const TKnownRow& r) {
    for (size_t i = 0; i < fixed.size(); ++i)
      if (CompareCells(r.Cells[order[i]], fixed[i]) != 0) return true;
    return false;
  });
  for (TKnownRow& row : rows) {
    if (!whole) break;
    const std::int64_t rowId = row.RowId;
    std::erase_if(FKnownRows, [rowId](const TKnownRow& r) { return r.RowId == rowId; });
    whole = AddKnownRow(std::move(row));
  }
  FWholeViewKnown = whole;
  FWholeViewTooBig = !whole;
  return whole;
}

// A walk of a master's view goes over the rows known, when they are every
// row of the view as it is now; a walk that starts reads the view whole
// first when it has not been read (at most a few rows are kept).
bool TTable::WalkKnownRows(bool learn) {
  if (FReadingWholeView || ActiveFilter()) return false;
  const std::vector<TCell>& fixed = FixedValues();
  const size_t p = fixed.size();
  // A range that fixes every field it gives: the view is the rows of the
  // fixed values.
  if (p == 0) return false;
  if (HasRange()) {
    if (RangeFrom().size() != RangeTo().size() || RangeFrom().size() > p) return false;
    for (size_t i = 0; i < RangeFrom().size(); ++i)
      if (CompareCells(RangeFrom()[i], fixed[i]) != 0) return false;  // a range beside a master's values
  }
  if (!RequireConnection().InTransaction()) return false;
  if (FKnownStamped && !KnownRowsCurrent()) ForgetKnownRows();
  const bool sameFixed = SameKey(FWholeViewFixed, fixed);
  if (sameFixed && FWholeViewKnown) return true;
  if (!learn || (sameFixed && FWholeViewTooBig)) return false;
  // A view is read whole on its second walk: one walked once costs no more
  // than before.
  if (!FWalked || !SameKey(FWalkedFixed, fixed)) {
    FWalked = true;
    FWalkedFixed = fixed;
    return false;
  }
  FWalked = false;
  return KnowWholeView();
}

bool TTable::KnownWalkStep(bool forward, const std::vector<TCell>* bound) {
  const std::vector<int>& order = OrderFields();
  const std::vector<TCell>& fixed = FixedValues();
  const size_t p = fixed.size();
  // The rows of the view share the fixed values: comparisons among them,
  // and with a bound that has those values too, start after them.
  size_t boundFrom = 0;
  if (bound && bound->size() >= p) {
    boundFrom = p;
    for (size_t i = 0; i < p; ++i)
      if (CompareCells((*bound)[i], fixed[i]) != 0) {
        boundFrom = 0;
        break;
      }
  }
  // A row against a key of the order fields and the row identifier (or
  // fewer of them): -1, 0 or 1.
  auto compare = [&](const TKnownRow& row, const std::vector<TCell>& key) {
    for (size_t i = boundFrom; i < key.size(); ++i) {
      int c;
      if (i < order.size()) {
        c = CompareCells(row.Cells[order[i]], key[i]);
      } else {
        TCell id;
        id.SetInteger(row.RowId);
        c = CompareCells(id, key[i]);
      }
      if (c != 0) return c;
    }
    return 0;
  };
  auto before = [&](const TKnownRow& a, const TKnownRow& b) {
    for (size_t i = p; i < order.size(); ++i)
      if (int c = CompareCells(a.Cells[order[i]], b.Cells[order[i]]); c != 0) return c < 0;
    return a.RowId < b.RowId;
  };
  const TKnownRow* next = nullptr;
  for (const TKnownRow& row : FKnownRows) {
    bool inView = true;
    // The last fixed field first: rows of other masters' views differ there.
    for (size_t i = p; i-- > 0 && inView;) inView = CompareCells(row.Cells[order[i]], fixed[i]) == 0;
    if (!inView) continue;
    if (bound) {
      const int c = compare(row, *bound);
      if (forward ? c <= 0 : c >= 0) continue;
    }
    if (!next || (forward ? before(row, *next) : before(*next, row))) next = &row;
  }
  EndStream();
  if (!next) return false;
  FCells = next->Cells;
  HoldCurrentRow(next->RowId);
  return true;
}

TDataSet::TKnownAnswer TTable::DoFindKnownRow(const std::vector<TCell>& key) {
  if (FUniqueKeyLength == 0 || key.size() != FUniqueKeyLength || HasRange() || ActiveFilter())
    return TKnownAnswer::Unknown;
  if (!RequireConnection().InTransaction()) return TKnownAnswer::Unknown;
  if (FKnownStamped && !KnownRowsCurrent()) ForgetKnownRows();
  // The row must also be one of the master's.
  const std::vector<TCell>& fixed = FixedValues();
  const size_t p = fixed.size();
  for (size_t i = 0; i < p && i < key.size(); ++i)
    if (CompareCells(key[i], fixed[i]) != 0) return TKnownAnswer::Unknown;
  auto sameFixed = [&] { return SameKey(FWholeViewFixed, fixed); };
  auto find = [&]() -> const TKnownRow* {
    // The latest first, and the last field first: the rows of one
    // employee differ there.
    for (auto it = FKnownRows.rbegin(); it != FKnownRows.rend(); ++it) {
      bool same = true;
      for (size_t i = key.size(); i-- > 0 && same;) same = CompareCells(it->Key[i], key[i]) == 0;
      if (same) return &*it;
    }
    return nullptr;
  };
  const TKnownRow* r = find();
  if (!r) {
    const bool whole = (FWholeViewKnown || FWholeViewTooBig) && sameFixed();
    if (whole && FWholeViewTooBig) return TKnownAnswer::Unknown;
    if (!whole) {
      // Only a master's view is read whole: its rows are few.
      if (p == 0 || FUniqueKeyLength <= p || ViewEmpty()) return TKnownAnswer::Unknown;
      if (!KnowWholeView()) return TKnownAnswer::Unknown;
      r = find();
    }
    if (!r) return TKnownAnswer::Absent;
  }
  EndStream();
  FCells = r->Cells;
  HoldCurrentRow(r->RowId);
  return TKnownAnswer::Found;
}

}  // namespace payrun::platform::db
