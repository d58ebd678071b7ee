/*
 * Tests TPayMod's data catalogue using a seeded company database. It checks which datasets binding
 * opens, how the line tables and OT parameters follow their masters, which queries depend on
 * PAYROLL settings, and what binding does to the error log. It also covers the progress shown
 * while opening and closing, and failure on a missing table or column. Static checks confirm that
 * every query prepares, that each table's index is served by an index of its table, and that every
 * master link names known fields. LineTables holds member pointers so one loop can check all eight
 * line datasets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

#include "RunFixture.h"
#include "db/Tables.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

using namespace payrun::catalogue;
using payrun::platform::db::TDataSet;
using payrun::platform::db::TQuery;
using payrun::platform::db::TTable;
using payrun::platform::rtl::EPayrunError;
using payrun::test::TCompanyFixture;
using payrun::test::TRunFixture;

namespace {

// The datasets that follow the pay header, with the field that tells their
// lines apart.
struct TLineTable {
  // Pointer to the TPayMod member, read through m.*component.
  TTable TPayMod::*component;
  const char* name;
  const char* table;
  // Filled with a different number per line so lines of one employee stay distinct.
  const char* typeField;
};
const TLineTable LineTables[] = {
    {&TPayMod::tblDtrxAW, "tblDtrxAW", "P_DTRXAW", "ALLW_DED_CODE"},
    {&TPayMod::tblDtrxND, "tblDtrxND", "P_DTRXND", "NPL_DAY_TYPE"},
    {&TPayMod::tblDtrxNH, "tblDtrxNH", "P_DTRXNH", "NPL_HOUR_TYPE"},
    {&TPayMod::tblDtrxAS, "tblDtrxAS", "P_DTRXAS", "ABSENT_TYPE"},
    {&TPayMod::tblDtrxOT, "tblDtrxOT", "P_DTRXOT", "OTTYPE"},
    {&TPayMod::tblDtrxSHF, "tblDtrxSHF", "P_DTRXSF", "SHIFT_STATUS"},
    {&TPayMod::tblDtrxRD, "tblDtrxRD", "P_DTRXRD", "RESTDAY_TYPE"},
    {&TPayMod::tblBankTrx, "tblBankTrx", "BANKTRX", "TRXID"},
};

// True when no dataset of DataSets() is active, including when the list is empty.
bool NothingOpen(TPayMod& m) {
  return std::none_of(m.DataSets().begin(), m.DataSets().end(), [](TDataSet* d) { return d->Active(); });
}

}  // namespace

TEST(Catalogue, LinesFollowThePayHeader) {
  TRunFixture fx;
  // E1 has one line per table, E2 two, in March; E2 also has lines in February.
  for (const char* emp : {"E1", "E2"})
    fx.Company.Insert("P_HTRX", {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", emp}});
  // Every line table gets the same four lines: one March line for E1, two for E2, and an E2
  // February line that must never show.
  for (const TLineTable& t : LineTables) {
    auto line = [&](const char* period, const char* emp, int n) {
      fx.Company.Insert(t.table,
                        {{"PERIOD", period}, {"CYCLE", "E"}, {"EMPCODE", emp}, {t.typeField, std::to_string(n)}});
    };
    line("202403", "E1", 1);
    line("202403", "E2", 1);
    line("202403", "E2", 2);
    line("202402", "E2", 3);
  }
  TPayMod& m = fx.BoundPayMod();
  m.tblBankTrx.Open();  // opened by the engine when it splits the pay
  struct TStop {
    const char* emp;
    int lines;
  } stops[] = {{"E2", 2}, {"E1", 1}, {"E2", 2}};
  for (const TStop& stop : stops) {
    // Key values in PERIOD, CYCLE, EMPCODE order, matching the header rows inserted above.
    ASSERT_TRUE(m.tblEmpHtrx.FindKey({"202403", "E", stop.emp}));
    for (const TLineTable& t : LineTables) {
      SCOPED_TRACE(std::string(t.name) + " on " + stop.emp);
      TTable& lines = m.*t.component;
      // The count matches the employee's March lines only, and the loop confirms that no February
      // line or other employee's line slipped in.
      EXPECT_EQ(lines.RecordCount(), stop.lines);
      for (lines.First(); !lines.Eof(); lines.Next()) {
        EXPECT_EQ(lines.FieldByName("EMPCODE").AsString(), stop.emp);
        EXPECT_EQ(lines.FieldByName("PERIOD").AsString(), "202403");
      }
    }
  }
}

TEST(Catalogue, LinesAreEmptyWithoutAPayHeader) {
  TRunFixture fx;
  for (const TLineTable& t : LineTables)
    fx.Company.Insert(t.table, {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {t.typeField, "1"}});
  TPayMod& m = fx.BoundPayMod();
  m.tblBankTrx.Open();
  // No header rows, so every line table is empty even though each holds a matching line.
  EXPECT_TRUE(m.tblEmpHtrx.IsEmpty());
  for (const TLineTable& t : LineTables) EXPECT_TRUE((m.*t.component).IsEmpty()) << t.name;
}

TEST(Catalogue, OpensTheYearsOpeningTaxRecordsAndTheYearsParameters) {
  TRunFixture fx;
  fx.Company.Insert("TAXCAL_F", {{"PERIOD", "202400"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"STATUS", "A"}});
  fx.Company.Insert("TAXCAL_F", {{"PERIOD", "202400"}, {"CYCLE", "E"}, {"EMPCODE", "E2"}, {"STATUS", "X"}});
  fx.Company.Insert("TAXCAL_F", {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}, {"STATUS", "A"}});
  fx.Company.Insert("PAYPARA1", {{"YEAR", "2023"}});
  fx.Company.Insert("PAYPARA1", {{"YEAR", "2024"}});
  fx.Company.Insert("PPARA_OT", {{"YEAR", "2023"}, {"OTTYPE", "1"}});
  fx.Company.Insert("PPARA_OT", {{"YEAR", "2024"}, {"OTTYPE", "1"}});
  fx.Company.Insert("PPARA_OT", {{"YEAR", "2024"}, {"OTTYPE", "2"}});
  fx.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", "MEAL"}, {"YEAR", "2024"}});
  fx.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", "MEAL"}, {"YEAR", "2023"}});
  TPayMod& m = fx.BoundPayMod();

  // The lookup reads period 202400; of the three rows, the one with STATUS X and the March row are
  // left out, leaving E1's.
  EXPECT_EQ(m.qryTP3Lookup.ParamByName("PERIOD").AsString(), "202400");
  ASSERT_EQ(m.qryTP3Lookup.RecordCount(), 1);
  EXPECT_EQ(m.qryTP3Lookup.FieldByName("EMPCODE").AsString(), "E1");
  EXPECT_EQ(m.qryTP3Lookup.FieldByName("PERIOD").AsString(), "202400");
  // Only the 2024 MEAL row is opened.
  EXPECT_EQ(m.qryAllwCode.RecordCount(), 1);
  EXPECT_EQ(m.YearText(), "2024");

  // tblOTPara follows the year row: two OT types under 2024, then one once the header moves to
  // 2023.
  ASSERT_TRUE(m.tblPayPara1.FindKey({"2024"}));
  EXPECT_EQ(m.tblOTPara.RecordCount(), 2);
  ASSERT_TRUE(m.tblPayPara1.FindKey({"2023"}));
  EXPECT_EQ(m.tblOTPara.RecordCount(), 1);
}

TEST(Catalogue, CustomerSettingsOpenThePurchaseAndNonRecurringQueries) {
  struct TCase {
    const char* parameter;  // PAYROLL setting set to the value; empty: none
    const char* value;
    bool purchases;
    bool nonRecurring;
  } cases[] = {
      {"", "", false, false},
      {"STAFF_PURCHASE", "T", true, false},
      {"STAFF_PURCHASE", "F", false, false},
      {"MY_HR_NONRECUR", "T", false, true},
      {"FENWAY_NONRECUR", "T", false, true},
      {"QUIRO_NONRECUR", "T", false, true},
      {"QUIRO_NONRECUR", "Y", false, false},
  };
  // Only the value T opens a query: STAFF_PURCHASE opens qPcsTrans, and each of the three NONRECUR
  // names opens qNonRecur.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.parameter) + "=" + c.value);
    TRunFixture fx;
    if (*c.parameter)
      fx.Company.Insert("CUSTOM", {{"MODULE", "PAYROLL"}, {"PARAMETER", c.parameter}, {"PARAMETER_VALUE", c.value}});
    fx.Company.Insert("PCS_TRANS", {{"EMP_NO", "E1"},
                                    {"DEDUCT_PERIOD", "202403"},
                                    {"STATUS", "A"},
                                    {"ENT_TYPE", "SPC"},
                                    {"TOTAL_QUANTITY", 2.0},
                                    {"TOTAL_PRICE", 30.5}});
    fx.Company.Insert("PCS_TRANS", {{"EMP_NO", "E1"},
                                    {"DEDUCT_PERIOD", "202403"},
                                    {"STATUS", "A"},
                                    {"ENT_TYPE", "SPC"},
                                    {"TOTAL_QUANTITY", 1.0},
                                    {"TOTAL_PRICE", 10.0}});
    fx.Company.Insert(
        "PCS_TRANS",
        {{"EMP_NO", "E1"}, {"DEDUCT_PERIOD", "202402"}, {"STATUS", "A"}, {"ENT_TYPE", "SPC"}, {"TOTAL_QUANTITY", 5.0}});
    fx.Company.Insert("C_NonRecurring", {{"PERIOD", "202403"}, {"EMP_NO", "E1"}, {"ALLOW_CODE", "X"}});
    fx.Company.Insert("C_NonRecurring", {{"PERIOD", "202401"}, {"EMP_NO", "E1"}, {"ALLOW_CODE", "X"}});
    TPayMod& m = fx.BoundPayMod();
    EXPECT_EQ(m.qPcsTrans.Active(), c.purchases);
    EXPECT_EQ(m.qNonRecur.Active(), c.nonRecurring);
    if (c.purchases) {
      // March's two rows are summed into one: QTY 2 + 1 = 3 and PRICE 30.5 + 10 = 40.5, while the
      // February row is left out.
      ASSERT_EQ(m.qPcsTrans.RecordCount(), 1);
      EXPECT_EQ(m.qPcsTrans.FieldByName("QTY").AsFloat(), 3.0);
      EXPECT_EQ(m.qPcsTrans.FieldByName("PRICE").AsFloat(), 40.5);
    }
    if (c.nonRecurring) {
      EXPECT_EQ(m.qNonRecur.RecordCount(), 1);
    }
    // The driver's second open keeps them as they are.
    m.OpenCatalogue(true);
    EXPECT_EQ(m.qPcsTrans.Active(), c.purchases);
    EXPECT_EQ(m.qNonRecur.Active(), c.nonRecurring);
  }
}

// Binding deletes the bound user's error log rows and keeps other users' rows.
TEST(Catalogue, BindingDeletesTheUsersErrorLogOnly) {
  TRunFixture fx;
  fx.Company.Insert("ERRORLOG", {{"USERID", "ADMIN"}, {"MSG", "old 1"}});
  fx.Company.Insert("ERRORLOG", {{"USERID", "ADMIN"}, {"MSG", "old 2"}});
  fx.Company.Insert("ERRORLOG", {{"USERID", "OTHER"}, {"MSG", "theirs"}});
  fx.BoundPayMod();
  EXPECT_EQ(fx.Company.Count("ERRORLOG", {{"USERID", "ADMIN"}}), 0);
  EXPECT_EQ(fx.Company.Count("ERRORLOG", {{"USERID", "OTHER"}}), 1);
}

TEST(Catalogue, OpeningShowsCancellableProgressAndClosingClosesEverything) {
  TRunFixture fx;
  // Esc during the opening, answered Yes: the opening goes on.
  fx.Kit.InjectKey();
  fx.Kit.AnswerMessageBox(payrun::platform::ui::mrYes, "Terminate processing?");
  TPayMod& m = fx.BoundPayMod();
  EXPECT_NO_THROW(fx.Kit.VerifyDone());
  ASSERT_FALSE(fx.Kit.Forms().empty());
  const auto& shown = fx.Kit.Forms().front();
  EXPECT_EQ(shown.Name, "FormMsg");
  EXPECT_EQ(shown.Caption, "Processing");
  EXPECT_EQ(shown.Property("lblMessage", "Caption"), "Opening files, please wait...");
  // The bar's maximum is OpenSteps, fixed at 62.
  EXPECT_EQ(shown.Property("ProgressBar1", "Max"), std::to_string(TPayMod::OpenSteps));
  EXPECT_EQ(TPayMod::OpenSteps, 62);
  EXPECT_FALSE(ProgressWindow()->Visible());
  // Every catalogue dataset is open after binding, except qryEmp and tblBankTrx, which the run
  // opens later. tblEmpHtrx is the last in the list.
  for (TDataSet* d : m.CatalogueDataSets()) EXPECT_TRUE(d->Active()) << d->DisplayName();
  EXPECT_FALSE(m.qryEmp.Active());
  EXPECT_FALSE(m.tblBankTrx.Active());
  EXPECT_EQ(m.CatalogueDataSets().back(), &m.tblEmpHtrx);
  // Messages were processed at least once per catalogue dataset while opening.
  EXPECT_GE(fx.Kit.ProcessMessagesCount(), static_cast<int>(m.CatalogueDataSets().size()));

  // Reset so the closing's form can be checked as the only one recorded.
  fx.Kit.Reset();
  // OpenCatalogue(false) closes every dataset, showing "Closing files, please wait..." and then
  // hiding the window.
  m.OpenCatalogue(false);
  EXPECT_TRUE(NothingOpen(m));
  ASSERT_EQ(fx.Kit.Forms().size(), 1u);
  EXPECT_EQ(fx.Kit.Forms()[0].Property("lblMessage", "Caption"), "Closing files, please wait...");
  EXPECT_FALSE(ProgressWindow()->Visible());
}

TEST(Catalogue, MissingTableOrColumnStopsTheOpeningAndNamesIt) {
  struct TCase {
    const char* table;
    const char* field;  // empty: the whole table is missing
  } cases[] = {{"CPF", ""}, {"P_HTRX", ""}, {"PGRP_TRX", "PERIOD"}, {"P_DTRXOT", "OTTYPE"}, {"ERRORLOG", "USERID"}};
  // Each case builds the company from CompanyTables with one table left out, or with one field
  // removed together with every index that uses it. Binding must then throw a plain EPayrunError
  // (typeid rules out subclasses) that names the field, or the table when no field is given.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.field);
    TRunFixture fx(TCompanyFixture::Empty);
    for (payrun::platform::db::TTableDef def : payrun::db::CompanyTables()) {
      if (payrun::platform::rtl::SameText(def.Name, c.table)) {
        // An empty field means the whole table is skipped.
        if (!*c.field) continue;
        std::erase_if(def.Fields, [&](const auto& f) { return f.Name == c.field; });
        // Indexes on the removed field go too, so the definition still describes a real table.
        std::erase_if(def.Indexes, [&](const auto& i) {
          return std::find(i.Fields.begin(), i.Fields.end(), c.field) != i.Fields.end();
        });
      }
      fx.Company.CreateTable(def);
    }
    fx.Company.Insert("PAYPARA", {{"VERSION", 19.0}});
    if (!payrun::platform::rtl::SameText(c.table, "ERRORLOG"))
      fx.Company.Insert("ERRORLOG", {{"USERID", "ADMIN"}, {"MSG", "kept"}});
    // Unbound here, so that BindRunParameters can be called and its error caught in this test.
    TPayMod& m = fx.PayMod();
    try {
      m.BindRunParameters(fx.Params);
      ADD_FAILURE() << "no error";
    } catch (const EPayrunError& e) {
      EXPECT_EQ(typeid(e), typeid(EPayrunError));
      EXPECT_NE(std::string(e.what()).find(*c.field ? c.field : c.table), std::string::npos) << e.what();
    }
    // A failed opening leaves nothing open and the window hidden.
    EXPECT_TRUE(NothingOpen(m));
    EXPECT_FALSE(ProgressWindow()->Visible());
    if (!payrun::platform::rtl::SameText(c.table, "ERRORLOG")) {
      // The kept row shows that a failed opening deleted nothing from the error log.
      EXPECT_EQ(fx.Company.Count("ERRORLOG"), 1);
    }
  }
}

TEST(Catalogue, EveryQueryCompilesAgainstTheCompanyTables) {
  TRunFixture fx;
  // These settings open the purchase and non-recurring queries, so their text is prepared too.
  for (const char* setting : {"STAFF_PURCHASE", "MY_HR_NONRECUR"})
    fx.Company.Insert("CUSTOM", {{"MODULE", "PAYROLL"}, {"PARAMETER", setting}, {"PARAMETER_VALUE", "T"}});
  TPayMod& m = fx.BoundPayMod();
  // Built with empty filters so qryEmp has its full text to prepare.
  m.BuildEmployeeQuery();
  AddEmployeeFilters(m.qryEmp, "", "");
  for (TDataSet* d : m.DataSets()) {
    auto* query = dynamic_cast<TQuery*>(d);
    if (query == nullptr) continue;
    ASSERT_GT(query->SQL().Count(), 0) << "a query without text";
    EXPECT_NO_THROW(query->Prepare()) << query->SQL().Text();
  }
}

// A current index that no index of the table starts with is sorted anew by
// the database on every search.
TEST(Catalogue, EveryTableIndexIsServedByAnIndexOfTheTable) {
  TRunFixture fx;
  TPayMod& m = fx.PayMod();
  for (TDataSet* d : m.DataSets()) {
    auto* table = dynamic_cast<TTable*>(d);
    // Only tables with a current index are checked.
    if (table == nullptr || table->IndexFieldNames().empty()) continue;
    const auto* def = payrun::db::FindCompanyTable(table->TableName());
    ASSERT_NE(def, nullptr) << table->TableName();
    std::vector<std::string> wanted = payrun::platform::db::SplitFieldList(table->IndexFieldNames());
    // An index serves the wanted list when it starts with those fields in the same order, compared
    // without case. For example, an index on PERIOD, CYCLE, EMPCODE serves PERIOD, CYCLE but not
    // CYCLE, PERIOD.
    bool served = std::any_of(def->Indexes.begin(), def->Indexes.end(), [&](const auto& index) {
      if (index.Fields.size() < wanted.size()) return false;
      for (size_t i = 0; i < wanted.size(); ++i)
        if (!payrun::platform::rtl::SameText(index.Fields[i], wanted[i])) return false;
      return true;
    });
    EXPECT_TRUE(served) << table->TableName() << " on " << table->IndexFieldNames();
  }
}

// Every table of the catalogue is a table of the company database; every
// index names fields of its table or of its query's result; every master
// is a dataset of the catalogue with the fields its followers are matched
// on, and each follower has an index field for each of them.
TEST(Catalogue, EveryDataSetNamesKnownTablesIndexFieldsAndMasters) {
  using payrun::platform::db::SplitFieldList;
  TRunFixture fx;
  for (const char* setting : {"STAFF_PURCHASE", "QUIRO_NONRECUR"})
    fx.Company.Insert("CUSTOM", {{"MODULE", "PAYROLL"}, {"PARAMETER", setting}, {"PARAMETER_VALUE", "T"}});
  // The fields of a dataset: of its table's definition, or of the query's
  // result (queries opened later run here with their parameters unset).
  auto hasField = [](TDataSet& d, const std::string& field) {
    // A table's fields come from its definition, without opening it.
    if (auto* table = dynamic_cast<TTable*>(&d)) {
      const auto* def = payrun::db::FindCompanyTable(table->TableName());
      return def != nullptr && def->FindField(field) != nullptr;
    }
    try {
      // A query is opened to get its result fields; a failure to open is reported and counts as
      // the field missing.
      if (!d.Active()) d.Open();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return false;
    }
    return d.FindField(field) != nullptr;
  };

  // Tables first, unopened: a wrong index would stop the opening below.
  TPayMod& m = fx.PayMod();
  for (TDataSet* d : m.DataSets()) {
    auto* table = dynamic_cast<TTable*>(d);
    if (table == nullptr) continue;
    SCOPED_TRACE(d->DisplayName());
    EXPECT_NE(payrun::db::FindCompanyTable(table->TableName()), nullptr) << "unknown table";
    for (const std::string& field : SplitFieldList(d->IndexFieldNames()))
      EXPECT_TRUE(hasField(*d, field)) << "index field " << field;
  }

  // Binding opens the catalogue, so the query checks below run on open datasets.
  ASSERT_NO_THROW(m.BindRunParameters(fx.Params));
  m.BuildEmployeeQuery();
  AddEmployeeFilters(m.qryEmp, "", "");
  for (TDataSet* d : m.DataSets()) {
    SCOPED_TRACE(d->DisplayName());
    const std::vector<std::string> index = SplitFieldList(d->IndexFieldNames());
    // Query index fields can be checked only here, after binding, because they come from the
    // query's result.
    if (dynamic_cast<TQuery*>(d) != nullptr) {
      for (const std::string& field : index) EXPECT_TRUE(hasField(*d, field)) << "index field " << field;
    }
    TDataSet* master = d->MasterSource();
    if (master == nullptr) continue;
    // A master must be one of the module's own datasets, named by at least one field, and the
    // follower's index must have at least as many fields as it is matched on.
    EXPECT_NE(std::find(m.DataSets().begin(), m.DataSets().end(), master), m.DataSets().end());
    const std::vector<std::string> masterFields = SplitFieldList(d->MasterFields());
    EXPECT_FALSE(masterFields.empty());
    EXPECT_GE(index.size(), masterFields.size()) << d->IndexFieldNames() << " follows on " << d->MasterFields();
    for (const std::string& field : masterFields)
      EXPECT_TRUE(hasField(*master, field)) << "master field " << field << " of " << master->DisplayName();
  }
}
