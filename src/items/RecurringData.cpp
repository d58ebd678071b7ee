#include "items/RecurringData.h"

#include "platform/db/Field.h"

namespace payrun::items {

namespace db = platform::db;
using platform::rtl::Variant;

TRecurringData::TRecurringData(TTrxEng& e)
    : ServiceCode(e.Field(e.Cat().qryEmp, "EMPLOYEE", "SERVICE_CODE")),
      ServicePoint(e.Field(e.Cat().qryEmp, "EMPLOYEE", "SERVICE_POINT")),
      PointAmt(e.Field(e.Cat().qryEmp, "EMPLOYEE", "POINT_AMT")),
      SvsPeriod(e.Field(e.Cat().qryEmp, "EMPLOYEE", "SVS_PERIOD")),
      SvsPercent(e.Field(e.Cat().qryEmp, "EMPLOYEE", "SVS_PERCENT")),
      HiredDate(e.Employee().HIRED_DATE),
      TerminationDate(e.Employee().TERMINATION_DATE),
      Audit(e.Field(e.Cat().tblPayPara1, "PAYPARA1", "AUDIT")),
      NettWage(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "NETT_WAGE")),
      TotalAllowance(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "TOTAL_ALLOWANCE")),
      TotalDeduction(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "TOTAL_DEDUCTION")),
      GrossWage(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "GROSS_WAGE")),
      AnnualCur(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "ANLV_CUR")),
      SickCur(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "SICKLV_CUR")),
      LineCode(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "ALLW_DED_CODE")),
      LineNo(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "NO")),
      LineAmount(e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", "AMOUNT")),
      FConnection(&e.DataModule().AdsConnection1),
      FLines(FConnection),
      FRecords(FConnection),
      FPayGroups(FConnection),
      FEmployeeRecords(FConnection),
      FMaxId(FConnection),
      FLeaveDays(FConnection),
      FLeaveSummary(FConnection),
      FNplFrequency(FConnection),
      FAbsentFrequency(FConnection),
      FYtdDays(FConnection),
      FYtdDaysAll(FConnection),
      FHeaderLeave(FConnection),
      FHeaderLeaveAll(FConnection),
      FCodes(FConnection),
      FProration(FConnection) {
  FLines.SetTableName("P_DTRXAW");
  FLines.SetIndexFieldNames("PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO");
  FRecords.SetTableName("EMP_ALW");
  FRecords.SetIndexFieldNames("EMP_NO;ALLOW_CODE;START_MTH;START_YEAR");
  FPayGroups.SetTableName("PGRP_TRX");
  FPayGroups.SetIndexFieldNames("PAY_GROUP;PERIOD");
  // Every value goes in as a bound parameter.
  Add(FEmployeeRecords,
      {"SELECT * FROM EMP_ALW", "WHERE EMP_NO = :EMP_NO", "ORDER BY ALLOW_CODE, START_MTH, START_YEAR, ID"});
  Add(FMaxId, {"SELECT MAX( ID ) AS MAX_ID FROM EMP_ALW"});
  Add(FLeaveDays, {"SELECT SUM( DAY ) AS DAYS, SUM( HOUR ) AS HOURS FROM LEAV_TRX", "WHERE EMPCODE = :EMPCODE",
                   "  AND LEAVE_CODE = :LEAVE_CODE", "  AND PERIOD = :PERIOD",
                   "  AND ( CYCLE = :CYCLE_A OR CYCLE = :CYCLE_B )", "  AND APPROVED = 'Y'"});
  Add(FLeaveSummary, {"SELECT ", "  LEAVE_CODE, SUM(DAY) AS DAY, ", "  SUM(HOUR) AS HOUR ", "FROM LEAV_TRX ",
                      "WHERE ( EMPCODE = :EMPCODE ) ", "  AND ( PAYPERIOD = :PERIOD ) ",
                      "  AND ( PAYCYCLE = :CYCLE )  ", "GROUP BY LEAVE_CODE ", "ORDER BY LEAVE_CODE "});
  Add(FNplFrequency, {"SELECT SUM( FREQUENCY ) AS DAYS FROM P_DTRXND", "WHERE PERIOD = :PERIOD", "  AND CYCLE = :CYCLE",
                      "  AND EMPCODE = :EMPCODE"});
  Add(FAbsentFrequency, {"SELECT SUM( FREQUENCY ) AS DAYS FROM P_DTRXAS", "WHERE PERIOD = :PERIOD",
                         "  AND CYCLE = :CYCLE", "  AND EMPCODE = :EMPCODE"});
  Add(FYtdDays, {"SELECT COUNT(*) AS ROWS_FOUND, SUM( NPLDAY ) AS NPL, SUM( ABSENTDAY ) AS ABSENT FROM YTDEMPL",
                 "WHERE EMPCODE = :EMPCODE", "  AND PERIOD = :PERIOD", "  AND CYCLE = :CYCLE"});
  Add(FYtdDaysAll, {"SELECT COUNT(*) AS ROWS_FOUND, SUM( NPLDAY ) AS NPL, SUM( ABSENTDAY ) AS ABSENT FROM YTDEMPL",
                    "WHERE EMPCODE = :EMPCODE", "  AND PERIOD = :PERIOD"});
  Add(FHeaderLeave, {"SELECT COUNT(*) AS ROWS_FOUND, SUM( ANLV_CUR ) AS ANNUAL, SUM( SICKLV_CUR ) AS SICK FROM P_HTRX",
                     "WHERE EMPCODE = :EMPCODE", "  AND PERIOD = :PERIOD", "  AND CYCLE = :CYCLE"});
  Add(FHeaderLeaveAll,
      {"SELECT COUNT(*) AS ROWS_FOUND, SUM( ANLV_CUR ) AS ANNUAL, SUM( SICKLV_CUR ) AS SICK FROM P_HTRX",
       "WHERE EMPCODE = :EMPCODE", "  AND PERIOD = :PERIOD"});
  Add(FCodes, {"SELECT ALLOW_CODE, FORMULA_CODE, BACK_ALLOW FROM ALLOWNCE", "WHERE YEAR = :YEAR"});
  Add(FProration, {"SELECT * FROM PPARA_PR"});
}

void TRecurringData::Add(db::TQuery& q, std::initializer_list<const char*> lines) {
  for (const char* line : lines) q.SQL().Add(line);
}

db::TQuery& TRecurringData::Prepared(db::TQuery& q) {
  q.Close();
  if (!q.Prepared()) q.Prepare();
  return q;
}

db::TTable& TRecurringData::Lines() {
  if (!FLines.Active()) FLines.Open();
  return FLines;
}

db::TTable& TRecurringData::Records() {
  if (!FRecords.Active()) FRecords.Open();
  return FRecords;
}

std::int64_t TRecurringData::MaxRecordId() {
  db::TQuery& q = Prepared(FMaxId);
  q.Open();
  const std::int64_t id = q.Eof() || q.FieldByName("MAX_ID").IsNull() ? 0 : q.FieldByName("MAX_ID").AsInteger();
  q.Close();
  return id;
}

std::vector<TRecurringRecord> TRecurringData::EmployeeRecords(TTrxEng& e) {
  db::TQuery& q = Prepared(FEmployeeRecords);
  q.ParamByName("EMP_NO").SetAsString(e.FEmpNo);
  q.Open();
  std::vector<TRecurringRecord> records;
  db::TField& id = q.FieldByName("ID");
  db::TField& code = q.FieldByName("ALLOW_CODE");
  db::TField& amt = q.FieldByName("AMT");
  db::TField& startMonth = q.FieldByName("START_MTH");
  db::TField& startYear = q.FieldByName("START_YEAR");
  db::TField& endMonth = q.FieldByName("END_MTH");
  db::TField& endYear = q.FieldByName("END_YEAR");
  db::TField& effDate = q.FieldByName("EFFDATE");
  db::TField& endDate = q.FieldByName("ENDDATE");
  db::TField& startDate = q.FieldByName("STARTDATE");
  db::TField& payFlag = q.FieldByName("IS_PAY_MONTHLY");
  db::TField& isPcb = q.FieldByName("IS_PCB");
  for (; !q.Eof(); q.Next()) {
    TRecurringRecord r;
    r.HasId = !id.IsNull() && id.AsInteger() != 0;
    r.Id = r.HasId ? id.AsInteger() : 0;
    r.Code = code.AsString();
    // A record without an amount pays nothing.
    r.Amt = amt.IsNull() ? Currency() : amt.AsCurrency();
    r.Term.StartMonth = static_cast<int>(startMonth.AsInteger());
    r.Term.StartYear = static_cast<int>(startYear.AsInteger());
    r.Term.EndMonth = static_cast<int>(endMonth.AsInteger());
    r.Term.EndYear = static_cast<int>(endYear.AsInteger());
    r.Term.EffDate = effDate.IsNull() ? platform::rtl::NoDate : effDate.AsDateTime();
    r.Term.EndDate = endDate.IsNull() ? platform::rtl::NoDate : endDate.AsDateTime();
    r.StartDate = startDate.IsNull() ? 0 : startDate.AsDateTime();
    r.PayFlag = payFlag.AsString();
    r.IsPcb = isPcb.AsString();
    records.push_back(std::move(r));
  }
  q.Close();
  return records;
}

void TRecurringData::LoadCodes(TTrxEng& e) {
  if (FCodesYear == e.FYear) return;
  FCodeInfo.clear();
  db::TQuery& q = Prepared(FCodes);
  q.ParamByName("YEAR").SetAsString(std::to_string(e.FYear));
  q.Open();
  for (; !q.Eof(); q.Next())
    FCodeInfo.try_emplace(q.FieldByName("ALLOW_CODE").AsString(),
                          TCodeInfo{q.FieldByName("FORMULA_CODE").AsString(), q.FieldByName("BACK_ALLOW").AsString()});
  q.Close();
  FCodesYear = e.FYear;
}

const TRecurringData::TCodeInfo* TRecurringData::Code(TTrxEng& e, const std::string& code) {
  LoadCodes(e);
  auto it = FCodeInfo.find(code);
  return it == FCodeInfo.end() ? nullptr : &it->second;
}

const TProrationRow* TRecurringData::ProrationRow(TTrxEng&, const std::string& code) {
  if (!FProrationLoaded) {
    db::TQuery& q = Prepared(FProration);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      TProrationRow row;
      row.Nsp = q.FieldByName("IS_NSP").AsString() == "T";
      row.Npl = q.FieldByName("IS_NPL").AsString() == "T";
      row.Absent = q.FieldByName("IS_ABSENT").AsString() == "T";
      row.Annual = q.FieldByName("IS_ANL").AsString() == "T";
      row.Sick = q.FieldByName("IS_SIC").AsString() == "T";
      for (int n = 0; n < 5; ++n) {
        db::TField* f = q.FindField("OTH" + std::to_string(n + 1));
        row.Other[static_cast<size_t>(n)] = f ? f->AsString() : std::string();
      }
      FProrationRows.try_emplace(q.FieldByName("PRORATE_CODE").AsString(), row);
    }
    q.Close();
    FProrationLoaded = true;
  }
  auto it = FProrationRows.find(code);
  return it == FProrationRows.end() ? nullptr : &it->second;
}

double TRecurringData::LeaveDays(TTrxEng& e, const std::string& period, const std::string& code, const std::string& a,
                                 const std::string& b) {
  if (code.empty()) return 0;
  db::TQuery& q = Prepared(FLeaveDays);
  q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
  q.ParamByName("LEAVE_CODE").SetAsString(code);
  q.ParamByName("PERIOD").SetAsString(period);
  q.ParamByName("CYCLE_A").SetAsString(a);
  q.ParamByName("CYCLE_B").SetAsString(b);
  q.Open();
  // Hours are added to the days as they stand.
  const double days = q.Eof() ? 0 : q.FieldByName("DAYS").AsFloat() + q.FieldByName("HOURS").AsFloat();
  q.Close();
  return days;
}

std::vector<std::pair<std::string, std::pair<double, double>>> TRecurringData::LeaveSummary(TTrxEng& e) {
  db::TQuery& q = Prepared(FLeaveSummary);
  q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
  q.ParamByName("PERIOD").SetAsString(e.FPeriod);
  q.ParamByName("CYCLE").SetAsString(e.FCycle);
  q.Open();
  std::vector<std::pair<std::string, std::pair<double, double>>> rows;
  for (; !q.Eof(); q.Next())
    rows.push_back(
        {q.FieldByName("LEAVE_CODE").AsString(), {q.FieldByName("DAY").AsFloat(), q.FieldByName("HOUR").AsFloat()}});
  q.Close();
  return rows;
}

namespace {

double CycleSum(db::TQuery& q, TTrxEng& e) {
  q.ParamByName("PERIOD").SetAsString(e.FPeriod);
  q.ParamByName("CYCLE").SetAsString(e.FCycle);
  q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
  q.Open();
  const double sum = q.Eof() ? 0 : q.FieldByName("DAYS").AsFloat();
  q.Close();
  return sum;
}

}  // namespace

double TRecurringData::NplFrequency(TTrxEng& e) { return CycleSum(Prepared(FNplFrequency), e); }
double TRecurringData::AbsentFrequency(TTrxEng& e) { return CycleSum(Prepared(FAbsentFrequency), e); }

bool TRecurringData::YtdDays(TTrxEng& e, const std::string& period, const std::string& cycle, double& npl,
                             double& absent) {
  db::TQuery& q = Prepared(cycle.empty() ? FYtdDaysAll : FYtdDays);
  q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
  q.ParamByName("PERIOD").SetAsString(period);
  if (!cycle.empty()) q.ParamByName("CYCLE").SetAsString(cycle);
  q.Open();
  const bool found = !q.Eof() && q.FieldByName("ROWS_FOUND").AsInteger() > 0;
  npl = found ? q.FieldByName("NPL").AsFloat() : 0;
  absent = found ? q.FieldByName("ABSENT").AsFloat() : 0;
  q.Close();
  return found;
}

bool TRecurringData::HeaderLeave(TTrxEng& e, const std::string& period, const std::string& cycle, double& annual,
                                 double& sick) {
  db::TQuery& q = Prepared(cycle.empty() ? FHeaderLeaveAll : FHeaderLeave);
  q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
  q.ParamByName("PERIOD").SetAsString(period);
  if (!cycle.empty()) q.ParamByName("CYCLE").SetAsString(cycle);
  q.Open();
  const bool found = !q.Eof() && q.FieldByName("ROWS_FOUND").AsInteger() > 0;
  annual = found ? q.FieldByName("ANNUAL").AsFloat() : 0;
  sick = found ? q.FieldByName("SICK").AsFloat() : 0;
  q.Close();
  return found;
}

bool TRecurringData::PayGroupPeriod(const std::string& group, const std::string& period, TDateTime& start,
                                    TDateTime& end) {
  if (!FPayGroups.Active()) FPayGroups.Open();
  if (!FPayGroups.FindKey({Variant(group), Variant(period)})) return false;
  start = FPayGroups.FieldByName("START_DATE").AsDateTime();
  end = FPayGroups.FieldByName("END_DATE").AsDateTime();
  return true;
}

}  // namespace payrun::items
