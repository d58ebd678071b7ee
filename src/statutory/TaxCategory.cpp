/*
 * Builds the employee's base and full tax category codes from the marital status, the wife's work
 * status and the children, then applies the special statuses. The foreign status short-circuits to
 * "F", and REP or IRDA from 2012 rewrite the first letter. ScheduleColumn reuses the same
 * base-code rule for the schedule table.
 */
#include "statutory/TaxCategory.h"

#include <algorithm>

namespace payrun::statutory {
namespace {

bool IsFormerlyMarried(const std::string& status) {
  return status == "W" || status == "R" || status == "P" || status == "D";
}

// "K1", "KA", "KN" or blank, before any special status.
std::string BaseCodeOf(const TTaxCategoryInput& in) {
  const bool hasChildren = in.Children > Currency();
  if (in.MaritalStatus == "S") return "K1";
  if (in.MaritalStatus == "M") return in.WifeWorkStatus == "F" ? "KN" : "KA";
  if (IsFormerlyMarried(in.MaritalStatus)) return hasChildren ? "KN" : "K1";
  return "";
}

// The year is the first four characters; anything not all digits gives 0, which keeps the 2012
// rule from applying.
int YearOf(const std::string& period) {
  if (period.size() < 4) return 0;
  int year = 0;
  for (int i = 0; i < 4; ++i) {
    if (period[i] < '0' || period[i] > '9') return 0;
    year = year * 10 + (period[i] - '0');
  }
  return year;
}

}  // namespace

TDateTime IrdaCutOffDate() { return platform::rtl::EncodeDateTime(9999, 12, 31, 23, 59, 59, 990); }

TTaxStatus TaxStatusOf(const TTaxCategoryInput& in) {
  TTaxStatus s;
  // Six-character periods compare as text.
  s.Rep = in.PcbType == "REP" && (in.RepEndPeriod.empty() || in.Period <= in.RepEndPeriod);
  s.Irda = in.PcbType == "IRDA" && in.HiredDate <= IrdaCutOffDate();
  s.Foreign = in.IsForeignTax == "T" && (in.EndFtPeriod.empty() || in.Period <= in.EndFtPeriod);
  return s;
}

TTaxCategory BuildTaxCategory(const TTaxCategoryInput& in) {
  const TTaxStatus status = TaxStatusOf(in);
  if (status.Foreign) return {"F", "F"};
  TTaxCategory c;
  c.Base = BaseCodeOf(in);
  if (c.Base.empty()) return c;
  c.Full = c.Base == "K1" ? c.Base : c.Base + FormatChildren(in.Children);
  // Only the first letter changes, and REP wins over IRDA: "KA2.0" becomes "RA2.0" or "WA2.0";
  // "K1" becomes "R1" or "W1".
  if (YearOf(in.Period) >= 2012 && (status.Rep || status.Irda)) c.Full[0] = status.Rep ? 'R' : 'W';
  return c;
}

std::string FormatChildren(Currency children) {
  // Tenths, half away from zero.
  std::int64_t raw = children.Raw();
  const std::int64_t tenth = Currency::Scale / 10;
  // 1.25 units give 13 tenths, "1.3"; -0.25 give -3 tenths, "-0.3".
  std::int64_t tenths = (raw < 0 ? raw - tenth / 2 : raw + tenth / 2) / tenth;
  std::string sign = tenths < 0 ? "-" : "";
  if (tenths < 0) tenths = -tenths;
  return sign + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string ScheduleColumn(const std::string& maritalStatus, const std::string& wifeWorkStatus, Currency children) {
  TTaxCategoryInput in;
  in.MaritalStatus = maritalStatus;
  in.WifeWorkStatus = wifeWorkStatus;
  in.Children = children;
  std::string base = BaseCodeOf(in);
  if (base.empty() || base == "K1") return base;
  // Child units are truncated, then held to 0..10: 2.5 gives "KA2", 12 gives "KA10".
  const std::int64_t whole = std::clamp<std::int64_t>(children.Raw() / Currency::Scale, 0, 10);
  return base + std::to_string(whole);
}

}  // namespace payrun::statutory
