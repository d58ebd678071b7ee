#pragma once

#include "platform/rtl/Currency.h"

// Constants of the tax year that do not live in the company's tables.
namespace payrun::statutory {

using platform::rtl::Currency;

// The engine's tax-year constants (FTaxTableLimit, FTaxRateAbove,
// FReliefCapMonth, FReliefCapYear). All zero before 2001.
struct TTaxYearConstants {
  Currency TaxTableLimit;
  Currency TaxRateAbove;  // percent
  Currency ReliefCapMonth;
  Currency ReliefCapYear;
};
TTaxYearConstants TaxYearConstants(int year);

// The yearly cap on EPF and insurance relief used by the formula (MAX):
// RM5,000 before 2006, RM6,000 from 2006 to 2018, RM4,000 from 2019.
Currency MaxEpfRelief(int year);
// The monthly cap of the schedule method: RM416 before 2006, RM500 after.
Currency MonthlyEpfReliefCap(int year);

// Flat rate, in percent, of an employee taxed as a non-resident: 2009 27,
// 2010 to 2014 26, 2015 25, 2020 and later 30, any other year 28.
Currency NonResidentRate(int year);

}  // namespace payrun::statutory
