#pragma once

#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

// The employee's tax category and statuses, from the employee record.
namespace payrun::statutory {

using platform::rtl::Currency;
using platform::rtl::TDateTime;

// The fields of EMPLOYEE the category is made of, and the run's period.
struct TTaxCategoryInput {
  std::string Period;          // "YYYYMM" of the run
  std::string MaritalStatus;   // MARITAL_STATUS
  std::string WifeWorkStatus;  // WIFE_WORK_STATUS
  Currency Children;           // qualifying child units, one decimal
  std::string PcbType;         // PCB_TYPE: "REP", "IRDA" or other
  std::string RepEndPeriod;    // REP_ENDPERIOD, "YYYYMM" or blank
  TDateTime HiredDate = platform::rtl::NoDate;
  std::string IsForeignTax;  // IS_FOREIGN_TAX
  std::string EndFtPeriod;   // END_FT_PERIOD, "YYYYMM" or blank
};

// The special statuses of the formula.
struct TTaxStatus {
  bool Rep = false;      // returning expert
  bool Irda = false;     // knowledge worker in the development region
  bool Foreign = false;  // taxed at the non-resident flat rate
};

// Base code (selects the band rows: "K1", "KA", "KN", "F" or blank) and full
// code (stored in TAX_CATEGORY: the base code with the number of children,
// and from 2012 the R or W of the special statuses).
struct TTaxCategory {
  std::string Base;
  std::string Full;
};

// Last moment an IRDA employee may have been hired (31 December 9999,
// 23:59:59.99): in effect every IRDA employee has the status.
TDateTime IrdaCutOffDate();

TTaxStatus TaxStatusOf(const TTaxCategoryInput& in);
TTaxCategory BuildTaxCategory(const TTaxCategoryInput& in);

// The number of children as the full code writes it, "0.0": 2 gives "2.0",
// 1.5 gives "1.5", 10 gives "10.0".
std::string FormatChildren(Currency children);

// The column of the schedule table (`PCB`) for the employee: "K1", "KA0" to
// "KA10" or "KN0" to "KN10" (whole children, at most 10); blank for an
// unknown marital status.
std::string ScheduleColumn(const std::string& maritalStatus, const std::string& wifeWorkStatus, Currency children);

}  // namespace payrun::statutory
