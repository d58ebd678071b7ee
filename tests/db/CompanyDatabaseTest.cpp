/*
 * Checks that creating a company database builds every table of the company table list with its
 * fields and indexes, that running it again on an existing file keeps the rows and restores only
 * what is missing, and how the given path becomes a database file. Each test works in a fresh
 * TCompanyFixture folder. The update test disconnects the fixture's connection before calling
 * CreateCompanyDatabase and reconnects afterwards to read the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/CompanyDatabase.h"
#include "db/Tables.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "support/CompanyFixture.h"

namespace payrun::db {
namespace {

namespace fs = std::filesystem;
using platform::db::TConnection;
using platform::db::TTable;
using test::TCompanyFixture;

// The number of defined tables; the summaries below say "table" for one and "tables" otherwise.
int TableCount() { return static_cast<int>(CompanyTables().size()); }

TEST(CompanyDatabase, HoldsEveryTableOfTheListWithItsIndexes) {
  TCompanyFixture fx;
  TConnection& c = fx.Connection();
  for (const auto& def : CompanyTables()) {
    auto table = c.Table(def.Name);
    ASSERT_TRUE(table) << def.Name;
    for (const auto& field : def.Fields) EXPECT_TRUE(table->Def.FindField(field.Name)) << def.Name << "." << field.Name;
    for (const auto& index : def.Indexes) {
      const auto* found = table->Def.FindIndex(index.Name);
      ASSERT_TRUE(found) << def.Name << " index " << index.Name;
      EXPECT_EQ(found->Fields.size(), index.Fields.size());
      EXPECT_EQ(found->Unique, index.Unique);
    }
  }
  // Equal counts mean the database holds no table beyond the list.
  EXPECT_EQ(static_cast<int>(c.TableNames().size()), TableCount());
}

TEST(CompanyDatabase, ASecondRunKeepsEveryRowAndAddsWhatIsMissing) {
  TCompanyFixture fx;
  fx.Insert("EMPLOYEE", {{"EMP_NO", "E001"}, {"EMP_NAME", "Aminah"}});
  const auto& employee = *FindCompanyTable("EMPLOYEE");
  ASSERT_GE(employee.Indexes.size(), 1u);
  const std::string index = employee.Indexes.back().Name;
  // A field that no index uses can be dropped.
  std::string field;
  for (const auto& f : employee.Fields) {
    bool indexed = false;
    for (const auto& i : employee.Indexes)
      for (const auto& k : i.Fields) indexed = indexed || k == f.Name;
    if (!indexed) field = f.Name;
  }
  ASSERT_FALSE(field.empty());
  // The physical index name is the table name, '$' and the index name.
  fx.Connection().Execute("DROP INDEX \"EMPLOYEE$" + index + "\"");
  fx.Connection().Execute("ALTER TABLE EMPLOYEE DROP COLUMN \"" + field + "\"");
  fx.Connection().Execute("DROP TABLE PAYPARA1");
  // Disconnects so CreateCompanyDatabase opens the file itself; the connection is opened again
  // further down.
  fx.Connection().Disconnect();

  // The three drops leave one table, one column and one index to restore. Created stays false
  // because the file already exists.
  TCompanyDatabaseResult r = CreateCompanyDatabase(fx.Path());
  EXPECT_FALSE(r.Created);
  EXPECT_EQ(r.TablesCreated, 1);
  EXPECT_EQ(r.ColumnsAdded, 1);
  EXPECT_EQ(r.IndexesAdded, 1);
  EXPECT_EQ(r.Summary(), "Updated company database " + fx.Path() + "/company.db: added 1 table, 1 column, 1 index");

  fx.Connection().Connect(fx.Path());
  EXPECT_EQ(fx.Value("EMPLOYEE", "EMP_NAME", {{"EMP_NO", "E001"}}).AsString(), "Aminah");
  // Opening with the dropped index name and finding the dropped field shows both came back.
  TTable t(&fx.Connection());
  t.SetTableName("EMPLOYEE");
  t.SetIndexName(index);
  t.Open();
  EXPECT_TRUE(t.FindField(field));
  EXPECT_TRUE(fx.Connection().TableExists("PAYPARA1"));

  // A further run has nothing to add, so the summary only counts the tables.
  r = CreateCompanyDatabase(fx.Path());
  EXPECT_EQ(r.Summary(), "Company database " + fx.Path() + "/company.db is up to date (" +
                             std::to_string(TableCount()) + (TableCount() == 1 ? " table)" : " tables)"));
}

// A path with a file name is used as given, an existing folder gets company.db inside it, and a
// new path ending in '/' is made as a folder that holds company.db.
TEST(CompanyDatabase, MakesTheFileOrFolderThePathNames) {
  TCompanyFixture fx(TCompanyFixture::Empty);
  struct TCase {
    std::string Path;
    std::string File;
  };
  // Made beforehand so that the second case meets a folder that already exists.
  fs::create_directory(fx.Path() + "/existing");
  for (const TCase& c : {TCase{fx.Path() + "/acme/ACME.add", fx.Path() + "/acme/ACME.add"},
                         TCase{fx.Path() + "/existing", fx.Path() + "/existing/company.db"},
                         TCase{fx.Path() + "/new/", fx.Path() + "/new/company.db"}}) {
    TCompanyDatabaseResult r = CreateCompanyDatabase(c.Path);
    EXPECT_TRUE(r.Created) << c.Path;
    EXPECT_EQ(r.DatabaseFile, c.File);
    EXPECT_EQ(r.TablesCreated, TableCount());
    EXPECT_EQ(r.Summary(), "Created company database " + c.File + " with " + std::to_string(TableCount()) +
                               (TableCount() == 1 ? " table" : " tables"));
    TConnection conn;
    // Connecting by the same path, not by the file, finds all the tables.
    conn.Connect(c.Path);
    EXPECT_EQ(static_cast<int>(conn.TableNames().size()), TableCount());
  }
  // A path under a file cannot hold a database.
  { std::ofstream(fx.Path() + "/notes.txt") << "notes"; }
  // A regular file stands where a folder would have to be, so creation fails with EPayrunError.
  EXPECT_THROW(CreateCompanyDatabase(fx.Path() + "/notes.txt/x"), platform::rtl::EPayrunError);
}

}  // namespace
}  // namespace payrun::db
