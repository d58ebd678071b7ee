#pragma once

// A company seeded with the CPF rows of a year and the official SOCSO and EIS
// tables, an engine over its catalogue with the contribution steps
// installed, and a runner that calculates one cycle of an employee through
// the statutory steps in the order the flow calls them, then writes the
// cycle's year-to-date figures as the year-to-date step would, so that the
// next cycle of the month settles against them.

#include <memory>
#include <stdexcept>
#include <string>

#include "EpfTestSupport.h"
#include "catalogue/EmployeeQuery.h"
#include "catalogue/RunFixture.h"
#include "engine/core/TrxEng.h"
#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "statutory/BandTables.h"
#include "statutory/ContributionSteps.h"

namespace payrun::statutory::testing {

using platform::rtl::Variant;
using test::TFieldValues;

inline Variant Date(int y, int m, int d) { return Variant::FromDate(platform::rtl::EncodeDate(y, m, d)); }

// The wages of one cycle; Wages(x) puts x in every base.
struct TCycleWages {
  Currency Epf, Vol;
  Currency Socso, Eis;
  Currency Sdf, Baitulmal;
  Currency Bonus;  // the cycle's IS_BONUS lines, part of the EPF wage
};
inline TCycleWages Wages(double ringgit) {
  const Currency w = M(ringgit);
  return {w, w, w, w, w, w, Currency()};
}

struct TCycleResult {
  Currency EpfEr, EpfEe, VolEr, VolEe;
  Currency SocsoEr, SocsoEe, EisEr, EisEe;
  Currency Hrd, Baitulmal;
};

struct TStatutoryOptions {
  int Year = 2025;
  int Month = 1;
  const char* BandTables = "2024";  // socso_<x>.csv and eis_<x>.csv; empty: no rows
  TFieldValues PayPara1 = {};       // options of the year besides YEAR
  bool SocsoAgeBands = true;
  bool EisAgeBands = true;
  bool BaitulmalCode = true;
};

class TStatutoryFixture {
 public:
  explicit TStatutoryFixture(TStatutoryOptions options = {}) : Options(std::move(options)) {
    Run.Params.Year = Options.Year;
    Run.Params.Month = Options.Month;
    Run.Params.PeriodNumber = Options.Year * 100 + Options.Month;
    host::LibraryValues().Year = Options.Year;
    Period = host::PeriodOf(Options.Year, Options.Month);
    const std::string year = std::to_string(Options.Year);

    TFieldValues para = {{"YEAR", year}};
    for (const auto& value : Options.PayPara1) para.push_back(value);
    Run.Company.Insert("PAYPARA1", para);
    Run.Company.Insert("PGRP_TRX", {{"PAY_GROUP", "PG1"},
                                    {"YEAR", Options.Year},
                                    {"PERIOD", Period},
                                    {"START_DATE", Date(Options.Year, Options.Month, 1)},
                                    {"MID_DATE", Date(Options.Year, Options.Month, 15)},
                                    {"END_DATE", Date(Options.Year, Options.Month, LastDay())}});

    // Part A of the Third Schedule below 60 (13 % up to RM5,000, 12 % above,
    // 11 % employee); citizens from 60: 4 % employer only.
    AddCpfRow("S", "1", 0, 60, 12, 11, 13, 11);
    AddCpfRow("S", "2", 60, 0, 4, 0, 4, 0);
    if (Options.SocsoAgeBands) {
      AddAgeBand("SOCSO1", "1", 0, 60, "1");
      AddAgeBand("SOCSO1", "2", 60, 0, "2");
    }
    if (Options.EisAgeBands) AddAgeBand("EIS1", "1", 0, 60, "1");
    if (*Options.BandTables) {
      SeedBands("SOCSO", std::string("socso_") + Options.BandTables + ".csv");
      SeedBands("EIS", std::string("eis_") + Options.BandTables + ".csv");
    }
    if (Options.BaitulmalCode) Run.Company.Insert("ALLOWNCE", {{"ALLOW_CODE", "BAITULSW"}, {"YEAR", year}});
  }
  ~TStatutoryFixture() { FEngine.reset(); }

  void AddCpfRow(const std::string& category, const std::string& ageType, double from, double to, double r1, double e1,
                 double r2, double e2) {
    Run.Company.Insert("CPF", {{"YEAR", std::to_string(Options.Year)},
                               {"CPF_CAT", category},
                               {"CPF_AGE_TYPE", ageType},
                               {"AGE_FROM", from},
                               {"AGE_TO", to},
                               {"SALARY_TO1", 5000.0},
                               {"EMP_R%1", r1},
                               {"EMP_E%1", e1},
                               {"EMP_R%2", r2},
                               {"EMP_E%2", e2}});
  }
  void AddAgeBand(const std::string& category, const std::string& ageType, double from, double to,
                  const std::string& type) {
    Run.Company.Insert("CPF", {{"YEAR", std::to_string(Options.Year)},
                               {"CPF_CAT", category},
                               {"CPF_AGE_TYPE", ageType},
                               {"AGE_FROM", from},
                               {"AGE_TO", to},
                               {"WAGE1_3", type}});
  }

  // An employee of PG1, monthly, aged 34 in 2025, CLASS1, SOCSO and EIS
  // class 1, liable to the HRD levy; `more` replaces or adds fields.
  void AddEmployee(const std::string& emp, const TFieldValues& more = {}) {
    TFieldValues row = {{"EMP_NO", emp},
                        {"EMP_NAME", "Name of " + emp},
                        {"PAY_GROUP", "PG1"},
                        {"PAY_TYPE", "M"},
                        {"HIRED_DATE", Date(2020, 1, 1)},
                        {"DOB", Date(1990, 6, 15)},
                        {"SOCSO_CLASS", "1"},
                        {"EIS_CLASS", "1"},
                        {"FUND_LEVY", "CLASS1"},
                        {"IS_HRD", "T"}};
    for (const auto& [field, value] : more) {
      bool replaced = false;
      for (auto& [f, v] : row)
        if (f == field) v = value, replaced = true;
      if (!replaced) row.emplace_back(field, value);
    }
    Run.Company.Insert("EMPLOYEE", row);
    Run.Company.Insert("EMPLOYMT", {{"EMP_NO", emp}});
    Run.Company.Insert("EMPSERV", {{"EMP_NO", emp}, {"USERID", "ADMIN"}});
  }
  void AddBaitulmalRecord(const std::string& emp) {
    Run.Company.Insert("EMP_ALW", {{"EMP_NO", emp}, {"ALLOW_CODE", "BAITULSW"}, {"ID", ++FAllowanceId}});
  }

  // The engine, created on first use after the rows are in.
  engine::TTrxEng& Engine() {
    if (!FEngine) {
      catalogue::TPayMod& cat = Run.BoundPayMod();
      FEngine = std::make_unique<engine::TTrxEng>(Run.DataModule(), cat, Options.Year);
      FEngine->FPeriod = Period;
      cat.BuildEmployeeQuery();
      catalogue::AddEmployeeFilters(cat.qryEmp, "", "");
      cat.qryEmp.Open();
      InstallContributionSteps(*FEngine);
    }
    return *FEngine;
  }

  // Loads the employee as the flow does (the statutory fields, options,
  // categories and age), with the pay-group dates of the period.
  void LoadEmployee(const std::string& emp, const std::string& cycle) {
    engine::TTrxEng& e = Engine();
    catalogue::TPayMod& cat = e.Cat();
    e.FCycle = cycle;
    e.FEmpNo = emp;
    if (!cat.qryEmp.Locate("EMP_NO", {Variant(emp)})) throw std::runtime_error("employee " + emp + " not selected");
    e.ResetEmployee();
    e.FPayGroupStart = platform::rtl::EncodeDate(Options.Year, Options.Month, 1);
    e.FPayGroupMid = platform::rtl::EncodeDate(Options.Year, Options.Month, 15);
    e.FPayGroupEnd = platform::rtl::EncodeDate(Options.Year, Options.Month, LastDay());
    e.SetHasYearParameters(cat.tblPayPara1.FindKey({Variant(std::to_string(Options.Year))}));
    e.LoadRunOptions();
    e.LoadLevyAndFlatDay();
    engine::TTrxEng::TEmployeeFields& f = e.Employee();
    e.FFundLevy = f.FUND_LEVY().AsString();
    e.FSocsoClass = f.SOCSO_CLASS().AsString();
    e.FEisClass = f.EIS_CLASS().AsString();
    e.FEpfCheck = f.EPFCHECK().AsString() == "T";
    e.FVolFixed = f.VOLNTRY_FIXED().AsString() == "T";
    e.FAgeKnown = !f.DOB().IsNull() && f.DOB().AsDateTime() != 0;
    e.FCustom4Fund = e.FFundLevy == "CUSTOM4";
    e.Steps.LoadStatutoryCategories(e);
  }

  // One cycle of `emp` through the statutory steps; the header is edited
  // as in the totals pass and the year-to-date record is written after.
  TCycleResult RunCycle(const std::string& emp, const std::string& cycle, const TCycleWages& w) {
    LoadEmployee(emp, cycle);
    engine::TTrxEng& e = Engine();
    catalogue::TPayMod& cat = e.Cat();
    e.FEpfWage = w.Epf;
    e.FVolWage = w.Vol;
    e.FSocsoWage = w.Socso.ToDouble();
    e.FEisWage = w.Eis.ToDouble();
    e.FSdfWage = w.Sdf;
    e.FBaitulmalWage = w.Baitulmal;
    e.FBonusWage = e.FEpfBonusWage = w.Bonus;

    platform::db::TTable& header = cat.tblEmpHtrx;
    if (!header.FindKey({Variant(Period), Variant(cycle), Variant(emp)})) {
      header.Append();
      header.FieldByName("PERIOD").SetAsString(Period);
      header.FieldByName("CYCLE").SetAsString(cycle);
      header.FieldByName("EMPCODE").SetAsString(emp);
      header.Post();
    }
    header.Edit();
    e.ClearStatutoryResults();
    engine::TEngineSteps& s = e.Steps;
    s.GatherEarlierCycles(e);
    s.CalcEpf(e);
    if (cycle != "M" && cycle != "S" && cycle != "B") s.CalcForeignLevy(e);
    s.CalcHrdLevy(e);
    s.CalcSocso(e);
    s.CalcEis(e);
    s.CalcBaitulmal(e);
    header.Post();
    WriteYtd(e, w);
    return {e.FEpfEr,   e.FEpfEe, e.FVolEr, e.FVolEe,   e.FSocsoEr,
            e.FSocsoEe, e.FEisEr, e.FEisEe, e.FHrdLevy, e.FBaitulmal};
  }

  // The error lines of the run so far.
  std::vector<std::string> Errors() {
    std::vector<std::string> lines;
    for (const engine::TObjError& error : Engine().Errors()) lines.push_back(error.Message);
    return lines;
  }

  // Those naming the employee.
  std::vector<std::string> ErrorsOf(const std::string& emp) {
    std::vector<std::string> lines;
    for (const std::string& line : Errors())
      if (line.rfind("Employee# " + emp + " ", 0) == 0) lines.push_back(line);
    return lines;
  }

  TStatutoryOptions Options;
  std::string Period;
  test::TRunFixture Run;

 private:
  int LastDay() const { return platform::rtl::DaysInMonth(Options.Year, Options.Month); }

  void SeedBands(const char* table, const std::string& csv) {
    for (const TBandRow& row : LoadBandCsv(std::string(PAYRUN_SOURCE_DIR) + "/tests/statutory/data/" + csv))
      Run.Company.Insert(table, {{"WAGES_FROM", row.WagesFrom.ToDouble()},
                                 {"WAGES_TO", row.WagesTo.ToDouble()},
                                 {"TYPE1_ER", row.Type1Er.ToDouble()},
                                 {"TYPE1_EE", row.Type1Ee.ToDouble()},
                                 {"TYPE2_ER", row.Type2Er.ToDouble()},
                                 {"TYPE3_ER", row.Type3Er.ToDouble()}});
  }

  // The figures the year-to-date step keeps of the cycle.
  void WriteYtd(engine::TTrxEng& e, const TCycleWages& w) {
    platform::db::TTable& ytd = e.Cat().tblEmpYTD;
    if (ytd.FindKey({Variant(e.FEmpNo), Variant(Period), Variant(e.FCycle)})) {
      ytd.Edit();
    } else {
      ytd.Append();
      ytd.FieldByName("EMPCODE").SetAsString(e.FEmpNo);
      ytd.FieldByName("PERIOD").SetAsString(Period);
      ytd.FieldByName("CYCLE").SetAsString(e.FCycle);
    }
    auto set = [&](const char* field, Currency value) { ytd.FieldByName(field).SetAsCurrency(value); };
    ytd.FieldByName("GROSSWAGE").SetAsFloat(w.Epf.ToDouble());
    set("CPFOWWAGE", w.Epf);
    set("VOLOWWAGE", w.Vol);
    set("EMPLOYEECPF", e.FEpfEe);
    set("EMPLOYERCPF", e.FEpfEr);
    set("EMPLOYEECPFVOL", e.FVolEe);
    set("EMPLOYERCPFVOL", e.FVolEr);
    set("SOCSO_WAGE", w.Socso);
    set("SOCSO_ER", e.FSocsoEr);
    set("SOCSO_EE", e.FSocsoEe);
    set("EIS_WAGE", w.Eis);
    set("EREIS", e.FEisEr);
    set("EIS", e.FEisEe);
    set("SDFWAGE", w.Sdf);
    set("HRD", e.FHrdLevy);
    set("BAITULMAL_WAGE", w.Baitulmal);
    set("BAITULMAL", e.FBaitulmal);
    ytd.Post();
  }

  std::unique_ptr<engine::TTrxEng> FEngine;
  int FAllowanceId = 0;
};

}  // namespace payrun::statutory::testing
