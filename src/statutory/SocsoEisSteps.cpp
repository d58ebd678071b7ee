/*
 * Installs the period's SOCSO and EIS steps on the engine. AdjustSocsoWage prorates a foreign
 * worker's SOCSO wage by the working calendar. CalcSocso and CalcEis pick a contribution type from
 * the category's age bands and charge the band of the period's wage, given what earlier cycles
 * already charged. Both calculations share one TContributionTables through the installed lambdas
 * and write the employer and employee shares back on the engine.
 */
#include "statutory/SocsoEisSteps.h"

#include "statutory/EisRules.h"
#include "statutory/SocsoRules.h"

#include "catalogue/PayMod.h"
#include "engine/core/BasicPayFields.h"
#include "platform/rtl/Format.h"

namespace payrun::statutory {

namespace {

using engine::TTrxEng;

// An empty cycle code maps to a space, so ContributesInCycle always receives a character.
char Cycle(const TTrxEng& e) { return e.FCycle.empty() ? ' ' : e.FCycle[0]; }

// The period's wage and what the earlier cycles charged, for the type.
TBandInput BandInput(const TTrxEng& e, std::string type, double cycleWage, Currency earlierWage,
                     Currency earlierEmployer, Currency earlierEmployee) {
  TBandInput in;
  in.Period = e.FPeriod;
  in.Type = std::move(type);
  in.CycleWage = Currency::FromDouble(cycleWage);
  in.EarlierWage = earlierWage;
  in.EarlierEmployer = earlierEmployer;
  in.EarlierEmployee = earlierEmployee;
  return in;
}

// A foreign worker whose SOCSO coverage starts within the period pays on
// the part of the month from the effective date, by the working calendar.
void AdjustSocsoWage(TTrxEng& e) {
  engine::TBasicPayFields& f = engine::BasicPayFields(e);
  auto& calendar = e.Cat().tblEmpCld;
  // The lookup gives none when the calendar holds no row for the employee on that day.
  auto workCodeOf = [&](TDateTime day) -> std::optional<std::string> {
    if (!calendar.FindKey({platform::rtl::Variant(e.FEmpNo), platform::rtl::Variant::FromDate(day)}))
      return std::nullopt;
    return f.CldWorkCode().AsString();
  };
  const TProration p = ProrateSocsoWage(Currency::FromDouble(e.FSocsoWage), e.FSsfwEffective,
                                        e.Employee().HIRED_DATE().AsDateTime(), e.FPeriod, workCodeOf);
  if (p.CalendarMissing)
    e.LogError(e.EmployeeMessage("Working Calendar is undefined. Date " +
                                 platform::rtl::FormatDateTime("dd/mm/yyyy", e.FSsfwEffective)));
  // The prorated wage is written back as a double, the form CalcSocso reads it in.
  e.FSocsoWage = p.Wage.ToDouble();
}

void CalcSocso(TTrxEng& e, TContributionTables& tables) {
  // Both shares are zeroed first, so every early return below leaves nothing charged this cycle.
  e.FSocsoEe = e.FSocsoEr = Currency();
  if (!SocsoTakesPart(e.FSocsoClass)) return;
  if (!ContributesInCycle(Cycle(e), tables.PeriodStatus(), e.MidMonthSocso())) return;
  // From 2016 the type comes from the age bands of the SOCSO category; no
  // date of birth gives no band to pick (reported when the employee was
  // loaded).
  std::vector<TAgeBandRow> bands;
  if (e.FYear >= 2016) {
    bands = tables.AgeBands(e.FSocsoCategory);
    // When bands exist but the age is unknown, the employee is skipped without a log entry; before
    // 2016 the bands stay empty.
    if (!bands.empty() && !e.FAgeKnown) return;
  }
  const TSocsoType type = SocsoContributionType(bands, e.FYear, e.FAge, e.FSocsoClass);
  // A missing table is logged, and nothing is charged.
  if (type.TableMissing) {
    e.LogError(SocsoTableMissingMessage(e.FEmpNo, e.FYear));
    return;
  }
  const TTrxEng::TEarlierCycles& earlier = e.FEarlier;
  const TBandCharge charge = CalcSocsoCharge(
      tables.SocsoBands(), BandInput(e, type.Type, e.FSocsoWage, earlier.SocsoWage, earlier.SocsoEr, earlier.SocsoEe));
  if (charge.BandMissing) e.LogError(BandMissingMessage(e.FEmpNo, "SOCSO", charge.PeriodWage));
  e.FSocsoEr = charge.Employer;
  e.FSocsoEe = charge.Employee;
}

void CalcEis(TTrxEng& e, TContributionTables& tables) {
  e.FEisEe = e.FEisEr = Currency();
  if (!EisTakesPart(e.FEisClass)) return;
  if (!ContributesInCycle(Cycle(e), tables.PeriodStatus(), e.MidMonthEis())) return;
  const std::vector<TAgeBandRow> bands = tables.AgeBands(e.FEisCategory);
  // Unlike SOCSO, EIS needs age bands in every year; an empty list is logged as a missing table.
  if (bands.empty()) {
    e.LogError(EisTableMissingMessage(e.FEmpNo, e.FYear));
    return;
  }
  if (!e.FAgeKnown) return;
  const TEisType type = EisContributionType(bands, e.FAge);
  // When the bands give no type, no EIS is charged and nothing is logged.
  if (!type.Type) return;
  const TTrxEng::TEarlierCycles& earlier = e.FEarlier;
  const TBandCharge charge = CalcEisCharge(
      tables.EisBands(), BandInput(e, *type.Type, e.FEisWage, earlier.EisWage, earlier.EisEr, earlier.EisEe));
  // A wage with no band is logged, but the charge that was returned is still stored.
  if (charge.BandMissing) e.LogError(BandMissingMessage(e.FEmpNo, "EIS", charge.PeriodWage));
  e.FEisEr = charge.Employer;
  e.FEisEe = charge.Employee;
}

}  // namespace

void InstallSocsoEisSteps(TTrxEng& engine, std::shared_ptr<TContributionTables> tables) {
  engine.Steps.AdjustSocsoWage = AdjustSocsoWage;
  engine.Steps.CalcSocso = [tables](TTrxEng& e) { CalcSocso(e, *tables); };
  engine.Steps.CalcEis = [tables](TTrxEng& e) { CalcEis(e, *tables); };
}

}  // namespace payrun::statutory
