#include "catalogue/EmployeeQuery.h"

#include <initializer_list>

#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::catalogue {

namespace db = platform::db;
namespace rtl = platform::rtl;
using rtl::Variant;

namespace {

// "  EMPLOYEE."EMP_NAME"," for each column.
void AddColumns(db::TSqlLines& sql, const char* table, std::initializer_list<const char*> columns) {
  for (const char* column : columns) sql.Add(std::string("  ") + table + ".\"" + column + "\",");
}

// The select list of the employee rows.
void AddEmployeeColumns(db::TSqlLines& sql, const std::string& customId) {
  AddColumns(sql, "EMPLOYEE",
             {"EMP_NAME",
              "EMP_NO",
              "LEAVE_SCHEME",
              "BENEFIT_SCHEME",
              "IS_SEMI_MTH",
              "IS_CHG_FUND",
              "CHANGE_DATE",
              "HIDE_WAGE",
              "PAY_TYPE",
              "PR_APPROVE_DATE",
              "PAY_GROUP",
              "FUND_LEVY",
              "TERMINATION_STATUS",
              "FWL_TO_PR_DATE",
              "DAY_WORK_PERWEEK",
              "HRS_WORK_PERYEAR",
              "FUND_INITIAL",
              "DOB",
              "RACE_CODE",
              "RFUND_CODE1",
              "RFUND_CODE2",
              "DAYRATE_FMLR_CODE",
              "NPLRATE_FMLR_CODE",
              "REASON_TERMINATE_CODE",
              "IS_CP22A_OLD",
              "MID_MTH_PERCENT",
              "MID_MTH_AMT",
              "CONFIRM_ON_DATE",
              "BONUS_FACTOR",
              "SOCSO_CLASS",
              "CLASSIFICATION_CODE",
              "SERVICE_POINT",
              "POINT_AMT",
              "FUND_CLASS",
              "EMP_PASS_ISSUE_DATE",
              "EMP_PASS_EXPIRY",
              "SVS_PERIOD",
              "EE_VOLNTRY_FUND",
              "ER_VOLNTRY_FUND",
              "TOTAL_SERVAMT",
              "CATEGORY",
              "SERVICE_CODE",
              "SVS_PERCENT",
              "SVS_PERIOD"});
  AddColumns(sql, "EMPSERV", {"EMP_STATUS"});
  AddColumns(sql, "EMPLOYEE", {"DEPARTMENT_CODE"});
  AddColumns(sql, "EMPSERV", {"OLD_SALARY", "INCREMENT_SALARY", "NEW_SALARY"});
  AddColumns(sql, "EMPLOYEE", {"JOB_GRADE_CODE",   "WIFE_WORK_STATUS",
                               "DEPENDENT_CHILD",  "SEX",
                               "MARITAL_STATUS",   "NK_NO",
                               "RENEWAL",          "EMP_PASS_CANCEL",
                               "E_PASS",           "COMPANY_CODE",
                               "NATIONAL_CODE",    "LOCATION_CODE",
                               "DIVISION_CODE",    "WP_TYPE",
                               "SECTION_CODE",     "IS_SVS_DISPY_YR",
                               "CONFIRM_DUE_DATE", "OCCUPATION_CODE",
                               "IS_BNK_OLD",       "BANK_ID",
                               "VOLNTRY_DESC",     "FCURR_CODE",
                               "CATEGORY_CODE",    "LOCAL_CURR_CODE",
                               "STOP_ENDDATE",     "STOP_STDATE",
                               "STOP_IND",         "OLD_LVSCHEME",
                               "EMPLOYEE_STATUS"});
  AddColumns(sql, "EMPSERV", {"GRADE"});
  if (customId == OffshoreCustomId) {
    sql.Add("  EMPSERV.PAYMENT_DATE AS HIRED_DATE,");
    sql.Add("  EMPSERV.END_DATE AS TERMINATION_DATE,");
    sql.Add("  EMPSERV.END_DATE AS LAST_PAYMENT_DATE,");
  } else {
    AddColumns(sql, "EMPLOYEE", {"HIRED_DATE", "TERMINATION_DATE", "LAST_PAYMENT_DATE"});
  }
  AddColumns(sql, "EMPLOYEE",
             {"IS_HRD",
              "IS_MID_DEDUCT_EPF",
              "IS_MID_DEDUCT_SOCSO",
              "IS_FOREIGN_TAX",
              "PASSPORT_EXPIRE_DATE",
              "TOT_WAGES",
              "REMARK1",
              "BASE_WAGE",
              "INCREMENT",
              "EffectiveDateSSFW",
              "END_FT_PERIOD",
              "PCB_TYPE",
              "EPFCHECK",
              "VOLNTRY_FIXED",
              "EIS_CLASS",
              "IS_EIS_OLD",
              "IS_MID_DEDUCT_EIS",
              "REPORT_SUPERVISOR",
              "SOCSO_AC_NO",
              "DISABLEDSPOUSE",
              "DISABLEDINDIVIDUAL",
              "REP_ENDPERIOD"});
  sql.Add("  FWL1TOFWL2,");
  sql.Add("  FWLCHGDATE,");
  sql.Add("  EMPLOYEE.FWL1TOFWL2,");
  sql.Add("  EMPLOYEE.FWLCHGDATE,");
  sql.Add("  EMPLOYEE.HIRED_DATE,");
  sql.Add("  EMPLOYEE.TERMINATION_DATE,");
  sql.Add("  EMPLOYEE.LAST_PAYMENT_DATE,");
  sql.Add("  EMPLOYEE.COST_CENTRE_CODE,");
  AddColumns(sql, "EMPLOYMT", {"FESTIVAL_ADVANCE"});
  sql.Add("  EMPSERV.\"LEN_OF_SVS_MTH\" AS LEN_OF_SVS_MTH_1,");
  sql.Add("  EMPSERV.\"LEN_OF_SVS_YRS\" AS LEN_OF_SVS_YRS_1");
}

}  // namespace

void BuildEmployeeQuery(db::TQuery& query, const std::string& customId, const std::string& userId,
                        TEmployeeSelect select) {
  // Free tables of the embedded store carry no table password to register.
  query.Close();
  db::TSqlLines& sql = query.SQL();
  sql.Clear();
  sql.Add("SELECT ");
  if (select == TEmployeeSelect::Keys)
    sql.Add("  EMPLOYEE.EMP_NO");
  else
    AddEmployeeColumns(sql, customId);
  sql.Add("FROM EMPLOYEE ");
  sql.Add("  INNER JOIN EMPLOYMT ON ( EMPLOYMT.EMP_NO = EMPLOYEE.EMP_NO ) ");
  // The user goes in as a parameter, never into the text.
  if (select == TEmployeeSelect::Slice)
    sql.Add(
        "  INNER JOIN EMPSERV ON ( EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID "
        "AND EMPLOYEE.EMP_NO >= :FIRST_EMP_NO AND EMPLOYEE.EMP_NO <= :LAST_EMP_NO ) ");
  else
    sql.Add("  INNER JOIN EMPSERV ON ( EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID ) ");
  sql.Add("WHERE EMPLOYEE.EMP_NO <> '' ");
  query.ParamByName("USERID").SetAsString(userId);
}

std::string FilterProblem(std::string_view fragment) {
  int depth = 0;
  size_t i = 0;
  auto closeQuote = [&](char close) {
    for (++i; i < fragment.size(); ++i) {
      if (fragment[i] != close) continue;
      // A doubled quote stands for itself; brackets have no such form.
      if (close != ']' && i + 1 < fragment.size() && fragment[i + 1] == close) {
        ++i;
        continue;
      }
      ++i;
      return true;
    }
    return false;
  };
  while (i < fragment.size()) {
    char c = fragment[i];
    if (c == '-' && i + 1 < fragment.size() && fragment[i + 1] == '-') {
      size_t end = fragment.find('\n', i);
      i = end == std::string_view::npos ? fragment.size() : end + 1;
    } else if (c == '/' && i + 1 < fragment.size() && fragment[i + 1] == '*') {
      size_t end = fragment.find("*/", i + 2);
      if (end == std::string_view::npos) return "a comment (/*) that is not closed";
      i = end + 2;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      char close = c == '[' ? ']' : c;
      if (!closeQuote(close)) return std::string("a ") + c + " that is not closed";
    } else {
      if (c == '(') ++depth;
      if (c == ')' && --depth < 0) return "a ) without its (";
      if (c == ';') return "a ; (a second statement)";
      ++i;
    }
  }
  if (depth > 0) return "a ( without its )";
  return "";
}

namespace {

void CheckFilter(const std::string& fragment, const char* name) {
  if (std::string problem = FilterProblem(fragment); !problem.empty())
    throw rtl::EDatabaseError(std::string(name) + " " + fragment + " has " + problem +
                              "; it would change the employee query after it");
}

}  // namespace

void AddEmployeeFilters(db::TQuery& query, const std::string& empFilter1, const std::string& empFilter2) {
  // The fragments are the host's own SQL (its selection of departments,
  // pay groups ...), run as they come. Each one stands on its own line and
  // must be complete in itself, so that a comment at its end stops at the
  // line end and nothing in it reaches the text that follows.
  CheckFilter(empFilter1, "Employee filter 1");
  CheckFilter(empFilter2, "Employee filter 2");
  query.SQL().Add(empFilter1);
  query.SQL().Add(empFilter2);
  query.SQL().Add("ORDER BY EMPLOYEE.EMP_NO ");
}

// ---- the record filter ---------------------------------------------------------

void TEmployeeFilter::SetRun(const std::string& yearText, const std::string& filterKind, int periodNumber) {
  FJanuary = yearText + "01";
  FDecember = yearText + "12";
  FPeriodText = std::to_string(periodNumber);
  FTermRun = filterKind == "TERM";
  FPeriods.clear();
}

const TEmployeeFilter::TPeriodDates& TEmployeeFilter::PeriodOf(const std::string& payGroup, const std::string& period) {
  auto key = std::make_pair(payGroup, period);
  auto found = FPeriods.find(key);
  if (found != FPeriods.end()) return found->second;
  TPeriodDates dates;
  if (FPayGroupPeriods.FindKey({Variant(payGroup), Variant(period)})) {
    dates.Found = true;
    dates.Start = FPayGroupPeriods.FieldByName("START_DATE").AsDateTime();
    dates.End = FPayGroupPeriods.FieldByName("END_DATE").AsDateTime();
  }
  return FPeriods.emplace(std::move(key), dates).first->second;
}

bool TEmployeeFilter::Accept(db::TDataSet& employee) {
  if (!FPayGroupPeriods.Active()) return true;
  const std::string payGroup = employee.FieldByName("PAY_GROUP").AsString();
  bool accept = true;
  bool termDecided = false;
  if (FTermRun) {
    const TPeriodDates& run = PeriodOf(payGroup, FPeriodText);
    if (run.Found) {
      const rtl::TDateTime terminated = employee.FieldByName("TERMINATION_DATE").AsDateTime();
      accept =
          terminated != 0 && rtl::CompareDate(terminated, run.Start) >= 0 && rtl::CompareDate(terminated, run.End) <= 0;
      termDecided = true;
    }
  }
  if (!termDecided) {
    const TPeriodDates& january = PeriodOf(payGroup, FJanuary);
    if (january.Found) {
      const rtl::TDateTime lastPayment = employee.FieldByName("LAST_PAYMENT_DATE").AsDateTime();
      if (lastPayment != 0 && rtl::CompareDate(january.Start, lastPayment) > 0) accept = false;
    }
    const TPeriodDates& december = PeriodOf(payGroup, FDecember);
    if (december.Found && rtl::CompareDate(december.End, employee.FieldByName("HIRED_DATE").AsDateTime()) < 0)
      accept = false;
  }
  if (employee.FieldByName("STOP_IND").AsString() == "E") accept = false;
  return accept;
}

}  // namespace payrun::catalogue
