#pragma once

// The rules of the claims transfer that need no database: the quarter-hour
// rounding of claimed overtime hours, the pairing of current-salary
// overtime types with their last-month-salary twins, the kind of a claim
// row, and the date windows that decide which claims a period takes.

#include <array>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace payrun::items {

using platform::rtl::TDateTime;

// The hours with their fraction raised to the next quarter hour, worked in
// ten-thousandths of an hour: a fraction above .75 gives the next whole
// hour, above .5 gives .75, above .25 gives .5, from .01 gives .25, and a
// fraction below .01 is dropped. Negative hours are rounded the same way
// away from zero.
double RoundUpQuarterHour(double hours);

// One overtime type of the year as the pairing reads it.
struct TOtTypeRecord {
  int Type = 0;
  std::string Status;    // OT_STATUS: "C" current salary, "L" last month's
  std::string RateText;  // OT_RATE as text
};

// Current-salary types 1 to 4 and their last-month-salary twins: an "L"
// type takes the first slot, in slot order, whose "C" type has the same
// factor text (a later "L" type of that factor takes it over).
class TOtPairing {
 public:
  TOtPairing() = default;
  // The year's types in OTTYPE order.
  explicit TOtPairing(const std::vector<TOtTypeRecord>& types);
  // The twin of a current-salary type; 0 when it has none.
  int PairedType(int type) const;

 private:
  struct TSlot {
    bool Used = false;
    std::string RateText;
    int Paired = 0;
  };
  std::array<TSlot, 4> FSlots{};
};

// The overtime type a claim's hours go to: its own type when it is dated on
// or after the salary change (or there is no change), else the twin; 0 when
// there is none.
int ClaimOtTarget(const TOtPairing& pairing, int type, TDateTime claimDate, TDateTime salaryChange);

// Whether a claim dated `claimDate` is paid at the rates of before the
// salary change (its day allowance then takes the "_L" code).
bool BeforeSalaryChange(TDateTime claimDate, TDateTime salaryChange);

enum class TClaimKind { Time, Money, Other };

// The fields of a claim row that decide its kind. `HasDayAllowance` and
// `HasOtType1` say whether the claims table has those fields.
struct TClaimShape {
  bool HasDayAllowance = true;
  bool HasOtType1 = true;
  std::string DayAllowance;
  int OtType = 0;
  int OtType1 = 0;
  std::string AllowanceCode;
};

// A time claim carries a day allowance or an overtime type; a money claim
// is any other row with an allowance code; the rest pay nothing.
TClaimKind ClassifyClaim(const TClaimShape& claim);

// Start, mid and end date of a claim period (PGRP_TRX).
struct TClaimPeriod {
  TDateTime Start = 0, Mid = 0, End = 0;
};

// What the stamping step needs to know about the run and the employee.
struct TStampContext {
  std::string Cycle;
  bool MidPeriod = false;    // seventh custom id "MIDPERIOD"
  bool SemiMonthly = false;  // the employee is paid twice a month
  TDateTime Termination = 0;
  TDateTime Now = 0;
};

// The claim dates and approval dates that a period's stamping takes.
struct TClaimWindow {
  TDateTime ClaimDateLimit = 0;
  TDateTime ApprovedFrom = 0;
  TDateTime ApprovedTo = 0;
};

// The window of the stamping step from the "ECLAIM" (claim dates) and "EAPP"
// (approval dates) periods.
TClaimWindow StampWindow(const TClaimPeriod& claims, const TClaimPeriod& approvals, const TStampContext& context);

// The limits of the approval-window transfer: approval dates up to
// ApprovedTo, claim dates up to ClaimDateLimit (the zero date in cycles
// that take no claims).
TClaimWindow ApprovedClaimsWindow(const TClaimPeriod& claims, const TClaimPeriod& approvals, const std::string& cycle,
                                  TDateTime termination, TDateTime now);

}  // namespace payrun::items
