#include "catalogue/PayMod.h"

#include <initializer_list>

#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "catalogue/FormMsg.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::catalogue {

namespace db = platform::db;
namespace rtl = platform::rtl;

namespace {

constexpr const char* HeaderKey = "PERIOD;CYCLE;EMPCODE";

void SetTable(db::TTable& table, const char* name, const char* index = "") {
  table.SetTableName(name);
  if (*index) table.SetIndexFieldNames(index);
}

void SetText(db::TQuery& query, std::initializer_list<const char*> lines, const char* index = "") {
  query.Close();
  query.SQL().Clear();
  for (const char* line : lines) query.SQL().Add(line);
  if (*index) query.SetIndexFieldNames(index);
}

}  // namespace

TPayMod::TPayMod(host::TDataModule1& dataModule) : FDataModule(dataModule), FEmployeeFilter(tblPayGrpPara) {
  // DataModuleCreate
  CreateDataSets();
  BuildQueries();
  FStaffPurchase = FDataModule.CustomSetting("PAYROLL", "STAFF_PURCHASE") == "T";
  FMyHrNonRecur = FDataModule.CustomSetting("PAYROLL", "MY_HR_NONRECUR") == "T";
  FFenwayNonRecur = FDataModule.CustomSetting("PAYROLL", "FENWAY_NONRECUR") == "T";
  FQuiroNonRecur = FDataModule.CustomSetting("PAYROLL", "QUIRO_NONRECUR") == "T";
  FNonRecur = FMyHrNonRecur || FFenwayNonRecur || FQuiroNonRecur;

  // What the open step opens, in its order: ceilings, employee allowances
  // and year-to-date, pay lines, tax and statutory tables, parameters
  // (PAYPARA1 before those that follow it), the other employee and input
  // tables, the error log and the tax lookups, the header copies, the
  // customer queries, and last the pay header.
  FOpened = {&tblOTCeling,   &tblRDCeling,

             &tblEmpAllw,    &tblEmpAllw1,   &tblEmpYTD,   &tblEmpYTD1,   &tblEmpYTDLM,

             &tblDtrxAW,     &tblDtrxND,     &tblDtrxNH,   &tblDtrxAS,    &tblDtrxOT,      &tblDtrxSHF,
             &tblDtrxRD,     &tblDtrxLV,     &tblDtrxAW_T, &TableALW,     &tblDtrxSHF_T,   &TableSHF,
             &tblDtrxOTLM,   &tblDtrxRDLM,   &tblDtrxNDLM, &tblDtrxNHLM,  &tblDtrxASLM,

             &tblTaxCal,     &tblTaxCal_F,   &tblEPFPara,  &tblEPFCode,   &tblSocsoTbl,    &tblEISTbl,
             &tblPCBTbl,     &tblPCB_F,      &TableNPVP,

             &tblPayPara1,   &tblPayPara,    &tblOTPara,   &tblShfPara,   &tblRDPara,      &tblDHrPara,
             &tblAllwPRPara, &tblPayGrpPara, &TblPGRP_HDR, &tblLVPara,    &tblYrCode,      &tblLvCode,
             &qryAllwCode,   &tblCycle,      &tblAdvFml,

             &tblEmp2,       &tblEmpMisc,    &tblEmpBank,  &tblEmpPros,   &AdsTableCareer, &tblEmpCld,
             &tblMemo,       &tblEmpEnt,     &tblEmpLieu,  &tblTclDtl,    &tblLvTrxDtl,    &qryLvtx,
             &tblMedClaim,   &TableMedical,  &tblIprTrxAW, &TableAuditHD, &TableAuditDet,

             &AdsQueryLog,   &qryTP3Lookup,  &qryEmpTP1,   &qryPCBRef,    &tblEmpHtrx1,    &tblEmpHtrxT};
  if (FStaffPurchase) FOpened.push_back(&qPcsTrans);
  if (FNonRecur) FOpened.push_back(&qNonRecur);
  FOpened.push_back(&tblEmpHtrx);
}

TPayMod::~TPayMod() {
  try {
    OpenCatalogue(false);
  } catch (...) {
    // Closing does not fail on the datasets; a window that cannot show its
    // progress must not stop the tear-down.
  }
  CloseAll();
}

void TPayMod::CreateDataSets() {
  FAll = {&qryEmp,
          &tblEmpHtrx,
          &tblEmpHtrx1,
          &tblEmpHtrxT,
          &tblDtrxAW,
          &tblDtrxND,
          &tblDtrxNH,
          &tblDtrxAS,
          &tblDtrxOT,
          &tblDtrxSHF,
          &tblDtrxRD,
          &tblBankTrx,
          &tblDtrxLV,
          &tblDtrxAW_T,
          &TableALW,
          &tblDtrxSHF_T,
          &TableSHF,
          &tblDtrxOTLM,
          &tblDtrxRDLM,
          &tblDtrxNDLM,
          &tblDtrxNHLM,
          &tblDtrxASLM,
          &AdsTableBankTrx,
          &tblEmp2,
          &tblEmpMisc,
          &tblEmpBank,
          &AdsTableBank,
          &tblEmpPros,
          &AdsTableCareer,
          &tblEmpCld,
          &tblEmpAllw,
          &tblEmpAllw1,
          &tblMemo,
          &tblEmpEnt,
          &tblEmpLieu,
          &tblEmpYTD,
          &tblEmpYTD1,
          &tblEmpYTDLM,
          &tblTaxCal,
          &tblTaxCal_F,
          &qryFind,
          &qryEmpTP3,
          &qryTP3Lookup,
          &qryEmpTP1,
          &qryPCBRef,
          &qryTaxcalF,
          &qryPhtrx,
          &qryTaxRecord,
          &qryTaxExemT,
          &qryTaxRefundNonGroup,
          &qryTaxRefundGroup,
          &qryTaxRefundCode,
          &qryEpfBonusA,
          &qryEpfBonusC,
          &qryEpfBonusT,
          &tblPayPara1,
          &tblPayPara,
          &tblOTPara,
          &tblShfPara,
          &tblRDPara,
          &tblDHrPara,
          &tblAllwPRPara,
          &tblOTCeling,
          &tblRDCeling,
          &tblPayGrpPara,
          &TblPGRP_HDR,
          &tblLVPara,
          &tblYrCode,
          &tblLvCode,
          &qryAllwCode,
          &tblCycle,
          &tblBonusPara,
          &tblBonusTrx,
          &tblAdvFml,
          &TableNPVP,
          &tblEPFPara,
          &tblEPFCode,
          &tblSocsoTbl,
          &tblEISTbl,
          &tblPCBTbl,
          &tblPCB_F,
          &tblTclDtl,
          &tblLvTrxDtl,
          &AdsQueryLeave,
          &qryLvtx,
          &tblMedClaim,
          &TableMedical,
          &qryClaim,
          &qryLoan,
          &qryTShift,
          &tblIprTrxAW,
          &AdsQueryExRate,
          &qPcsTrans,
          &qNonRecur,
          &qCustomOT,
          &TableAuditHD,
          &TableAuditDet,
          &AdsQueryLog};
  for (db::TDataSet* dataSet : FAll) dataSet->SetConnection(&FDataModule.AdsConnection1);

  // Pay headers and their lines.
  SetTable(tblEmpHtrx, "P_HTRX", HeaderKey);
  SetTable(tblEmpHtrx1, "P_HTRX", "EMPCODE;PERIOD;CYCLE;PAYDAY");
  SetTable(tblEmpHtrxT, "P_HTRX", HeaderKey);
  SetTable(tblDtrxAW, "P_DTRXAW", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO");
  SetTable(tblDtrxND, "P_DTRXND", "PERIOD;CYCLE;EMPCODE;NPL_DAY_TYPE");
  SetTable(tblDtrxNH, "P_DTRXNH", "PERIOD;CYCLE;EMPCODE;NPL_HOUR_TYPE");
  SetTable(tblDtrxAS, "P_DTRXAS", "PERIOD;CYCLE;EMPCODE;ABSENT_TYPE");
  SetTable(tblDtrxOT, "P_DTRXOT", "PERIOD;CYCLE;EMPCODE;OTTYPE");
  SetTable(tblDtrxSHF, "P_DTRXSF", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS");
  SetTable(tblDtrxRD, "P_DTRXRD", "PERIOD;CYCLE;EMPCODE;RESTDAY_TYPE");
  SetTable(tblBankTrx, "BANKTRX", "PERIOD;CYCLE;EMPCODE;TRXID");
  for (db::TDataSet* lines : std::initializer_list<db::TDataSet*>{&tblDtrxNH, &tblDtrxAS, &tblDtrxND, &tblDtrxOT,
                                                                  &tblDtrxSHF, &tblDtrxAW, &tblDtrxRD, &tblBankTrx})
    lines->SetMasterSource(&tblEmpHtrx, HeaderKey);
  SetTable(tblDtrxLV, "P_DTRXLV", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;ID");
  SetTable(tblDtrxAW_T, "P_DTRXAW", "EMPCODE;PERIOD;ALLW_DED_CODE");
  SetTable(TableALW, "P_DTRXAW");  // the engine sets its filter
  SetTable(tblDtrxSHF_T, "P_DTRXSF", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS");
  SetTable(TableSHF, "P_DTRXSF", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS");
  SetTable(tblDtrxOTLM, "P_DTRXOT", "EMPCODE;PERIOD;CYCLE;OTTYPE");
  SetTable(tblDtrxRDLM, "P_DTRXRD", "EMPCODE;PERIOD;CYCLE;RESTDAY_TYPE");
  SetTable(tblDtrxNDLM, "P_DTRXND", "EMPCODE;PERIOD;CYCLE;NPL_DAY_TYPE");
  SetTable(tblDtrxNHLM, "P_DTRXNH", "EMPCODE;PERIOD;CYCLE;NPL_HOUR_TYPE");
  SetTable(tblDtrxASLM, "P_DTRXAS", "EMPCODE;PERIOD;CYCLE;ABSENT_TYPE");

  // Employee records.
  SetTable(tblEmp2, "EMPLOYEE", "EMP_NO");
  SetTable(tblEmpMisc, "EMPMISC", "EMP_NO");
  SetTable(tblEmpBank, "EMP_BNK", "EMP_CODE");
  SetTable(tblEmpPros, "EMP_PROS", "EMP_CODE;PAY_EFFECTIVE_DATE");
  SetTable(AdsTableCareer, "EMP_PROS", "EMP_CODE;PROGRESSION_DATE");
  SetTable(tblEmpCld, "EMP_CLD", "EMP_NO;DATE");
  SetTable(tblEmpAllw, "EMP_ALW", "EMP_NO;ALLOW_CODE;START_MTH;START_YEAR");
  SetTable(tblEmpAllw1, "EMP_ALW", "EMP_NO;ALLOW_CODE;START_MTH;START_YEAR");  // the engine sets its filter
  SetTable(tblMemo, "MEMO", "EMPCODE");
  SetTable(tblEmpEnt, "EMPENT", "EMPCODE;FIN_PERIOD;LEAVE_CODE");
  SetTable(tblEmpLieu, "EMPLIEU", "EMP_NO;LEAVE_CODE;LEAVE_DATE");
  SetTable(tblEmpYTD, "YTDEMPL", "EMPCODE;PERIOD;CYCLE");
  SetTable(tblEmpYTD1, "YTDEMPL", "EMPCODE;PERIOD;CYCLE");
  SetTable(tblEmpYTDLM, "YTDEMPL", "EMPCODE;PERIOD;CYCLE");

  // Tax trail.
  SetTable(tblTaxCal, "TaxCal", "EMPCODE;PERIOD");
  SetTable(tblTaxCal_F, "TaxCal_F", "PERIOD;CYCLE;EMPCODE;TAX_TYPE");

  // Parameters; the overtime, shift, rest-day and day-rate parameters follow
  // the year's company parameters.
  SetTable(tblPayPara1, "PAYPARA1", "YEAR");
  SetTable(tblPayPara, "PAYPARA");
  SetTable(tblOTPara, "PPARA_OT", "YEAR;OTTYPE;OT_DESC");
  SetTable(tblShfPara, "PPARA_SF", "YEAR;SHIFT_STATUS;SHIFT_DESC");
  SetTable(tblRDPara, "PPARA_RD", "YEAR;STATUS;RD_DESC");
  SetTable(tblDHrPara, "PPARA_DR", "YEAR;DAY_DESC");
  for (db::TDataSet* parameters :
       std::initializer_list<db::TDataSet*>{&tblOTPara, &tblShfPara, &tblDHrPara, &tblRDPara})
    parameters->SetMasterSource(&tblPayPara1, "YEAR");
  SetTable(tblAllwPRPara, "PPARA_PR", "PRORATE_CODE");
  SetTable(tblOTCeling, "OTCEILING", "CODE");
  SetTable(tblRDCeling, "RDCEILING", "CODE");
  SetTable(tblPayGrpPara, "PGRP_TRX", "PAY_GROUP;PERIOD");
  SetTable(TblPGRP_HDR, "PGRP_HDR", "PAY_GROUP;YEAR");
  SetTable(tblLVPara, "LEAVESET", "PERIOD");
  SetTable(tblYrCode, "YRCODE", "YRCODE;CODE");
  SetTable(tblLvCode, "CODE", "CATEGORY;CODE");
  SetTable(tblCycle, "CYCLE", "Period;Cycle");
  SetTable(tblBonusPara, "BOTABLE");
  SetTable(tblBonusTrx, "BONUS", "EMPCODE");
  SetTable(tblAdvFml, "ADVANCE", "ALLW_DED_CODE");

  // Statutory tables.
  SetTable(TableNPVP, "NPVP", "CLASS_CODE;YEAR");
  SetTable(tblEPFPara, "CPF", "YEAR;CPF_CAT;CPF_AGE_TYPE");
  SetTable(tblEPFCode, "FW_LEVY", "YEAR;CLASS;CATEGORY");
  SetTable(tblSocsoTbl, "SOCSO", "WAGES_FROM");
  SetTable(tblEISTbl, "EIS", "WAGES_FROM");
  SetTable(tblPCBTbl, "PCB", "YEAR;TAXWAGE_FROM");
  SetTable(tblPCB_F, "PCB_F", "YEAR;TAX_CATEGORY;TAXWAGE_FROM");

  // Inputs.
  SetTable(tblTclDtl, "TCLKDTL", "CATEGORY;ID2");
  SetTable(tblLvTrxDtl, "LEAV_TRX", "EMPCODE;LEAVE_CODE;PERIOD;CYCLE");
  SetTable(tblMedClaim, "MEDICAL", "EMPCODE;PERIOD_TO_TRANSFER;CYCLE;ALLW_DED_CODE");
  SetTable(tblIprTrxAW, "TMPTRANSAW", "EMPCODE;FROM_NO;TYPE;CODE");
  SetTable(TableAuditHD, "AUDITDET", "USERID;DATE;TIME;TRNNO");
  SetTable(TableAuditDet, "AUDITDTL", "TRNNO");

  qryEmp.SetOnFilterRecord([this](db::TDataSet& dataSet) { return qryEmpFilterRecord(dataSet); });
}

void TPayMod::BuildQueries() {
  SetText(AdsTableBankTrx,
          {"SELECT * FROM BANKTRX", "WHERE EMPCODE = :EMPCODE", "  AND PERIOD = :PERIOD", "  AND CYCLE = :CYCLE"},
          "EMPCODE;PERIOD;CYCLE;TRXID");
  SetText(AdsTableBank,
          {"SELECT * FROM EMP_BNK", "WHERE ( EMP_CODE = :EMP_CODE )", "ORDER BY AMOUNT DESC, PERCENT DESC"});
  SetText(qryFind, {"SELECT * FROM TAXCAL_F"});
  SetText(qryEmpTP3, {"SELECT * FROM TAXCAL_F", "WHERE PERIOD = :PERIOD", "  AND STATUS = 'A'"},
          "PERIOD;CYCLE;EMPCODE;TAX_TYPE");
  SetText(qryTP3Lookup, {"SELECT * FROM TAXCAL_F", "WHERE PERIOD = :PERIOD", "  AND STATUS = 'A'"},
          "PERIOD;CYCLE;EMPCODE;TAX_TYPE");
  SetText(qryEmpTP1, {"SELECT * FROM EMP_TAXREF", "WHERE YEAR = :YEAR"}, "EMPCODE;YEAR;PERIOD;REFUND_CODE");
  SetText(qryPCBRef,
          {"SELECT YEAR, REFUND_CODE, DESCRIPTION, CATEGORY, TYPE, LINE_NO, MAX_REFUND, STATUS, IS_GROUP, GROUP_CODE",
           "FROM PCBREF_TBL", "WHERE YEAR = :YEAR", "  AND STATUS = 'A'", "  AND CATEGORY = 'TP1'",
           "ORDER BY YEAR, REFUND_CODE"},
          "YEAR;REFUND_CODE");
  SetText(qryAllwCode, {"SELECT * FROM ALLOWNCE", "WHERE YEAR=:YEAR"}, "ALLOW_CODE;YEAR");
  SetText(AdsQueryLeave, {"SELECT * FROM LEAV_TRX", "WHERE EMPCODE=:EMPCODE", "AND (DATE<=:ENDDATE)",
                          "AND ((PAYPERIOD=:PERIOD AND PAYCYCLE=:CYCLE) OR (PAYPERIOD IS NULL))", "AND APPROVED='Y'"});
  SetText(qryLvtx,
          {"SELECT * FROM EMP_LVTX", "WHERE EMPCODE=:EMPCODE", "AND", "LEAVE_CODE=:LEAVE_CODE", "AND",
           "FIN_PERIOD=:FINPERIOD"},
          "FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH");
  SetText(TableMedical, {"SELECT * FROM  MEDICAL"}, "EMPCODE;PERIOD_TO_TRANSFER;CYCLE;ALLW_DED_CODE");
  SetText(qryClaim, {"SELECT MEDICAL.EMPCODE, MEDICAL.DAYALLOW, MEDICAL.OTTYPE,",
                     "  SUM( MEDICAL.DAYFREQ ) AS DAYFREQ, SUM( MEDICAL.HRFREQ ) AS OTHRS", "FROM MEDICAL",
                     "WHERE MEDICAL.PERIOD_TO_TRANSFER = :PERIOD", "  AND MEDICAL.CYCLE = :CYCLE",
                     "  AND MEDICAL.CLAIM_APPROVED = TRUE", "  AND ( MEDICAL.DAYFREQ <> 0 OR MEDICAL.HRFREQ <> 0 )",
                     "GROUP BY MEDICAL.EMPCODE, MEDICAL.DAYALLOW, MEDICAL.OTTYPE", "ORDER BY MEDICAL.EMPCODE"});
  SetText(qryLoan,
          {"SELECT LOANS_RED.TOTAL_MONTHLY_PAY AS AMOUNT, LOANS.EMP_NO, LOANS.ALLOW_CODE", "FROM LOANS_RED, LOANS",
           "WHERE LOANS_RED.PERIOD = :PERIOD", "  AND LOANS.ID = LOANS_RED.LINKID",
           "  AND LOANS.TRANSFER_TO_PAY = 'YES'", "  AND PAY_PERIOD = :CYCLE", "ORDER BY LOANS.EMP_NO"},
          "EMP_NO");
  qryLoan.SetMasterSource(&tblEmpHtrx, "EMPCODE");
  SetText(qryTShift, {"SELECT * FROM  THRIFTLOAN", "ORDER BY EMP_NO"});
  SetText(AdsQueryExRate, {"SELECT * FROM  EXRATE "}, "CURR;EXCODE;PERIOD");
  SetText(qCustomOT, {"SELECT * FROM C_NonRecurring ", "WHERE ( [PERIOD] = :PERIOD )", "  AND ( [IsProcessed] = 0 )",
                      "  AND ( [EMP_NO] = :EMP_NO );"});
  SetText(AdsQueryLog, {"SELECT * FROM ERRORLOG WHERE USERID=:USERID"});

  // The tax and EPF queries of the engine.
  SetText(qryTaxcalF, {"SELECT ABS( F_K1 + F_KT ) AS CPFEMPEE, ABS( F_K1 + F_K ) AS CPFEMPEE2, PERIOD, EMPCODE",
                       "FROM TAXCAL_F", "WHERE PERIOD = :PERIOD", "  AND EMPCODE = :EMPCODE",
                       "  AND ( TAX_TYPE = 'N' OR TAX_TYPE = 'B' )", "  AND STATUS = 'A'"});
  SetText(qryPhtrx, {"SELECT ABS( SUM( CPFEMPEE ) ) AS CPFEMPEE, PERIOD, EMPCODE", "FROM P_HTRX",
                     "WHERE PERIOD = :PERIOD", "  AND EMPCODE = :EMPCODE", "GROUP BY PERIOD, EMPCODE"});
  SetText(qryTaxRecord,
          {"SELECT P_HTRX.EMPCODE, P_HTRX.PERIOD", "FROM P_HTRX", "WHERE P_HTRX.EMPCODE = :EMPCODE",
           "  AND P_HTRX.PERIOD = :PERIOD", "  AND P_HTRX.PERIOD NOT IN ( SELECT TAXCAL_F.PERIOD FROM TAXCAL_F",
           "                             WHERE TAXCAL_F.EMPCODE = :EMPCODE",
           "                               AND TAXCAL_F.PERIOD = :PERIOD",
           "                               AND TAXCAL_F.STATUS = 'A' )", "ORDER BY P_HTRX.EMPCODE, P_HTRX.PERIOD"});
  SetText(qryTaxExemT, {"SELECT SUM( P_DTRXAW.AMOUNT ) AS TOTAL_AMT", "FROM P_DTRXAW",
                        "  INNER JOIN ALLOWNCE ON ( ALLOWNCE.ALLOW_CODE = P_DTRXAW.ALLW_DED_CODE",
                        "                           AND ALLOWNCE.YEAR = :YEAR )", "WHERE P_DTRXAW.EMPCODE = :EMPCODE",
                        "  AND P_DTRXAW.PERIOD >= :PERIOD_FROM", "  AND P_DTRXAW.PERIOD <= :PERIOD_TO",
                        "  AND P_DTRXAW.CYCLE <> :CYCLE", "  AND ALLOWNCE.TAX_EXEMPT_CODE = :TAX_EXEMPT_CODE"});
  SetText(qryTaxRefundNonGroup,
          {"SELECT EMP_TAXREF.REFUND_CODE, SUM( EMP_TAXREF.AMOUNT ) AS TOTAL_AMT", "FROM EMP_TAXREF",
           "  INNER JOIN PCBREF_TBL ON ( PCBREF_TBL.YEAR = EMP_TAXREF.YEAR",
           "                             AND PCBREF_TBL.REFUND_CODE = EMP_TAXREF.REFUND_CODE",
           "                             AND PCBREF_TBL.STATUS = 'A'",
           "                             AND PCBREF_TBL.TYPE = 'D'",
           "                             AND PCBREF_TBL.IS_GROUP = 'N' )", "WHERE EMP_TAXREF.YEAR = :YEAR",
           "  AND EMP_TAXREF.PERIOD = :PERIOD", "  AND EMP_TAXREF.EMPCODE = :EMPCODE",
           "  AND EMP_TAXREF.APPROVAL = 'Y'", "GROUP BY EMP_TAXREF.REFUND_CODE"});
  SetText(qryTaxRefundGroup,
          {"SELECT DISTINCT PCBREF_TBL.GROUP_CODE", "FROM EMP_TAXREF",
           "  INNER JOIN PCBREF_TBL ON ( PCBREF_TBL.YEAR = EMP_TAXREF.YEAR",
           "                             AND PCBREF_TBL.REFUND_CODE = EMP_TAXREF.REFUND_CODE",
           "                             AND PCBREF_TBL.STATUS = 'A'",
           "                             AND PCBREF_TBL.TYPE = 'D'",
           "                             AND PCBREF_TBL.IS_GROUP = 'Y' )", "WHERE EMP_TAXREF.YEAR = :YEAR",
           "  AND EMP_TAXREF.PERIOD <= :PERIOD", "  AND EMP_TAXREF.EMPCODE = :EMPCODE",
           "  AND EMP_TAXREF.APPROVAL = 'Y'", "GROUP BY PCBREF_TBL.GROUP_CODE", "ORDER BY PCBREF_TBL.GROUP_CODE"});
  SetText(qryTaxRefundCode,
          {"SELECT DISTINCT PCBREF_TBL.REFUND_CODE", "FROM EMP_TAXREF",
           "  INNER JOIN PCBREF_TBL ON ( PCBREF_TBL.YEAR = EMP_TAXREF.YEAR",
           "                             AND PCBREF_TBL.REFUND_CODE = EMP_TAXREF.REFUND_CODE",
           "                             AND PCBREF_TBL.STATUS = 'A'",
           "                             AND PCBREF_TBL.TYPE = 'D'",
           "                             AND PCBREF_TBL.IS_GROUP = 'Y'",
           "                             AND PCBREF_TBL.GROUP_CODE = :GROUP_CODE )", "WHERE EMP_TAXREF.YEAR = :YEAR",
           "  AND EMP_TAXREF.PERIOD <= :PERIOD", "  AND EMP_TAXREF.EMPCODE = :EMPCODE",
           "  AND EMP_TAXREF.APPROVAL = 'Y'", "ORDER BY PCBREF_TBL.REFUND_CODE"});
  SetText(qryEpfBonusA, {"SELECT * FROM P_DTRXAW", "WHERE EMPCODE = :EMPCODE", "  AND PERIOD = :PERIOD"});
  SetText(qryEpfBonusC,
          {"SELECT * FROM P_DTRXAW", "WHERE EMPCODE = :EMPCODE", "  AND PERIOD = :PERIOD", "  AND CYCLE = :CYCLE"});
  SetText(qryEpfBonusT, {"SELECT ALLW_DED_CODE, AMOUNT FROM P_DTRXAW", "WHERE EMPCODE = :EMPCODE",
                         "  AND CYCLE <> :CYCLE", "  AND PERIOD = :PERIOD"});
}

void TPayMod::BuildPurchaseAndNonRecurring() {
  const std::string period = host::PeriodOf(FParams.Year, FParams.Month);
  if (FStaffPurchase) {
    SetText(qPcsTrans, {"SELECT PCS_TRANS.EMP_NO, SUM( TOTAL_QUANTITY ) AS QTY, SUM( TOTAL_PRICE ) AS PRICE",
                        "FROM PCS_TRANS", "WHERE DEDUCT_PERIOD = :PERIOD", "  AND STATUS = 'A'",
                        "  AND ENT_TYPE = 'SPC'", "GROUP BY PCS_TRANS.EMP_NO"});
    qPcsTrans.ParamByName("PERIOD").SetAsString(period);
  }
  if (FNonRecur) {
    SetText(qNonRecur, {"SELECT * FROM C_NonRecurring", "WHERE ( [PERIOD] = :PERIOD )"});
    qNonRecur.ParamByName("PERIOD").SetAsString(period);
  }
}

void TPayMod::BindRunParameters(const host::TParamBlock& params) {
  FParams = params;
  FYearText = std::to_string(params.Year);
  FEmployeeFilter.SetRun(FYearText, params.EmpFilterKind, params.PeriodNumber);
  OpenCatalogue(true);
  FDataModule.ClearErrorLog(AdsQueryLog);
}

void TPayMod::OpenCatalogue(bool open) {
  ShowProgress(OpenSteps, open ? "Opening files, please wait..." : "Closing files, please wait...", "", true);
  try {
    if (open) {
      OpenAll();
    } else {
      // The pay header first, so that no line table follows it any more.
      for (auto it = FOpened.rbegin(); it != FOpened.rend(); ++it) {
        (*it)->Close();
        StepProgress();
      }
    }
  } catch (const rtl::EPayrunError& e) {
    CloseAll();
    CloseProgress();
    throw rtl::EPayrunError(e.Message());
  } catch (...) {
    CloseAll();
    CloseProgress();
    throw;
  }
  CloseProgress();
}

void TPayMod::OpenAll() {
  // Parameters of the queries the open step runs.
  qryTP3Lookup.ParamByName("PERIOD").SetAsString(FYearText + "00");
  qryEmpTP1.ParamByName("YEAR").SetAsString(FYearText);
  qryPCBRef.ParamByName("YEAR").SetAsString(std::to_string(host::LibraryValues().Year));
  qryAllwCode.ParamByName("YEAR").SetAsString(FYearText);
  AdsQueryLog.ParamByName("USERID").SetAsString(FParams.UserId);
  BuildPurchaseAndNonRecurring();
  FEmployeeFilter.Reset();
  // A cancel in the progress window does not stop the opening.
  for (db::TDataSet* dataSet : FOpened) {
    // Free tables of the embedded store have no table password to give
    // (EMPMISC, YTDEMPL, EMPLOYEE, P_HTRX and the other protected tables).
    dataSet->Open();
    StepProgress();
  }
}

void TPayMod::CloseAll() {
  for (auto it = FAll.rbegin(); it != FAll.rend(); ++it) (*it)->Close();
}

void TPayMod::BuildEmployeeQuery() {
  catalogue::BuildEmployeeQuery(qryEmp, host::LibraryValues().CustomIds[6], FParams.UserId);
  FEmployeeFilter.Reset();
}

bool TPayMod::qryEmpFilterRecord(db::TDataSet& dataSet) { return FEmployeeFilter.Accept(dataSet); }

}  // namespace payrun::catalogue
