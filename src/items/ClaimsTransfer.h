#pragma once

// The claims transfer: approved claims of the claims table (MEDICAL) and,
// for one customer, approved instalments (INSTALLMENT) become the
// employee's allowance and deduction lines, overtime hours, day-allowance
// leave lines and rest days of the period and cycle.

#include <memory>
#include <string>

#include "engine/core/FieldHandle.h"
#include "engine/core/TrxEng.h"
#include "items/ClaimsRules.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"

namespace payrun::items {

using platform::rtl::Currency;

// Installs TransferClaims.
void InstallClaimSteps(engine::TTrxEng& engine);

// The transfer of one run. Its queries are compiled on first use and kept
// for the run; every value goes in as a bound parameter. The settings are
// read once, on the first transfer.
class TClaimsTransfer {
 public:
  explicit TClaimsTransfer(engine::TTrxEng& engine);
  ~TClaimsTransfer();
  TClaimsTransfer(const TClaimsTransfer&) = delete;
  TClaimsTransfer& operator=(const TClaimsTransfer&) = delete;

  // The whole transfer for the engine's employee, period and cycle.
  void TransferClaims();
  // Gives approved claims of the employee in the claim windows the period
  // and cycle that pay them (claim mode "ECLAIM").
  void StampClaimPeriod();
  // Overtime hours and day allowances of the employee's time claims.
  void TransferClaimTime();
  // The approval-window transfer.
  void TransferApprovedClaims();
  // The first line of the code: its amount becomes `amount` (rounded to 2
  // decimals), zero included; without one a line is added for a non-zero
  // amount.
  void SetClaimLine(const std::string& code, Currency amount);
  // Adds `amount` (rounded to 2 decimals) to the first line of the code,
  // adding a claim line (NO -88) when there is none. An empty code is
  // passed over.
  void AddClaimLine(const std::string& code, Currency amount);

 private:
  struct TQueries;

  void ReadSettings();
  TClaimPeriod FindClaimPeriod(const char* group, const char* missing);
  void TransferMoneyClaims();
  void TransferInstalments();
  // Whether every part of a time claim has a line to go to; logs the
  // reason when it has not.
  bool TimeClaimPlaceable(platform::db::TDataSet& claim);
  bool DayAllowanceFits(const std::string& dayAllowance, TDateTime claimDate);
  void BuildOtPairing();
  bool OtTypeKnown(int type) const;
  void AddClaimedHours(platform::db::TQuery& query);
  void RemoveClaimLines(bool dayAllowances);
  void AddClaimedDays(const std::string& dayAllowance, TDateTime claimDate, double days);
  void AddRestDays(const char* restDayType, double days);
  void SetTransferred(platform::db::TDataSet& claim);

  engine::TTrxEng& E;
  std::unique_ptr<TQueries> Q;
  bool FSettingsRead = false;
  std::string FSecondId, FSeventhId, FRunUser;
  // The window the stamping step found; the instalments read it.
  bool FHasWindow = false;
  TClaimWindow FWindow;
  bool FMetTimeClaim = false;
  TOtPairing FPairing;
  std::vector<int> FOtTypes;
};

}  // namespace payrun::items
