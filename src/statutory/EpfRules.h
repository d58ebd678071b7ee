#pragma once

// The EPF contribution rules over values: wage bands, shares, the voluntary
// contribution methods, the class table and the share calculation of one
// employee for one cycle, settled against the period's earlier cycles. The
// step over the engine's state reads the employee, the company options, the
// CPF row and the earlier-cycle sums, calls CalcEpfShares and stores the
// results; nothing here touches a database.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "statutory/EpfRounding.h"

namespace payrun::statutory {

using platform::rtl::TDateTime;

// ---- Employee category and age --------------------------------------------

// What FUND_LEVY says: no EPF ("NONE" or blank), a statutory class
// ("CLASS1".."CLASS14", table category "S"), a custom category ("CUSTOM..."),
// or another code (its wages are cleared by the totals step, so nothing is
// charged, but the table lookup still runs).
enum class EEpfFund { None, Class, Custom, Other };

EEpfFund EpfFundKind(std::string_view fundLevy);
// The CPF_CAT the table lookup uses: "S" for a class, else FUND_LEVY itself.
std::string EpfTableCategory(std::string_view fundLevy);

// Age in the period, in years to two decimals: the months from the birth month
// to the period month divided by 12, half away from zero (exactly 60.00 in the
// month of the sixtieth birthday, 60.08 the month after).
Currency AgeInPeriod(int periodYear, int periodMonth, int birthYear, int birthMonth);
// The same from a "YYYYMM" period and the DOB field. An empty date of birth has
// no age: the result is empty and the caller reports "Employee# <code> - Date of
// birth is empty" (EmptyDobMessage) instead of charging anything on an age it
// would have to make up; no placeholder age (such as 125) may be passed to the
// rules below, since it would silently pick the over-60 rows.
std::optional<Currency> AgeInPeriod(std::string_view period, TDateTime dob);

// One row of the CPF table for a year and category, in key order: the age band,
// the age type and, in the SOCSO and EIS categories, the contribution type.
// The rates of a chosen EPF row are read by the caller.
struct TAgeBandRow {
  Currency AgeFrom;
  Currency AgeTo;       // 0: no upper limit
  std::string AgeType;  // CPF_AGE_TYPE as stored
  std::string Wage1_3;  // WAGE1_3: SOCSO or EIS contribution type of the band
};

// CPF_AGE_TYPE read as a number is 1. Text that is not a number is "not 1".
bool IsAgeTypeOne(std::string_view ageType);
// AGE_FROM < age and (age <= AGE_TO or AGE_TO = 0).
bool AgeFits(const TAgeBandRow& row, Currency age);
// The first row whose age band holds the age (SOCSO and EIS types).
std::optional<std::size_t> FindAgeBand(const std::vector<TAgeBandRow>& rows, Currency age);
// The EPF row: before 2012 the first row of the category, age not considered;
// from 2012 the first row of age type 1 when EPFCHECK is "T", else the first
// whose age band holds the age. Empty: no row; the step reports
// EpfTableMissingMessage and charges nothing.
std::optional<std::size_t> FindEpfRow(const std::vector<TAgeBandRow>& rows, int year, Currency age, bool ageTypeOne);

// The employee's mid-month switch ("T" deducts; empty or "D" follows the
// company's switch, where "T" deducts; any other value does not) for EPF, SOCSO
// and EIS alike.
bool MidMonthDeducts(std::string_view employeeSwitch, std::string_view companySwitch);
// Whether EPF, SOCSO or EIS is computed in the cycle: always outside the
// mid-month cycle "M"; in it when the switch deducts or the employee's period
// status is "M" (employment ends by the mid-month date). When it is not, the
// step still gathers the earlier-cycle totals and leaves its results zero.
bool ContributesInCycle(char cycle, char periodStatus, bool midMonthDeducts);

// The run's error lines of these steps.
std::string EpfTableMissingMessage(std::string_view employee, int year);
std::string EmptyDobMessage(std::string_view employee);

// ---- Rounding primitives --------------------------------------------------

// The wage band of the statutory table: up to 5,000 the next multiple of 20,
// up to 20,000 the next multiple of 100; above 20,000 the next whole ringgit
// when noRound, else the next multiple of 100. A multiple stays as it is.
Currency EpfWageBand(bool noRound, Currency wage);
// CeilRinggit(rate x W / 100), W the wage itself when exact, else its band.
Currency EpfShare(bool exact, bool noRound, Currency wage, RateBp rate);
// A voluntary share by VOL_ROUND_METHOD: "RTH" up to the ringgit on the exact
// wage, "RTL" cut to the ringgit, any other method like EpfShare, exact also
// for a wage of 20,000 or more under noRound.
Currency VoluntaryShare(std::string_view method, bool noRound, bool exact, Currency wage, RateBp rate);

// A party's voluntary contribution: a percentage of the voluntary wage, or a
// fixed amount in ringgit when VOLNTRY_FIXED is "T" (the same field holds
// either; the caller fills Rate or Amount from it).
struct TVoluntary {
  bool Fixed = false;
  RateBp Rate = 0;
  Currency Amount;

  bool IsZero() const { return Fixed ? Amount.IsZero() : Rate == 0; }
  // ER_VOLNTRY_FUND or EE_VOLNTRY_FUND with VOLNTRY_FIXED.
  static TVoluntary FromField(bool fixed, double value);
};

// The fixed amount, or VoluntaryShare of the voluntary wage.
Currency VoluntaryAmount(const TVoluntary& voluntary, std::string_view method, bool noRound, bool exact,
                         Currency volWage);
// Statutory and voluntary contribution of one party as one amount (company
// option IS_COMP_EOFVOL), by VOL_ROUND_METHOD "RT", "RTC", "RES" or another;
// W the period EPF wage, V the period voluntary wage, rate the party's
// statutory rate. exact is the party's exact-wage condition (its flag or
// CUSTOM4); custom4 alone decides the exact voluntary share.
Currency CombinedShare(std::string_view method, bool noRound, bool custom4, bool exact, Currency w, Currency v,
                       RateBp rate, const TVoluntary& voluntary);

// ---- Rates ----------------------------------------------------------------

// The rates of one CPF row (rates in hundredths of a percent).
struct TEpfRateRow {
  Currency SalaryTo1;        // SALARY_TO1
  RateBp EmployerRate1 = 0;  // EMP_R%1: above SALARY_TO1 (all wages before 2012)
  RateBp EmployeeRate1 = 0;  // EMP_E%1
  RateBp EmployerRate2 = 0;  // EMP_R%2: up to SALARY_TO1
  RateBp EmployeeRate2 = 0;  // EMP_E%2
};

struct TEpfRates {
  RateBp Employer = 0;
  RateBp Employee = 0;
  Currency OrdinaryWage;           // period EPF wage less the period's bonus, not below 0
  bool EmployerOverLimit = false;  // the bonus takes the wage above SALARY_TO1
};

// The rates for the period: the ordinary wage (period wage less this and the
// earlier cycles' bonus) picks the band of the row; the bonus never moves the
// rate, it only marks the employer as over the limit.
TEpfRates EpfRatesFor(const TEpfRateRow& row, int year, Currency periodWage, Currency cycleBonus,
                      Currency earlierBonus);

// Rates after the class table: FUND_LEVY "CLASS1".."CLASS14" override one or
// both rates; "CLASS3", "CLASS4" and "CLASS14" pay a flat employer RM5.00.
struct TEpfClassRates {
  RateBp Employer = 0;
  RateBp Employee = 0;
  bool FlatEmployer = false;
};
TEpfClassRates EpfClassRates(std::string_view fundLevy, int year, RateBp employerRate, RateBp employeeRate);

// The flat employer amount of "CLASS3", "CLASS4" and "CLASS14".
Currency EpfFlatEmployerAmount();

// ---- Shares of one employee in one cycle ----------------------------------

// The period's other cycles (year-to-date records): wages and what they charged.
// Employee figures are stored negative.
struct TEpfEarlier {
  Currency CpfOwWage;       // CPFOWWAGE
  Currency VolOwWage;       // VOLOWWAGE
  Currency EmployeeCpf;     // EMPLOYEECPF
  Currency EmployerCpf;     // EMPLOYERCPF
  Currency EmployeeCpfVol;  // EMPLOYEECPFVOL
  Currency EmployerCpfVol;  // EMPLOYERCPFVOL
};

// Company options (PAYPARA1).
struct TEpfOptions {
  bool NoRound = false;     // EPF_NO_ROUND "T"
  std::string RoundMethod;  // VOL_ROUND_METHOD
  bool Combined = false;    // IS_COMP_EOFVOL "T"
};

struct TEpfInput {
  std::string FundLevy;  // as on the employee; "CUSTOM4" forces exact wages
  int Year = 0;
  TEpfRateRow Row;
  Currency CycleWage;     // the cycle's EPF wage
  Currency CycleVolWage;  // the cycle's voluntary EPF wage
  Currency CycleBonus;    // the cycle's IS_BONUS lines
  Currency EarlierBonus;  // the IS_BONUS lines of the period's other cycles
  TEpfEarlier Earlier;
  TVoluntary EmployerVoluntary;
  TVoluntary EmployeeVoluntary;
  TEpfOptions Options;
};

struct TEpfResult {
  Currency Employee;           // CPFEMPEE, negative
  Currency Employer;           // CPFEMPER
  Currency EmployeeVoluntary;  // VOLUN, negative
  Currency EmployerVoluntary;  // ERVOLUN
  // Working values.
  Currency PeriodWage;
  Currency PeriodVolWage;
  TEpfRates Rates;  // after the class table
  bool EmployerExact = false;
  bool EmployeeExact = false;
};

// The four results for the period's whole EPF wage less what the earlier
// cycles charged: the RM10 threshold, the row's rates, the class table, the
// separate or combined shares, the settlement and the flat employer amount.
// In combined mode the voluntary part is inside Employee and Employer and the
// voluntary results are zero.
TEpfResult CalcEpfShares(const TEpfInput& in);

}  // namespace payrun::statutory
