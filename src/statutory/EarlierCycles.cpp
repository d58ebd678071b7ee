/*
 * Adds up, for one employee and period, the year-to-date records of the period's other cycles into
 * the engine's earlier-cycle sums. TGatherEarlierCycles binds its field handles once, at
 * construction. Its call operator then clears the sums and checks whether the period's bonus cycle
 * is kept apart. It walks the employee's records of the period and lets EarlierPart decide how
 * much of each record counts. InstallEarlierCycles puts one shared gatherer behind the engine's
 * GatherEarlierCycles step, so every call of the step reuses the same bound handles.
 */
#include "statutory/EarlierCycles.h"

#include <memory>
#include <vector>

#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::statutory {

namespace {

using engine::TFieldHandle;
using engine::TTrxEng;
using platform::rtl::Currency;
using platform::rtl::Variant;
using TEarlier = engine::TStatutoryResults::TEarlierCycles;

// A money field of YTDEMPL and the sum it adds to.
struct TSumField {
  // A pointer to a data member lets one loop add every listed field to its own sum in TEarlier.
  TFieldHandle* Field;
  Currency TEarlier::*Sum;
};

class TGatherEarlierCycles {
 public:
  // The references stay bound to the table's fields, so reading them after each cursor move yields
  // the current record's values.
  explicit TGatherEarlierCycles(TTrxEng& e)
      : FCycle(Ytd(e, "CYCLE")),
        FGross(Ytd(e, "GROSSWAGE")),
        FCpfOwWage(Ytd(e, "CPFOWWAGE")),
        FFlag(e.Field(e.Cat().tblCycle, "CYCLE", "FLAG")) {
    // These sums count only when a whole record is taken; gross wage and CPFOWWAGE are kept apart
    // because they also count for GrossAndEpfWage.
    FSums = {{&Ytd(e, "VOLOWWAGE"), &TEarlier::VolOwWage},
             {&Ytd(e, "EMPLOYEECPF"), &TEarlier::EmployeeCpf},
             {&Ytd(e, "EMPLOYERCPF"), &TEarlier::EmployerCpf},
             {&Ytd(e, "EMPLOYEECPFVOL"), &TEarlier::EmployeeCpfVol},
             {&Ytd(e, "EMPLOYERCPFVOL"), &TEarlier::EmployerCpfVol},
             {&Ytd(e, "SOCSO_WAGE"), &TEarlier::SocsoWage},
             {&Ytd(e, "SOCSO_ER"), &TEarlier::SocsoEr},
             {&Ytd(e, "SOCSO_EE"), &TEarlier::SocsoEe},
             {&Ytd(e, "EIS_WAGE"), &TEarlier::EisWage},
             {&Ytd(e, "EREIS"), &TEarlier::EisEr},
             {&Ytd(e, "EIS"), &TEarlier::EisEe},
             {&Ytd(e, "SDFWAGE"), &TEarlier::SdfWage},
             {&Ytd(e, "HRD"), &TEarlier::Hrd},
             {&Ytd(e, "BAITULMAL_WAGE"), &TEarlier::BaitulmalWage},
             {&Ytd(e, "BAITULMAL"), &TEarlier::Baitulmal},
             {&Ytd(e, "PCB_WAGE"), &TEarlier::PcbWage},
             {&Ytd(e, "PCBBONUS"), &TEarlier::PcbBonus},
             {&Ytd(e, "EPFBONUS"), &TEarlier::EpfBonus},
             {&Ytd(e, "VOLBONUS"), &TEarlier::VolBonus},
             {&Ytd(e, "TAX_EXEMPT"), &TEarlier::TaxExempt},
             {&Ytd(e, "ADDPAY_EXEMPT"), &TEarlier::AddPayExempt},
             {&Ytd(e, "PCB"), &TEarlier::Pcb},
             {&Ytd(e, "PCB_ORI"), &TEarlier::PcbOri},
             {&Ytd(e, "ERPCB"), &TEarlier::ErPcb},
             {&Ytd(e, "ZAKAT"), &TEarlier::Zakat},
             {&Ytd(e, "PCBRELIEF"), &TEarlier::PcbRelief},
             {&Ytd(e, "PCBRELIEFBONUS"), &TEarlier::PcbReliefBonus}};
  }

  void operator()(TTrxEng& e) {
    // Clearing first makes the step repeatable; without it a second call for the same employee
    // would add every record twice.
    e.FEarlier = TEarlier{};
    e.FEarlierSocsoWage = e.FEarlierEisWage = 0;
    platform::db::TTable& cycles = e.Cat().tblCycle;
    // FLAG is read only when the (period, "B") cycle row is found, so a period without a bonus
    // cycle never keeps the bonus apart.
    const bool bonusApart = cycles.FindKey({Variant(e.FPeriod), Variant("B")}) && FFlag.AsStringOrEmpty() == "L";
    platform::db::TTable& ytd = e.Cat().tblEmpYTD1;
    // A range from and to the same key limits the walk to this employee's records of this period.
    ytd.SetRange({Variant(e.FEmpNo), Variant(e.FPeriod)}, {Variant(e.FEmpNo), Variant(e.FPeriod)});
    for (ytd.First(); !ytd.Eof(); ytd.Next()) {
      // The record of the cycle being run yields Nothing, so it never settles against itself.
      const EEarlierPart part = EarlierPart(e.FCycle, FCycle().AsString(), bonusApart);
      if (part == EEarlierPart::Nothing) continue;
      e.FEarlier.GrossWage += Currency::FromDouble(FGross().AsFloat());
      e.FEarlier.CpfOwWage += FCpfOwWage().AsCurrency();
      // GrossAndEpfWage stops after the two wages, leaving every contribution sum untouched by
      // that record.
      if (part == EEarlierPart::GrossAndEpfWage) continue;
      for (const TSumField& sum : FSums) e.FEarlier.*sum.Sum += sum.Field->AsCurrencyOrZero();
    }
    // The range is lifted so that later readers of the year-to-date table are not held to this
    // employee and period.
    ytd.CancelRange();
    // The SOCSO and EIS wages are also kept as doubles, copied after the loop so they match the
    // summed Currency values.
    e.FEarlierSocsoWage = e.FEarlier.SocsoWage.ToDouble();
    e.FEarlierEisWage = e.FEarlier.EisWage.ToDouble();
  }

 private:
  static TFieldHandle& Ytd(TTrxEng& e, const char* field) { return e.Field(e.Cat().tblEmpYTD1, "YTDEMPL", field); }

  TFieldHandle& FCycle;
  TFieldHandle& FGross;
  TFieldHandle& FCpfOwWage;
  TFieldHandle& FFlag;
  std::vector<TSumField> FSums;
};

}  // namespace

// For example, with the bonus kept apart, a run of cycle "M" reading the "B" record takes
// GrossAndEpfWage; without it, the same pair takes All. A record of the running cycle itself is
// Nothing in both cases.
EEarlierPart EarlierPart(std::string_view currentCycle, std::string_view recordCycle, bool bonusKeptApart) {
  if (recordCycle == currentCycle) return EEarlierPart::Nothing;
  if (!bonusKeptApart) return EEarlierPart::All;
  if (currentCycle == "B" || recordCycle == "B") return EEarlierPart::GrossAndEpfWage;
  return EEarlierPart::All;
}

void InstallEarlierCycles(TTrxEng& engine) {
  // The lambda captures the gatherer by shared pointer, so the step owns it and every copy of the
  // step shares one set of handles.
  auto gather = std::make_shared<TGatherEarlierCycles>(engine);
  engine.Steps.GatherEarlierCycles = [gather](TTrxEng& e) { (*gather)(e); };
}

}  // namespace payrun::statutory
