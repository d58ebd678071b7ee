/*
 * Rules for overtime claims: rounding claimed hours up to quarter hours, mapping an OT type to its
 * paired type for claims dated before a salary change, sorting a claim into time, money or other,
 * and working out the date windows within which claims and approvals are stamped or collected.
 * TOtPairing is built once from the OT type records and then answers PairedType, which
 * ClaimOtTarget calls.
 */
#include "items/ClaimsRules.h"

#include <cstdint>
#include <cstdlib>

#include "platform/rtl/Currency.h"

namespace payrun::items {

using platform::rtl::Currency;

double RoundUpQuarterHour(double hours) {
  // Four decimals, as a count of ten-thousandths of an hour.
  const std::int64_t raw = Currency::FromDouble(hours).Raw();
  const std::int64_t magnitude = std::llabs(raw);
  std::int64_t whole = magnitude / 10000;
  const std::int64_t fraction = magnitude % 10000;
  std::int64_t quarters = 0;
  // Rounds the fraction up to the next quarter, but a fraction under 0.01 hour is dropped. For
  // example, 1.3 h (fraction 3000) gives 1.5, 1.8 h gives 2.0, 1.005 h gives 1.0, and exactly 1.75
  // stays 1.75.
  if (fraction > 7500) {
    whole += 1;
  } else if (fraction > 5000) {
    quarters = 3;
  } else if (fraction > 2500) {
    quarters = 2;
  } else if (fraction >= 100) {
    quarters = 1;
  }
  const std::int64_t rounded = whole * 10000 + quarters * 2500;
  // The sign is restored after rounding the magnitude, so -1.3 gives -1.5.
  return Currency::FromRaw(raw < 0 ? -rounded : rounded).ToDouble();
}

TOtPairing::TOtPairing(const std::vector<TOtTypeRecord>& types) {
  for (const TOtTypeRecord& t : types) {
    // Status "C" records with types 1 to 4 take a slot. Order matters, because an "L" record only
    // finds slots filled before it.
    if (t.Status == "C" && t.Type >= 1 && t.Type <= 4) {
      TSlot& slot = FSlots[static_cast<size_t>(t.Type - 1)];
      slot.Used = true;
      slot.RateText = t.RateText;
    } else if (t.Status == "L") {
      for (TSlot& slot : FSlots) {
        // The first used slot with the same rate text takes the "L" type; a later matching "L"
        // record overwrites it.
        if (slot.Used && slot.RateText == t.RateText) {
          slot.Paired = t.Type;
          break;
        }
      }
    }
  }
}

int TOtPairing::PairedType(int type) const {
  // Types outside 1 to 4, and slots with no pairing, give 0.
  if (type < 1 || type > 4) return 0;
  return FSlots[static_cast<size_t>(type - 1)].Paired;
}

bool BeforeSalaryChange(TDateTime claimDate, TDateTime salaryChange) {
  // A zero salary-change date means no change, so no claim counts as before it.
  return salaryChange != 0 && platform::rtl::CompareDate(claimDate, salaryChange) < 0;
}

int ClaimOtTarget(const TOtPairing& pairing, int type, TDateTime claimDate, TDateTime salaryChange) {
  if (type <= 0) return 0;
  return BeforeSalaryChange(claimDate, salaryChange) ? pairing.PairedType(type) : type;
}

TClaimKind ClassifyClaim(const TClaimShape& claim) {
  // A time claim needs the day-allowance field plus a day allowance, an OT type or a nonzero first
  // OT type; otherwise an allowance code makes it a money claim.
  if (claim.HasDayAllowance &&
      (!claim.DayAllowance.empty() || claim.OtType != 0 || (claim.HasOtType1 && claim.OtType1 != 0)))
    return TClaimKind::Time;
  if (!claim.AllowanceCode.empty()) return TClaimKind::Money;
  return TClaimKind::Other;
}

TClaimWindow StampWindow(const TClaimPeriod& claims, const TClaimPeriod& approvals, const TStampContext& context) {
  TClaimWindow w;
  const bool m = context.Cycle == "M";
  // A termination on or before the end of the claims period limits claim dates to now instead of
  // the period end.
  if (context.Termination != 0 && context.Termination <= claims.End)
    w.ClaimDateLimit = context.Now;
  else
    w.ClaimDateLimit = (m && context.MidPeriod) ? claims.Mid : claims.End;

  w.ApprovedFrom = approvals.Start;
  w.ApprovedTo = approvals.End;
  if (m && context.MidPeriod) w.ApprovedTo = approvals.Mid;
  // In the semi-monthly case, the "M" cycle takes approvals up to mid-period and the "E" cycle
  // from the day after. A termination inside the approval period still moves the end to now.
  if (context.SemiMonthly) {
    if (m) w.ApprovedTo = approvals.Mid;
    if (context.Cycle == "E") w.ApprovedFrom = approvals.Mid + 1;
  }
  if (context.Termination != 0 && context.Termination <= approvals.End) w.ApprovedTo = context.Now;
  return w;
}

TClaimWindow ApprovedClaimsWindow(const TClaimPeriod& claims, const TClaimPeriod& approvals, const std::string& cycle,
                                  TDateTime termination, TDateTime now) {
  TClaimWindow w;
  // Any termination, whatever its date, limits both dates to now and leaves the other fields at
  // their defaults.
  if (termination != 0) {
    w.ApprovedTo = now;
    w.ClaimDateLimit = now;
    return w;
  }
  w.ApprovedTo = cycle == "S" ? approvals.Mid : approvals.End;
  // Cycles other than "S" and "E" get a zero claim-date limit.
  if (cycle == "S")
    w.ClaimDateLimit = claims.Mid;
  else if (cycle == "E")
    w.ClaimDateLimit = claims.End;
  else
    w.ClaimDateLimit = 0;
  return w;
}

}  // namespace payrun::items
