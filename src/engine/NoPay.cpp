/*
 * Prices the employee's no-pay day, no-pay hour and absence lines of the period and cycle, and
 * totals them onto the engine. The four steps share one set of bound fields and run through the
 * engine's seams. TransferNplDays must run before TransferNplHours, because the hour rates start
 * from the day rates it leaves in FCurNplDayRate and FLastNplDayRate. Each transfer finds or adds
 * one line per fixed type, writes its rate and prices it as a negative amount. TotalNpl then
 * reprices the day and absence lines and sums all four kinds into FTotalNpl.
 */
#include "engine/NoPay.h"

#include <memory>

#include "engine/core/Rates.h"
#include "host/Utilities.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace payrun::engine {

namespace db = platform::db;
using platform::rtl::Variant;

// The product is converted to Currency before it is rounded to 2 decimals. The result is negated,
// so the line lowers gross when TOTAL_NPL is added to it.
Currency NplLineAmount(double rate, double frequency) {
  const Currency product = Currency::FromDouble(rate * frequency);
  return -Currency::FromDouble(host::RoundDecimals(product.ToDouble(), 2));
}

// Used for NPL Hr-C and NPL Hr-L only; TotalNpl sums these amounts as stored and never reprices
// them.
Currency NplHourLineAmount(double rate, double frequency) {
  const double fourDecimals = host::RoundDecimals(rate * frequency, 4);
  return -Currency::FromDouble(host::RoundDecimals(fourDecimals, 2));
}

std::string AbsentFormulaCode(const std::string& premium, const std::string& employeeCode) {
  if (premium == "90") return employeeCode;
  if (premium == "99") return "A";
  if (premium == "10") return "L";
  if (premium == "11") return "P";
  return premium;
}

namespace {

// −(rate × frequency) rounded straight to 2 decimals, as the transfers
// price the day and absence lines.
Currency DirectAmount(double rate, double frequency) {
  return -Currency::FromDouble(host::RoundDecimals(rate * frequency, 2));
}

// The fields of one table of no-pay or absence lines.
struct TLineFields {
  // Binds the seven fields of one line table once; only `typeField` (day, hour or absence type)
  // differs between the tables.
  TLineFields(TTrxEng& e, db::TTable& table, const char* tableName, const char* typeField)
      : Table(table),
        Type(e.Field(table, tableName, typeField)),
        EMPCODE(e.Field(table, tableName, "EMPCODE")),
        PERIOD(e.Field(table, tableName, "PERIOD")),
        CYCLE(e.Field(table, tableName, "CYCLE")),
        RATE(e.Field(table, tableName, "RATE")),
        FREQUENCY(e.Field(table, tableName, "FREQUENCY")),
        AMOUNT(e.Field(table, tableName, "AMOUNT")) {}
  db::TTable& Table;
  TFieldHandle &Type, &EMPCODE, &PERIOD, &CYCLE, &RATE, &FREQUENCY, &AMOUNT;
};

// Binds the three line tables and the allowance/deduction lines once; InstallNoPaySteps shares one
// instance among all four steps.
struct TNoPayFields {
  explicit TNoPayFields(TTrxEng& e)
      : Days(e, e.Cat().tblDtrxND, "P_DTRXND", "NPL_DAY_TYPE"),
        Hours(e, e.Cat().tblDtrxNH, "P_DTRXNH", "NPL_HOUR_TYPE"),
        Absence(e, e.Cat().tblDtrxAS, "P_DTRXAS", "ABSENT_TYPE"),
        Lines(e.Cat().tblDtrxAW),
        LineCode(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "ALLW_DED_CODE")),
        LineAmount(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "AMOUNT")) {}
  TLineFields Days, Hours, Absence;
  db::TTable& Lines;
  TFieldHandle &LineCode, &LineAmount;
};

// Finds the employee's line of `type` and puts it in edit, or adds it with
// no frequency.
void OpenLine(TTrxEng& e, TLineFields& f, const std::string& type, bool byInsertion) {
  // The key order is period, cycle, employee, type. A found line keeps its entered frequency, and
  // PriceLine rewrites only its rate and amount.
  if (f.Table.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(type)})) {
    f.Table.Edit();
    return;
  }
  // Day lines are added with Insert; hour and absence lines are added with Append.
  if (byInsertion)
    f.Table.Insert();
  else
    f.Table.Append();
  f.Type().SetAsString(type);
  // A new line starts at frequency 0, so PriceLine gives it amount 0 until a frequency is entered.
  f.FREQUENCY().SetAsFloat(0);
  f.EMPCODE().SetAsString(e.FEmpNo);
  f.PERIOD().SetAsString(e.FPeriod);
  f.CYCLE().SetAsString(e.FCycle);
}

// Writes the rate, clears the frequency when the inputs are reset, prices
// the line from the values read back and posts it.
void PriceLine(TTrxEng& e, TLineFields& f, double rate, Currency (*amount)(double, double)) {
  f.RATE().SetAsFloat(rate);
  // With FResetInputs the frequency is zeroed before pricing, so the amount becomes 0 whatever was
  // entered.
  if (e.FResetInputs) f.FREQUENCY().SetAsFloat(0);
  f.AMOUNT().SetAsCurrency(amount(f.RATE().AsFloat(), f.FREQUENCY().AsFloat()));
  f.Table.Post();
}

// Rounds to FNplRateDecimals. Every rate the transfers write passes through here except a nonzero
// FPrevNplDayRate, which is written as it stands.
double RoundRate(TTrxEng& e, double rate) { return host::RoundDecimals(rate, e.FNplRateDecimals); }

// The daily rate of a no-pay day or absence line. `previous`: the type is
// priced on the previous period's days ("L" and "O"); `daily` is what a
// daily-paid employee's rate starts from.
double DayRate(TTrxEng& e, const std::string& code, double salary, bool previous, double daily) {
  // FRateBase is set on the engine before the code is chosen, so the formula branch runs with it
  // set. For monthly-paid employees it is salary plus FNplBase; for daily-paid employees it is
  // FNplBase alone.
  if (e.FIsMonthly) {
    e.FRateBase = salary + e.FNplBase.ToDouble();
  } else if (e.FIsDaily) {
    e.FRateBase = e.FNplBase.ToDouble();
  } else {
    // For any other pay type the rate is salary times hours per day. The code is ignored and
    // FRateBase is left as it was.
    return salary * e.FHoursPerDay;
  }
  double rate = 0;
  // Code "1" divides by working days: this period's first and second halves, or the previous
  // period's days. E.g. base 3000 over 15 + 11 = 26 days gives 115.3846…, which the caller then
  // passes to RoundRate.
  if (code == "1") {
    const double days = previous ? e.FPrevPeriodWorkDays : e.FFirstHalfWorkDays + e.FSecondHalfWorkDays;
    // A base of 0 or less, or zero days, gives rate 0 instead of a division.
    rate = (e.FRateBase > 0 && days != 0) ? e.FRateBase / days : 0;
  } else if (code == "5") {
    const TRateDivisors d = RateDivisors(e);
    const int days = previous ? d.PrevMonthDays : d.MonthDays;
    rate = (e.FRateBase > 0 && days != 0) ? e.FRateBase / days : 0;
  } else {
    rate = RateFromFormula(e, code);
  }
  // A daily-paid employee's rate is `daily` plus the rate from FNplBase; e.g. daily 100 and a base
  // rate of 5 give 105.
  return e.FIsDaily ? daily + rate : rate;
}

// Types ending in 'L' or 'O' use the previous period's days. The callers pass only the fixed,
// non-empty type names.
bool PreviousPeriodType(const std::string& type) {
  const char last = type.back();
  return last == 'L' || last == 'O';
}

void TransferNplDays(TTrxEng& e, TNoPayFields& f) {
  const std::string code = e.Employee().NPLRATE_FMLR_CODE().AsString();
  const double salaryNew = e.FSalaryNew.ToDouble(), salaryLast = e.FSalaryLastMonth.ToDouble();
  auto rateOf = [&](const std::string& type, double salary) {
    return RoundRate(e, DayRate(e, code, salary, PreviousPeriodType(type), salary));
  };
  // "NPL Day-C" and "NPL Day-L" leave their rates on the engine for TransferNplHours.
  for (const char* type : {"NPL Day-C", "NPL Day-L", "NPL Day-N", "NPL Day-O"}) {
    const std::string t = type;
    OpenLine(e, f.Days, t, true);
    double rate = 0;
    // N prices last month's salary on this period's days; O prices the new salary on the previous
    // period's days.
    if (t == "NPL Day-N") {
      rate = rateOf(t, salaryLast);
    } else if (t == "NPL Day-O") {
      rate = rateOf(t, salaryNew);
    } else if (t == "NPL Day-C") {
      rate = rateOf(t, salaryNew);
      e.FCurNplDayRate = rate;
    } else {
      // A nonzero FPrevNplDayRate wins and is not rounded. Otherwise the rate comes from last
      // month's salary on the previous period's days.
      rate = e.FPrevNplDayRate != 0 ? e.FPrevNplDayRate : rateOf(t, salaryLast);
      e.FLastNplDayRate = rate;
    }
    PriceLine(e, f.Days, rate, DirectAmount);
  }
}

double NplHourRate(TTrxEng& e, const char* type, double dayRate, Currency salary) {
  // Monthly-paid ("S") employees under the hour formula flag get day rate ÷ pay group hours, e.g.
  // 115.38 ÷ 8 = 14.4225. All others go through HourlyRate with "BASNPL" and the salary.
  if (e.FFormulaRateHourNpl && !e.FPayType.empty() && e.FPayType[0] == 'S') {
    if (e.FPayGroupHours != 0) return dayRate / e.FPayGroupHours;
    e.LogError("Employee# " + e.FEmpNo + " - Pay group: " + e.FPayGroup + " working hours is not set. " + type +
               " not calculated.");
    return 0;
  }
  return HourlyRate(e, "BASNPL", salary.ToDouble());
}

void TransferNplHours(TTrxEng& e, TNoPayFields& f) {
  // The current hour line is built from the current day rate and the new salary. The last hour
  // line uses the last day rate and last month's salary.
  OpenLine(e, f.Hours, "NPL Hr-C", false);
  PriceLine(e, f.Hours, RoundRate(e, NplHourRate(e, "NPL Hr-C", e.FCurNplDayRate, e.FSalaryNew)),
            NplHourLineAmount);
  OpenLine(e, f.Hours, "NPL Hr-L", false);
  // A nonzero FPrevNplHourRate replaces the computed rate; either value is then rounded by
  // RoundRate.
  const double rate = e.FPrevNplHourRate != 0 ? e.FPrevNplHourRate
                                              : NplHourRate(e, "NPL Hr-L", e.FLastNplDayRate, e.FSalaryLastMonth);
  PriceLine(e, f.Hours, RoundRate(e, rate), NplHourLineAmount);
}

void TransferAbsence(TTrxEng& e, TNoPayFields& f) {
  // The company's PREMIUM sets the formula code for all four absence types. The employee's own
  // no-pay code is used only under "90".
  const std::string code = AbsentFormulaCode(e.FPremium, e.Employee().NPLRATE_FMLR_CODE().AsString());
  const double salaryNew = e.FSalaryNew.ToDouble(), salaryLast = e.FSalaryLastMonth.ToDouble();
  auto rateOf = [&](const std::string& type, double salary) {
    // A daily-paid employee's absence adds last month's salary, except on
    // the current type.
    const double daily = type == "Absent-C" ? salary : salaryLast;
    return RoundRate(e, DayRate(e, code, salary, PreviousPeriodType(type), daily));
  };
  for (const char* type : {"Absent-C", "Absent-L", "Absent-N", "Absent-O"}) {
    const std::string t = type;
    OpenLine(e, f.Absence, t, false);
    double rate = 0;
    // Absent-N prices last month's salary on this period's days; Absent-C and Absent-O use the new
    // salary.
    if (t == "Absent-N")
      rate = rateOf(t, salaryLast);
    else if (t == "Absent-L")
      rate = e.FPrevAbsentRate != 0 ? RoundRate(e, e.FPrevAbsentRate) : rateOf(t, salaryLast);
    else
      rate = rateOf(t, salaryNew);
    PriceLine(e, f.Absence, rate, DirectAmount);
  }
}

// Prices every line of `f` again from its stored rate and frequency and
// returns the sum of the amounts.
double Reprice(TLineFields& f, Currency* absentDays) {
  Currency total;
  // Walks the table from its first row. The amounts written here replace the ones the transfers
  // priced with DirectAmount.
  for (f.Table.First(); !f.Table.Eof(); f.Table.Next()) {
    f.Table.Edit();
    const Currency amount = NplLineAmount(f.RATE().AsFloat(), f.FREQUENCY().AsFloat());
    f.AMOUNT().SetAsCurrency(amount);
    f.Table.Post();
    total += amount;
    // Only Absent-C frequencies count as absent days.
    if (absentDays && f.Type().AsString() == "Absent-C") *absentDays += f.FREQUENCY().AsCurrency();
  }
  return total.ToDouble();
}

void TotalNpl(TTrxEng& e, TNoPayFields& f) {
  // Every total is reset first, so a second pass never adds onto the first.
  e.FTotalNpl = e.FNplAmount = e.FLatenessAmount = e.FAbsentAmount = 0;
  e.FNplDays = e.FAbsentDays = Currency();
  e.FNplAmount = Reprice(f.Days, nullptr);
  Currency lateness;
  // Hour line amounts are summed as stored, not repriced.
  for (f.Hours.Table.First(); !f.Hours.Table.Eof(); f.Hours.Table.Next()) lateness += f.Hours.AMOUNT().AsCurrency();
  e.FLatenessAmount = lateness.ToDouble();
  e.FAbsentAmount = Reprice(f.Absence, &e.FAbsentDays);
  for (f.Days.Table.First(); !f.Days.Table.Eof(); f.Days.Table.Next())
    e.FNplDays += f.Days.FREQUENCY().AsCurrency();
  // Every "@NPL" line of the cycle counts.
  Currency entered;
  for (f.Lines.First(); !f.Lines.Eof(); f.Lines.Next())
    if (f.LineCode().AsString() == "@NPL") entered += f.LineAmount().AsCurrency();
  // E.g. @NPL −50, days −115.38, lateness −14.42 and absence 0 give FTotalNpl −179.80.
  e.FTotalNpl = (entered + Currency::FromDouble(e.FNplAmount) + lateness + Currency::FromDouble(e.FAbsentAmount))
                   .ToDouble();
}

}  // namespace

void InstallNoPaySteps(TTrxEng& engine) {
  // One field set is bound here and kept alive by the four lambdas that share it.
  auto fields = std::make_shared<TNoPayFields>(engine);
  engine.Steps.TransferNplDays = [fields](TTrxEng& e) { TransferNplDays(e, *fields); };
  engine.Steps.TransferNplHours = [fields](TTrxEng& e) { TransferNplHours(e, *fields); };
  engine.Steps.TransferAbsence = [fields](TTrxEng& e) { TransferAbsence(e, *fields); };
  engine.Steps.TotalNpl = [fields](TTrxEng& e) { TotalNpl(e, *fields); };
}

}  // namespace payrun::engine
