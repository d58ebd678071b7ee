#pragma once

#include <optional>
#include <string>

#include "platform/rtl/Currency.h"

namespace payrun::items {

using platform::rtl::Currency;

// The ceiling of an employee's overtime or rest-day rate: from the record of
// the employee's classification (OTCEILING, RDCEILING), else from the
// company's parameters of the year, which have no fixed rate.
struct TCeiling {
  std::string Mode;
  double Max = 0;
  double Min = 0;
  double FixRate = 0;
  bool HasRecord = false;
};

// The rate basis of the overtime ceiling. Mode "0": allowances + salary,
// no minimum; "1": that sum, capped at a non-zero maximum; "2": the salary
// alone, capped; any other mode 0. Modes other than "0" are raised to the
// minimum. `customCapped` (companies with the custom overtime allowances)
// replaces the capped result of mode "1". 0 for the self-employed.
Currency OtCeilingOf(const TCeiling& ceiling, Currency allowances, Currency salary, bool selfEmployed,
                     std::optional<Currency> customCapped = std::nullopt);

// The rest-day ceiling: mode "0" allowances + salary, no minimum; "1" the
// salary alone, capped; any other mode the sum, capped (or `customCapped`
// when capped). Modes other than "0" are raised to the minimum.
Currency RdCeilingOf(const TCeiling& ceiling, Currency allowances, Currency salary, bool selfEmployed,
                     std::optional<Currency> customCapped = std::nullopt);

// The fixed rate or the type's minimum of an overtime rate: with a
// classification record whose FIXRATE is not 0, mode "3" gives factor x
// FIXRATE and mode "4" FIXRATE; otherwise a rate below a positive minimum
// becomes the minimum.
double FixedOtRateOf(double rate, const TCeiling& ceiling, double factor, Currency typeMinimum, bool selfEmployed);

// The same for a rest-day daily rate (before the type's factor): mode "3"
// with a FIXRATE gives FIXRATE.
double FixedRdRateOf(double rate, const TCeiling& ceiling, Currency typeMinimum, bool selfEmployed);

// A divisor an overtime or rest-day rate needs and the employee lacks: the
// rate is 0.
enum class TRateGap { None, HoursPerYear, HoursPerDay, PayDays, PrevWorkDays, MonthDays };

struct TItemRate {
  double Rate = 0;
  TRateGap Gap = TRateGap::None;
};

// Everything the hourly overtime rate of one line is made of.
struct TOtRateInputs {
  char PayType = 'M';        // 'M' monthly (and semi-monthly), 'H' hourly, 'D' daily
  bool SelfEmployed = false;  // pay type "SE"
  double Factor = 0;          // OTFACTOR of the line
  Currency Salary;            // S, the salary basis
  Currency Allowances;        // A, OT base allowances with the mid-month part
  Currency TopUp;             // recurring OT top-up
  double MonthsPerYear = 0;   // N
  double HoursPerYear = 0;    // H
  double HoursPerDay = 0;     // D
  Currency ServicePoint;      // SP
  Currency TypeMinimum;       // SDF_MIN of the type
  TCeiling Ceiling;
  std::optional<Currency> CustomCapped;
  // Daily-paid employees rated on last month's figures (PREV_MTH_OT "2").
  bool LastMonthFigures = false;
  bool HiredInPeriod = false;
  Currency OtBaseAllowances;  // without the mid-month part
  Currency Basic;             // basic pay of the cycle
  double PayDays = 0;
  Currency PrevOtWage, PrevBasic;
  double PrevPayDays = 0;
  // The customer profile with its own monthly rule; M from the employee's
  // miscellaneous record (N when it has none or 0).
  bool MiscMonthsRule = false;
  double MiscMonths = 0;
};

// The hourly overtime rate of a line before rounding, with the fixed rate
// or minimum applied; 0 (with the missing divisor) when a divisor is 0.
TItemRate OvertimeHourlyRateOf(const TOtRateInputs& in);

// A rate rounded half away from zero to `decimals`, kept as money.
Currency RoundedRate(double rate, int decimals);
// Hours or days times a stored rate, rounded to 2 decimals.
Currency LineAmount(double quantity, Currency rate);

// Whether a line of a type with status `otStatus` is priced from the
// current salary under the rate basis mode `code1` (else from the
// old-salary basis). Mode "T" falls back to the current salary when last
// month's line gives no rate.
bool OtUsesCurrentSalary(const std::string& otStatus, const std::string& code1, bool stableSalary);

}  // namespace payrun::items
