#include "catalogue/PayMod.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "host/Utilities.h"
#include "catalogue/FormMsg.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::catalogue {

namespace db = platform::db;
namespace rtl = platform::rtl;

namespace {

// ---- The catalogue table -------------------------------------------------------------
//
// One entry per dataset, in the order of DataSets(): the component, its
// table (or query text, one line per line break), its index, when it opens,
// the dataset it follows and the query parameter the open step sets.

using TComponent = std::variant<db::TTable TPayMod::*, db::TQuery TPayMod::*>;

// When a dataset opens.
enum class TOpens {
  Later,              // by the driver or the engine, when needed
  WithCatalogue,      // by OpenCatalogue, at its step
  WithStaffPurchase,  // by OpenCatalogue when PAYROLL / STAFF_PURCHASE is on
  WithNonRecurring,   // by OpenCatalogue when a non-recurring setting is on
};

struct TOpen {
  TOpens When = TOpens::Later;
  int Step = 0;  // 1, 2, ...: the place in the open order
};

constexpr TOpen Later{};
constexpr TOpen Step(int step) { return {TOpens::WithCatalogue, step}; }
constexpr TOpen StaffPurchaseStep(int step) { return {TOpens::WithStaffPurchase, step}; }
constexpr TOpen NonRecurringStep(int step) { return {TOpens::WithNonRecurring, step}; }

// A master link: the dataset shows the rows whose leading index fields
// equal the master's Fields on its current row.
struct TMaster {
  db::TTable TPayMod::*DataSet = nullptr;
  const char* Fields = "";
};

constexpr const char* HeaderKey = "PERIOD;CYCLE;EMPCODE";
constexpr TMaster FollowsHeader{&TPayMod::tblEmpHtrx, HeaderKey};
constexpr TMaster FollowsYearParameters{&TPayMod::tblPayPara1, "YEAR"};

// Values of the run that the open step gives to query parameters.
enum class TRunValue {
  None,
  OpeningTaxPeriod,  // the year text followed by "00"
  YearText,          // the run's year
  ContextYear,       // the run context's year
  UserId,            // the run's user
  Period,            // the period text of the run's year and month
};

struct TParameter {
  const char* Name = "";
  TRunValue Value = TRunValue::None;
};

struct TEntry {
  TComponent Component;
  // The table name, or the query text; empty for the employee query, which
  // BuildEmployeeQuery writes. A query that opens under a customer setting
  // gets its text when the catalogue opens with that setting on.
  const char* Source;
  const char* Index = "";
  TOpen Open = Later;
  TMaster Master = {};
  TParameter Parameter = {};
};

constexpr const char* ActiveTaxRecordsOfPeriod =
    "SELECT * FROM TAXCAL_F\n"
    "WHERE PERIOD = :PERIOD\n"
    "  AND STATUS = 'A'";

// The open order: ceilings, employee allowances and year-to-date, pay lines,
// tax and statutory tables, parameters (PAYPARA1 before those that follow
// it), the other employee and input tables, the error log and the tax
// lookups, the header copies, the customer queries, and last the pay header.
// clang-format off
constexpr TEntry Catalogue[] = {
    // The employee query, with the employee record filter.
    {&TPayMod::qryEmp, ""},

    // Pay headers and their lines.
    {&TPayMod::tblEmpHtrx,   "P_HTRX",   HeaderKey,                               Step(74)},
    {&TPayMod::tblEmpHtrx1,  "P_HTRX",   "EMPCODE;PERIOD;CYCLE;PAYDAY",           Step(70)},
    {&TPayMod::tblEmpHtrxT,  "P_HTRX",   HeaderKey,                               Step(71)},
    {&TPayMod::tblDtrxAW,    "P_DTRXAW", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO", Step(8),  FollowsHeader},
    {&TPayMod::tblDtrxND,    "P_DTRXND", "PERIOD;CYCLE;EMPCODE;NPL_DAY_TYPE",     Step(9),  FollowsHeader},
    {&TPayMod::tblDtrxNH,    "P_DTRXNH", "PERIOD;CYCLE;EMPCODE;NPL_HOUR_TYPE",    Step(10), FollowsHeader},
    {&TPayMod::tblDtrxAS,    "P_DTRXAS", "PERIOD;CYCLE;EMPCODE;ABSENT_TYPE",      Step(11), FollowsHeader},
    {&TPayMod::tblDtrxOT,    "P_DTRXOT", "PERIOD;CYCLE;EMPCODE;OTTYPE",           Step(12), FollowsHeader},
    {&TPayMod::tblDtrxSHF,   "P_DTRXSF", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS",     Step(13), FollowsHeader},
    {&TPayMod::tblDtrxRD,    "P_DTRXRD", "PERIOD;CYCLE;EMPCODE;RESTDAY_TYPE",     Step(14), FollowsHeader},
    {&TPayMod::tblBankTrx,   "BANKTRX",  "PERIOD;CYCLE;EMPCODE;TRXID",            Later,    FollowsHeader},
    {&TPayMod::tblDtrxLV,    "P_DTRXLV", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;ID", Step(15)},
    {&TPayMod::tblDtrxAW_T,  "P_DTRXAW", "EMPCODE;PERIOD;ALLW_DED_CODE",          Step(16)},
    {&TPayMod::TableALW,     "P_DTRXAW", "",                                      Step(17)},  // the engine sets its filter
    {&TPayMod::tblDtrxSHF_T, "P_DTRXSF", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS",     Step(18)},
    {&TPayMod::TableSHF,     "P_DTRXSF", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS",     Step(19)},
    {&TPayMod::tblDtrxOTLM,  "P_DTRXOT", "EMPCODE;PERIOD;CYCLE;OTTYPE",           Step(20)},
    {&TPayMod::tblDtrxRDLM,  "P_DTRXRD", "EMPCODE;PERIOD;CYCLE;RESTDAY_TYPE",     Step(21)},
    {&TPayMod::tblDtrxNDLM,  "P_DTRXND", "EMPCODE;PERIOD;CYCLE;NPL_DAY_TYPE",     Step(22)},
    {&TPayMod::tblDtrxNHLM,  "P_DTRXNH", "EMPCODE;PERIOD;CYCLE;NPL_HOUR_TYPE",    Step(23)},
    {&TPayMod::tblDtrxASLM,  "P_DTRXAS", "EMPCODE;PERIOD;CYCLE;ABSENT_TYPE",      Step(24)},
    {&TPayMod::AdsTableBankTrx,
     "SELECT * FROM BANKTRX\n"
     "WHERE EMPCODE = :EMPCODE\n"
     "  AND PERIOD = :PERIOD\n"
     "  AND CYCLE = :CYCLE",
     "EMPCODE;PERIOD;CYCLE;TRXID"},

    // Employee records.
    {&TPayMod::tblEmp2,    "EMPLOYEE", "EMP_NO",   Step(49)},
    {&TPayMod::tblEmpMisc, "EMPMISC",  "EMP_NO",   Step(50)},
    {&TPayMod::tblEmpBank, "EMP_BNK",  "EMP_CODE", Step(51)},
    {&TPayMod::AdsTableBank,
     "SELECT * FROM EMP_BNK\n"
     "WHERE ( EMP_CODE = :EMP_CODE )\n"
     "ORDER BY AMOUNT DESC, PERCENT DESC"},
    {&TPayMod::tblEmpPros,     "EMP_PROS", "EMP_CODE;PAY_EFFECTIVE_DATE",           Step(52)},
    {&TPayMod::AdsTableCareer, "EMP_PROS", "EMP_CODE;PROGRESSION_DATE",             Step(53)},
    {&TPayMod::tblEmpCld,      "EMP_CLD",  "EMP_NO;DATE",                           Step(54)},
    {&TPayMod::tblEmpAllw,     "EMP_ALW",  "EMP_NO;ALLOW_CODE;START_MTH;START_YEAR", Step(3)},
    {&TPayMod::tblEmpAllw1,    "EMP_ALW",  "EMP_NO;ALLOW_CODE;START_MTH;START_YEAR", Step(4)},  // the engine sets its filter
    {&TPayMod::tblMemo,        "MEMO",     "EMPCODE",                               Step(55)},
    {&TPayMod::tblEmpEnt,      "EMPENT",   "EMPCODE;FIN_PERIOD;LEAVE_CODE",         Step(56)},
    {&TPayMod::tblEmpLieu,     "EMPLIEU",  "EMP_NO;LEAVE_CODE;LEAVE_DATE",          Step(57)},
    {&TPayMod::tblEmpYTD,      "YTDEMPL",  "EMPCODE;PERIOD;CYCLE",                  Step(5)},
    {&TPayMod::tblEmpYTD1,     "YTDEMPL",  "EMPCODE;PERIOD;CYCLE",                  Step(6)},
    {&TPayMod::tblEmpYTDLM,    "YTDEMPL",  "EMPCODE;PERIOD;CYCLE",                  Step(7)},

    // Tax trail and tax claims.
    {&TPayMod::tblTaxCal,    "TaxCal",   "EMPCODE;PERIOD",                Step(25)},
    {&TPayMod::tblTaxCal_F,  "TaxCal_F", "PERIOD;CYCLE;EMPCODE;TAX_TYPE", Step(26)},
    {&TPayMod::qryFind,      "SELECT * FROM TAXCAL_F"},
    {&TPayMod::qryEmpTP3,    ActiveTaxRecordsOfPeriod, "PERIOD;CYCLE;EMPCODE;TAX_TYPE"},
    {&TPayMod::qryTP3Lookup, ActiveTaxRecordsOfPeriod, "PERIOD;CYCLE;EMPCODE;TAX_TYPE", Step(67), {},
     {"PERIOD", TRunValue::OpeningTaxPeriod}},
    {&TPayMod::qryEmpTP1,
     "SELECT * FROM EMP_TAXREF\n"
     "WHERE YEAR = :YEAR",
     "EMPCODE;YEAR;PERIOD;REFUND_CODE", Step(68), {}, {"YEAR", TRunValue::YearText}},
    {&TPayMod::qryPCBRef,
     "SELECT YEAR, REFUND_CODE, DESCRIPTION, CATEGORY, TYPE, LINE_NO, MAX_REFUND, STATUS, IS_GROUP, GROUP_CODE\n"
     "FROM PCBREF_TBL\n"
     "WHERE YEAR = :YEAR\n"
     "  AND STATUS = 'A'\n"
     "  AND CATEGORY = 'TP1'\n"
     "ORDER BY YEAR, REFUND_CODE",
     "YEAR;REFUND_CODE", Step(69), {}, {"YEAR", TRunValue::ContextYear}},
    // The tax and EPF queries of the engine.
    {&TPayMod::qryTaxcalF,
     "SELECT ABS( F_K1 + F_KT ) AS CPFEMPEE, ABS( F_K1 + F_K ) AS CPFEMPEE2, PERIOD, EMPCODE\n"
     "FROM TAXCAL_F\n"
     "WHERE PERIOD = :PERIOD\n"
     "  AND EMPCODE = :EMPCODE\n"
     "  AND ( TAX_TYPE = 'N' OR TAX_TYPE = 'B' )\n"
     "  AND STATUS = 'A'"},
    {&TPayMod::qryPhtrx,
     "SELECT ABS( SUM( CPFEMPEE ) ) AS CPFEMPEE, PERIOD, EMPCODE\n"
     "FROM P_HTRX\n"
     "WHERE PERIOD = :PERIOD\n"
     "  AND EMPCODE = :EMPCODE\n"
     "GROUP BY PERIOD, EMPCODE"},
    {&TPayMod::qryTaxRecord,
     "SELECT P_HTRX.EMPCODE, P_HTRX.PERIOD\n"
     "FROM P_HTRX\n"
     "WHERE P_HTRX.EMPCODE = :EMPCODE\n"
     "  AND P_HTRX.PERIOD = :PERIOD\n"
     "  AND P_HTRX.PERIOD NOT IN ( SELECT TAXCAL_F.PERIOD FROM TAXCAL_F\n"
     "                             WHERE TAXCAL_F.EMPCODE = :EMPCODE\n"
     "                               AND TAXCAL_F.PERIOD = :PERIOD\n"
     "                               AND TAXCAL_F.STATUS = 'A' )\n"
     "ORDER BY P_HTRX.EMPCODE, P_HTRX.PERIOD"},
    {&TPayMod::qryTaxExemT,
     "SELECT SUM( P_DTRXAW.AMOUNT ) AS TOTAL_AMT\n"
     "FROM P_DTRXAW\n"
     "  INNER JOIN ALLOWNCE ON ( ALLOWNCE.ALLOW_CODE = P_DTRXAW.ALLW_DED_CODE\n"
     "                           AND ALLOWNCE.YEAR = :YEAR )\n"
     "WHERE P_DTRXAW.EMPCODE = :EMPCODE\n"
     "  AND P_DTRXAW.PERIOD >= :PERIOD_FROM\n"
     "  AND P_DTRXAW.PERIOD <= :PERIOD_TO\n"
     "  AND P_DTRXAW.CYCLE <> :CYCLE\n"
     "  AND ALLOWNCE.TAX_EXEMPT_CODE = :TAX_EXEMPT_CODE"},
    {&TPayMod::qryTaxRefundNonGroup,
     "SELECT EMP_TAXREF.REFUND_CODE, SUM( EMP_TAXREF.AMOUNT ) AS TOTAL_AMT\n"
     "FROM EMP_TAXREF\n"
     "  INNER JOIN PCBREF_TBL ON ( PCBREF_TBL.YEAR = EMP_TAXREF.YEAR\n"
     "                             AND PCBREF_TBL.REFUND_CODE = EMP_TAXREF.REFUND_CODE\n"
     "                             AND PCBREF_TBL.STATUS = 'A'\n"
     "                             AND PCBREF_TBL.TYPE = 'D'\n"
     "                             AND PCBREF_TBL.IS_GROUP = 'N' )\n"
     "WHERE EMP_TAXREF.YEAR = :YEAR\n"
     "  AND EMP_TAXREF.PERIOD = :PERIOD\n"
     "  AND EMP_TAXREF.EMPCODE = :EMPCODE\n"
     "  AND EMP_TAXREF.APPROVAL = 'Y'\n"
     "GROUP BY EMP_TAXREF.REFUND_CODE"},
    {&TPayMod::qryTaxRefundGroup,
     "SELECT DISTINCT PCBREF_TBL.GROUP_CODE\n"
     "FROM EMP_TAXREF\n"
     "  INNER JOIN PCBREF_TBL ON ( PCBREF_TBL.YEAR = EMP_TAXREF.YEAR\n"
     "                             AND PCBREF_TBL.REFUND_CODE = EMP_TAXREF.REFUND_CODE\n"
     "                             AND PCBREF_TBL.STATUS = 'A'\n"
     "                             AND PCBREF_TBL.TYPE = 'D'\n"
     "                             AND PCBREF_TBL.IS_GROUP = 'Y' )\n"
     "WHERE EMP_TAXREF.YEAR = :YEAR\n"
     "  AND EMP_TAXREF.PERIOD <= :PERIOD\n"
     "  AND EMP_TAXREF.EMPCODE = :EMPCODE\n"
     "  AND EMP_TAXREF.APPROVAL = 'Y'\n"
     "GROUP BY PCBREF_TBL.GROUP_CODE\n"
     "ORDER BY PCBREF_TBL.GROUP_CODE"},
    {&TPayMod::qryTaxRefundCode,
     "SELECT DISTINCT PCBREF_TBL.REFUND_CODE\n"
     "FROM EMP_TAXREF\n"
     "  INNER JOIN PCBREF_TBL ON ( PCBREF_TBL.YEAR = EMP_TAXREF.YEAR\n"
     "                             AND PCBREF_TBL.REFUND_CODE = EMP_TAXREF.REFUND_CODE\n"
     "                             AND PCBREF_TBL.STATUS = 'A'\n"
     "                             AND PCBREF_TBL.TYPE = 'D'\n"
     "                             AND PCBREF_TBL.IS_GROUP = 'Y'\n"
     "                             AND PCBREF_TBL.GROUP_CODE = :GROUP_CODE )\n"
     "WHERE EMP_TAXREF.YEAR = :YEAR\n"
     "  AND EMP_TAXREF.PERIOD <= :PERIOD\n"
     "  AND EMP_TAXREF.EMPCODE = :EMPCODE\n"
     "  AND EMP_TAXREF.APPROVAL = 'Y'\n"
     "ORDER BY PCBREF_TBL.REFUND_CODE"},
    {&TPayMod::qryEpfBonusA,
     "SELECT * FROM P_DTRXAW\n"
     "WHERE EMPCODE = :EMPCODE\n"
     "  AND PERIOD = :PERIOD"},
    {&TPayMod::qryEpfBonusC,
     "SELECT * FROM P_DTRXAW\n"
     "WHERE EMPCODE = :EMPCODE\n"
     "  AND PERIOD = :PERIOD\n"
     "  AND CYCLE = :CYCLE"},
    {&TPayMod::qryEpfBonusT,
     "SELECT ALLW_DED_CODE, AMOUNT FROM P_DTRXAW\n"
     "WHERE EMPCODE = :EMPCODE\n"
     "  AND CYCLE <> :CYCLE\n"
     "  AND PERIOD = :PERIOD"},

    // Company parameters and code tables; the overtime, shift, rest-day and
    // day-rate parameters follow the year's company parameters.
    {&TPayMod::tblPayPara1,   "PAYPARA1",  "YEAR",                         Step(34)},
    {&TPayMod::tblPayPara,    "PAYPARA",   "",                             Step(35)},
    {&TPayMod::tblOTPara,     "PPARA_OT",  "YEAR;OTTYPE;OT_DESC",          Step(36), FollowsYearParameters},
    {&TPayMod::tblShfPara,    "PPARA_SF",  "YEAR;SHIFT_STATUS;SHIFT_DESC", Step(37), FollowsYearParameters},
    {&TPayMod::tblRDPara,     "PPARA_RD",  "YEAR;STATUS;RD_DESC",          Step(38), FollowsYearParameters},
    {&TPayMod::tblDHrPara,    "PPARA_DR",  "YEAR;DAY_DESC",                Step(39), FollowsYearParameters},
    {&TPayMod::tblAllwPRPara, "PPARA_PR",  "PRORATE_CODE",                 Step(40)},
    {&TPayMod::tblOTCeling,   "OTCEILING", "CODE",                         Step(1)},
    {&TPayMod::tblRDCeling,   "RDCEILING", "CODE",                         Step(2)},
    {&TPayMod::tblPayGrpPara, "PGRP_TRX",  "PAY_GROUP;PERIOD",             Step(41)},
    {&TPayMod::TblPGRP_HDR,   "PGRP_HDR",  "PAY_GROUP;YEAR",               Step(42)},
    {&TPayMod::tblLVPara,     "LEAVESET",  "PERIOD",                       Step(43)},
    {&TPayMod::tblYrCode,     "YRCODE",    "YRCODE;CODE",                  Step(44)},
    {&TPayMod::tblLvCode,     "CODE",      "CATEGORY;CODE",                Step(45)},
    {&TPayMod::qryAllwCode,
     "SELECT * FROM ALLOWNCE\n"
     "WHERE YEAR=:YEAR",
     "ALLOW_CODE;YEAR", Step(46), {}, {"YEAR", TRunValue::YearText}},
    {&TPayMod::tblCycle,      "CYCLE",     "Period;Cycle",                 Step(47)},
    {&TPayMod::tblBonusPara,  "BOTABLE",   ""},  // opened by the driver in bonus runs
    {&TPayMod::tblBonusTrx,   "BONUS",     "EMPCODE"},
    {&TPayMod::tblAdvFml,     "ADVANCE",   "ALLW_DED_CODE",                Step(48)},

    // Statutory tables.
    {&TPayMod::TableNPVP,   "NPVP",    "CLASS_CODE;YEAR",              Step(33)},
    {&TPayMod::tblEPFPara,  "CPF",     "YEAR;CPF_CAT;CPF_AGE_TYPE",    Step(27)},
    {&TPayMod::tblEPFCode,  "FW_LEVY", "YEAR;CLASS;CATEGORY",          Step(28)},
    {&TPayMod::tblSocsoTbl, "SOCSO",   "WAGES_FROM",                   Step(29)},
    {&TPayMod::tblEISTbl,   "EIS",     "WAGES_FROM",                   Step(30)},
    {&TPayMod::tblPCBTbl,   "PCB",     "YEAR;TAXWAGE_FROM",            Step(31)},
    {&TPayMod::tblPCB_F,    "PCB_F",   "YEAR;TAX_CATEGORY;TAXWAGE_FROM", Step(32)},

    // Inputs: time-clock layout (or transfer detail rows), leave, claims,
    // loans.
    {&TPayMod::tblTclDtl,   "TCLKDTL",  "CATEGORY;ID2",                    Step(58)},
    {&TPayMod::tblLvTrxDtl, "LEAV_TRX", "EMPCODE;LEAVE_CODE;PERIOD;CYCLE", Step(59)},
    {&TPayMod::AdsQueryLeave,
     "SELECT * FROM LEAV_TRX\n"
     "WHERE EMPCODE=:EMPCODE\n"
     "AND (DATE<=:ENDDATE)\n"
     "AND ((PAYPERIOD=:PERIOD AND PAYCYCLE=:CYCLE) OR (PAYPERIOD IS NULL))\n"
     "AND APPROVED='Y'"},
    {&TPayMod::qryLvtx,
     "SELECT * FROM EMP_LVTX\n"
     "WHERE EMPCODE=:EMPCODE\n"
     "AND\n"
     "LEAVE_CODE=:LEAVE_CODE\n"
     "AND\n"
     "FIN_PERIOD=:FINPERIOD",
     "FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH", Step(60)},
    {&TPayMod::tblMedClaim, "MEDICAL", "EMPCODE;PERIOD_TO_TRANSFER;CYCLE;ALLW_DED_CODE", Step(61)},
    {&TPayMod::TableMedical,
     "SELECT * FROM  MEDICAL",
     "EMPCODE;PERIOD_TO_TRANSFER;CYCLE;ALLW_DED_CODE", Step(62)},
    {&TPayMod::qryClaim,
     "SELECT MEDICAL.EMPCODE, MEDICAL.DAYALLOW, MEDICAL.OTTYPE,\n"
     "  SUM( MEDICAL.DAYFREQ ) AS DAYFREQ, SUM( MEDICAL.HRFREQ ) AS OTHRS\n"
     "FROM MEDICAL\n"
     "WHERE MEDICAL.PERIOD_TO_TRANSFER = :PERIOD\n"
     "  AND MEDICAL.CYCLE = :CYCLE\n"
     "  AND MEDICAL.CLAIM_APPROVED = TRUE\n"
     "  AND ( MEDICAL.DAYFREQ <> 0 OR MEDICAL.HRFREQ <> 0 )\n"
     "GROUP BY MEDICAL.EMPCODE, MEDICAL.DAYALLOW, MEDICAL.OTTYPE\n"
     "ORDER BY MEDICAL.EMPCODE"},
    {&TPayMod::qryLoan,
     "SELECT LOANS_RED.TOTAL_MONTHLY_PAY AS AMOUNT, LOANS.EMP_NO, LOANS.ALLOW_CODE\n"
     "FROM LOANS_RED, LOANS\n"
     "WHERE LOANS_RED.PERIOD = :PERIOD\n"
     "  AND LOANS.ID = LOANS_RED.LINKID\n"
     "  AND LOANS.TRANSFER_TO_PAY = 'YES'\n"
     "  AND PAY_PERIOD = :CYCLE\n"
     "ORDER BY LOANS.EMP_NO",
     "EMP_NO", Later, {&TPayMod::tblEmpHtrx, "EMPCODE"}},
    {&TPayMod::qryTShift,
     "SELECT * FROM  THRIFTLOAN\n"
     "ORDER BY EMP_NO"},
    {&TPayMod::tblIprTrxAW, "TMPTRANSAW", "EMPCODE;FROM_NO;TYPE;CODE", Step(63)},
    {&TPayMod::AdsQueryExRate, "SELECT * FROM  EXRATE ", "CURR;EXCODE;PERIOD"},
    {&TPayMod::qPcsTrans,
     "SELECT PCS_TRANS.EMP_NO, SUM( TOTAL_QUANTITY ) AS QTY, SUM( TOTAL_PRICE ) AS PRICE\n"
     "FROM PCS_TRANS\n"
     "WHERE DEDUCT_PERIOD = :PERIOD\n"
     "  AND STATUS = 'A'\n"
     "  AND ENT_TYPE = 'SPC'\n"
     "GROUP BY PCS_TRANS.EMP_NO",
     "", StaffPurchaseStep(72), {}, {"PERIOD", TRunValue::Period}},
    {&TPayMod::qNonRecur,
     "SELECT * FROM C_NonRecurring\n"
     "WHERE ( [PERIOD] = :PERIOD )",
     "", NonRecurringStep(73), {}, {"PERIOD", TRunValue::Period}},
    {&TPayMod::qCustomOT,
     "SELECT * FROM C_NonRecurring \n"
     "WHERE ( [PERIOD] = :PERIOD )\n"
     "  AND ( [IsProcessed] = 0 )\n"
     "  AND ( [EMP_NO] = :EMP_NO );"},

    // Audit trail and the error log of the run's user.
    {&TPayMod::TableAuditHD,  "AUDITDET", "USERID;DATE;TIME;TRNNO", Step(64)},
    {&TPayMod::TableAuditDet, "AUDITDTL", "TRNNO",                  Step(65)},
    {&TPayMod::AdsQueryLog, "SELECT * FROM ERRORLOG WHERE USERID=:USERID", "", Step(66), {},
     {"USERID", TRunValue::UserId}},
};
// clang-format on

// ---- Checks of the table ----

constexpr bool EachComponentOnce() {
  for (const TEntry& a : Catalogue) {
    int seen = 0;
    for (const TEntry& b : Catalogue) seen += a.Component == b.Component;
    if (seen != 1) return false;
  }
  return true;
}
static_assert(EachComponentOnce(), "a dataset is named twice in the catalogue");

constexpr int OpenedCount() {
  int count = 0;
  for (const TEntry& entry : Catalogue) count += entry.Open.When != TOpens::Later;
  return count;
}

// Steps run 1, 2, ... without gaps or doubles; datasets opened later have none.
constexpr bool StepsInOrder() {
  for (int step = 1; step <= OpenedCount(); ++step) {
    int seen = 0;
    for (const TEntry& entry : Catalogue) seen += entry.Open.When != TOpens::Later && entry.Open.Step == step;
    if (seen != 1) return false;
  }
  for (const TEntry& entry : Catalogue)
    if (entry.Open.When == TOpens::Later && entry.Open.Step != 0) return false;
  return true;
}
static_assert(StepsInOrder(), "the open steps of the catalogue are not 1..n");

// The pay header opens last, so that the lines that follow it are open
// when it is first positioned.
constexpr bool HeaderOpensLast() {
  for (const TEntry& entry : Catalogue)
    if (entry.Component == TComponent(&TPayMod::tblEmpHtrx)) return entry.Open.Step == OpenedCount();
  return false;
}
static_assert(HeaderOpensLast(), "the pay header must open last");

// Every master is a table of the catalogue that opens with it, and the
// datasets that follow it have an index to follow it on.
constexpr bool MastersInCatalogue() {
  for (const TEntry& follower : Catalogue) {
    if (follower.Master.DataSet == nullptr) continue;
    if (!*follower.Index || !*follower.Master.Fields) return false;
    const TEntry* master = nullptr;
    for (const TEntry& entry : Catalogue)
      if (entry.Component == TComponent(follower.Master.DataSet)) master = &entry;
    if (master == nullptr || master->Open.When != TOpens::WithCatalogue || !*master->Index) return false;
  }
  return true;
}
static_assert(MastersInCatalogue(), "a dataset follows a master that the catalogue does not open");

// ---- Set-up ----

db::TDataSet& DataSetOf(TPayMod& payMod, const TComponent& component) {
  return std::visit([&payMod](auto member) -> db::TDataSet& { return payMod.*member; }, component);
}

db::TQuery* QueryOf(TPayMod& payMod, const TEntry& entry) {
  auto* member = std::get_if<db::TQuery TPayMod::*>(&entry.Component);
  return member ? &(payMod.**member) : nullptr;
}

// Whether the open step opens the dataset, with the customer settings given.
bool OpensWithCatalogue(TOpens when, bool staffPurchase, bool nonRecurring) {
  switch (when) {
    case TOpens::WithCatalogue:
      return true;
    case TOpens::WithStaffPurchase:
      return staffPurchase;
    case TOpens::WithNonRecurring:
      return nonRecurring;
    case TOpens::Later:
      break;
  }
  return false;
}

// Queries that open under a customer setting get their text when they open.
bool TextAtOpen(const TEntry& entry) {
  return entry.Open.When == TOpens::WithStaffPurchase || entry.Open.When == TOpens::WithNonRecurring;
}

void SetText(db::TQuery& query, std::string_view text, const char* index) {
  query.Close();
  query.SQL().SetText(text);
  if (*index) query.SetIndexFieldNames(index);
}

}  // namespace

TPayMod::TPayMod(host::TDataModule1& dataModule) : FDataModule(dataModule), FEmployeeFilter(tblPayGrpPara) {
  // DataModuleCreate
  SetUpDataSets();
  FStaffPurchase = FDataModule.CustomSetting("PAYROLL", "STAFF_PURCHASE") == "T";
  FMyHrNonRecur = FDataModule.CustomSetting("PAYROLL", "MY_HR_NONRECUR") == "T";
  FFenwayNonRecur = FDataModule.CustomSetting("PAYROLL", "FENWAY_NONRECUR") == "T";
  FQuiroNonRecur = FDataModule.CustomSetting("PAYROLL", "QUIRO_NONRECUR") == "T";
  FNonRecur = FMyHrNonRecur || FFenwayNonRecur || FQuiroNonRecur;

  // What the open step opens, in the order of its steps.
  std::vector<std::pair<int, db::TDataSet*>> steps;
  for (const TEntry& entry : Catalogue)
    if (OpensWithCatalogue(entry.Open.When, FStaffPurchase, FNonRecur))
      steps.emplace_back(entry.Open.Step, &DataSetOf(*this, entry.Component));
  std::sort(steps.begin(), steps.end());
  for (const auto& step : steps) FOpened.push_back(step.second);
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

void TPayMod::SetUpDataSets() {
  for (const TEntry& entry : Catalogue) {
    db::TDataSet& dataSet = DataSetOf(*this, entry.Component);
    FAll.push_back(&dataSet);
    dataSet.SetConnection(&FDataModule.AdsConnection1);
    if (db::TQuery* query = QueryOf(*this, entry)) {
      if (*entry.Source && !TextAtOpen(entry)) SetText(*query, entry.Source, entry.Index);
    } else {
      auto& table = static_cast<db::TTable&>(dataSet);
      table.SetTableName(entry.Source);
      if (*entry.Index) table.SetIndexFieldNames(entry.Index);
    }
    if (entry.Master.DataSet) dataSet.SetMasterSource(&(this->*entry.Master.DataSet), entry.Master.Fields);
  }
  qryEmp.SetOnFilterRecord([this](db::TDataSet& dataSet) { return qryEmpFilterRecord(dataSet); });
}

void TPayMod::BindRunParameters(const host::TParamBlock& params) {
  FParams = params;
  FRunPeriod = host::RunPeriodOf(params);
  FEmployeeFilter.SetRun(FRunPeriod.YearText, params.EmpFilterKind, params.PeriodNumber);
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
  auto runValue = [this](TRunValue value) -> std::string {
    switch (value) {
      case TRunValue::OpeningTaxPeriod:
        return FRunPeriod.YearText + "00";
      case TRunValue::YearText:
        return FRunPeriod.YearText;
      case TRunValue::ContextYear:
        return std::to_string(host::LibraryValues().Year);
      case TRunValue::UserId:
        return FParams.UserId;
      case TRunValue::Period:
        return FRunPeriod.Period;
      case TRunValue::None:
        break;
    }
    return "";
  };
  // Texts and parameters of the queries the open step runs.
  for (const TEntry& entry : Catalogue) {
    db::TQuery* query = QueryOf(*this, entry);
    if (query == nullptr || !OpensWithCatalogue(entry.Open.When, FStaffPurchase, FNonRecur)) continue;
    if (TextAtOpen(entry)) SetText(*query, entry.Source, entry.Index);
    if (*entry.Parameter.Name) query->ParamByName(entry.Parameter.Name).SetAsString(runValue(entry.Parameter.Value));
  }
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

void TPayMod::BuildEmployeeQuery(TEmployeeSelect select) {
  BuildEmployeeQuery(qryEmp, select);
  FEmployeeFilter.Reset();
}

void TPayMod::BuildEmployeeQuery(db::TQuery& query, TEmployeeSelect select) const {
  catalogue::BuildEmployeeQuery(query, host::LibraryValues().CustomIds[6], FParams.UserId, select);
}

bool TPayMod::qryEmpFilterRecord(db::TDataSet& dataSet) { return FEmployeeFilter.Accept(dataSet); }

}  // namespace payrun::catalogue
