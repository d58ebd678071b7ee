/*
 * Prices and totals an employee's allowance lines for the pay engine and folds them into the
 * engine's wage bases. TFields binds the line table, the allowance-code query, the PAYPARA1
 * parameters and the employee fields once per run. FindCode positions the code query, after which
 * CodeFlags and the code handles read that code's row. InstallAllowanceLineSteps puts the passes
 * into the engine's steps, and each pass works on the lines of the header given by the engine's
 * FPeriod, FCycle and FEmpNo. The passes share the lines' cursor and the engine's fields:
 * EvaluateFormulaLines stores the OT adjustment formula value that OtAdjustmentAmount later
 * returns.
 */
#include "items/AllowanceLines.h"

#include <cstdio>

#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace payrun::items {

namespace db = platform::db;
using engine::TFieldHandle;
using engine::TTrxEng;
using platform::rtl::NoDate;
using platform::rtl::Variant;

namespace {

// Two-decimal rounding with the engine's rule, half away from zero on 15 significant digits, so
// 1.005 gives 1.01.
Currency Round2(Currency value) { return Currency::FromDouble(host::RoundDecimals(value.ToDouble(), 2)); }

}  // namespace

// The fields the passes read, bound once for the run.
struct TAllowanceLines::TFields {
  // Each handle is bound to one dataset and one field by name: the Line handles to P_DTRXAW, C to
  // the allowance-code query (ALLOWNCE), P to PAYPARA1 and M to the employee query.
  explicit TFields(TTrxEng& e)
      : Lines(e.Cat().tblDtrxAW),
        Codes(e.Cat().qryAllwCode),
        LinePeriod(e.Field(Lines, "P_DTRXAW", "PERIOD")),
        LineCycle(e.Field(Lines, "P_DTRXAW", "CYCLE")),
        LineEmp(e.Field(Lines, "P_DTRXAW", "EMPCODE")),
        LineCode(e.Field(Lines, "P_DTRXAW", "ALLW_DED_CODE")),
        LineNo(e.Field(Lines, "P_DTRXAW", "NO")),
        LineAmount(e.Field(Lines, "P_DTRXAW", "AMOUNT")),
        IS_ABSENT(C(e, "IS_ABSENT")),
        IS_BONUS(C(e, "IS_BONUS")),
        IS_PCB_FREQ(C(e, "IS_PCB_FREQ")),
        IS_PCB(C(e, "IS_PCB")),
        TAX_EXEMPT_CODE(C(e, "TAX_EXEMPT_CODE")),
        IS_FUND(C(e, "IS_FUND")),
        IS_VOL(C(e, "IS_VOL")),
        IS_ADDEPF(C(e, "IS_ADDEPF")),
        IS_SDF(C(e, "IS_SDF")),
        IS_SOCSO(C(e, "IS_SOCSO")),
        IS_EIS(C(e, "IS_EIS")),
        IS_NPL(C(e, "IS_NPL")),
        IS_GRP(C(e, "IS_GRP")),
        IS_RD(C(e, "IS_RD")),
        IS_OT(C(e, "IS_OT")),
        IS_BAITULMAL(C(e, "IS_BAITULMAL")),
        FORMULA_CODE(C(e, "FORMULA_CODE")),
        CodeAmt(C(e, "AMT")),
        IS_FIX_NPL(P(e, "IS_FIX_NPL")),
        IS_FIX_GRP(P(e, "IS_FIX_GRP")),
        IS_FIX_OT(P(e, "IS_FIX_OT")),
        IS_MID_END(P(e, "IS_MID_END")),
        AUDIT(P(e, "AUDIT")),
        NK_NO(M(e, "NK_NO")),
        RFUND_CODE1(M(e, "RFUND_CODE1")),
        RFUND_CODE2(M(e, "RFUND_CODE2")),
        SERVICE_CODE(M(e, "SERVICE_CODE")),
        TOTAL_SERVAMT(M(e, "TOTAL_SERVAMT")) {}

  static TFieldHandle& C(TTrxEng& e, const char* f) { return e.Field(e.Cat().qryAllwCode, "ALLOWNCE", f); }
  static TFieldHandle& P(TTrxEng& e, const char* f) { return e.Field(e.Cat().tblPayPara1, "PAYPARA1", f); }
  static TFieldHandle& M(TTrxEng& e, const char* f) { return e.Field(e.Cat().qryEmp, "EMPLOYEE", f); }

  // Lines holds the header's allowance lines; Codes is the query that FindCode positions, and
  // every C handle reads its current row.
  db::TTable& Lines;
  db::TQuery& Codes;
  TFieldHandle &LinePeriod, &LineCycle, &LineEmp, &LineCode, &LineNo, &LineAmount;
  TFieldHandle &IS_ABSENT, &IS_BONUS, &IS_PCB_FREQ, &IS_PCB, &TAX_EXEMPT_CODE, &IS_FUND, &IS_VOL, &IS_ADDEPF, &IS_SDF,
      &IS_SOCSO, &IS_EIS, &IS_NPL, &IS_GRP, &IS_RD, &IS_OT, &IS_BAITULMAL, &FORMULA_CODE, &CodeAmt;
  TFieldHandle &IS_FIX_NPL, &IS_FIX_GRP, &IS_FIX_OT, &IS_MID_END, &AUDIT;
  TFieldHandle &NK_NO, &RFUND_CODE1, &RFUND_CODE2, &SERVICE_CODE, &TOTAL_SERVAMT;
};

// CapTaxExemptions starts as CapTaxExemptionsOfYear and is held as a member that
// CollectAllowanceBases calls.
TAllowanceLines::TAllowanceLines(TTrxEng& e)
    : CapTaxExemptions(CapTaxExemptionsOfYear), E(e), F(std::make_unique<TFields>(e)) {}

TAllowanceLines::~TAllowanceLines() = default;

// ---- Lines and codes ------------------------------------------------------------

bool TAllowanceLines::FindCode(const std::string& code) {
  // An inactive code query finds nothing. A hit leaves the query on that code's row, which
  // CodeFlags and the C handles then read, so a later FindCode changes what they see.
  if (!F->Codes.Active()) return false;
  return F->Codes.FindKey({Variant(code)});
}

// Reads the code found by the last successful FindCode. A field that is absent or empty compares
// as the empty text and gives false; most flags are true on "T", Absent on "X" and FundOrdinary on
// "O". A null IS_PCB_FREQ gives 0.
TAllowanceCode TAllowanceLines::CodeFlags() {
  auto is = [](TFieldHandle& field, const char* value) { return field.AsStringOrEmpty() == value; };
  TAllowanceCode c;
  c.Absent = is(F->IS_ABSENT, "X");
  c.Bonus = is(F->IS_BONUS, "T");
  db::TField* freq = F->IS_PCB_FREQ.Find();
  c.PcbFreq = freq && !freq->IsNull() ? static_cast<long>(freq->AsInteger()) : 0;
  c.Pcb = is(F->IS_PCB, "T");
  c.TaxExemptCode = F->TAX_EXEMPT_CODE.AsStringOrEmpty();
  c.FundOrdinary = is(F->IS_FUND, "O");
  c.Vol = is(F->IS_VOL, "T");
  c.AddEpf = is(F->IS_ADDEPF, "T");
  c.Sdf = is(F->IS_SDF, "T");
  c.Socso = is(F->IS_SOCSO, "T");
  c.Eis = is(F->IS_EIS, "T");
  c.Npl = is(F->IS_NPL, "T");
  c.Grp = is(F->IS_GRP, "T");
  c.Rd = is(F->IS_RD, "T");
  c.Ot = is(F->IS_OT, "T");
  c.Baitulmal = is(F->IS_BAITULMAL, "T");
  c.FormulaCode = F->FORMULA_CODE.AsStringOrEmpty();
  return c;
}

// The keys of the header's lines, taken before a pass whose steps may move
// the lines' cursor (formulas read other lines by their code).
std::vector<TAllowanceLineKey> TAllowanceLines::LineKeys() {
  // Leaves the cursor past the last line; an inactive table gives no keys.
  std::vector<TAllowanceLineKey> keys;
  db::TTable& lines = F->Lines;
  if (!lines.Active()) return keys;
  for (lines.First(); !lines.Eof(); lines.Next())
    keys.push_back({F->LineCode().AsString(), static_cast<std::int32_t>(F->LineNo().AsInteger())});
  return keys;
}

bool TAllowanceLines::GoToLine(const TAllowanceLineKey& key) {
  db::TTable& lines = F->Lines;
  // A line still being edited is posted first, since FindKey moves the cursor off it.
  if (lines.State() != db::TDataSetState::Browse) lines.Post();
  // The key is the header's period, cycle and employee plus the line's code and number, so only
  // this employee's line is found.
  return lines.FindKey({Variant(E.FPeriod), Variant(E.FCycle), Variant(E.FEmpNo), Variant(key.Code), Variant(key.No)});
}

// Writes whichever row is current, so the caller positions it first, usually with GoToLine.
void TAllowanceLines::SetLineAmount(Currency amount) {
  F->Lines.Edit();
  F->LineAmount().SetAsCurrency(amount);
  F->Lines.Post();
}

// The customer profile, which is set from the host's customer code in a TRANSFER run.
std::string TAllowanceLines::Profile() const { return host::LibraryValues().CustomerProfileCode; }

// A code counts as prorated only when it has a row in tblAllwPRPara; a closed table means no code
// does.
bool TAllowanceLines::ProratedCode(const std::string& code) {
  db::TTable& prorated = E.Cat().tblAllwPRPara;
  return prorated.Active() && prorated.FindKey({Variant(code)});
}

bool TAllowanceLines::Advance(const std::string& code) {
  db::TTable& advance = E.Cat().tblAdvFml;
  return advance.Active() && advance.FindKey({Variant(code)});
}

// ---- Recurring records ------------------------------------------------------------

db::TTable& TAllowanceLines::OpenRecords(std::unique_ptr<db::TTable>& table, const char* index) {
  // Made once per index order as its own table on the connection of tblEmpAllw, so setting its
  // range and index leaves tblEmpAllw's cursor where it was. It is reopened whenever it is found
  // closed.
  if (!table) {
    table = std::make_unique<db::TTable>(E.Cat().tblEmpAllw.Connection());
    table->SetTableName("EMP_ALW");
    table->SetIndexFieldNames(index);
  }
  if (!table->Active()) table->Open();
  return *table;
}

std::vector<TAllowanceLines::TRecord> TAllowanceLines::Records(const std::string& code, bool fromMonthEnd) {
  // Two orders are used: by IS_PAY_MONTHLY for the month-end lookup, by START_MTH and START_YEAR
  // otherwise. Callers that take the first match get it in this order.
  db::TTable& table = fromMonthEnd ? OpenRecords(FRecordsByPayMonthly, "EMP_NO;ALLOW_CODE;IS_PAY_MONTHLY")
                                   : OpenRecords(FRecords, "EMP_NO;ALLOW_CODE;START_MTH;START_YEAR");
  std::vector<TRecord> records;
  // The month-end range starts at IS_PAY_MONTHLY "T" for this employee and code; the other takes
  // every record of the pair.
  if (fromMonthEnd)
    table.SetRange({Variant(E.FEmpNo), Variant(code), Variant("T")}, {Variant(E.FEmpNo), Variant(code)});
  else
    table.SetRange({Variant(E.FEmpNo), Variant(code)}, {Variant(E.FEmpNo), Variant(code)});
  db::TField &effDate = table.FieldByName("EFFDATE"), &endDate = table.FieldByName("ENDDATE"),
             &startMonth = table.FieldByName("START_MTH"), &startYear = table.FieldByName("START_YEAR"),
             &endMonth = table.FieldByName("END_MTH"), &endYear = table.FieldByName("END_YEAR"),
             &payMonthly = table.FieldByName("IS_PAY_MONTHLY"), &amt = table.FieldByName("AMT"),
             &id = table.FieldByName("ID");
  // A null date becomes NoDate.
  auto date = [](db::TField& f) { return f.IsNull() ? NoDate : f.AsDateTime(); };
  for (; !table.Eof(); table.Next()) {
    TRecord r;
    r.Term.EffDate = date(effDate);
    r.Term.EndDate = date(endDate);
    r.Term.StartMonth = static_cast<int>(startMonth.AsInteger());
    r.Term.StartYear = static_cast<int>(startYear.AsInteger());
    r.Term.EndMonth = static_cast<int>(endMonth.AsInteger());
    r.Term.EndYear = static_cast<int>(endYear.AsInteger());
    r.PayMonthly = payMonthly.AsString();
    r.Amt = amt.AsCurrency();
    r.Id = static_cast<std::int32_t>(id.AsInteger());
    records.push_back(r);
  }
  // The range is dropped so that the next call starts from the whole table.
  table.CancelRange();
  return records;
}

namespace {

// A pay group's own end date wins. Without one, the last moment of the period's month is used:
// 202402 gives 29 February at 23:59:59.999.
platform::rtl::TDateTime PeriodEndOf(const TTrxEng& e) {
  return e.FPayGroupEnd != 0 ? e.FPayGroupEnd : host::PeriodEnd(e.FPeriod);
}

}  // namespace

bool TAllowanceLines::InForce(const TRecordTerm& term) {
  return RecordInForce(term, host::PeriodYear(E.FPeriod), host::PeriodMonth(E.FPeriod), PeriodEndOf(E));
}

bool TAllowanceLines::DueInCycle(const TRecord& r) {
  return RecordDueInCycle(r.Term, r.PayMonthly, E.FCycle, host::PeriodYear(E.FPeriod), host::PeriodMonth(E.FPeriod),
                          PeriodEndOf(E));
}

// Codes that are not prorated keep their amount. For a prorated code the first in-force record in
// start order decides: a non-zero amount is returned, and a zero one ends the search. After that,
// the employee's service code gets TOTAL_SERVAMT (0 when null) and any other code keeps its
// amount. Example: a prorated line of 150 whose in-force record holds 300 returns 300.
Currency TAllowanceLines::FullRecurringAmount(const std::string& code, Currency amount) {
  if (!ProratedCode(code)) return amount;
  for (const TRecord& r : Records(code, false)) {
    if (!InForce(r.Term)) continue;
    if (r.Amt != Currency()) return r.Amt;
    break;
  }
  if (code == F->SERVICE_CODE.AsStringOrEmpty()) return F->TOTAL_SERVAMT.AsCurrencyOrZero();
  return amount;
}

Currency TAllowanceLines::MidMonthRecurringAmount(const std::string& code) {
  // Only the M cycle has a month-end amount; the first in-force record gives it, even when that
  // amount is zero.
  if (E.FCycle != "M") return Currency();
  for (const TRecord& r : Records(code, true))
    if (InForce(r.Term)) return r.Amt;
  return Currency();
}

Currency TAllowanceLines::OtAdjustmentAmount() {
  // Only the first in-force record decides whether the adjustment is due this cycle.
  static const std::string code = "@$OTADJU";
  bool due = false;
  for (const TRecord& r : Records(code, false)) {
    if (!InForce(r.Term)) continue;
    due = DueInCycle(r);
    break;
  }
  if (!due) return Currency();
  // A code missing from the year's table adds nothing.
  if (!FindCode(code)) return Currency();
  // With a formula code, the value that EvaluateFormulaLines stored is returned and FOtAdjustState
  // is set to 2 on this path only; without one, the code's fixed AMT is returned.
  if (!F->FORMULA_CODE.AsStringOrEmpty().empty()) {
    E.FOtAdjustState = 2;
    return E.FOtAdjustFormulaValue;
  }
  return F->CodeAmt.AsCurrencyOrZero();
}

// ---- The passes -------------------------------------------------------------------

bool TAllowanceLines::ClearComputedLines() {
  // NK_NO "T" zeroes the UNION line. AUDIT "T" zeroes ADJU, so that line stays 0 unless a record
  // below refills it this month.
  const bool unionMember = F->NK_NO.AsStringOrEmpty() == "T";
  const bool audit = E.PayPara1Text(F->AUDIT) == "T";
  bool formulas = false;
  db::TTable& lines = F->Lines;
  if (!lines.Active()) return false;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const std::string code = F->LineCode().AsString();
    bool zero = false;
    if (unionMember && code == "UNION")
      zero = true;
    else if (code == "ADJU" && audit)
      zero = true;
    // Advance lines and lines whose code has a formula are zeroed before their formulas run, and
    // finding any of them is what the pass returns.
    if (Advance(code) || (FindCode(code) && !F->FORMULA_CODE.AsStringOrEmpty().empty())) {
      zero = true;
      formulas = true;
    }
    if (zero) SetLineAmount(Currency());
  }

  // Last month's negative nett comes back as this month's "ADJU" line, in
  // the cycle its record is paid in, once.
  if (audit) {
    const int year = host::PeriodYear(E.FPeriod), month = host::PeriodMonth(E.FPeriod);
    for (const TRecord& r : Records("ADJU", false)) {
      // Only a record starting in this period's month and year and paid in this cycle is taken,
      // and only the first such record.
      if (r.Term.StartMonth != month || r.Term.StartYear != year) continue;
      if (!RecordFlagMatchesCycle(r.PayMonthly, E.FCycle)) continue;
      // An existing ADJU line of the header is found by its code alone and overwritten; otherwise
      // a new one is added with number 0.
      if (lines.FindKey({Variant(E.FPeriod), Variant(E.FCycle), Variant(E.FEmpNo), Variant("ADJU")})) {
        lines.Edit();
      } else {
        lines.Append();
        F->LinePeriod().SetAsString(E.FPeriod);
        F->LineCycle().SetAsString(E.FCycle);
        F->LineEmp().SetAsString(E.FEmpNo);
        F->LineCode().SetAsString("ADJU");
        F->LineNo().SetAsInteger(0);
      }
      F->LineAmount().SetAsCurrency(r.Amt);
      lines.Post();
      break;
    }
  }

  // Only when formula lines are present are the community fund lines that match either of the
  // employee's RFUND codes zeroed; other fund lines keep their amount.
  if (formulas) {
    const std::string fund1 = F->RFUND_CODE1.AsStringOrEmpty(), fund2 = F->RFUND_CODE2.AsStringOrEmpty();
    if (!fund1.empty() || !fund2.empty()) {
      for (lines.First(); !lines.Eof(); lines.Next()) {
        const std::string code = F->LineCode().AsString();
        if (IsCommunityFundCode(code) && (code == fund1 || code == fund2)) SetLineAmount(Currency());
      }
    }
  }
  return formulas;
}

Currency TAllowanceLines::EvaluateFormulaLines() {
  static const std::string otAdjust = "@$OTADJU";
  Currency result;
  bool otAdjustDue = false;
  for (const TRecord& r : Records(otAdjust, false)) {
    if (!InForce(r.Term)) continue;
    otAdjustDue = DueInCycle(r);
    break;
  }
  // The OT adjustment formula runs first, and its value goes into FOtAdjustFormulaValue, which
  // OtAdjustmentAmount returns. The value is 0 when the adjustment is not due or has no formula.
  if (otAdjustDue && FindCode(otAdjust) && !F->FORMULA_CODE.AsStringOrEmpty().empty())
    result = FormulaValue(E.Steps.EvaluateFormula(E, ""));
  E.FOtAdjustFormulaValue = result;

  // Keys are taken before any formula runs. Leave lines are skipped, and a code that is both an
  // advance and a formula code is valued as an advance.
  for (const TAllowanceLineKey& key : LineKeys()) {
    if (IsLeaveLineCode(key.Code)) continue;
    if (!GoToLine(key)) continue;
    std::string value;
    if (Advance(key.Code))
      value = E.Steps.EvaluateFormula(E, "ADVANCE");
    else if (FindCode(key.Code) && !F->FORMULA_CODE.AsStringOrEmpty().empty())
      value = E.Steps.EvaluateFormula(E, "");
    else
      continue;
    // The formula may have moved the lines' cursor.
    if (!GoToLine(key)) continue;
    SetLineAmount(FormulaValue(value));
  }
  return result;
}

void TAllowanceLines::PriceSpecialLines() {
  const std::string profile = Profile();
  // In these two profiles, lines with a negative number are left as they are.
  const bool keepNegative = profile == "DAVOLT" || profile == "YUL";
  for (const TAllowanceLineKey& key : LineKeys()) {
    if (keepNegative && key.No < 0) continue;
    if (!GoToLine(key)) continue;
    // Leave lines are priced in any pass. A zero price leaves the line untouched; any other price
    // is rounded to two decimals and written once the cursor is put back on the line.
    if (IsLeaveLineCode(key.Code)) {
      const Currency amount = E.Steps.PriceLeaveLine(E);
      if (amount != Currency() && GoToLine(key)) SetLineAmount(Round2(amount));
      continue;
    }
    // All other lines are priced only in the recurring pass.
    if (!E.FRecurringPass) continue;
    bool priced = key.Code == F->SERVICE_CODE.AsStringOrEmpty();
    // A prorated code without a formula is priced when a record whose Id equals the line's number
    // has a non-zero amount and is due this cycle; line number 17 needs record 17.
    if (!priced && ProratedCode(key.Code) && !(FindCode(key.Code) && !F->FORMULA_CODE.AsStringOrEmpty().empty())) {
      for (const TRecord& r : Records(key.Code, false)) {
        if (r.Id == key.No && r.Amt != Currency() && DueInCycle(r)) {
          priced = true;
          break;
        }
      }
    }
    if (priced && GoToLine(key)) E.Steps.PriceProratedLine(E, key.Code);
  }
}

Currency TAllowanceLines::CollectAllowanceBases() {
  TAllowanceRateOptions options;
  options.FixNpl = E.PayPara1Text(F->IS_FIX_NPL) == "T";
  options.FixGrp = E.PayPara1Text(F->IS_FIX_GRP) == "T";
  options.FixOt = E.PayPara1Text(F->IS_FIX_OT) == "T";
  options.MidEnd = E.PayPara1Text(F->IS_MID_END) == "T";
  TAllowanceBaseSums s;
  E.FOtTopUp = Currency();
  // The full amount goes through the engine's installed step rather than this class, so a replaced
  // step is the one used.
  const TFullAmount full = [this](const std::string& code, Currency amount) {
    return E.Steps.FullRecurringAmount(E, code, amount);
  };
  const TMidMonthAmount midMonth = [this](const std::string& code) { return MidMonthRecurringAmount(code); };
  // The amounts are read first: the full amounts read other tables.
  struct TLine {
    TAllowanceLineKey Key;
    Currency Amount;
  };
  std::vector<TLine> lines;
  db::TTable& table = F->Lines;
  if (table.Active()) {
    for (table.First(); !table.Eof(); table.Next())
      lines.push_back({{F->LineCode().AsString(), static_cast<std::int32_t>(F->LineNo().AsInteger())},
                       F->LineAmount().AsCurrency()});
  }
  for (const TLine& line : lines) {
    if (!FindCode(line.Key.Code)) continue;
    const TAllowanceCode flags = CodeFlags();
    // Codes missing from the code query add nothing; the flags come from the row that FindCode has
    // just found.
    CollectLineIntoBases(flags, line.Key.Code, line.Key.No, line.Amount, options, s, full, midMonth);
  }

  // The sums are added to the engine's bases; only FOtTopUp is replaced rather than added to.
  E.FBonusWage += s.Bonus;
  E.FPcbBonusWage += s.PcbAdditional;
  E.FEpfBonusWage += s.EpfBonus;
  E.FVolBonusWage += s.VolBonus;
  E.FSdfWage += s.Sdf;
  E.FPcbWage += s.Pcb;
  E.FSocsoWage += s.Socso;
  E.FEisWage += s.Eis;
  E.FVolWage += s.Vol;
  E.FVolOrdinaryWage += s.VolOrdinary;
  E.FEpfWage += s.Epf;
  E.FEpfOrdinaryWage += s.EpfOrdinary;
  E.FNplBase += s.NplBase;
  E.FGrpBaseAllowances += s.GrpBase;
  E.FRdBaseAllowances += s.RdBase;
  E.FBaitulmalWage += s.Baitulmal;
  E.FOtTopUp = s.OtTopUp;

  // Worked example: with a PCB wage of 5000, regular exemptions capped at 400 and additional ones
  // at 100 leave a PCB wage of 4500. The additional 100 also comes off the PCB bonus wage, and
  // FTaxExempt ends at 500.
  if (!s.RegularExempt.empty()) {
    const Currency exempt = CapTaxExemptions(E, s.RegularExempt);
    if (exempt > Currency()) {
      E.FPcbWage -= exempt;
      E.FTaxExempt = exempt.ToDouble();
    }
  }
  if (!s.AdditionalExempt.empty()) {
    const Currency exempt = CapTaxExemptions(E, s.AdditionalExempt);
    if (exempt > Currency()) {
      E.FPcbBonusWage -= exempt;
      E.FAddPayExempt = exempt;
      E.FPcbWage -= exempt;
    }
  }
  E.FTaxExempt += E.FAddPayExempt.ToDouble();
  return s.OtSum;
}

void TAllowanceLines::TotalAllowances() {
  Currency allowance, bonus;
  db::TTable& lines = F->Lines;
  if (lines.Active()) {
    for (lines.First(); !lines.Eof(); lines.Next()) {
      const std::string code = F->LineCode().AsString();
      const Currency amount = F->LineAmount().AsCurrency();
      // Only positive amounts count. The code's PCB frequency (0 for an unknown code) takes part
      // in choosing between allowance and bonus.
      if (!(amount > Currency())) continue;
      const long frequency = FindCode(code) ? CodeFlags().PcbFreq : 0;
      switch (AllowanceTotalKindOf(code, amount, frequency)) {
        case TAllowanceTotalKind::Allowance:
          allowance += amount;
          break;
        case TAllowanceTotalKind::BonusInGross:
          bonus += amount;
          break;
        case TAllowanceTotalKind::None:
          break;
      }
    }
  }
  E.FTotalAllowance = allowance.ToDouble();
  E.FPcbFreqBonus = bonus;
  // The no-pay total of this calculation (just totalled), not the one the
  // header kept from the last run.
  const Currency npl = Currency::FromDouble(E.FTotalNpl);
  // This calculation's no-pay total is added to every wage base listed here.
  E.FEpfOrdinaryWage += npl;
  E.FVolOrdinaryWage += npl;
  E.FEpfWage += npl;
  E.FVolWage += npl;
  E.FSdfWage += npl;
  E.FSocsoWage += E.FTotalNpl;
  E.FEisWage += E.FTotalNpl;
  E.FPcbWage += npl;
}

// ---- Tax exemptions ---------------------------------------------------------------

Currency CapTaxExemptionsOfYear(TTrxEng& e, const std::map<std::string, Currency>& amounts) {
  std::vector<engine::TObjTax> list;
  list.reserve(amounts.size());
  // The map hands the codes over in sorted order, each code once.
  for (const auto& [code, amount] : amounts) list.push_back({code, amount});
  return e.Steps.CapTaxExemptions(e, list);
}

// ---- Installation -----------------------------------------------------------------

std::shared_ptr<TAllowanceLines> InstallAllowanceLineSteps(TTrxEng& engine) {
  // Each step holds the shared pointer, so the object lives as long as any of these steps is
  // installed.
  auto lines = std::make_shared<TAllowanceLines>(engine);
  engine::TEngineSteps& s = engine.Steps;
  s.HasFormulaLines = [lines](TTrxEng&) { return lines->ClearComputedLines(); };
  s.RecalculateAllowanceLines = [lines](TTrxEng&) { lines->PriceSpecialLines(); };
  s.CollectAllowanceBases = [lines](TTrxEng&) { return lines->CollectAllowanceBases(); };
  s.FullRecurringAmount = [lines](TTrxEng&, const std::string& code, Currency amount) {
    return lines->FullRecurringAmount(code, amount);
  };
  s.OtAdjustmentAmount = [lines](TTrxEng&) { return lines->OtAdjustmentAmount(); };
  s.TotalAllowances = [lines](TTrxEng&) { lines->TotalAllowances(); };
  // The formula variables are filled before any formula line is evaluated.
  s.EvaluateUserFormulas = [lines](TTrxEng& e) {
    e.Steps.FillFormulaVariables(e);
    lines->EvaluateFormulaLines();
  };
  // The advance lines are valued with the formula lines (EvaluateUserFormulas).
  s.AdvanceFormula = [](TTrxEng&) {};
  return lines;
}

}  // namespace payrun::items
