/*
 * EIS rules over plain values: the category from EIS_CLASS, the contribution type from the CPF
 * age-band rows, and the wage band picked with period-dependent caps. The charge is then settled
 * through SettleBand on the cycle and earlier wages together.
 */
#include "statutory/EisRules.h"

#include "platform/rtl/Text.h"

namespace payrun::statutory {

namespace {

// Cents to Currency: Money(400000) is RM4,000.00 and Money(390001) is RM3,900.01.
Currency Money(std::int64_t cents) { return Currency::FromRaw(cents * (Currency::Scale / 100)); }

}  // namespace

bool EisTakesPart(std::string_view eisClass) {
  std::string c = platform::rtl::Trim(eisClass);
  return c == "1" || c == "2" || c == "3";
}

std::string EisCategory(std::string_view eisClass) {
  return EisTakesPart(eisClass) ? "EIS" + platform::rtl::Trim(eisClass) : "NONE";
}

TEisType EisContributionType(const std::vector<TAgeBandRow>& rows, Currency age) {
  TEisType out;
  if (rows.empty()) {
    out.TableMissing = true;
    return out;
  }
  if (std::optional<std::size_t> i = FindAgeBand(rows, age)) {
    std::string type = platform::rtl::Trim(rows[*i].Wage1_3);
    if (!type.empty()) out.Type = type;
  }
  return out;
}

std::optional<TBandRow> ChooseEisBand(const std::vector<TBandRow>& rows, std::string_view period, Currency wage) {
  std::optional<std::size_t> i;
  // Periods compare as "YYYYMM" text, which sorts in date order. Example: period "202301" with
  // wage RM6,000 fails the first test and passes the second, so the row from RM4,900.01 is used.
  if (period <= "202208" && wage >= Money(400000)) {
    i = FindBandFrom(rows, Money(390001));
  } else if (period <= "202409" && wage >= Money(500000)) {
    i = FindBandFrom(rows, Money(490001));
  } else {
    i = FindBand(rows, wage);
  }
  if (!i) return std::nullopt;
  return rows[*i];
}

TBandCharge CalcEisCharge(const std::vector<TBandRow>& rows, const TBandInput& in) {
  // The band is chosen on the period's whole EIS wage, this cycle's plus the earlier cycles'.
  return SettleBand(ChooseEisBand(rows, in.Period, in.CycleWage + in.EarlierWage), in);
}

std::string EisTableMissingMessage(std::string_view employee, int year) {
  return "Employee# " + std::string(employee) + " - Unable to locate EIS table " + std::to_string(year);
}

}  // namespace payrun::statutory
