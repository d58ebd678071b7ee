#include <gtest/gtest.h>

#include "platform/db/SqlDialect.h"

namespace payrun::platform::db {
namespace {

std::string Marker(int n) { return "?" + std::to_string(n); }

struct TDialectCase {
  const char* Text;
  const char* Sql;
  std::vector<std::string> Params;
  const char* LiveTable;
};

class SqlDialectTranslation : public ::testing::TestWithParam<TDialectCase> {};

TEST_P(SqlDialectTranslation, TranslatesOnlyWhatTheEngineNeeds) {
  const TDialectCase& c = GetParam();
  TTranslatedSql t = TranslateSql(c.Text, Marker, true, "rowid");
  EXPECT_EQ(t.Sql, c.Sql);
  EXPECT_EQ(t.ParamNames, c.Params);
  EXPECT_EQ(t.LiveTable, c.LiveTable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlDialectTranslation,
    ::testing::Values(
        // Parameters: numbered, any case, one name used twice is one parameter.
        TDialectCase{"SELECT * FROM ALLOWNCE WHERE YEAR=:YEAR",
                     "SELECT ALLOWNCE.rowid AS __payrun_rowid__, * FROM ALLOWNCE WHERE YEAR IS NULLIF(?1, '')",
                     {"YEAR"},
                     "ALLOWNCE"},
        TDialectCase{"UPDATE T SET A = :a WHERE B = :EmpCode OR C = :empcode",
                     "UPDATE T SET A = NULLIF(?1, '') WHERE B IS NULLIF(?2, '') OR C IS NULLIF(?2, '')",
                     {"A", "EMPCODE"},
                     ""},
        // Strings, quoted names and comments are left alone.
        TDialectCase{"DELETE FROM T WHERE A = ':X' AND \"B:C\" = 1 -- :Y",
                     "DELETE FROM T WHERE A = ':X' AND \"B:C\" = 1 -- :Y",
                     {},
                     ""},
        // The .ADT suffix of a table name goes, in every form.
        TDialectCase{"SELECT * FROM TABLE_REF.ADT WHERE USERID = :U",
                     "SELECT TABLE_REF.rowid AS __payrun_rowid__, * FROM TABLE_REF WHERE USERID IS NULLIF(?1, '')",
                     {"U"},
                     "TABLE_REF"},
        TDialectCase{"SELECT * FROM \"table_ref.adt\" t",
                     "SELECT t.rowid AS __payrun_rowid__, * FROM \"table_ref\" t",
                     {},
                     "table_ref"},
        TDialectCase{
            "SELECT A.X, B.Y FROM A.ADT, B.ADT WHERE A.K = B.K", "SELECT A.X, B.Y FROM A, B WHERE A.K = B.K", {}, ""},
        TDialectCase{
            "INSERT INTO ERRORLOG.ADT (MSG) VALUES (:MSG)", "INSERT INTO ERRORLOG (MSG) VALUES (NULLIF(?1, ''))", {"MSG"}, ""},
        // A quoted table name that is empty or not closed is no editable
        // table; a doubled quote inside one stands for one quote.
        TDialectCase{"SELECT * FROM \"\"", "SELECT * FROM \"\"", {}, ""},
        TDialectCase{"SELECT * FROM []", "SELECT * FROM []", {}, ""},
        TDialectCase{"SELECT * FROM \"E\"\"X\"", "SELECT \"E\"\"X\".rowid AS __payrun_rowid__, * FROM \"E\"\"X\"", {}, "E\"X"},
        // A column named ADT of a table stays.
        TDialectCase{"SELECT T.ADT FROM T", "SELECT T.rowid AS __payrun_rowid__, T.ADT FROM T", {}, "T"},
        // Bracketed and double-quoted names, TRUE and IS NULL pass through.
        TDialectCase{
            "SELECT * FROM C_NonRecurring WHERE ( [PERIOD] = :PERIOD ) AND ( [IsProcessed] = 0 );",
            "SELECT C_NonRecurring.rowid AS __payrun_rowid__, * FROM C_NonRecurring WHERE ( [PERIOD] IS NULLIF(?1, '') ) AND ( "
            "[IsProcessed] = 0 );",
            {"PERIOD"},
            "C_NonRecurring"},
        TDialectCase{"SELECT MEDICAL.\"EMPCODE\" FROM MEDICAL WHERE MEDICAL.\"CLAIM_APPROVED\" = TRUE OR X IS NULL",
                     "SELECT MEDICAL.rowid AS __payrun_rowid__, MEDICAL.\"EMPCODE\" FROM MEDICAL WHERE "
                     "MEDICAL.\"CLAIM_APPROVED\" "
                     "= TRUE OR X IS NULL",
                     {},
                     "MEDICAL"},
        // Results that cannot be written back get no row identifier.
        TDialectCase{"SELECT ABS(SUM(CPFEMPEE)) AS CPFEMPEE, PERIOD FROM P_HTRX GROUP BY PERIOD",
                     "SELECT ABS(SUM(CPFEMPEE)) AS CPFEMPEE, PERIOD FROM P_HTRX GROUP BY PERIOD",
                     {},
                     ""},
        TDialectCase{"SELECT DISTINCT CODE FROM T", "SELECT DISTINCT CODE FROM T", {}, ""},
        TDialectCase{"SELECT E.EMP_NO FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO",
                     "SELECT E.EMP_NO FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO",
                     {},
                     ""},
        TDialectCase{"SELECT COUNT(*) FROM T", "SELECT COUNT(*) FROM T", {}, ""},
        // Empty text is stored as NULL: equality with '' or a parameter is
        // "IS", and '' or a parameter given as a whole value becomes NULL when
        // empty; a column inside an expression is left as it is.
        TDialectCase{"UPDATE T SET A = '', B = :B WHERE C = '' AND '' = D AND E <> '' AND IFNULL(F, '') = ''",
                     "UPDATE T SET A = NULL, B = NULLIF(?1, '') WHERE C IS NULL AND NULL IS D AND E <> '' AND "
                     "IFNULL(F, '') = ''",
                     {"B"},
                     ""},
        TDialectCase{"INSERT INTO T (A, B, C) VALUES ('', :B, COALESCE(:C, ''))",
                     "INSERT INTO T (A, B, C) VALUES (NULL, NULLIF(?1, ''), COALESCE(?2, ''))",
                     {"B", "C"},
                     ""},
        TDialectCase{"SELECT * FROM T WHERE T.A==:A AND B > :A AND :A = \"C\" ORDER BY A, B",
                     "SELECT T.rowid AS __payrun_rowid__, * FROM T WHERE T.A IS NULLIF(?1, '') AND B > ?1 AND "
                     "NULLIF(?1, '') IS \"C\" ORDER BY A, B",
                     {"A"},
                     "T"}));

TEST(SqlDialect, SplitsFieldListsAndStripsTableSuffix) {
  EXPECT_EQ(SplitFieldList("PERIOD;CYCLE; EMPCODE;"), (std::vector<std::string>{"PERIOD", "CYCLE", "EMPCODE"}));
  EXPECT_TRUE(SplitFieldList("").empty());
  EXPECT_EQ(StripTableSuffix("TABLE_REF.adt"), "TABLE_REF");
  EXPECT_EQ(StripTableSuffix("P_HTRX"), "P_HTRX");
}

}  // namespace
}  // namespace payrun::platform::db
