#include "statutory/BaitulmalRules.h"

namespace payrun::statutory {

Currency BaitulmalBand(Currency periodWage) {
  if (periodWage > Currency::FromInt(2000)) return Currency::FromInt(-4);
  if (periodWage > Currency::FromInt(1000)) return Currency::FromInt(-2);
  if (periodWage > Currency::FromInt(300)) return Currency::FromInt(-1);
  return Currency();
}

Currency BaitulmalAmount(const TBaitulmalInput& in) {
  if (!in.HasStandingRecord) return Currency();
  const Currency w = in.CycleWage + in.EarlierWage;
  if (w.IsZero() && in.EarlierAmount.IsZero()) return Currency();
  return RoundCents(BaitulmalBand(w) - in.EarlierAmount);
}

std::string BaitulmalCodeMissingMessage(std::string_view employee) {
  return "Employee# " + std::string(employee) + " - Deduction code " + BaitulmalCode + " is undefined";
}

}  // namespace payrun::statutory
