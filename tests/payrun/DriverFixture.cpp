#include "DriverFixture.h"

#include <sstream>

#include "platform/db/Query.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace payrun::test {

namespace db = platform::db;

void InstallIdleSteps(engine::TTrxEng& engine) {
  for (engine::TStep* step : engine.Steps.VoidSteps()) *step = [](engine::TTrxEng&) {};
  engine.Steps.ComputeBasic = [](engine::TTrxEng&) { return platform::rtl::Currency(); };
  engine.Steps.HasFormulaLines = [](engine::TTrxEng&) { return false; };
}

namespace {

const char* const PayTables[] = {"P_HTRX",   "P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "P_DTRXRD", "P_DTRXAS",
                                 "P_DTRXND", "P_DTRXNH", "P_DTRXLV", "YTDEMPL",  "EMP_ALW",  "TABLE_REF",
                                 "CYCLE",    "BOTABLE"};

std::string Dump(db::TConnection& connection, const std::string& table, const std::string& employee) {
  const bool runWide = table == "CYCLE" || table == "BOTABLE";
  if (!employee.empty() && runWide) return "";
  db::TQuery query(&connection);
  std::string keyField = table == "EMP_ALW" || table == "TABLE_REF" ? "EMP_NO" : "EMPCODE";
  query.SQL().Add("SELECT * FROM " + table);
  if (!employee.empty()) {
    query.SQL().Add("WHERE " + keyField + " = :CODE");
    query.ParamByName("CODE").SetAsString(employee);
  }
  query.SQL().Add("ORDER BY rowid");
  query.Open();
  std::ostringstream out;
  for (query.First(); !query.Eof(); query.Next()) {
    out << table << ":";
    for (const auto& field : query.Fields())
      out << " " << field->FieldName() << "=" << (field->IsNull() ? std::string("<null>") : field->AsString());
    out << "\n";
  }
  query.Close();
  return out.str();
}

}  // namespace

std::string DumpPayTables(db::TConnection& connection) {
  std::string text;
  for (const char* table : PayTables) text += Dump(connection, table, "");
  return text;
}

std::string DumpEmployee(db::TConnection& connection, const std::string& employee) {
  std::string text;
  for (const char* table : PayTables) text += Dump(connection, table, employee);
  return text;
}

TDriverFixture::TDriverFixture() {
  Company.Insert("PAYPARA", {{"VERSION", 19.0}});
  Company.Insert("PAYPARA1", {{"YEAR", "2024"}, {"LOCK", "F"}});
  Kit.AcceptDefaultMessageBoxes(true);
}

TDriverFixture::~TDriverFixture() = default;

void TDriverFixture::AddEmployee(const std::string& code, const std::string& payType) {
  Company.Insert("EMPLOYEE", {{"EMP_NO", code},
                              {"EMP_NAME", "Name of " + code},
                              {"PAY_TYPE", payType},
                              {"HIRED_DATE", platform::rtl::Variant::FromDate(platform::rtl::EncodeDate(2020, 1, 1))}});
  Company.Insert("EMPLOYMT", {{"EMP_NO", code}});
  Company.Insert("EMPSERV", {{"EMP_NO", code}, {"USERID", User}});
}

void TDriverFixture::AddHeader(const std::string& code, const std::string& cycle, bool locked) {
  Company.Insert("P_HTRX", {{"EMPCODE", code},
                            {"PERIOD", "202403"},
                            {"CYCLE", cycle},
                            {"ISLOCK", locked},
                            {"BASIC", 3000.0},
                            {"DAILY_RATE", 100.0},
                            {"HOURLY_RATE", 12.5}});
  Company.Insert("P_DTRXAS", {{"EMPCODE", code}, {"PERIOD", "202403"}, {"CYCLE", cycle}, {"ABSENT_TYPE", "Absent-C"}});
  Company.Insert("P_DTRXOT", {{"EMPCODE", code}, {"PERIOD", "202403"}, {"CYCLE", cycle}, {"OTTYPE", "1"}});
  Company.Insert("P_DTRXAW", {{"EMPCODE", code},
                              {"PERIOD", "202403"},
                              {"CYCLE", cycle},
                              {"ALLW_DED_CODE", "ALW1"},
                              {"NO", -777},
                              {"AMOUNT", 10.0}});
}

void TDriverFixture::AddTransferRow(const std::string& code, const std::string& table, const std::string& field,
                                    double value, const std::string& user) {
  Company.Insert("TABLE_REF",
                 {{"USERID", user.empty() ? User : user}, {"EMP_NO", code}, {"TABLE_NAME", table}, {"FIELD", field}, {"VALUE", value}});
}

std::string TDriverFixture::Run(const std::function<void(engine::TTrxEng&)>& steps) {
  host::ResetCallError();
  Kit.Reset();
  Kit.AcceptDefaultMessageBoxes(true);
  host::LibraryValues() = host::TLibraryValues();
  host::LibraryValues().UserId = User;
  host::LibraryValues().Year = 2024;
  {
    host::TDataModule1 context(Company.Path(), "/nonexistent/ORVIK.ini");
    context.BuildStatutoryQueries();
    context.AdsTablePara.Open();
    context.AdsTable1.Open();
    context.ReadCustomSettings();
    context.ApplyDateFormat(2024);
    if (BusyTimeout > 0) context.AdsConnection1.SetBusyTimeout(BusyTimeout);
    auto form = platform::ui::CreateForm<front::TFormMain>(context);
    form->Period = "202403";
    form->Cycle = Cycle;
    form->YearText = "2024";
    form->UserId = User;
    form->RunMode = Mode;
    form->Operation = Operation;
    form->Switches = Switches;
    form->EmpFilter1 = EmpFilter1;
    form->EmployeeSlice = EmployeeSlice;
    form->ParamBlock.UserId = User;
    form->ParamBlock.Year = 2024;
    form->ParamBlock.Month = 3;
    form->ParamBlock.PeriodNumber = 202403;
    form->ParamBlock.RunMode = Mode;
    form->ParamBlock.Operation = Operation;
    form->ParamBlock.Switches = Switches;
    form->OnEngineReady = [&](engine::TTrxEng& engine) {
      InstallIdleSteps(engine);
      if (steps) steps(engine);
    };
    const bool waits = !(Operation == "TORMEK" || Operation == "YUL" || Operation == "STD_PAY" ||
                         Operation == "YTD_IMPORT");
    if (waits) Kit.ScriptModal("FormInit", platform::ui::TModalScript().Press("BitBtnClose"));
    form->BitBtnProcessClick();
    Log = form->RunLog;
    InputSwitches = form->InputSwitches;
    form.reset();
    catalogue::FreeProgressWindow();
  }
  return host::CallError();
}

}  // namespace payrun::test
