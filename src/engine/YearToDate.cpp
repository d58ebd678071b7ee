#include "engine/YearToDate.h"

#include <memory>

#include "engine/WageTotals.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::engine {

namespace db = platform::db;
using platform::rtl::Variant;

namespace {

bool InEdit(db::TTable& table) {
  return table.State() == db::TDataSetState::Edit || table.State() == db::TDataSetState::Insert;
}

// Positions the record; false when it is missing and was appended with its key.
bool FindOrAppend(TTrxEng& e) {
  db::TTable& ytd = e.Cat().tblEmpYTD;
  if (ytd.FindKey({Variant(e.FEmpNo), Variant(e.FPeriod), Variant(e.FCycle)})) {
    ytd.Edit();
    return true;
  }
  ytd.Append();
  ytd.FieldByName("EMPCODE").SetAsString(e.FEmpNo);
  ytd.FieldByName("PERIOD").SetAsString(e.FPeriod);
  ytd.FieldByName("CYCLE").SetAsString(e.FCycle);
  return false;
}

struct TYtdFields {
  explicit TYtdFields(TTrxEng& e)
      : Y(e.Cat().tblEmpYTD),
        EMPLOYEECPF(F(e, "EMPLOYEECPF")),
        EMPLOYERCPF(F(e, "EMPLOYERCPF")),
        EMPLOYEECPFVOL(F(e, "EMPLOYEECPFVOL")),
        EMPLOYERCPFVOL(F(e, "EMPLOYERCPFVOL")),
        SOCSO_WAGE(F(e, "SOCSO_WAGE")),
        SOCSO_ER(F(e, "SOCSO_ER")),
        SOCSO_EE(F(e, "SOCSO_EE")),
        TAX_EXEMPT(F(e, "TAX_EXEMPT")),
        ADDPAY_EXEMPT(F(e, "ADDPAY_EXEMPT")),
        HRD(F(e, "HRD")),
        BAITULMAL_WAGE(F(e, "BAITULMAL_WAGE")),
        BAITULMAL(F(e, "BAITULMAL")),
        EIS_WAGE(F(e, "EIS_WAGE")),
        EIS(F(e, "EIS")),
        EREIS(F(e, "EREIS")),
        CPFOWWAGE(F(e, "CPFOWWAGE")),
        VOLOWWAGE(F(e, "VOLOWWAGE")),
        PCB(F(e, "PCB")),
        PCB_ORI(F(e, "PCB_ORI")),
        ERPCB(F(e, "ERPCB")),
        ZAKAT(F(e, "ZAKAT")),
        PCB_WAGE(F(e, "PCB_WAGE")),
        PCBBONUS(F(e, "PCBBONUS")),
        EPFBONUS(F(e, "EPFBONUS")),
        VOLBONUS(F(e, "VOLBONUS")),
        PCBRELIEF(F(e, "PCBRELIEF")),
        PCBRELIEFBONUS(F(e, "PCBRELIEFBONUS")),
        SDFWAGE(F(e, "SDFWAGE")),
        GROSSWAGE(F(e, "GROSSWAGE")),
        OTWAGE(F(e, "OTWAGE")),
        RDWAGE(F(e, "RDWAGE")),
        NPLDAY(F(e, "NPLDAY")),
        ABSENTDAY(F(e, "ABSENTDAY")),
        WORKDAY(F(e, "WORKDAY")),
        PAYDAY(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "PAYDAY")) {}
  static TFieldHandle& F(TTrxEng& e, const char* field) { return e.Field(e.Cat().tblEmpYTD, "YTDEMPL", field); }
  db::TTable& Y;
  TFieldHandle &EMPLOYEECPF, &EMPLOYERCPF, &EMPLOYEECPFVOL, &EMPLOYERCPFVOL, &SOCSO_WAGE, &SOCSO_ER, &SOCSO_EE,
      &TAX_EXEMPT, &ADDPAY_EXEMPT, &HRD, &BAITULMAL_WAGE, &BAITULMAL, &EIS_WAGE, &EIS, &EREIS, &CPFOWWAGE,
      &VOLOWWAGE, &PCB, &PCB_ORI, &ERPCB, &ZAKAT, &PCB_WAGE, &PCBBONUS, &EPFBONUS, &VOLBONUS, &PCBRELIEF,
      &PCBRELIEFBONUS, &SDFWAGE, &GROSSWAGE, &OTWAGE, &RDWAGE, &NPLDAY, &ABSENTDAY, &WORKDAY, &PAYDAY;
};

void Put(TFieldHandle& f, Currency v) { f().SetAsCurrency(v); }
void Put(TFieldHandle& f, double v) { f().SetAsCurrency(Currency::FromDouble(v)); }
void Put2(TFieldHandle& f, Currency v) { f().SetAsCurrency(RoundMoney2(v)); }

void WriteYtd(TTrxEng& e, TYtdFields& f, const std::function<void(TTrxEng&)>& writeGrp) {
  if (!InEdit(f.Y)) FindOrAppend(e);
  Put(f.EMPLOYEECPF, e.FEpfEe);
  Put(f.EMPLOYERCPF, e.FEpfEr);
  Put(f.EMPLOYEECPFVOL, e.FVolEe);
  Put(f.EMPLOYERCPFVOL, e.FVolEr);
  Put(f.SOCSO_WAGE, e.FSocsoWage);
  Put(f.SOCSO_ER, e.FSocsoEr);
  Put(f.SOCSO_EE, e.FSocsoEe);
  Put(f.TAX_EXEMPT, e.FTaxExempt);
  Put(f.ADDPAY_EXEMPT, e.FAddPayExempt);
  Put(f.HRD, e.FHrdLevy);
  Put(f.BAITULMAL_WAGE, e.FBaitulmalWage);
  Put(f.BAITULMAL, e.FBaitulmal);
  Put(f.EIS_WAGE, e.FEisWage);
  Put(f.EIS, e.FEisEe);
  Put(f.EREIS, e.FEisEr);
  Put2(f.CPFOWWAGE, e.FEpfWage != Currency() ? e.FEpfOrdinaryWage : Currency());
  Put2(f.VOLOWWAGE, e.FVolWage != Currency() ? e.FVolOrdinaryWage : Currency());
  Put(f.PCB, e.FPcb);
  Put(f.PCB_ORI, e.FPcbOri);
  Put(f.ERPCB, e.FPcbEr);
  Put(f.ZAKAT, e.FZakat);
  Put(f.PCB_WAGE, e.FPcbWage);
  Put2(f.PCBBONUS, e.FPcbBonusWage);
  Put2(f.EPFBONUS, e.FEpfBonusWage);
  Put2(f.VOLBONUS, e.FVolBonusWage);
  Put2(f.PCBRELIEF, e.FPcbRelief);
  Put2(f.PCBRELIEFBONUS, e.FPcbReliefBonus);
  Put2(f.SDFWAGE, e.FSdfWage);
  Put2(f.GROSSWAGE, e.FGross);
  Put2(f.OTWAGE, e.FOtWage);
  Put2(f.RDWAGE, e.FRdWage);
  Put(f.NPLDAY, e.FNplDays);
  Put(f.ABSENTDAY, e.FAbsentDays);
  Put(f.WORKDAY, f.PAYDAY().AsCurrency());
  if (writeGrp) writeGrp(e);
  f.Y.Post();
}

}  // namespace

void OpenYearToDate(TTrxEng& e) {
  db::TTable& ytd = e.Cat().tblEmpYTD;
  if (InEdit(ytd)) return;
  if (FindOrAppend(e)) return;
  ytd.Post();
  ytd.Edit();
}

void InstallYearToDateSteps(TTrxEng& engine, std::function<void(TTrxEng&)> writeGrp) {
  auto fields = std::make_shared<TYtdFields>(engine);
  engine.Steps.WriteYtd = [fields, writeGrp = std::move(writeGrp)](TTrxEng& e) { WriteYtd(e, *fields, writeGrp); };
}

}  // namespace payrun::engine
