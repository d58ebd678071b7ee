#include "statutory/ContributionTables.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::statutory {

namespace db = platform::db;
using platform::rtl::Variant;

namespace {

engine::TFieldHandle& CpfField(engine::TTrxEng& e, const char* name) {
  return e.Field(e.Cat().tblEPFPara, "CPF", name);
}

}  // namespace

TContributionTables::TContributionTables(engine::TTrxEng& engine)
    : FEngine(engine),
      FCpf{CpfField(engine, "CPF_AGE_TYPE"), CpfField(engine, "AGE_FROM"), CpfField(engine, "AGE_TO"),
           CpfField(engine, "SALARY_TO1"),   CpfField(engine, "EMP_R%1"),  CpfField(engine, "EMP_E%1"),
           CpfField(engine, "EMP_R%2"),      CpfField(engine, "EMP_E%2"),  CpfField(engine, "WAGE1_3")},
      FTermination(engine.Employee().TERMINATION_DATE) {}

const std::vector<TCpfRow>& TContributionTables::CpfRows(const std::string& category) {
  auto found = FCpfRows.find(category);
  if (found != FCpfRows.end()) return found->second;
  std::vector<TCpfRow> rows;
  db::TTable& cpf = FEngine.Cat().tblEPFPara;
  const std::string year = std::to_string(FEngine.FYear);
  cpf.SetRange({Variant(year), Variant(category)}, {Variant(year), Variant(category)});
  for (cpf.First(); !cpf.Eof(); cpf.Next()) {
    TCpfRow row;
    row.Band.AgeFrom = Currency::FromDouble(FCpf.AgeFrom().AsFloat());
    row.Band.AgeTo = Currency::FromDouble(FCpf.AgeTo().AsFloat());
    row.Band.AgeType = FCpf.AgeType().AsString();
    row.Band.Wage1_3 = FCpf.Wage1_3().AsString();
    row.Rates.SalaryTo1 = FCpf.SalaryTo1().AsCurrency();
    row.Rates.EmployerRate1 = PercentRate(FCpf.EmployerRate1().AsFloat());
    row.Rates.EmployeeRate1 = PercentRate(FCpf.EmployeeRate1().AsFloat());
    row.Rates.EmployerRate2 = PercentRate(FCpf.EmployerRate2().AsFloat());
    row.Rates.EmployeeRate2 = PercentRate(FCpf.EmployeeRate2().AsFloat());
    rows.push_back(std::move(row));
  }
  cpf.CancelRange();
  return FCpfRows.emplace(category, std::move(rows)).first->second;
}

std::vector<TAgeBandRow> TContributionTables::AgeBands(const std::string& category) {
  std::vector<TAgeBandRow> bands;
  for (const TCpfRow& row : CpfRows(category)) bands.push_back(row.Band);
  return bands;
}

std::vector<TBandRow> TContributionTables::ReadBands(db::TTable& table) {
  std::vector<TBandRow> rows;
  db::TField& from = table.FieldByName("WAGES_FROM");
  db::TField& to = table.FieldByName("WAGES_TO");
  db::TField& type1Er = table.FieldByName("TYPE1_ER");
  db::TField& type1Ee = table.FieldByName("TYPE1_EE");
  db::TField& type2Er = table.FieldByName("TYPE2_ER");
  db::TField& type3Er = table.FieldByName("TYPE3_ER");
  for (table.First(); !table.Eof(); table.Next()) {
    rows.push_back({from.AsCurrency(), to.AsCurrency(), Currency::FromDouble(type1Er.AsFloat()),
                    Currency::FromDouble(type1Ee.AsFloat()), Currency::FromDouble(type2Er.AsFloat()),
                    type3Er.AsCurrency()});
  }
  return rows;
}

const std::vector<TBandRow>& TContributionTables::SocsoBands() {
  if (!FSocsoRead) {
    FSocso = ReadBands(FEngine.Cat().tblSocsoTbl);
    FSocsoRead = true;
  }
  return FSocso;
}

const std::vector<TBandRow>& TContributionTables::EisBands() {
  if (!FEisRead) {
    FEis = ReadBands(FEngine.Cat().tblEISTbl);
    FEisRead = true;
  }
  return FEis;
}

char TContributionTables::PeriodStatus() {
  const platform::rtl::TDateTime term = FTermination().AsDateTime();
  const bool endsFirstHalf =
      term != platform::rtl::NoDate && FEngine.FPayGroupStart <= term && term <= FEngine.FPayGroupMid;
  return endsFirstHalf ? 'M' : 'N';
}

}  // namespace payrun::statutory
