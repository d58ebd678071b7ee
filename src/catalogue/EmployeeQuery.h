#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

namespace payrun::catalogue {

// The custom id that takes the hire, termination and last payment dates
// from the user's EMPSERV row instead of the employee record.
constexpr const char* OffshoreCustomId = "OFFSHORE";

// What the employee query selects: every row with all its columns; the
// employee numbers only; or the rows whose employee number lies between the
// parameters :FIRST_EMP_NO and :LAST_EMP_NO (both included), so that a run
// over a large company holds one slice of its employees at a time.
enum class TEmployeeSelect { Rows, Keys, Slice };

// Writes the employee query up to its condition on the employee number:
// SELECT, the employee columns, the date columns (from EMPSERV when
// customId is "OFFSHORE"), FROM EMPLOYEE joined with EMPLOYMT and with the
// user's EMPSERV rows, and WHERE EMPLOYEE.EMP_NO <> ''. The user is the
// query parameter :USERID, set here. Closes the query and clears its text
// first. The bounds of a slice are a condition of the EMPSERV join, so
// that they hold whatever the host's filter fragments after WHERE say.
void BuildEmployeeQuery(platform::db::TQuery& query, const std::string& customId, const std::string& userId,
                        TEmployeeSelect select = TEmployeeSelect::Rows);

// Adds the host's two filter fragments, each as one line as given (an empty
// fragment is an empty line), and the order by employee number. A fragment
// that would change the text after it (an open comment, quote or
// parenthesis, a ")" it did not open, a ";") raises EDatabaseError naming
// the filter and what is wrong; nothing is added then.
void AddEmployeeFilters(platform::db::TQuery& query, const std::string& empFilter1, const std::string& empFilter2);

// Why a host fragment is not complete in itself, or empty when it is:
// "a comment (/*) that is not closed", "a ' that is not closed", ...
std::string FilterProblem(std::string_view fragment);

// The record filter of the employee query: the pay group's year window,
// terminated-employee runs ("TERM") and stopped employees. The pay group
// periods come from PGRP_TRX on the index "PAY_GROUP;PERIOD"; while that
// table is closed every row is accepted. Pay group periods are read once
// per run (Reset forgets them).
class TEmployeeFilter {
 public:
  explicit TEmployeeFilter(platform::db::TDataSet& payGroupPeriods) : FPayGroupPeriods(payGroupPeriods) {}

  // The run: its year text, the kind of employee filter (argument 8 of the
  // run parameters) and the period number (argument 18).
  void SetRun(const std::string& yearText, const std::string& filterKind, int periodNumber);
  // Forgets the pay group periods read so far.
  void Reset() { FPeriods.clear(); }

  // Whether the employee row under the cursor of `employee` is selected.
  bool Accept(platform::db::TDataSet& employee);

 private:
  struct TPeriodDates {
    bool Found = false;
    platform::rtl::TDateTime Start = 0;
    platform::rtl::TDateTime End = 0;
  };
  const TPeriodDates& PeriodOf(const std::string& payGroup, const std::string& period);

  platform::db::TDataSet& FPayGroupPeriods;
  std::string FJanuary, FDecember, FPeriodText;
  bool FTermRun = false;
  // (pay group, period) -> the period's dates.
  std::map<std::pair<std::string, std::string>, TPeriodDates> FPeriods;
};

}  // namespace payrun::catalogue
