/*
 * These are value rules only. PercentageZakat gives a negative deduction, ZakatOffset adds the
 * sizes of its parts, and TaxAfterZakat subtracts that offset with a floor of zero.
 */
#include "statutory/ZakatRules.h"

namespace payrun::statutory {

namespace {

Currency Size(Currency x) { return x < Currency() ? -x : x; }

}  // namespace

Currency PercentageZakat(Currency cycleTax, RateBp percent) {
  if (cycleTax <= Currency()) return Currency();
  return -PercentCents(cycleTax, percent);
}

Currency ZakatOffset(Currency percentageZakat, Currency otherCyclesZakat, Currency tp1Zakat) {
  return Size(percentageZakat) + Size(otherCyclesZakat) + Size(tp1Zakat);
}

Currency TaxAfterZakat(Currency grossTax, Currency offset) {
  Currency net = grossTax - offset;
  return net < Currency() ? Currency() : net;
}

}  // namespace payrun::statutory
