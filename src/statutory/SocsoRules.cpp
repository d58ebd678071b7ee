/*
 * Turns an employee's SOCSO class, age, period and wage into the values the SOCSO step charges
 * from. Class strings are trimmed before every comparison. ChooseSocsoBand picks the row, and
 * CalcSocsoCharge passes it to SettleBand with the cycle's and earlier cycles' wage combined.
 * ProrateSocsoWage scales a monthly wage by the calendar's working days from the coverage start,
 * counting half days so the division stays in whole numbers.
 */
#include "statutory/SocsoRules.h"

#include <cmath>

#include "host/Utilities.h"
#include "platform/rtl/Text.h"
#include "statutory/EpfRounding.h"

namespace payrun::statutory {

namespace {

// Cents to Currency: Money(200000) is RM2,000.00.
Currency Money(std::int64_t cents) { return Currency::FromRaw(cents * (Currency::Scale / 100)); }

std::optional<TBandRow> RowFrom(const std::vector<TBandRow>& rows, Currency wagesFrom) {
  std::optional<std::size_t> i = FindBandFrom(rows, wagesFrom);
  if (!i) return std::nullopt;
  return rows[*i];
}

std::optional<TBandRow> RowFor(const std::vector<TBandRow>& rows, Currency wage) {
  std::optional<std::size_t> i = FindBand(rows, wage);
  if (!i) return std::nullopt;
  return rows[*i];
}

// Whole days since day zero.
std::int64_t DayNumber(TDateTime t) { return static_cast<std::int64_t>(std::floor(t)); }

}  // namespace

bool SocsoTakesPart(std::string_view socsoClass) {
  std::string c = platform::rtl::Trim(socsoClass);
  return c == "1" || c == "2" || c == "3" || c == "4";
}

std::string SocsoCategory(std::string_view socsoClass) {
  return SocsoTakesPart(socsoClass) ? "SOCSO" + platform::rtl::Trim(socsoClass) : "NONE";
}

TSocsoType SocsoContributionType(const std::vector<TAgeBandRow>& rows, int year, Currency age,
                                 std::string_view socsoClass) {
  TSocsoType out{platform::rtl::Trim(socsoClass), false};
  // Before 2016 the age bands are not consulted and the trimmed class is the type.
  if (year < 2016) return out;
  if (rows.empty()) {
    out.TableMissing = true;
    return out;
  }
  if (std::optional<std::size_t> i = FindAgeBand(rows, age)) out.Type = platform::rtl::Trim(rows[*i].Wage1_3);
  return out;
}

std::optional<TBandRow> ChooseSocsoBand(const std::vector<TBandRow>& rows, std::string_view period, Currency wage) {
  // Periods compare as six-digit text, so the first branch whose cut-off is not earlier than the
  // period wins: period 201001 with RM3,500 skips the 200505 branch and takes the 2900.01 row.
  if (period <= "200505" && wage >= Money(200000)) return RowFrom(rows, Money(190001));
  if (period <= "201605" && wage >= Money(300000)) return RowFrom(rows, Money(290001));
  // This cut-off uses a strict comparison, so exactly RM3,900.00 goes on to the band search while
  // RM3,900.01 takes the fixed row.
  if (period <= "202208" && wage > Money(390000)) {
    std::optional<TBandRow> row = RowFrom(rows, Money(390001));
    // The employer amounts are overwritten only on the returned copy of the row, not in the table.
    if (row) {
      row->Type1Er = Money(6905);
      row->Type3Er = Money(8880);
    }
    return row;
  }
  if (period <= "202409" && wage >= Money(500000)) return RowFrom(rows, Money(490001));
  return RowFor(rows, wage);
}

TBandCharge CalcSocsoCharge(const std::vector<TBandRow>& rows, const TBandInput& in) {
  return SettleBand(ChooseSocsoBand(rows, in.Period, in.CycleWage + in.EarlierWage), in);
}

std::string SocsoTableMissingMessage(std::string_view employee, int year) {
  return "Employee# " + std::string(employee) + " - Unable to locate SOCSO table " + std::to_string(year);
}

TProration ProrateSocsoWage(Currency wage, TDateTime effective, TDateTime hired, std::string_view period,
                            const TWorkCodeOf& workCodeOf) {
  TProration out{wage, false};
  // A date on the hiring day, compared by whole days whatever the time, leaves the wage as given,
  // unrounded.
  if (effective == platform::rtl::NoDate || DayNumber(effective) == DayNumber(hired)) return out;
  if (effective >= host::PeriodStart(period) && effective <= host::PeriodEnd(period)) {
    platform::rtl::DateParts d = platform::rtl::DecodeDate(effective);
    const int days = platform::rtl::DaysInMonth(d.Year, d.Month);
    std::int64_t halves = 0;
    // Without a record on the effective date itself no days are counted, so halves stays 0 and the
    // wage below becomes zero.
    if (!workCodeOf(effective)) {
      out.CalendarMissing = true;
    } else {
      for (int day = d.Day; day <= days; ++day) {
        std::optional<std::string> code = workCodeOf(platform::rtl::EncodeDate(d.Year, d.Month, day));
        if (!code) continue;
        std::string c = platform::rtl::Trim(*code);
        if (c == "F") {
          halves += 2;
        } else if (c == "H") {
          halves += 1;
        }
      }
    }
    // wage / days x halves / 2, exact, then to the sen.
    std::int64_t num = wage.Raw() * halves;
    // Raw units times halves, over twice the month's days in raw units per sen, gives sen:
    // RM1,800.00 in a 30-day month with eight F days and one H day (17 halves) gives 180000 x 17 /
    // 60 = 51000 sen, RM510.00.
    std::int64_t den = 2LL * days * (Currency::Scale / 100);
    std::int64_t q = num / den;
    std::int64_t rem = num % den;
    if (rem < 0) rem = -rem;
    // A remainder of at least half the divisor moves the quotient one sen away from zero.
    if (rem * 2 >= den) q += (num < 0 ? -1 : 1);
    out.Wage = Money(q);
    return out;
  }
  out.Wage = RoundCents(wage);
  return out;
}

}  // namespace payrun::statutory
