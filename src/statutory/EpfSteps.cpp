#include "statutory/EpfSteps.h"

#include "platform/db/Field.h"
#include "statutory/EisRules.h"
#include "statutory/SocsoRules.h"

namespace payrun::statutory {

namespace {

using engine::TFieldHandle;
using engine::TTrxEng;

class TEpfStep {
 public:
  TEpfStep(TTrxEng& e, std::shared_ptr<TContributionTables> tables)
      : FTables(std::move(tables)),
        FEmployerVoluntary(e.Field(e.Cat().qryEmp, "EMPLOYEE", "ER_VOLNTRY_FUND")),
        FEmployeeVoluntary(e.Field(e.Cat().qryEmp, "EMPLOYEE", "EE_VOLNTRY_FUND")),
        FDob(e.Employee().DOB) {}

  // The SOCSO and EIS categories from the classes, and the age in the
  // period. An empty date of birth gives no age: the steps that need one
  // charge nothing, and the employee is reported once when any of EPF,
  // SOCSO or EIS applies to them.
  void LoadCategories(TTrxEng& e) {
    e.FSocsoCategory = SocsoCategory(e.FSocsoClass);
    e.FEisCategory = EisCategory(e.FEisClass);
    const std::optional<Currency> age = AgeInPeriod(e.FPeriod, FDob().IsNull() ? 0.0 : FDob().AsDateTime());
    e.FAgeKnown = age.has_value();
    e.FAge = age.value_or(Currency());
    const bool contributes =
        EpfFundKind(e.FFundLevy) != EEpfFund::None || SocsoTakesPart(e.FSocsoClass) || EisTakesPart(e.FEisClass);
    if (!e.FAgeKnown && contributes) e.LogError(EmptyDobMessage(e.FEmpNo));
  }

  void CalcEpf(TTrxEng& e) {
    e.FEpfEe = e.FEpfEr = e.FVolEe = e.FVolEr = Currency();
    if (EpfFundKind(e.FFundLevy) == EEpfFund::None) return;
    if (!ContributesInCycle(Cycle(e), FTables->PeriodStatus(), e.MidMonthEpf())) return;

    // The row of the year and category: from 2012 by age (or the age type 1
    // row under EPFCHECK); without a date of birth there is no age to pick
    // a row by, and the employee has been reported already.
    const std::vector<TCpfRow>& rows = FTables->CpfRows(EpfTableCategory(e.FFundLevy));
    const bool byAge = e.FYear >= 2012 && !e.FEpfCheck;
    if (byAge && !e.FAgeKnown && !rows.empty()) return;
    std::vector<TAgeBandRow> bands;
    for (const TCpfRow& row : rows) bands.push_back(row.Band);
    const std::optional<std::size_t> found = FindEpfRow(bands, e.FYear, e.FAge, e.FEpfCheck);
    if (!found) {
      e.LogError(EpfTableMissingMessage(e.FEmpNo, e.FYear));
      return;
    }

    TEpfInput in;
    in.FundLevy = e.FFundLevy;
    in.Year = e.FYear;
    in.Row = rows[*found].Rates;
    in.CycleWage = e.FEpfWage;
    in.CycleVolWage = e.FVolWage;
    // The rates follow the month's whole EPF wage, bonus included: under the
    // Third Schedule of the EPF Act the employer's rate for a month is
    // decided by that month's total wages, so a bonus that takes the month
    // above SALARY_TO1 (RM5,000) moves the employer to the rate above it
    // (12 % instead of 13 % for Part A). The bonus is therefore not taken out
    // of the wage that picks the rate.
    in.CycleBonus = Currency();
    in.EarlierBonus = Currency();
    const TTrxEng::TEarlierCycles& earlier = e.FEarlier;
    in.Earlier.CpfOwWage = earlier.CpfOwWage;
    in.Earlier.VolOwWage = earlier.VolOwWage;
    in.Earlier.EmployeeCpf = earlier.EmployeeCpf;
    in.Earlier.EmployerCpf = earlier.EmployerCpf;
    in.Earlier.EmployeeCpfVol = earlier.EmployeeCpfVol;
    in.Earlier.EmployerCpfVol = earlier.EmployerCpfVol;
    in.EmployerVoluntary = TVoluntary::FromField(e.FVolFixed, FEmployerVoluntary.AsFloatOrZero());
    in.EmployeeVoluntary = TVoluntary::FromField(e.FVolFixed, FEmployeeVoluntary.AsFloatOrZero());
    in.Options.NoRound = e.FEpfNoRound;
    in.Options.RoundMethod = e.FVolRoundMethod;
    in.Options.Combined = e.FCompanyVolEpf;

    const TEpfResult out = CalcEpfShares(in);
    e.FEpfEe = out.Employee;
    e.FEpfEr = out.Employer;
    e.FVolEe = out.EmployeeVoluntary;
    e.FVolEr = out.EmployerVoluntary;
  }

 private:
  static char Cycle(const TTrxEng& e) { return e.FCycle.empty() ? ' ' : e.FCycle[0]; }

  std::shared_ptr<TContributionTables> FTables;
  TFieldHandle& FEmployerVoluntary;
  TFieldHandle& FEmployeeVoluntary;
  TFieldHandle& FDob;
};

}  // namespace

void InstallEpfSteps(TTrxEng& engine, std::shared_ptr<TContributionTables> tables) {
  auto step = std::make_shared<TEpfStep>(engine, std::move(tables));
  engine.Steps.LoadStatutoryCategories = [step](TTrxEng& e) { step->LoadCategories(e); };
  engine.Steps.CalcEpf = [step](TTrxEng& e) { step->CalcEpf(e); };
}

}  // namespace payrun::statutory
