#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

namespace payrun::platform::db {
namespace {

namespace fs = std::filesystem;
using rtl::Variant;
using test::TCompanyFixture;

const TTableDef Items{
    "ITEMS", {{"CODE", TFieldType::String, 8}, {"AMOUNT", TFieldType::Money, 0}}, {{"PRIMARY", {"CODE"}, true}}};

std::string ConnectError(const std::string& path) {
  TConnection c;
  try {
    c.Connect(path);
  } catch (const rtl::EDatabaseError& e) {
    return e.Message();
  }
  return "";
}

// Runs body in a child process; true when it exits with status 0.
template <typename F>
bool InChild(F body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ConnectionFixture : public ::testing::Test {
 protected:
  ConnectionFixture() : fx(TCompanyFixture::Empty) { fx.CreateTable(Items); }
  void Item(const std::string& code) { fx.Insert("ITEMS", {{"CODE", code}, {"AMOUNT", 1.0}}); }
  TCompanyFixture fx;
};

TEST_F(ConnectionFixture, ConnectNeverCreatesADatabase) {
  std::string missing = fx.Path() + "/nosuch.add";
  EXPECT_EQ(ConnectError(missing), "Company database not found: " + missing);
  EXPECT_FALSE(fs::exists(missing));
  std::string emptyFolder = fx.Path() + "/empty";
  fs::create_directory(emptyFolder);
  EXPECT_EQ(ConnectError(emptyFolder), "Company database not found: " + emptyFolder);
  EXPECT_TRUE(fs::is_empty(emptyFolder));
  // The folder form and the file form reach the same database.
  EXPECT_EQ(ConnectError(fx.Path()), "");
  EXPECT_EQ(ConnectError(fx.DatabaseFile()), "");
  EXPECT_EQ(fx.DatabaseFile(), fx.Path() + "/company.db");
}

TEST_F(ConnectionFixture, AFileThatIsNotADatabaseIsNamedWithTheReason) {
  std::string file = fx.Path() + "/notes.add";
  std::ofstream(file) << "these are not the tables you are looking for, padded to fill a page of the file header\n";
  std::string m = ConnectError(file);
  EXPECT_NE(m.find(file), std::string::npos) << m;
  EXPECT_NE(m.find("file is not a database"), std::string::npos) << m;
}

TEST_F(ConnectionFixture, ADatabaseThatCannotBeWrittenIsRefused) {
  std::string file = fx.DatabaseFile();
  fx.Connection().Disconnect();
  fs::permissions(fx.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Root may write any file, so the check runs as an ordinary user then.
  bool refused = InChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
    std::string m = ConnectError(file);
    return m.find("Cannot open company database " + file) == 0;
  });
  EXPECT_TRUE(refused);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ConnectionFixture, AWriteWaitsForAnotherProcessLockThenFailsWritingNothing) {
  Item("A");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  if (pid == 0) {
    TConnection other;
    other.Connect(fx.Path());
    other.BeginTransaction();
    other.Execute("INSERT INTO ITEMS (CODE) VALUES ('CHILD')");
    char c = 1;
    if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(1);
    other.Rollback();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  TConnection& conn = fx.Connection();
  conn.SetBusyTimeout(100);
  try {
    conn.BeginTransaction();
    ADD_FAILURE() << "the lock was not noticed";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_NE(e.Message().find("is locked by another process"), std::string::npos) << e.Message();
  }
  TTable t(&conn);
  t.SetTableName("ITEMS");
  t.Open();
  t.Append();
  t.FieldByName("CODE").SetAsString("B");
  EXPECT_THROW(t.Post(), rtl::EDatabaseError);
  EXPECT_EQ(t.State(), TDataSetState::Insert);
  // An edit that changes nothing writes nothing, and so never waits.
  TTable same(&conn);
  same.SetTableName("ITEMS");
  same.Open();
  const double amount = same.FieldByName("AMOUNT").AsFloat();
  same.Edit();
  same.FieldByName("CODE").SetAsString("A");
  same.FieldByName("AMOUNT").SetAsFloat(amount);
  same.Post();
  same.Edit();
  same.FieldByName("AMOUNT").SetAsFloat(amount + 1);
  EXPECT_THROW(same.Post(), rtl::EDatabaseError);
  same.Cancel();
  c = 1;
  ASSERT_EQ(write(done[1], &c, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  t.Post();  // the lock is gone: the same row goes in now
  EXPECT_EQ(fx.Count("ITEMS"), 2);
  EXPECT_EQ(fx.Count("ITEMS", {{"CODE", "CHILD"}}), 0);
}

TEST_F(ConnectionFixture, RolledBackWorkLeavesNoTraceAndCommittedWorkStays) {
  TConnection& conn = fx.Connection();
  conn.BeginTransaction();
  EXPECT_TRUE(conn.InTransaction());
  EXPECT_THROW(conn.BeginTransaction(), rtl::EDatabaseError);
  Item("A");
  Item("B");
  conn.Rollback();
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_EQ(fx.Count("ITEMS"), 0);
  EXPECT_THROW(conn.Commit(), rtl::EDatabaseError);

  conn.BeginTransaction();
  Item("C");
  conn.Commit();
  TConnection other;
  other.Connect(fx.Path());
  TTable t(&other);
  t.SetTableName("ITEMS");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 1);
}

// Commits of a few pages and one far larger than what the log gathers in
// memory: another connection sees each as soon as it is committed, and the
// file is sound afterwards.
TEST_F(ConnectionFixture, EveryCommitReachesTheLogBeforeAnotherConnectionReadsIt) {
  const TTableDef notes{"NOTES",
                        {{"ID", TFieldType::Int32, 0}, {"TEXT", TFieldType::String, 4000}},
                        {{"PRIMARY", {"ID"}, true}}};
  fx.CreateTable(notes);
  TConnection& conn = fx.Connection();
  TConnection other;
  other.Connect(fx.Path());
  TQuery count(&other);
  count.SQL().Add("SELECT count(*) AS N, sum(length(TEXT)) AS CHARS FROM NOTES");
  auto seen = [&] {
    count.Close();
    count.Open();
    return count.FieldByName("N").AsInteger();
  };
  for (int i = 1; i <= 40; ++i) {
    conn.BeginTransaction();
    conn.Execute("INSERT INTO NOTES (ID, TEXT) VALUES (:I, :T)", {Variant(i), Variant(std::string(100, 'a'))});
    conn.Commit();
    ASSERT_EQ(seen(), i);
  }
  conn.BeginTransaction();
  for (int i = 41; i <= 2040; ++i)
    conn.Execute("INSERT INTO NOTES (ID, TEXT) VALUES (:I, :T)", {Variant(i), Variant(std::string(4000, 'b'))});
  EXPECT_EQ(seen(), 40);
  conn.Commit();
  EXPECT_EQ(seen(), 2040);
  EXPECT_EQ(count.FieldByName("CHARS").AsInteger(), 40 * 100 + 2000 * 4000);
  TQuery check(&other);
  check.SQL().Add("PRAGMA integrity_check");
  check.Open();
  EXPECT_EQ(check.Fields()[0]->AsString(), "ok");
}

TEST_F(ConnectionFixture, AProcessThatDiesLeavesTheDatabaseAsOfItsLastCommit) {
  EXPECT_TRUE(InChild([&] {
    TConnection c;
    c.Connect(fx.Path());
    c.Execute("INSERT INTO ITEMS (CODE) VALUES (:C)", {Variant("KEPT")});
    c.BeginTransaction();
    c.Execute("INSERT INTO ITEMS (CODE) VALUES (:C)", {Variant("LOST")});
    _exit(0);  // no commit, no clean-up
    return true;
  }));
  EXPECT_EQ(fx.Count("ITEMS", {{"CODE", "KEPT"}}), 1);
  EXPECT_EQ(fx.Count("ITEMS", {{"CODE", "LOST"}}), 0);
}

TEST_F(ConnectionFixture, EnsureTableAddsWhatIsMissingAndKeepsEveryRow) {
  Item("A");
  TTableDef wider = Items;
  wider.Fields.push_back({"NOTE", TFieldType::String, 20});
  wider.Fields.push_back({"note", TFieldType::String, 20});  // one field named twice
  wider.Indexes.push_back({"BYNOTE", {"NOTE", "CODE"}, false});
  TEnsureResult r = fx.Connection().EnsureTable(wider);
  EXPECT_FALSE(r.Created);
  EXPECT_EQ(r.ColumnsAdded, 1);
  EXPECT_EQ(r.IndexesAdded, 1);
  r = fx.Connection().EnsureTable(wider);
  EXPECT_EQ(r.ColumnsAdded + r.IndexesAdded, 0);
  EXPECT_EQ(fx.Count("ITEMS"), 1);
  EXPECT_TRUE(fx.Value("ITEMS", "NOTE").IsNull());
  TTable t(&fx.Connection());
  t.SetTableName("ITEMS");
  t.SetIndexName("BYNOTE");
  t.Open();
  EXPECT_EQ(t.IndexNames(), (std::vector<std::string>{"PRIMARY", "BYNOTE"}));
  EXPECT_EQ(t.FieldByName("CODE").AsString(), "A");
}

TEST_F(ConnectionFixture, ATableMadeByAnotherToolIsReadWithItsTypes) {
  TConnection& conn = fx.Connection();
  conn.Execute(
      "CREATE TABLE FOREIGN_T (ID INTEGER PRIMARY KEY, NAME VARCHAR(10), PRICE DECIMAL(12,2), QTY INT, "
      "RATE REAL, STAMP DATETIME, OK BOOLEAN, NOTE TEXT, RAW)");
  conn.Execute("CREATE INDEX BY_NAME ON FOREIGN_T (NAME, QTY)");
  // Unique among the rows it holds only: no key of it names a single row.
  conn.Execute("CREATE UNIQUE INDEX ONE_OK ON FOREIGN_T (NAME) WHERE OK");
  conn.Execute("CREATE UNIQUE INDEX ONE_RATE ON FOREIGN_T (NAME, RATE)");
  conn.Execute("INSERT INTO FOREIGN_T (NAME, PRICE, QTY) VALUES ('B', 2, 1), ('A', 1.5, 2)");
  TTable t(&conn);
  t.SetTableName("foreign_t");
  t.SetIndexName("BY_NAME");
  t.Open();
  struct TKind {
    const char* Field;
    TFieldType Type;
    int Size;
  };
  for (const TKind& k :
       {TKind{"ID", TFieldType::AutoInc, 0}, TKind{"NAME", TFieldType::String, 10},
        TKind{"PRICE", TFieldType::Money, 0}, TKind{"QTY", TFieldType::Int32, 0}, TKind{"RATE", TFieldType::Double, 0},
        TKind{"STAMP", TFieldType::DateTime, 0}, TKind{"OK", TFieldType::Logical, 0},
        TKind{"NOTE", TFieldType::Memo, 0}, TKind{"RAW", TFieldType::String, 0}}) {
    EXPECT_EQ(t.FieldByName(k.Field).DataType(), k.Type) << k.Field;
    EXPECT_EQ(t.FieldByName(k.Field).Size(), k.Size) << k.Field;
  }
  const TTableDef& def = conn.Table("FOREIGN_T")->Def;
  ASSERT_TRUE(def.FindIndex("ONE_OK") && def.FindIndex("ONE_RATE"));
  EXPECT_FALSE(def.FindIndex("ONE_OK")->Unique);
  EXPECT_TRUE(def.FindIndex("ONE_RATE")->Unique);
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "A");
  EXPECT_EQ(t.FieldByName("PRICE").AsFloat(), 1.5);
  t.Append();
  t.FieldByName("NAME").SetAsString("C");
  t.Post();
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 3);
}

TEST_F(ConnectionFixture, DeclaredTypesKeepEveryValueAsWritten) {
  TConnection& conn = fx.Connection();
  conn.EnsureTable(
      {"KEEP", {{"CODE", TFieldType::String, 5}, {"MEMO", TFieldType::Memo, 0}, {"AMOUNT", TFieldType::Money, 0}}, {}});
  conn.Execute("INSERT INTO KEEP VALUES ('007', '1.50', 3)");
  TQuery q(&conn);
  q.SQL().Add("SELECT CODE, MEMO, AMOUNT / 2 AS HALF, typeof(AMOUNT) AS K FROM KEEP");
  q.Open();
  EXPECT_EQ(q.FieldByName("CODE").AsString(), "007");  // text stays text
  EXPECT_EQ(q.FieldByName("MEMO").AsString(), "1.50");
  EXPECT_EQ(q.FieldByName("HALF").AsFloat(), 1.5);  // money is real: no whole-number division
  EXPECT_EQ(q.FieldByName("K").AsString(), "real");
}

TEST(StatementTimeLimit, StopsARunawayStatementAndNamesIt) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  fx.CreateTable(Items);
  TConnection& c = fx.Connection();
  EXPECT_EQ(c.StatementTimeLimit(), 60000);
  c.SetStatementTimeLimit(200);
  // A condition from the host that never ends: a recursive query without a stop.
  const std::string endless =
      "SELECT * FROM ITEMS WHERE CODE IN (WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N) "
      "SELECT CAST(MAX(X) AS TEXT) FROM N)";
  struct TRun {
    const char* Name;
    std::function<void()> Run;
  };
  const std::vector<TRun> runs = {
      {"query",
       [&] {
         TQuery q(&c);
         q.SQL().Add(endless);
         q.Open();
       }},
      {"statement", [&] { c.Execute(endless); }},
  };
  for (const TRun& r : runs) {
    try {
      r.Run();
      ADD_FAILURE() << r.Name << ": the statement was not stopped";
    } catch (const rtl::EDatabaseError& e) {
      std::string m = e.Message();
      EXPECT_NE(m.find("WITH RECURSIVE"), std::string::npos) << m;
      EXPECT_NE(m.find("time limit of 200 ms"), std::string::npos) << m;
    }
  }
  // The connection goes on working.
  c.Execute("INSERT INTO ITEMS (CODE, AMOUNT) VALUES ('A', 1)");
  TQuery q(&c);
  q.SQL().Add("SELECT count(*) AS N FROM ITEMS");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
}

// Reads left under way are let go at each transaction's start and end,
// including a read whose statement was reset and stepped again since; a
// statement freed in between, or one kept after the connection closed,
// does no harm.
TEST(StatementsUnderWay, AreResetAtTransactionBoundariesWhateverTheirLifetime) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  fx.CreateTable(Items);
  for (const char* code : {"A", "B", "C"}) fx.Insert("ITEMS", {{"CODE", code}, {"AMOUNT", 1.0}});
  std::unique_ptr<IDriver> d = CreateSqliteDriver();
  d->Open(fx.DatabaseFile(), false);
  auto walk = d->Prepare("SELECT CODE FROM ITEMS");
  auto again = d->Prepare("SELECT CODE FROM ITEMS ORDER BY CODE DESC");
  auto freed = d->Prepare("SELECT AMOUNT FROM ITEMS");
  for (IStatement* s : {walk.get(), again.get(), freed.get()}) ASSERT_TRUE(s->Step());
  again->Reset();
  ASSERT_TRUE(again->Step());
  freed.reset();
  d->BeginTransaction();
  d->ResetActiveStatements();
  EXPECT_FALSE(walk->Busy());
  EXPECT_FALSE(again->Busy());
  // Stepped again after the reset: the next boundary resets it again.
  ASSERT_TRUE(walk->Step());
  d->Commit();
  d->ResetActiveStatements();
  EXPECT_FALSE(walk->Busy());
  ASSERT_TRUE(again->Step());
  d->Close();
  again.reset();
  walk.reset();
  d->Open(fx.DatabaseFile(), false);
  auto fresh = d->Prepare("SELECT CODE FROM ITEMS");
  ASSERT_TRUE(fresh->Step());
  d->ResetActiveStatements();
  EXPECT_FALSE(fresh->Busy());
}

// Rows of a page each: a commit that changes ten of them (one of four
// groups, in turn) logs ten pages.
void CreatePageRows(IDriver& d) {
  d.Execute("CREATE TABLE WIDE (ID INTEGER PRIMARY KEY, N INTEGER, PAD TEXT)");
  d.Execute(
      "WITH RECURSIVE S(V) AS (SELECT 1 UNION ALL SELECT V + 1 FROM S WHERE V < 40) "
      "INSERT INTO WIDE (ID, N, PAD) SELECT V, 0, zeroblob(3000) FROM S");
}

void CommitGroup(IDriver& d, IStatement& update, int commit) {
  d.BeginTransaction();
  update.BindInteger(1, commit % 4);
  update.Step();
  update.Reset();
  d.Commit();
}

constexpr const char* UpdateGroup = "UPDATE WIDE SET N = N + 1 WHERE ID % 4 = ?";

// A long run of commits: the log is copied back beside them and starts
// again from its beginning, so that it stays below what the commits wrote
// (at most 32,768 pages, however far the copying falls behind); every
// commit is in the database, and the log is gone once the connection
// closes.
TEST(CompanyLog, IsCopiedBackBesideTheCommitsAndStartsAgain) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  const std::string file = fx.DatabaseFile();
  std::unique_ptr<IDriver> d = CreateSqliteDriver();
  d->Open(file, false);
  CreatePageRows(*d);
  auto update = d->Prepare(UpdateGroup);
  constexpr int Commits = 5000;  // ten pages each: 50,000 pages logged
  std::uintmax_t largest = 0;
  for (int i = 0; i < Commits; ++i) {
    CommitGroup(*d, *update, i);
    std::error_code ec;
    largest = std::max(largest, fs::file_size(file + "-wal", ec));
  }
  EXPECT_GT(largest, 0u);
  EXPECT_LT(largest, std::uintmax_t{40000} * 4096);
  update.reset();
  d->Close();
  EXPECT_FALSE(fs::exists(file + "-wal"));
  d->Open(file, false);
  auto sum = d->Prepare("SELECT sum(N) FROM WIDE");
  ASSERT_TRUE(sum->Step());
  EXPECT_EQ(sum->ColumnInteger(0), Commits * 10);
}

// A process killed while its log is being copied back: the database is
// sound when opened again and holds whole commits only (the four groups of
// rows were each changed whole, in turn).
TEST(CompanyLog, AKillWhileTheLogIsCopiedBackLeavesWholeCommits) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  const std::string file = fx.DatabaseFile();
  {
    std::unique_ptr<IDriver> d = CreateSqliteDriver();
    d->Open(file, false);
    CreatePageRows(*d);
  }
  std::mt19937 random(std::random_device{}());
  for (int kill = 0; kill < 3; ++kill) {
    const pid_t pid = fork();
    if (pid == 0) {
      try {
        std::unique_ptr<IDriver> d = CreateSqliteDriver();
        d->Open(file, false);
        // Commits go on round the groups from where the last process stopped.
        auto done = d->Prepare("SELECT sum(N) / 10 FROM WIDE");
        done->Step();
        const int first = static_cast<int>(done->ColumnInteger(0));
        done.reset();
        auto update = d->Prepare(UpdateGroup);
        for (int i = first;; ++i) CommitGroup(*d, *update, i);
      } catch (...) {
      }
      _exit(1);  // never goes on with the tests
    }
    // Once the log has passed 8,192 pages its copying has begun; the kill
    // comes at any moment of the next 300 ms.
    auto logSize = [&file] {
      std::error_code ec;  // no log yet
      const std::uintmax_t size = fs::file_size(file + "-wal", ec);
      return ec ? 0 : size;
    };
    const std::uintmax_t copying = std::uintmax_t{8192} * 4120;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (logSize() < copying && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(random)));
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::uintmax_t log = logSize();
    EXPECT_GE(log, copying) << "kill " << kill;
    std::unique_ptr<IDriver> d = CreateSqliteDriver();
    d->Open(file, false);
    auto check = d->Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check->Step());
    EXPECT_EQ(check->ColumnText(0), "ok") << "kill " << kill;
    auto groups = d->Prepare("SELECT ID % 4, min(N), max(N) FROM WIDE GROUP BY ID % 4 ORDER BY ID % 4");
    std::vector<std::int64_t> counts;
    while (groups->Step()) {
      EXPECT_EQ(groups->ColumnInteger(1), groups->ColumnInteger(2)) << "a group changed in part, kill " << kill;
      counts.push_back(groups->ColumnInteger(1));
    }
    ASSERT_EQ(counts.size(), 4u);
    // Commits go round the groups in turn: no group is ahead of the one
    // before it, nor more than one commit behind the first.
    for (size_t g = 1; g < counts.size(); ++g) EXPECT_LE(counts[g], counts[g - 1]) << "kill " << kill;
    EXPECT_GE(counts[3], counts[0] - 1) << "kill " << kill;
    std::printf("kill %d: %lld commits, log %ju KiB\n", kill + 1,
                static_cast<long long>(counts[0] + counts[1] + counts[2] + counts[3]), log / 1024);
  }
}

}  // namespace
}  // namespace payrun::platform::db
