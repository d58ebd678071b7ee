/*
 * Computes the two levies from plain values; the HRD levy is a percentage of the period's SDF
 * wage, less what earlier cycles charged.
 */
#include "statutory/LevyRules.h"

namespace payrun::statutory {

Currency ForeignWorkerLevy() { return Currency(); }

Currency HrdLevy(const THrdInput& in) {
  if (!in.Liable) return Currency();
  if (in.CycleWage.IsZero() && in.EarlierWage.IsZero()) return Currency();
  Currency w = in.CycleWage + in.EarlierWage;
  if (w < Currency()) w = Currency();
  Currency levy;
  if ((in.Maximum >= w || in.Maximum.IsZero()) && in.Rate > 0) {
    levy = PercentCents(w, in.Rate);
    if (in.Minimum > levy && levy > Currency()) levy = in.Minimum;
  }
  // The earlier levy is taken off after the minimum is applied, so the result can fall below zero.
  return RoundCents(levy - in.EarlierLevy);
}

bool HrdLevyGoesToEndMonth(char cycle, char periodStatus) { return cycle == 'M' && periodStatus != 'M'; }

}  // namespace payrun::statutory
