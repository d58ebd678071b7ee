#pragma once

// The payroll register of a period and cycle (one line per employee from the
// pay headers, and totals) and the error log of the last run.

#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace payrun::app {

// The register's money columns, in order, with the pay header fields they
// add up (overtime is overtime, rest-day and shift pay).
struct TRegisterColumn {
  const char* Caption;
  std::vector<const char*> Fields;
};
const std::vector<TRegisterColumn>& RegisterColumns();

struct TRegisterLine {
  std::string Code;
  std::string Name;
  std::vector<platform::rtl::Currency> Amounts;  // one per RegisterColumns()
};

struct TRegister {
  std::string Period;
  std::string Cycle;
  std::vector<TRegisterLine> Lines;  // by employee code
  std::vector<platform::rtl::Currency> Totals;
};

// The register of a period ("YYYYMM") and cycle (one character). A period or
// cycle that is malformed, or that has no pay records, raises
// ETableDataError saying which periods or cycles there are.
TRegister ReadRegister(platform::db::TConnection& connection, const std::string& period, const std::string& cycle);

// "text": aligned columns with a totals line; "csv": a header line and one
// line per employee, then a TOTAL line; "json": one object.
std::string FormatRegister(const TRegister& r, const std::string& format);

struct TErrorLogLine {
  std::string User;
  std::string Message;
};
// The error log (of one user, or of all when user is empty), in the order
// the run wrote it.
std::vector<TErrorLogLine> ReadErrorLog(platform::db::TConnection& connection, const std::string& user);
std::string FormatErrorLog(const std::vector<TErrorLogLine>& lines, const std::string& user);

}  // namespace payrun::app
