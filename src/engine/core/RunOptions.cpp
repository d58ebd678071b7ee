// The company's run options (PAYPARA1 of the period's year), the rate
// decimals, the tax-year constants and the mid-month deduction switches.
#include "engine/core/TrxEng.h"

namespace payrun::engine {

namespace {

// Only an exact upper-case "T" counts as true; "t", "Y" or an empty value are false.
bool IsT(const std::string& text) { return text == "T"; }

}  // namespace

// All four values are reset first, so a year up to 2000 leaves them 0 rather than keeping an
// earlier year's values. For example, 2009 gives a limit of 21000 and a rate of 27, with caps of
// 500 and 6000.
void TTrxEng::SetTaxYearConstants(int year) {
  FTaxTableLimit = FTaxRateAbove = FReliefCapMonth = FReliefCapYear = Currency();
  if (year <= 2000) return;
  if (year == 2001) {
    FTaxTableLimit = Currency::FromInt(16000);
    FTaxRateAbove = Currency::FromInt(29);
  } else if (year <= 2003) {
    FTaxTableLimit = Currency::FromInt(22600);
    FTaxRateAbove = Currency::FromInt(28);
  } else {
    FTaxTableLimit = Currency::FromInt(21000);
    FTaxRateAbove = Currency::FromInt(year <= 2008 ? 28 : year == 2009 ? 27 : 26);
  }
  if (year < 2006) {
    FReliefCapMonth = Currency::FromInt(416);
    FReliefCapYear = Currency::FromInt(5000);
  } else if (year <= 2018) {
    FReliefCapMonth = Currency::FromInt(500);
    FReliefCapYear = Currency::FromInt(6000);
  } else {
    FReliefCapMonth = Currency::FromInt(500);
    FReliefCapYear = Currency::FromInt(4000);
  }
}

// The field handles are bound once, on first use, and reused for the life of the engine.
// TPayPara1Fields is filled by aggregate initialisation, which is positional, so the order of
// names must match the order of its members.
TTrxEng::TPayPara1Fields& TTrxEng::PayPara1() {
  if (!FPayPara1) {
    auto& t = FPayMod.tblPayPara1;
    auto f = [&](const char* name) -> TFieldHandle& { return Field(t, "PAYPARA1", name); };
    FPayPara1 = std::make_unique<TPayPara1Fields>(TPayPara1Fields{
        f("HIRE_TERMINATE_PRORATE"), f("PRORATE_ALLW_FMLR"), f("PREMIUM"), f("CP39_IN_NETT_TAX_AMT"),
        f("EPF_NO_ROUND"), f("IS_COMP_EOFVOL"), f("IS_SOCSO_PCB"), f("VOL_ROUND_METHOD"), f("NO_MTH_SALARY"),
        f("USER_DEFINE_DAY"), f("IsFormulaRateHourNPL"), f("ON_OTRDForAllCycle"), f("CODE5"), f("CODE6"),
        f("HIRE_TRMT_FLATDAY"), f("SDF"), f("SDF_MAX"), f("SDF_MIN"), f("DEDUCT_MID_CPF"), f("DEDUCT_MID_SOCSO"),
        f("DEDUCT_MID_EIS"), f("PCB_BY_FORMULA"), f("LINK_CLAIM"), f("YEAR")});
  }
  return *FPayPara1;
}

// Like PayPara1, this binds once, over qryEmp. The order of names must follow the members of
// TEmployeeFields.
TTrxEng::TEmployeeFields& TTrxEng::Employee() {
  if (!FEmployee) {
    auto& q = FPayMod.qryEmp;
    auto f = [&](const char* name) -> TFieldHandle& { return Field(q, "EMPLOYEE", name); };
    FEmployee = std::make_unique<TEmployeeFields>(TEmployeeFields{
        f("EMP_NO"), f("PAY_TYPE"), f("PAY_GROUP"), f("IS_SEMI_MTH"), f("HRS_WORK_PERYEAR"), f("DAY_WORK_PERWEEK"),
        f("IS_CP22A_OLD"), f("FUND_LEVY"), f("SOCSO_CLASS"), f("EIS_CLASS"), f("EffectiveDateSSFW"), f("EPFCHECK"),
        f("VOLNTRY_FIXED"), f("WIFE_WORK_STATUS"), f("IS_FOREIGN_TAX"), f("END_FT_PERIOD"), f("DOB"),
        f("BONUS_FACTOR"), f("HIRED_DATE"), f("TERMINATION_DATE"), f("LAST_PAYMENT_DATE"), f("IS_MID_DEDUCT_EPF"),
        f("IS_MID_DEDUCT_SOCSO"), f("IS_MID_DEDUCT_EIS"), f("NPLRATE_FMLR_CODE"), f("DAYRATE_FMLR_CODE")});
  }
  return *FEmployee;
}

TTrxEng::THeaderFields& TTrxEng::Header() {
  if (!FHeader) {
    auto& t = FPayMod.tblEmpHtrx;
    auto f = [&](const char* name) -> TFieldHandle& { return Field(t, "P_HTRX", name); };
    FHeader = std::make_unique<THeaderFields>(THeaderFields{f("EMPCODE"), f("PERIOD"), f("CYCLE"), f("BASIC"),
                                                            f("PAYDAY"), f("DAILY_RATE"), f("HOURLY_RATE"), f("FWL"),
                                                            f("SDF"), f("CHEQAMT")});
  }
  return *FHeader;
}

// These handles come from several catalogue tables and from the data module's qEmpStatutory query.
// The EMPLOYEE fields bound here therefore read that query, not qryEmp.
TTrxEng::TSetUpFields& TTrxEng::SetUp() {
  if (!FSetUp) {
    catalogue::TPayMod& c = FPayMod;
    platform::db::TQuery& master = FDataModule.qEmpStatutory;
    FSetUp = std::make_unique<TSetUpFields>(TSetUpFields{
        Field(c.tblEmpYTDLM, "YTDEMPL", "OTWAGE"), Field(c.tblEmpHtrxT, "P_HTRX", "PAYDAY"),
        Field(c.tblEmpHtrxT, "P_HTRX", "BASIC"), Field(c.tblEmpHtrxT, "P_HTRX", "SDF"),
        Field(c.tblYrCode, "YRCODE", "VALUE"), Field(c.tblDtrxASLM, "P_DTRXAS", "RATE"),
        Field(c.tblDtrxNHLM, "P_DTRXNH", "RATE"), Field(c.tblDtrxNDLM, "P_DTRXND", "RATE"),
        Field(master, "EMPLOYEE", "SOCSO_CLASS"), Field(master, "EMPLOYEE", "FUND_LEVY"),
        Field(master, "EMPLOYEE", "EIS_CLASS")});
  }
  return *FSetUp;
}

// Values of the current PAYPARA1 record; with no record of the year every
// option is empty, false or 0, never another year's value.
std::string TTrxEng::PayPara1Text(TFieldHandle& field) {
  if (!FHasYearParameters) return {};
  return field.AsStringOrEmpty();
}

// FVolRoundRes compares the value just read into FVolRoundMethod, so that assignment must come
// first. The numeric options bypass PayPara1Text and apply the same year check themselves.
void TTrxEng::LoadRunOptions() {
  TPayPara1Fields& p = PayPara1();
  FProrateFormula = PayPara1Text(p.HIRE_TERMINATE_PRORATE);
  FAllowanceProrateFormula = PayPara1Text(p.PRORATE_ALLW_FMLR);
  FPremium = PayPara1Text(p.PREMIUM);
  FCp39InNettTax = IsT(PayPara1Text(p.CP39_IN_NETT_TAX_AMT));
  FEpfNoRound = IsT(PayPara1Text(p.EPF_NO_ROUND));
  FCompanyVolEpf = IsT(PayPara1Text(p.IS_COMP_EOFVOL));
  FSocsoPcb = IsT(PayPara1Text(p.IS_SOCSO_PCB));
  FVolRoundMethod = PayPara1Text(p.VOL_ROUND_METHOD);
  FVolRoundRes = FVolRoundMethod == "RES";
  FMonthsSalary = FHasYearParameters ? p.NO_MTH_SALARY.AsFloatOrZero() : 0;
  FUserDefineDay = FHasYearParameters ? p.USER_DEFINE_DAY.AsCurrencyOrZero().ToDouble() : 0;
  FFormulaRateHourNpl = IsT(PayPara1Text(p.IsFormulaRateHourNPL));
  FOtRdAllCycles = IsT(PayPara1Text(p.ON_OTRDForAllCycle));
  LoadRateDecimals();
}

// Only the text "6" switches a rate to 6 decimals; any other value, or no record for the year,
// gives 2. The format string is set together with its decimals so the two always agree.
void TTrxEng::LoadRateDecimals() {
  TPayPara1Fields& p = PayPara1();
  const bool otSix = PayPara1Text(p.CODE5) == "6";
  FOtRateDecimals = otSix ? 6 : 2;
  FOtRateFormat = otSix ? "0.000000" : "0.00";
  const bool nplSix = PayPara1Text(p.CODE6) == "6";
  FNplRateDecimals = nplSix ? 6 : 2;
  FNplRateFormat = nplSix ? "0.000000" : "0.00";
}

void TTrxEng::LoadLevyAndFlatDay() {
  TPayPara1Fields& p = PayPara1();
  FSdfMax = FHasYearParameters ? p.SDF_MAX.AsCurrencyOrZero() : Currency();
  FSdfRate = FHasYearParameters ? Currency::FromDouble(p.SDF.AsFloatOrZero()) : Currency();
  FSdfMin = FHasYearParameters ? p.SDF_MIN.AsCurrencyOrZero() : Currency();
  // Only "1" gives 2 decimals; any other value, including an empty one when the year has no
  // record, gives 4.
  FFlatDayDecimals = PayPara1Text(p.HIRE_TRMT_FLATDAY) == "1" ? 2 : 4;
}

// The employee's own value wins unless it is empty or "D". Then "T" means true and any other value
// means false. For example, employee "F" gives false even when the company option is "T". An empty
// value or "D" falls back to the company option.
bool TTrxEng::MidMonthDeduct(TFieldHandle& employeeField, TFieldHandle& companyField) {
  const std::string employee = employeeField.AsStringOrEmpty();
  if (!employee.empty() && employee != "D") return employee == "T";
  return PayPara1Text(companyField) == "T";
}

bool TTrxEng::MidMonthEpf() { return MidMonthDeduct(Employee().IS_MID_DEDUCT_EPF, PayPara1().DEDUCT_MID_CPF); }
bool TTrxEng::MidMonthSocso() { return MidMonthDeduct(Employee().IS_MID_DEDUCT_SOCSO, PayPara1().DEDUCT_MID_SOCSO); }
bool TTrxEng::MidMonthEis() { return MidMonthDeduct(Employee().IS_MID_DEDUCT_EIS, PayPara1().DEDUCT_MID_EIS); }
// Unlike the mid-month deductions, there is no employee-level override here; only the company
// option decides.
bool TTrxEng::PcbByFormula() { return PayPara1Text(PayPara1().PCB_BY_FORMULA) == "T"; }
std::string TTrxEng::LinkClaim() { return PayPara1Text(PayPara1().LINK_CLAIM); }

}  // namespace payrun::engine
