/*
 * Maps a tax year to the engine's fixed constants by year ranges. The table limit and the rate
 * above it come from three branches: 2001, 2002 to 2003, and 2004 on. Both relief caps are taken
 * from MaxEpfRelief and MonthlyEpfReliefCap, so the struct and those standalone lookups always
 * agree.
 */
#include "statutory/TaxYearConstants.h"

namespace payrun::statutory {

TTaxYearConstants TaxYearConstants(int year) {
  TTaxYearConstants c;
  if (year < 2001) return c;
  if (year == 2001) {
    c.TaxTableLimit = Currency::FromInt(16000);
    c.TaxRateAbove = Currency::FromInt(29);
  } else if (year <= 2003) {
    c.TaxTableLimit = Currency::FromInt(22600);
    c.TaxRateAbove = Currency::FromInt(28);
  } else {
    c.TaxTableLimit = Currency::FromInt(21000);
    // From 2004 the rate steps down: 28 up to 2008, 27 in 2009, 26 from 2010.
    c.TaxRateAbove = Currency::FromInt(year <= 2008 ? 28 : year == 2009 ? 27 : 26);
  }
  c.ReliefCapMonth = MonthlyEpfReliefCap(year);
  c.ReliefCapYear = MaxEpfRelief(year);
  return c;
}

Currency MaxEpfRelief(int year) {
  if (year < 2006) return Currency::FromInt(5000);
  if (year <= 2018) return Currency::FromInt(6000);
  return Currency::FromInt(4000);
}

Currency MonthlyEpfReliefCap(int year) { return Currency::FromInt(year < 2006 ? 416 : 500); }

Currency NonResidentRate(int year) {
  if (year == 2009) return Currency::FromInt(27);
  if (year >= 2010 && year <= 2014) return Currency::FromInt(26);
  if (year == 2015) return Currency::FromInt(25);
  if (year >= 2020) return Currency::FromInt(30);
  return Currency::FromInt(28);
}

}  // namespace payrun::statutory
