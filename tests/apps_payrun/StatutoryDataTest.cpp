/*
 * Tests LoadStatutoryTables with the built-in data against a fresh company database. It covers
 * repeated loads, replacement limited to the year's rows, refusal of uncovered years, and spot
 * checks of the SOCSO, EIS, tax band and EPF rows. Export turns a table into csv so whole tables
 * can be compared byte for byte. Summaries reduces the load's change records to their text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StatutoryData.h"
#include "TableRows.h"
#include "platform/rtl/Currency.h"
#include "support/CompanyFixture.h"

namespace payrun::app {
namespace {

using platform::rtl::Currency;
using platform::rtl::Variant;
using test::TCompanyFixture;

std::string Export(TCompanyFixture& fx, const std::string& table, const std::vector<TCondition>& where = {}) {
  return RowsToCsv(ReadRows(fx.Connection(), TableDefinition(table), where));
}

std::vector<std::string> Summaries(const std::vector<TRowChanges>& changes) {
  std::vector<std::string> out;
  for (const TRowChanges& c : changes) out.push_back(c.Summary());
  return out;
}

TEST(StatutoryLoad, ASecondLoadFindsEveryRowUnchangedAndLeavesTheSameRows) {
  TCompanyFixture fx;
  const TStatutoryFiles files = BuiltInStatutoryData();
  EXPECT_EQ(Summaries(LoadStatutoryTables(fx.Connection(), 2025, files)),
            (std::vector<std::string>{"SOCSO: 65 rows, 65 added", "EIS: 65 rows, 65 added",
                                      "PCB_F 2025: 30 rows, 30 added", "CPF 2025: 17 rows, 17 added",
                                      "EMPCHILDRATE 2025: 5 rows, 5 added", "PCBREF_TBL 2025: 1 row, 1 added"}));
  // The tables are exported in full after the first load. This shows the second load leaves the
  // same bytes, not only that it reports no change.
  std::string before;
  for (const char* t : {"SOCSO", "EIS", "PCB_F", "CPF", "EMPCHILDRATE", "PCBREF_TBL"}) before += Export(fx, t);
  EXPECT_EQ(Summaries(LoadStatutoryTables(fx.Connection(), 2025, files)),
            (std::vector<std::string>{"SOCSO: 65 rows, unchanged", "EIS: 65 rows, unchanged",
                                      "PCB_F 2025: 30 rows, unchanged", "CPF 2025: 17 rows, unchanged",
                                      "EMPCHILDRATE 2025: 5 rows, unchanged", "PCBREF_TBL 2025: 1 row, unchanged"}));
  std::string after;
  for (const char* t : {"SOCSO", "EIS", "PCB_F", "CPF", "EMPCHILDRATE", "PCBREF_TBL"}) after += Export(fx, t);
  EXPECT_EQ(after, before);
}

TEST(StatutoryLoad, ALoadReplacesOnlyTheYearsStatutoryRowsAndTellsWhatChanged) {
  TCompanyFixture fx;
  // This row has the key of a built-in row but a different rate. It counts as the one changed row,
  // and its value becomes 13.
  fx.Insert("CPF", {{"YEAR", "2025"}, {"CPF_CAT", "S"}, {"CPF_AGE_TYPE", "1"}, {"EMP_R%2", 99.0}});
  // The built-in data has no row with this key, so this is the one row removed.
  fx.Insert("CPF", {{"YEAR", "2025"}, {"CPF_CAT", "S"}, {"CPF_AGE_TYPE", "9"}});
  // A custom category of the same year survives the load, as do the other years' rows and the
  // extra codes checked below.
  fx.Insert("CPF", {{"YEAR", "2025"}, {"CPF_CAT", "CUSTOMX"}, {"CPF_AGE_TYPE", "1"}});
  fx.Insert("CPF", {{"YEAR", "2024"}, {"CPF_CAT", "S"}, {"CPF_AGE_TYPE", "1"}});
  fx.Insert("PCB_F", {{"YEAR", "2024"}, {"TAX_CATEGORY", "K1"}, {"TAXWAGE_FROM", Currency::FromInt(0)}});
  fx.Insert("EMPCHILDRATE", {{"YEAR", "2025"}, {"CODE", "Z"}, {"Rate100", 9.0}});
  fx.Insert("PCBREF_TBL", {{"YEAR", "2025"}, {"REFUND_CODE", "C17"}});
  const auto changes = LoadStatutoryTables(fx.Connection(), 2025, BuiltInStatutoryData());
  // Index 3 is CPF, in the order the first test shows. The 17 built-in rows are 16 added plus 1
  // changed.
  EXPECT_EQ(changes[3].Summary(), "CPF 2025: 17 rows, 16 added, 1 changed, 1 removed");
  EXPECT_EQ(fx.Value("CPF", "EMP_R%2", {{"YEAR", "2025"}, {"CPF_CAT", "S"}, {"CPF_AGE_TYPE", "1"}}).AsDouble(), 13.0);
  EXPECT_EQ(fx.Count("CPF", {{"CPF_CAT", "CUSTOMX"}}), 1);
  EXPECT_EQ(fx.Count("CPF", {{"YEAR", "2024"}}), 1);
  EXPECT_EQ(fx.Count("PCB_F", {{"YEAR", "2024"}}), 1);
  EXPECT_EQ(fx.Count("EMPCHILDRATE", {{"CODE", "Z"}}), 1);
  EXPECT_EQ(fx.Count("PCBREF_TBL", {{"REFUND_CODE", "C17"}}), 1);
}

TEST(StatutoryLoad, AYearTheDataDoesNotCoverIsRefusedNamingTheYearsItHas) {
  TCompanyFixture fx;
  try {
    LoadStatutoryTables(fx.Connection(), 2019, BuiltInStatutoryData());
    FAIL();
  } catch (const ETableDataError& e) {
    EXPECT_EQ(std::string(e.what()), "No statutory data for 2019: the data covers 2025, 2026");
  }
  // The year is refused before any table is written, so SOCSO stays empty.
  EXPECT_EQ(fx.Count("SOCSO"), 0);
}

// Bands of the official tables in force from October 2024: wages exceeding
// the first figure up to the second, first-category employer and employee,
// second-category employer; EIS employer and employee.
struct TOfficialBand {
  double From, To;
  double SocsoEr, SocsoEe, SocsoEr2;
  double EisEr, EisEe;
};

TEST(StatutoryLoad, SocsoAndEisBandsAreTheOfficialTablesFromOctober2024) {
  TCompanyFixture fx;
  LoadStatutoryTables(fx.Connection(), 2025, BuiltInStatutoryData());
  const std::vector<TOfficialBand> official = {
      {0, 30, 0.40, 0.10, 0.30, 0.05, 0.05},          {30, 50, 0.70, 0.20, 0.50, 0.10, 0.10},
      {900, 1000, 16.65, 4.75, 11.90, 1.90, 1.90},    {1000, 1100, 18.35, 5.25, 13.10, 2.10, 2.10},
      {3000, 3100, 53.35, 15.25, 38.10, 6.10, 6.10},  {4900, 5000, 86.65, 24.75, 61.90, 9.90, 9.90},
      {5000, 5100, 88.35, 25.25, 63.10, 10.10, 10.10}, {5900, 6000, 104.15, 29.75, 74.40, 11.90, 11.90},
      {6000, 0, 104.15, 29.75, 74.40, 11.90, 11.90}};
  for (const TOfficialBand& b : official) {
    SCOPED_TRACE(b.From);
    // Every band after the first starts a cent above the listed lower figure, e.g. 30 gives 30.01.
    // The first band starts at 0.
    const Currency from = Currency::FromDouble(b.From == 0 ? 0 : b.From + 0.01);
    const auto socso = fx.Rows("SOCSO", {{"WAGES_FROM", from}});
    const auto eis = fx.Rows("EIS", {{"WAGES_FROM", from}});
    ASSERT_EQ(socso.size(), 1u);
    ASSERT_EQ(eis.size(), 1u);
    // The open top band is stored with WAGES_TO 0, and the last entry's To of 0 checks that.
    EXPECT_EQ(socso[0]["WAGES_TO"].AsCurrency(), Currency::FromDouble(b.To));
    EXPECT_DOUBLE_EQ(socso[0]["TYPE1_ER"].AsDouble(), b.SocsoEr);
    EXPECT_DOUBLE_EQ(socso[0]["TYPE1_EE"].AsDouble(), b.SocsoEe);
    EXPECT_DOUBLE_EQ(socso[0]["TYPE2_ER"].AsDouble(), b.SocsoEr2);
    EXPECT_DOUBLE_EQ(eis[0]["TYPE1_ER"].AsDouble(), b.EisEr);
    EXPECT_DOUBLE_EQ(eis[0]["TYPE1_EE"].AsDouble(), b.EisEe);
  }
  // 65 contiguous bands: each starts a cent above the one before ends, up
  // to the ceiling of RM6,000, and the top band is open.
  for (const char* table : {"SOCSO", "EIS"}) {
    // The rows are ordered by WAGES_FROM, so each one is compared with the band just below it.
    const auto rows = fx.Rows(table, {}, "WAGES_FROM");
    ASSERT_EQ(rows.size(), 65u) << table;
    for (std::size_t i = 1; i < rows.size(); ++i)
      EXPECT_EQ(rows[i]["WAGES_FROM"].AsCurrency(),
                rows[i - 1]["WAGES_TO"].AsCurrency() + Currency::FromRaw(Currency::Scale / 100))
          << table << " row " << i;
    // Index 63 is the last closed band, ending at 6000. Index 64 is the open band.
    EXPECT_EQ(rows[63]["WAGES_TO"].AsCurrency(), Currency::FromInt(6000));
    EXPECT_EQ(rows[64]["WAGES_TO"].AsCurrency(), Currency());
  }
}

TEST(StatutoryLoad, TaxBandsCarryTheYearsReliefsOnEveryRowOfTheirCategory) {
  TCompanyFixture fx;
  LoadStatutoryTables(fx.Connection(), 2025, BuiltInStatutoryData());
  // A row is picked by category and lower bound. The export shows every column, so all the relief
  // figures on the row are checked at once.
  EXPECT_EQ(Export(fx, "PCB_F", {{"TAX_CATEGORY", "KA"}, {"TAXWAGE_FROM", "50000.01"}}),
            "YEAR,TAX_CATEGORY,TAXWAGE_FROM,TAXWAGE_TO,F_M,F_R,F_B,F_D,F_S,F_C,F_DU,F_SU\n"
            "2025,KA,50000.01,70000.00,50000.00,11.00,1500.00,9000.00,4000.00,2000.00,7000.00,6000.00\n");
  EXPECT_EQ(Export(fx, "PCB_F", {{"TAX_CATEGORY", "K1"}, {"TAXWAGE_FROM", "5000.01"}}),
            "YEAR,TAX_CATEGORY,TAXWAGE_FROM,TAXWAGE_TO,F_M,F_R,F_B,F_D,F_S,F_C,F_DU,F_SU\n"
            "2025,K1,5000.01,20000.00,5000.00,1.00,-400.00,9000.00,0.00,0.00,7000.00,0.00\n");
  // KN's top band starts at 2000000.01 (FromRaw(100) adds the cent). It is closed by the fixed
  // large value given here in raw units, not left open with 0 as the SOCSO top band is.
  EXPECT_EQ(fx.Value("PCB_F", "TAXWAGE_TO", {{"TAX_CATEGORY", "KN"}, {"TAXWAGE_FROM", Currency::FromInt(2000000) +
                                                                                       Currency::FromRaw(100)}})
                .AsCurrency(),
            Currency::FromRaw(9999999999999 * 100));
  EXPECT_EQ(fx.Value("PCBREF_TBL", "MAX_REFUND", {{"YEAR", "2025"}, {"GROUP_CODE", "SOCSO"}}).AsCurrency(),
            Currency::FromInt(350));
}

// The EPF rows as the contribution step reads them: rates in percent,
// SALARY_TO1 the limit of the lower employer rate, age bands AGE_FROM < age <= AGE_TO (0: open).
TEST(StatutoryLoad, EpfCategoriesFollowTheThirdSchedule) {
  TCompanyFixture fx;
  LoadStatutoryTables(fx.Connection(), 2025, BuiltInStatutoryData());
  // The offset skips the header line of the unfiltered export. The header is the same for the
  // filtered export, so only its single data row is left to compare.
  EXPECT_EQ(Export(fx, "CPF", {{"CPF_CAT", "S"}, {"CPF_AGE_TYPE", "1"}}).substr(Export(fx, "CPF").find('\n') + 1),
            "2025,S,1,,Citizen below 60,0,60,,,,,5000.00,,,,12,13,,,11,11,,,,,,,,,,,,,,,,,,\n");
  // Age type 2 of category S has a first employer rate of 4 and a second employee rate of 0.
  EXPECT_EQ(fx.Value("CPF", "EMP_R%1", {{"CPF_CAT", "S"}, {"CPF_AGE_TYPE", "2"}}).AsDouble(), 4.0);
  EXPECT_EQ(fx.Value("CPF", "EMP_E%2", {{"CPF_CAT", "S"}, {"CPF_AGE_TYPE", "2"}}).AsDouble(), 0.0);
  EXPECT_EQ(fx.Value("CPF", "EMP_R%2", {{"CPF_CAT", "CUSTOMPR"}, {"CPF_AGE_TYPE", "2"}}).AsDouble(), 6.5);
  EXPECT_EQ(fx.Value("CPF", "EMP_E%1", {{"CPF_CAT", "CUSTOMPR"}, {"CPF_AGE_TYPE", "2"}}).AsDouble(), 5.5);
  EXPECT_EQ(fx.Value("CPF", "EMP_E%1", {{"CPF_CAT", "CUSTOMFW"}, {"CPF_AGE_TYPE", "1"}}).AsDouble(), 2.0);
  EXPECT_EQ(fx.Value("CPF", "WAGE1_3", {{"CPF_CAT", "SOCSO1"}, {"CPF_AGE_TYPE", "2"}}).AsString(), "2");
  EXPECT_EQ(fx.Value("CPF", "WAGE1_3", {{"CPF_CAT", "EIS1"}, {"CPF_AGE_TYPE", "1"}}).AsString(), "1");
}

}  // namespace
}  // namespace payrun::app
