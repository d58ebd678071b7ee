/*
 * Runs TTable and TQuery cursors against a fresh TCompanyFixture database and checks what one
 * cursor sees, or refuses to write, after another cursor, an SQL statement, a trigger, another
 * connection or a rollback changed the rows. CursorKinds lets a test run the same steps once
 * through a table on an index and once through a live query in the same order. Later tests cover
 * repeated searches and reopened queries inside a transaction, walks of a detail table under a
 * master, walks whose edits take rows out of the view, and a detail that follows a master row
 * still being inserted. Each test builds its rows first, and a test that loops resets those rows
 * at the start of every pass, because a pass may leave them changed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

// Cursors that share rows: a cursor writes only the row it shows, reads it
// again before an edit, and forgets what a rollback undid.

namespace payrun::platform::db {
namespace {

using rtl::Variant;
using test::TCompanyFixture;

// The BYCODE index is not unique, so CODE alone does not name a row. Name() finds a row by NO
// instead.
const TTableDef Codes{"CODES",
                      {{"CODE", TFieldType::String, 4}, {"NAME", TFieldType::String, 10}, {"NO", TFieldType::Int32, 0}},
                      {{"BYCODE", {"CODE", "NO"}, false}}};

// A cursor on CODES of each kind, open on the first row in CODE order.
struct TCursorKind {
  const char* Name;
  // Returns the base TDataSet, so a test drives both kinds through the same calls. The caller owns
  // the cursor, which is freed at the end of each loop pass.
  std::function<std::unique_ptr<TDataSet>(TConnection&)> Open;
};

// Both kinds are edited and posted through by the tests, so the query must come back updatable.
const std::vector<TCursorKind> CursorKinds = {
    {"table",
     [](TConnection& c) -> std::unique_ptr<TDataSet> {
       auto t = std::make_unique<TTable>(&c);
       t->SetTableName("CODES");
       t->SetIndexName("BYCODE");
       t->Open();
       return t;
     }},
    {"live query",
     [](TConnection& c) -> std::unique_ptr<TDataSet> {
       auto q = std::make_unique<TQuery>(&c);
       q->SQL().Add("SELECT * FROM CODES ORDER BY CODE");
       q->Open();
       return q;
     }},
};

class Cursors : public ::testing::Test {
 protected:
  // Two rows to start: A with NO 1 and B with NO 2. gtest builds a new fixture for every test.
  Cursors() : fx(TCompanyFixture::Empty) {
    fx.CreateTable(Codes);
    fx.Insert("CODES", {{"CODE", "A"}, {"NAME", "first"}, {"NO", 1}});
    fx.Insert("CODES", {{"CODE", "B"}, {"NAME", "second"}, {"NO", 2}});
  }
  // Reads through the fixture rather than through a cursor under test, so it shows what was
  // stored.
  std::string Name(int no) { return fx.Value("CODES", "NAME", {{"NO", no}}).AsString(); }
  TCompanyFixture fx;
};

// Every ordered pair of kinds is tried: four passes, including a cursor paired with another of its
// own kind.
TEST_F(Cursors, EditReadsTheRowAgainSoASiblingsPostIsKept) {
  for (const TCursorKind& first : CursorKinds) {
    for (const TCursorKind& second : CursorKinds) {
      SCOPED_TRACE(std::string(first.Name) + " then " + second.Name);
      // The previous pass left row A with NAME 'by a' and NO 7. This puts it back before both
      // cursors are opened.
      fx.Connection().Execute("UPDATE CODES SET NAME = 'first', NO = 1 WHERE CODE = 'A'");
      auto a = first.Open(fx.Connection());
      auto b = second.Open(fx.Connection());
      ASSERT_EQ(a->FieldByName("CODE").AsString(), "A");
      ASSERT_EQ(b->FieldByName("CODE").AsString(), "A");
      a->Edit();
      a->FieldByName("NAME").SetAsString("by a");
      a->Post();
      // b was opened before a's post. Unless Edit reads the row again, b still holds 'first' and
      // its post would write that back over a's name.
      b->Edit();
      EXPECT_EQ(b->FieldByName("NAME").AsString(), "by a");
      b->FieldByName("NO").SetAsInteger(7);
      b->Post();
      // NO 7 was set only by b. Finding 'by a' under it shows that b's post kept a's NAME.
      EXPECT_EQ(Name(7), "by a");
      EXPECT_EQ(b->FieldByName("NAME").AsString(), "by a");
    }
  }
}

// A table that changes connection while a read is under way still has
// its reads released before the new connection writes.
TEST_F(Cursors, ATableMovedToAnotherConnectionStillReadsTheRowAgain) {
  fx.Connection().Execute("UPDATE CODES SET NAME = 'first', NO = 1 WHERE CODE = 'A'");
  TConnection other;
  other.Connect(fx.Path());
  TTable moved(&fx.Connection());
  moved.SetTableName("CODES");
  moved.SetIndexName("BYCODE");
  moved.Open();
  ASSERT_EQ(moved.FieldByName("CODE").AsString(), "A");
  // The table is opened again on the other connection while a read it began on the first
  // connection may still be under way.
  moved.SetConnection(&other);
  moved.Open();
  TTable sibling(&other);
  sibling.SetTableName("CODES");
  sibling.SetIndexName("BYCODE");
  sibling.Open();
  ASSERT_EQ(moved.FieldByName("CODE").AsString(), "A");
  ASSERT_EQ(sibling.FieldByName("CODE").AsString(), "A");
  sibling.Edit();
  sibling.FieldByName("NAME").SetAsString("by sibling");
  // This write goes through the other connection, the one moved now uses.
  sibling.Post();
  moved.Edit();
  EXPECT_EQ(moved.FieldByName("NAME").AsString(), "by sibling");
  moved.FieldByName("NO").SetAsInteger(7);
  // The row is then looked up by NO 7 through the fixture, so moved's post must carry the
  // sibling's NAME.
  moved.Post();
  EXPECT_EQ(Name(7), "by sibling");
}

// The cursor shows row C (the last one); another cursor deletes it and
// appends D, which SQLite gives the same row identifier.
TEST_F(Cursors, NeverWriteARowThatReusedTheIdentifierOfTheirs) {
  struct TAction {
    const char* Name;
    // When true, the stale cursor starts its edit before the row is deleted, and the action only
    // posts it.
    bool EditFirst;  // the edit starts before the other cursor's changes
    std::function<void(TDataSet&)> Run;
  };
  const std::vector<TAction> actions = {
      {"edit and post", false,
       [](TDataSet& d) {
         d.Edit();
         d.FieldByName("NAME").SetAsString("stale");
         d.Post();
       }},
      {"post of an edit begun before", true, [](TDataSet& d) { d.Post(); }},
      {"delete", false, [](TDataSet& d) { d.Delete(); }},
  };
  for (const TCursorKind& kind : CursorKinds) {
    for (const TAction& action : actions) {
      SCOPED_TRACE(std::string(kind.Name) + ": " + action.Name);
      // Clears C and D left by the previous pass, so the insert below gets the identifier the
      // append will then reuse.
      fx.Connection().Execute("DELETE FROM CODES WHERE CODE >= 'C'");
      // The identifier of C is kept to prove that D reused it.
      std::int64_t rowId = fx.Insert("CODES", {{"CODE", "C"}, {"NAME", "third"}, {"NO", 3}});
      auto stale = kind.Open(fx.Connection());
      stale->Last();
      ASSERT_EQ(stale->FieldByName("CODE").AsString(), "C");
      if (action.EditFirst) {
        stale->Edit();
        stale->FieldByName("NAME").SetAsString("stale");
      }
      TTable other(&fx.Connection());
      other.SetTableName("CODES");
      other.SetIndexName("BYCODE");
      other.Open();
      ASSERT_TRUE(other.FindKey({"C"}));
      other.Delete();
      other.Append();
      other.FieldByName("CODE").SetAsString("D");
      other.FieldByName("NAME").SetAsString("fourth");
      other.FieldByName("NO").SetAsInteger(4);
      other.Post();
      // D already has NO 4, so this changes no value. The one affected row just proves that D
      // holds C's identifier.
      ASSERT_EQ(fx.Connection().Execute("UPDATE CODES SET NO = 4 WHERE rowid = :R", {Variant(rowId)}), 1)
          << "the append did not reuse the row identifier";
      // The stale cursor still stands on C's identifier, which now belongs to D. Every action must
      // fail rather than touch D.
      EXPECT_THROW(action.Run(*stale), rtl::EDatabaseError);
      EXPECT_EQ(Name(4), "fourth");
      // A, B and D remain: nothing was deleted or added by the failed action.
      EXPECT_EQ(fx.Count("CODES"), 3);
    }
  }
}

TEST_F(Cursors, ForgetWhatARollbackUndid) {
  for (const TCursorKind& kind : CursorKinds) {
    SCOPED_TRACE(kind.Name);
    TConnection& c = fx.Connection();
    // Drops rows from earlier passes, so X and Y do not pile up across cursor kinds.
    c.Execute("DELETE FROM CODES WHERE CODE >= 'C'");
    auto cursor = kind.Open(c);
    c.BeginTransaction();
    cursor->Append();
    cursor->FieldByName("CODE").SetAsString("X");
    cursor->FieldByName("NO").SetAsInteger(10);
    // X exists only inside the transaction, and the rollback removes it.
    cursor->Post();
    cursor->Edit();  // an edit in progress is dropped by the rollback
    cursor->FieldByName("NAME").SetAsString("pending");
    c.Rollback();
    // The pending edit is dropped, not left open on a row that no longer exists.
    EXPECT_EQ(cursor->State(), TDataSetState::Browse);
    // A new row takes the identifier the rolled-back row had.
    c.Execute("INSERT INTO CODES (CODE, NAME, NO) VALUES ('Y', 'new', 11)");
    // Y now holds the identifier X had, and the cursor must not show X.
    EXPECT_NE(cursor->FieldByName("CODE").AsString(), "X");
    // Whichever row the cursor now shows, its edit must reach exactly that row, found again by its
    // CODE.
    std::string shown = cursor->FieldByName("CODE").AsString();
    cursor->Edit();
    cursor->FieldByName("NAME").SetAsString("edited");
    cursor->Post();
    EXPECT_EQ(fx.Count("CODES", {{"NAME", "edited"}}), 1);
    EXPECT_EQ(fx.Value("CODES", "NAME", {{"CODE", shown}}).AsString(), "edited");
    // If the cursor shows A or B, Y was not written by the edit and keeps its own NAME.
    if (shown != "Y") {
      EXPECT_EQ(Name(11), "new");
    }
    EXPECT_EQ(fx.Count("CODES", {{"CODE", "X"}}), 0);
    // The edit may have renamed A or B, so both names are put back for the next kind.
    c.Execute("UPDATE CODES SET NAME = 'first' WHERE CODE = 'A'");
    c.Execute("UPDATE CODES SET NAME = 'second' WHERE CODE = 'B'");
  }
}

// A search repeated with the cursor where the first one left it, and a
// query opened again with the same parameter values, answer from what the
// first read found only while nothing can have changed the rows: every
// kind of write in between is seen by the second read.
TEST_F(Cursors, AReadAgainSeesEveryWriteSinceTheFirst) {
  struct TChange {
    const char* Name;
    // When true, the change runs between a Commit and a new BeginTransaction on the reading
    // connection, not inside its transaction.
    bool NewTransaction;  // the second read runs in a transaction of its own
    std::function<void(TConnection&)> Run;
  };
  // A read of the row of a code: found, and its NAME.
  struct TReader {
    const char* Name;
    // Start builds a reader on a connection and returns a function that reads one code. The
    // shared_ptr keeps the cursor alive for as long as that function is held.
    std::function<std::function<std::pair<bool, std::string>(const char*)>(TConnection&)> Start;
  };
  // Finds the code and edits its row, or appends one with NO 9, then posts NAME through a table
  // cursor.
  auto throughTable = [](TConnection& c, const char* table, const char* code, const char* name) {
    TTable t(&c);
    t.SetTableName(table);
    t.SetIndexName("BYCODE");
    t.Open();
    if (t.FindKey({code})) {
      t.Edit();
    } else {
      t.Append();
      t.FieldByName("CODE").SetAsString(code);
      t.FieldByName("NO").SetAsInteger(9);
    }
    t.FieldByName("NAME").SetAsString(name);
    t.Post();
  };
  // A separate connection for each change, closed when it leaves scope.
  auto otherConnection = [this](const std::string& sql) {
    TConnection other;
    other.Connect(fx.Path());
    other.Execute(sql);
  };
  const std::vector<TChange> changes = {
      {"another cursor adds the row", false, [&](TConnection& c) { throughTable(c, "CODES", "Z", "added"); }},
      {"another cursor changes the row", false, [&](TConnection& c) { throughTable(c, "CODES", "A", "changed"); }},
      {"an SQL statement changes the row", false,
       [](TConnection& c) { c.Execute("UPDATE CODES SET NAME = 'changed' WHERE CODE = 'A'"); }},
      {"an SQL statement adds the row", false,
       [](TConnection& c) { c.Execute("INSERT INTO CODES (CODE, NAME, NO) VALUES ('Z', 'added', 9)"); }},
      {"a trigger of another table's write changes the row", false,
       [](TConnection& c) { c.Execute("INSERT INTO NOTES (CODE, NAME, NO) VALUES ('N', 'note', 1)"); }},
      {"a trigger of a cursor's write to another table changes the row", false,
       [&](TConnection& c) { throughTable(c, "NOTES", "N", "note"); }},
      {"another connection changes the row between transactions", true,
       [&](TConnection&) { otherConnection("UPDATE CODES SET NAME = 'changed' WHERE CODE = 'A'"); }},
      {"another connection adds the row between transactions", true,
       [&](TConnection&) { otherConnection("INSERT INTO CODES (CODE, NAME, NO) VALUES ('Z', 'added', 9)"); }},
  };
  const std::vector<TReader> readers = {
      {"a table's search",
       [](TConnection& c) {
         // The table is opened once and kept, so a second FindKey may be answered from the first
         // one's read.
         auto t = std::make_shared<TTable>(&c);
         t->SetTableName("CODES");
         t->SetIndexName("BYCODE");
         t->Open();
         return [t](const char* code) -> std::pair<bool, std::string> {
           if (!t->FindKey({code})) return {false, ""};
           return {true, t->FieldByName("NAME").AsString()};
         };
       }},
      {"a query opened again",
       [](TConnection& c) {
         // The query text is fixed and only the parameter changes, so a reopen with the same value
         // may reuse the earlier result.
         auto q = std::make_shared<TQuery>(&c);
         q->SQL().Add("SELECT NAME FROM CODES WHERE CODE = :CODE");
         return [q](const char* code) -> std::pair<bool, std::string> {
           q->Close();
           q->ParamByName("CODE").SetAsString(code);
           q->Open();
           std::pair<bool, std::string> read{!q->IsEmpty(), q->IsEmpty() ? "" : q->Fields()[0]->AsString()};
           q->Close();
           return read;
         };
       }},
  };
  // NOTES has the same fields as CODES. The trigger makes an insert into NOTES change CODES row A,
  // a write the reader never names.
  fx.CreateTable({"NOTES", Codes.Fields, {{"BYCODE", {"CODE", "NO"}, false}}});
  fx.Connection().Execute(
      "CREATE TRIGGER NOTED AFTER INSERT ON NOTES BEGIN UPDATE CODES SET NAME = 'changed' WHERE CODE = 'A'; END");
  for (const TReader& reader : readers) {
    for (const TChange& change : changes) {
      SCOPED_TRACE(std::string(reader.Name) + ": " + change.Name);
      TConnection& c = fx.Connection();
      // Undoes the previous pass: no Z, no notes, and A named 'first' again.
      c.Execute("DELETE FROM CODES WHERE CODE = 'Z'");
      c.Execute("DELETE FROM NOTES");
      c.Execute("UPDATE CODES SET NAME = 'first' WHERE CODE = 'A'");
      // Changes that add a row probe Z, which is missing before the change. The others probe A,
      // which is present.
      const bool adds = std::string(change.Name).find("adds") != std::string::npos;
      const char* probe = adds ? "Z" : "A";
      auto read = reader.Start(c);
      c.BeginTransaction();
      // Two reads before the change, so the second one has an earlier answer it could reuse.
      for (int i = 0; i < 2; ++i) ASSERT_EQ(read(probe).first, !adds);
      if (change.NewTransaction) {
        c.Commit();
        change.Run(c);
        c.BeginTransaction();
      } else {
        change.Run(c);
      }
      // Both reads after the change must show it. The second read checks that no stale answer was
      // stored by the first.
      for (int i = 0; i < 2; ++i) {
        const auto [found, name] = read(probe);
        ASSERT_TRUE(found);
        EXPECT_EQ(name, adds ? "added" : "changed");
      }
      c.Commit();
    }
  }
}

// A query whose rows rest on more than the tables it reads (the time, a
// random number) runs again each time it is opened.
TEST(ReopenedQueries, AResultOfMoreThanTablesIsReadAgain) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  TConnection& c = fx.Connection();
  TQuery q(&c);
  // random() makes each run of the query give a new row, though no table is read.
  q.SQL().Add("SELECT random() AS R");
  c.BeginTransaction();
  q.Open();
  const std::int64_t first = q.Fields()[0]->AsInteger();
  q.Close();
  // Reopened in the same transaction with nothing written, so only the random() in its row can
  // make a fresh run needed.
  q.Open();
  EXPECT_NE(q.Fields()[0]->AsInteger(), first);
  q.Close();
  c.Commit();
}

// A search for a row the same cursor wrote in the transaction answers from
// what it wrote only while no other write can have touched the table:
// every kind of write in between is seen.
TEST(WrittenRows, ASearchForOneSeesEveryWriteSince) {
  const TTableDef keyed{"KEYED",
                        {{"CODE", TFieldType::String, 4}, {"NAME", TFieldType::String, 10}},
                        {{"PRIMARY", {"CODE"}, true}}};
  struct TChange {
    const char* Name;
    std::function<void(TConnection&, TTable&)> Run;
    // Whether searching A finds a row after the change. Shown then gives the NAME it must show.
    bool Found;
    const char* Shown;          // NAME of A found by the search after the change
    // Empty means nothing is run. It is used to create a trigger before the cursor writes.
    const char* Before = "";    // SQL run before the cursor writes
  };
  TCompanyFixture fx(TCompanyFixture::Empty);
  fx.CreateTable(keyed);
  TConnection& c = fx.Connection();
  c.Execute("CREATE TABLE NOTES (X INTEGER)");
  // An insert into NOTES renames row A, so a write to another table changes a row the cursor
  // wrote.
  c.Execute("CREATE TRIGGER NOTED AFTER INSERT ON NOTES BEGIN UPDATE KEYED SET NAME = 'changed' WHERE CODE = 'A'; END");
  // Edits the row found by the key, or appends a new one, then posts NAME.
  auto write = [](TTable& t, const char* code, const char* name) {
    if (t.FindKey({code})) {
      t.Edit();
    } else {
      t.Append();
      t.FieldByName("CODE").SetAsString(code);
    }
    t.FieldByName("NAME").SetAsString(name);
    t.Post();
  };
  const std::vector<TChange> changes = {
      {"nothing", [](TConnection&, TTable&) {}, true, "written"},
      {"the cursor writes another row", [&](TConnection&, TTable& t) { write(t, "B", "other"); }, true, "written"},
      {"the cursor moves the row to another key",
       [](TConnection&, TTable& t) {
         // A is given a new key, C, so a search for A must find nothing.
         ASSERT_TRUE(t.FindKey({"A"}));
         t.Edit();
         t.FieldByName("CODE").SetAsString("C");
         t.Post();
       },
       false, ""},
      {"the cursor deletes the row",
       [](TConnection&, TTable& t) {
         ASSERT_TRUE(t.FindKey({"A"}));
         t.Delete();
       },
       false, ""},
      {"another cursor changes the row",
       [&](TConnection& conn, TTable&) {
         // A second cursor on the same connection writes row A.
         TTable other(&conn);
         other.SetTableName("KEYED");
         other.SetIndexName("PRIMARY");
         other.Open();
         write(other, "A", "changed");
       },
       true, "changed"},
      {"an SQL statement changes the row",
       [](TConnection& conn, TTable&) { conn.Execute("UPDATE KEYED SET NAME = 'changed' WHERE CODE = 'A'"); }, true,
       "changed"},
      {"an SQL statement deletes the row",
       [](TConnection& conn, TTable&) { conn.Execute("DELETE FROM KEYED WHERE CODE = 'A'"); }, false, ""},
      {"a trigger of another table's write changes the row",
       [](TConnection& conn, TTable&) { conn.Execute("INSERT INTO NOTES (X) VALUES (1)"); }, true, "changed"},
      {"a trigger of the cursor's own write to another row changes the row",
       [&](TConnection&, TTable& t) { write(t, "B", "other"); }, true, "changed",
       "CREATE TRIGGER KEYED_B AFTER UPDATE ON KEYED WHEN NEW.NAME = 'other' BEGIN "
       "UPDATE KEYED SET NAME = 'changed' WHERE CODE = 'A'; END"},
      {"a temporary trigger of the cursor's own write to another row changes the row",
       [&](TConnection&, TTable& t) { write(t, "B", "other"); }, true, "changed",
       "CREATE TEMP TRIGGER KEYED_B AFTER UPDATE ON main.KEYED WHEN NEW.NAME = 'other' BEGIN "
       "UPDATE KEYED SET NAME = 'changed' WHERE CODE = 'A'; END"},
      {"another connection changes the row between transactions",
       [&](TConnection& conn, TTable&) {
         // Ends the transaction before the other connection writes, and starts a new one after it,
         // so the Commit at the end of the pass has a transaction to close.
         conn.Commit();
         TConnection other;
         other.Connect(fx.Path());
         other.Execute("UPDATE KEYED SET NAME = 'changed' WHERE CODE = 'A'");
         other.Disconnect();
         conn.BeginTransaction();
       },
       true, "changed"},
      {"a rollback undoes the write",
       [](TConnection& conn, TTable&) {
         // Undoes both writes of the pass, so A shows its value from before the transaction,
         // 'first'.
         conn.Rollback();
         conn.BeginTransaction();
       },
       true, "first"},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.Name);
    // Earlier passes may have left KEYED_B in the main or the temp schema, so both are dropped.
    c.Execute("DROP TRIGGER IF EXISTS KEYED_B");
    c.Execute("DROP TRIGGER IF EXISTS temp.KEYED_B");
    c.Execute("DELETE FROM KEYED");
    c.Execute("INSERT INTO KEYED (CODE, NAME) VALUES ('A', 'first'), ('B', 'second')");
    if (*change.Before) c.Execute(change.Before);
    TTable t(&c);
    t.SetTableName("KEYED");
    t.SetIndexName("PRIMARY");
    t.Open();
    // The cursor is opened before the transaction, and all its writes happen inside it.
    c.BeginTransaction();
    // A is written first, then the cursor moves to B, so a later search for A cannot simply return
    // the row it stands on.
    write(t, "A", "written");
    write(t, "B", "second");  // the cursor leaves the row
    change.Run(c, t);
    // Searched twice: the second search must not answer from a stale first one.
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(t.FindKey({"A"}), change.Found);
      if (change.Found) {
        EXPECT_EQ(t.FieldByName("NAME").AsString(), change.Shown);
      }
    }
    c.Commit();
  }
}

// A walk of a master's rows that the cursor knows whole (it read them on an
// earlier walk in the transaction and wrote every change since) goes over
// what it knows. Each walk, with the writes a walk makes on its way, visits
// the rows a walk of statements visits (outside a transaction), in both
// directions; rows of equal keys in the order of their writing.
TEST(KnownWalks, VisitWhatAWalkOfStatementsVisits) {
  const TTableDef groups{"GRPS", {{"GRP", TFieldType::String, 2}}, {{"PRIMARY", {"GRP"}, true}}};
  // BYCODE is not unique, so two rows of G1 can share code B.
  const TTableDef items{
      "ITEMS",
      {{"GRP", TFieldType::String, 2}, {"CODE", TFieldType::String, 4}, {"NAME", TFieldType::String, 10}},
      {{"BYCODE", {"GRP", "CODE"}, false}}};
  using TLog = std::vector<std::string>;
  struct TWalk {
    const char* Name;
    std::function<void(TConnection&, TTable&, TLog&)> Run;
  };
  // Logs the row as CODE=NAME. The logs of both runs are compared whole.
  auto seen = [](TTable& t, TLog& log) {
    log.push_back(t.FieldByName("CODE").AsString() + "=" + t.FieldByName("NAME").AsString());
  };
  auto walkForward = [seen](TTable& t, TLog& log) {
    for (t.First(); !t.Eof(); t.Next()) seen(t, log);
  };
  auto set = [](TTable& t, const char* field, const char* value) {
    t.Edit();
    t.FieldByName(field).SetAsString(value);
    t.Post();
  };
  const std::vector<TWalk> walks = {
      {"forward", [&](TConnection&, TTable& t, TLog& log) { walkForward(t, log); }},
      {"backward",
       [&](TConnection&, TTable& t, TLog& log) {
         for (t.Last(); !t.Bof(); t.Prior()) seen(t, log);
       }},
      {"editing every row",
       [&](TConnection&, TTable& t, TLog& log) {
         for (t.First(); !t.Eof(); t.Next()) {
           set(t, "NAME", "edited");
           seen(t, log);
         }
       }},
      {"moving a row further on",
       [&](TConnection&, TTable& t, TLog& log) {
         for (t.First(); !t.Eof(); t.Next()) {
           seen(t, log);
           // A becomes Y, which sorts later within G1, so the walk may meet the row again further
           // on.
           if (t.FieldByName("CODE").AsString() == "A") set(t, "CODE", "Y");
         }
       }},
      {"moving a row to another master",
       [&](TConnection&, TTable& t, TLog& log) {
         for (t.First(); !t.Eof(); t.Next()) {
           seen(t, log);
           // B moves to G2, leaving the rows of the current master.
           if (t.FieldByName("CODE").AsString() == "B") set(t, "GRP", "G2");
         }
       }},
      {"deleting rows, the last one too",
       [&](TConnection&, TTable& t, TLog& log) {
         t.First();
         // No Next after a Delete. The loop relies on the cursor then standing on the following
         // row, or on Eof after D, the last row of G1.
         while (!t.Eof()) {
           seen(t, log);
           if (t.FieldByName("NAME").AsString() == "twin" || t.FieldByName("CODE").AsString() == "D")
             t.Delete();
           else
             t.Next();
         }
       }},
      {"adding a row",
       [&](TConnection&, TTable& t, TLog& log) {
         // Stands on the second row, appends BB, logs the new row, then logs the rest of the walk
         // from there.
         t.First();
         t.Next();
         t.Append();
         t.FieldByName("CODE").SetAsString("BB");
         t.FieldByName("NAME").SetAsString("added");
         t.Post();
         seen(t, log);
         for (t.Next(); !t.Eof(); t.Next()) seen(t, log);
       }},
      {"after another cursor's write",
       [&](TConnection& c, TTable& t, TLog& log) {
         // A second cursor on the same connection adds AB to G1 with no NAME.
         TTable other(&c);
         other.SetTableName("ITEMS");
         other.SetIndexName("BYCODE");
         other.Open();
         other.Append();
         other.FieldByName("GRP").SetAsString("G1");
         other.FieldByName("CODE").SetAsString("AB");
         other.Post();
         walkForward(t, log);
       }},
      {"after an SQL statement",
       [&](TConnection& c, TTable& t, TLog& log) {
         c.Execute("UPDATE ITEMS SET NAME = 'sql' WHERE CODE = 'C'");
         walkForward(t, log);
       }},
  };
  // Each walk runs twice on new databases: outside a transaction, then inside one after warm-up
  // walks. The two logs must match.
  for (const TWalk& walk : walks) {
    TLog logs[2];
    for (int known = 0; known < 2; ++known) {
      SCOPED_TRACE(std::string(walk.Name) + (known ? ", rows known" : ", by statements"));
      TCompanyFixture fx(TCompanyFixture::Empty);
      fx.CreateTable(groups);
      fx.CreateTable(items);
      TConnection& c = fx.Connection();
      c.Execute("INSERT INTO GRPS (GRP) VALUES ('G1'), ('G2')");
      // Written out of key order, with a G2 row that also has code A and two G1 rows with code B.
      c.Execute(
          "INSERT INTO ITEMS (GRP, CODE, NAME) VALUES ('G1', 'C', 'c'), ('G1', 'A', 'a'), ('G2', 'A', 'other'), "
          "('G1', 'B', 'b'), ('G1', 'B', 'twin'), ('G1', 'D', 'd')");
      TTable master(&c), detail(&c);
      master.SetTableName("GRPS");
      master.SetIndexName("PRIMARY");
      master.Open();
      detail.SetTableName("ITEMS");
      detail.SetIndexName("BYCODE");
      // The detail shows only rows whose GRP matches the master's current row, G1 after opening.
      detail.SetMasterSource(&master, "GRP");
      detail.Open();
      if (known) c.BeginTransaction();
      TLog warmUp;
      // Two full walks inside the transaction let the cursor read every G1 row before the walk
      // under test.
      for (int i = 0; i < 2; ++i) walkForward(detail, warmUp);
      TLog& log = logs[known];
      walk.Run(c, detail, log);
      // Then one more walk of G1, and a walk of G2 after the master moves to its last row.
      log.push_back("|");
      walkForward(detail, log);
      master.Last();
      walkForward(detail, log);
      if (known) c.Commit();
    }
    EXPECT_EQ(logs[1], logs[0]) << walk.Name;
  }
}

// A search among a master's rows may read them all at once to know which
// keys are not there; a row added since by anyone is still found.
TEST(WrittenRows, ASearchAmongAMastersRowsSeesEveryRowAddedSince) {
  const TTableDef groups{"GRPS", {{"GRP", TFieldType::String, 2}}, {{"PRIMARY", {"GRP"}, true}}};
  const TTableDef items{"ITEMS",
                        {{"GRP", TFieldType::String, 2}, {"CODE", TFieldType::String, 4}, {"NAME", TFieldType::String, 10}},
                        {{"PRIMARY", {"GRP", "CODE"}, true}}};
  TCompanyFixture fx(TCompanyFixture::Empty);
  fx.CreateTable(groups);
  fx.CreateTable(items);
  TConnection& c = fx.Connection();
  c.Execute("INSERT INTO GRPS (GRP) VALUES ('G1'), ('G2'), ('G3')");
  c.Execute("INSERT INTO ITEMS (GRP, CODE, NAME) VALUES ('G1', 'A', 'a'), ('G2', 'B', 'elsewhere')");
  for (int i = 0; i < 20; ++i)  // more rows than a view read whole
    c.Execute("INSERT INTO ITEMS (GRP, CODE, NAME) VALUES ('G3', 'C" + std::to_string(i) + "', 'many')");
  TTable master(&c), detail(&c);
  master.SetTableName("GRPS");
  master.SetIndexName("PRIMARY");
  master.Open();
  detail.SetTableName("ITEMS");
  detail.SetIndexName("PRIMARY");
  detail.SetMasterSource(&master, "GRP");
  detail.Open();
  auto add = [](TDataSet& d, const char* code) {
    d.Append();
    d.FieldByName("CODE").SetAsString(code);
    d.FieldByName("NAME").SetAsString("added");
    d.Post();
  };
  struct TChange {
    const char* Name;
    std::function<void()> Run;
  };
  const std::vector<TChange> changes = {
      {"the cursor adds it", [&] { add(detail, "B"); }},
      {"an SQL statement adds it",
       [&] { c.Execute("INSERT INTO ITEMS (GRP, CODE, NAME) VALUES ('G1', 'B', 'added')"); }},
      {"another cursor adds it",
       [&] {
         TTable other(&c);
         other.SetTableName("ITEMS");
         other.Open();
         other.Append();
         other.FieldByName("GRP").SetAsString("G1");
         other.FieldByName("CODE").SetAsString("B");
         other.FieldByName("NAME").SetAsString("added");
         other.Post();
       }},
      {"another connection adds it between transactions",
       [&] {
         c.Commit();
         TConnection other;
         other.Connect(fx.Path());
         other.Execute("INSERT INTO ITEMS (GRP, CODE, NAME) VALUES ('G1', 'B', 'added')");
         other.Disconnect();
         c.BeginTransaction();
       }},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.Name);
    // Removes G1's B from the previous pass. The search below must start with it missing.
    c.Execute("DELETE FROM ITEMS WHERE GRP = 'G1' AND CODE = 'B'");
    ASSERT_TRUE(master.FindKey({"G1"}));
    c.BeginTransaction();
    // Missing keys: the cursor may read all of G1's rows to answer these.
    EXPECT_FALSE(detail.FindKey({"G1", "B"}));
    EXPECT_FALSE(detail.FindKey({"G1", "Z"}));
    ASSERT_TRUE(detail.FindKey({"G1", "A"}));
    EXPECT_EQ(detail.FieldByName("NAME").AsString(), "a");
    change.Run();
    // The row added after those reads must still be found, whoever added it.
    ASSERT_TRUE(detail.FindKey({"G1", "B"}));
    EXPECT_EQ(detail.FieldByName("NAME").AsString(), "added");
    EXPECT_TRUE(detail.FindKey({"G1", "A"}));
    EXPECT_FALSE(detail.FindKey({"G1", "Z"}));
    // Another master's rows.
    ASSERT_TRUE(master.FindKey({"G2"}));
    // Searches under other masters must not answer from G1's rows.
    EXPECT_TRUE(detail.FindKey({"G2", "B"}));
    EXPECT_EQ(detail.FieldByName("NAME").AsString(), "elsewhere");
    EXPECT_FALSE(detail.FindKey({"G2", "A"}));
    ASSERT_TRUE(master.FindKey({"G3"}));
    // G3 holds C0 to C19, so C19 is found and C20 is not.
    EXPECT_TRUE(detail.FindKey({"G3", "C19"}));
    EXPECT_FALSE(detail.FindKey({"G3", "C20"}));
    c.Commit();
  }
}

// A new row searched for again shows the values the database gave the
// columns it was not given.
TEST(WrittenRows, ANewRowShowsWhatTheDatabaseFilledIn) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  TConnection& c = fx.Connection();
  // Made by SQL with a DEFAULT, so NAME is filled by the database, not by the cursor.
  c.Execute("CREATE TABLE FILLED (CODE VARCHAR(4), NAME VARCHAR(10) DEFAULT 'filled')");
  c.Execute("CREATE UNIQUE INDEX \"FILLED$PRIMARY\" ON FILLED (CODE)");
  TTable t(&c);
  t.SetTableName("FILLED");
  t.SetIndexName("PRIMARY");
  t.Open();
  c.BeginTransaction();
  // Only CODE is set. The database fills NAME.
  for (const char* code : {"A", "B"}) {
    t.Append();
    t.FieldByName("CODE").SetAsString(code);
    t.Post();
  }
  // A was written earlier in the transaction. The search must show the default NAME, not the empty
  // value the cursor posted.
  ASSERT_TRUE(t.FindKey({"A"}));
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "filled");
  c.Commit();
}

// BYGRP is unique over GRP, CODE and NO.
const TTableDef Walk{"WALK",
                     {{"GRP", TFieldType::String, 2},
                      {"CODE", TFieldType::String, 4},
                      {"NO", TFieldType::Int32, 0},
                      {"FLAG", TFieldType::String, 1}},
                     {{"BYGRP", {"GRP", "CODE", "NO"}, true}}};
const TTableDef Groups{"GROUPS", {{"GRP", TFieldType::String, 2}}, {{"PRIMARY", {"GRP"}, true}}};

// A loop that edits every row it visits, so that the row leaves the view.
struct TWalkCase {
  const char* Name;
  // Which kinds of dataset the case runs on. The two-field order case exists only as a query.
  bool Table, Query;  // which kinds of dataset it runs on
  std::function<void(TDataSet&, TDataSet& master)> SetUp;
  std::function<void(TDataSet&)> Change;
  // For example, in the filter case every row passes FLAG = 'A' in key order, G1 C1 to C5 then G2
  // C1 to C3, which is NO 1 to 8.
  std::vector<int> Visited;  // NO of the rows visited, in order
};

// Each edit moves the visited row out of the filter, range or master view, or elsewhere in key
// order, and the walk must still reach every row once.
TEST(LiveWalk, VisitsEveryRowOnceWhileEditsTakeThemOutOfTheView) {
  const std::vector<TWalkCase> cases = {
      {"filter", true, true,
       [](TDataSet& d, TDataSet&) {
         d.SetIndexFieldNames("GRP;CODE;NO");
         d.SetFilter("FLAG = 'A'");
         d.SetFiltered(true);
       },
       [](TDataSet& d) { d.FieldByName("FLAG").SetAsString("X"); }, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"range", true, true,
       [](TDataSet& d, TDataSet&) {
         d.SetIndexFieldNames("GRP;CODE;NO");
         d.SetRange({"G1", "C2"}, {"G1", "C4"});
       },
       [](TDataSet& d) { d.FieldByName("CODE").SetAsString("Z" + d.FieldByName("CODE").AsString()); }, {2, 3, 4}},
      {"master", true, true,
       [](TDataSet& d, TDataSet& m) {
         d.SetIndexFieldNames("GRP;CODE;NO");
         d.SetMasterSource(&m, "GRP");
       },
       [](TDataSet& d) { d.FieldByName("GRP").SetAsString("G9"); }, {1, 2, 3, 4, 5}},
      {"no index, key field changed", true, true, [](TDataSet&, TDataSet&) {},
       [](TDataSet& d) { d.FieldByName("CODE").SetAsString("A" + d.FieldByName("CODE").AsString()); },
       {8, 7, 6, 5, 4, 3, 2, 1}},
      {"ordered by two fields, filter", false, true,
       [](TDataSet& d, TDataSet&) {
         d.SetFilter("FLAG = 'A'");
         d.SetFiltered(true);
       },
       [](TDataSet& d) { d.FieldByName("FLAG").SetAsString("X"); }, {1, 6, 2, 7, 3, 8, 4, 5}},
  };
  for (const TWalkCase& c : cases) {
    for (bool query : {false, true}) {
      // Skips the kinds a case does not run on.
      if (!(query ? c.Query : c.Table)) continue;
      SCOPED_TRACE(std::string(c.Name) + (query ? " (live query)" : " (table)"));
      TCompanyFixture fx(TCompanyFixture::Empty);
      fx.CreateTable(Walk);
      fx.CreateTable(Groups);
      fx.Insert("GROUPS", {{"GRP", "G1"}});
      // Written in reverse so that row order and key order differ.
      const char* grp[] = {"G1", "G1", "G1", "G1", "G1", "G2", "G2", "G2"};
      const char* code[] = {"C1", "C2", "C3", "C4", "C5", "C1", "C2", "C3"};
      // Inserted from NO 8 down to 1. With no index, the walk follows row order, so the case
      // without an index expects 8, 7 and so on down to 1.
      for (int i = 7; i >= 0; --i)
        fx.Insert("WALK", {{"GRP", grp[i]}, {"CODE", code[i]}, {"NO", i + 1}, {"FLAG", "A"}});
      TTable master(&fx.Connection());
      master.SetTableName("GROUPS");
      master.Open();
      std::unique_ptr<TDataSet> d;
      if (query) {
        auto q = std::make_unique<TQuery>(&fx.Connection());
        // ORDER BY CODE, NO interleaves the groups: C1 gives NO 1 and 6, C2 gives 2 and 7, C3
        // gives 3 and 8, then C4 gives 4 and C5 gives 5.
        q->SQL().Add(std::string("SELECT * FROM WALK") + (c.Table ? "" : " ORDER BY CODE, NO"));
        d = std::move(q);
      } else {
        auto t = std::make_unique<TTable>(&fx.Connection());
        t->SetTableName("WALK");
        d = std::move(t);
      }
      d->Open();
      c.SetUp(*d, master);
      // A query must still be live after the set-up, or the edits below could not post.
      ASSERT_TRUE(query ? static_cast<TQuery&>(*d).Live() : true);
      std::vector<int> visited;
      // The cap of 20 ends a walk that keeps revisiting edited rows, instead of looping forever.
      for (d->First(); !d->Eof() && visited.size() < 20; d->Next()) {
        visited.push_back(static_cast<int>(d->FieldByName("NO").AsInteger()));
        d->Edit();
        c.Change(*d);
        d->Post();
      }
      EXPECT_EQ(visited, c.Visited);
    }
  }
}

TEST(MasterInInsert, DetailsFollowThePendingKey) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  fx.CreateTable(Walk);
  fx.CreateTable(Groups);
  fx.Insert("GROUPS", {{"GRP", "G1"}});
  fx.Insert("WALK", {{"GRP", "G1"}, {"CODE", "C1"}, {"NO", 1}});
  for (bool queryMaster : {false, true}) {
    SCOPED_TRACE(queryMaster ? "live query master" : "table master");
    // Removes the G2 group and its detail rows from the previous pass.
    fx.Connection().Execute("DELETE FROM GROUPS WHERE GRP <> 'G1'");
    fx.Connection().Execute("DELETE FROM WALK WHERE GRP <> 'G1'");
    std::unique_ptr<TDataSet> master;
    if (queryMaster) {
      auto q = std::make_unique<TQuery>(&fx.Connection());
      q->SQL().Add("SELECT * FROM GROUPS");
      master = std::move(q);
    } else {
      auto t = std::make_unique<TTable>(&fx.Connection());
      t->SetTableName("GROUPS");
      master = std::move(t);
    }
    master->Open();
    TTable detail(&fx.Connection());
    detail.SetTableName("WALK");
    detail.SetIndexName("BYGRP");
    detail.SetMasterSource(master.get(), "GRP");
    detail.Open();
    // Only G1 exists, so the detail shows G1's one row.
    EXPECT_EQ(detail.RecordCount(), 1);

    master->Append();
    // No key yet: no details, and none can be appended.
    EXPECT_TRUE(detail.IsEmpty());
    // The new master row has no GRP yet, so no detail row can take a key from it.
    EXPECT_THROW(detail.Append(), rtl::EDatabaseError);
    master->FieldByName("GRP").SetAsString("G2");
    EXPECT_TRUE(detail.IsEmpty());
    // The detail follows the pending key before the master is posted, and its new row takes GRP
    // G2.
    detail.Append();
    EXPECT_EQ(detail.FieldByName("GRP").AsString(), "G2");
    detail.FieldByName("CODE").SetAsString("C7");
    detail.FieldByName("NO").SetAsInteger(7);
    detail.Post();
    master->Post();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName("NO").AsInteger(), 7);
    EXPECT_EQ(fx.Count("WALK", {{"GRP", "G2"}}), 1);
    // The G2 detail was written under its own key and left G1's row alone.
    EXPECT_EQ(fx.Count("WALK", {{"GRP", "G1"}}), 1);
    // Cancelling the new master row brings back the rows of the one before.
    master->First();
    master->Append();
    master->FieldByName("GRP").SetAsString("G3");
    EXPECT_TRUE(detail.IsEmpty());
    master->Cancel();
    // The detail shows the rows of the master row it stood on before. G1 and G2 each hold one WALK
    // row, so the count is 1 either way.
    EXPECT_EQ(detail.RecordCount(), 1);
  }
}

}  // namespace
}  // namespace payrun::platform::db
