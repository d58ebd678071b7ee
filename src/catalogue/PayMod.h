#pragma once

#include <string>
#include <vector>

#include "host/RunParameters.h"
#include "catalogue/EmployeeQuery.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace payrun::host {
class TDataModule1;
}

namespace payrun::catalogue {

// The engine dataset catalogue of one pay run: every table and query that
// the driver and the engine work on, all on the run context's company
// connection, each under its own name, with its index, master link, filter
// and query text. One table in PayMod.cpp describes each dataset once (its
// table or query text, index, master, open step and open-time parameter);
// the set-up, DataSets(), CatalogueDataSets() and the open step follow it.
//
// The pay header tblEmpHtrx (P_HTRX, "PERIOD;CYCLE;EMPCODE") is the master
// of the pay line tables, the bank lines and the loan query: positioned on a
// header, they show that header's lines only. tblPayPara1 (PAYPARA1, "YEAR")
// is the master of the overtime, shift, rest-day and day-rate parameters.
//
//   TPayMod payMod(dataModule);          // query texts, customer settings
//   payMod.BindRunParameters(params);    // opens, clears the user's error log
//   payMod.BuildEmployeeQuery();
//   AddEmployeeFilters(payMod.qryEmp, params.EmpFilter1, params.EmpFilter2);
//   payMod.qryEmp.Open();
class TPayMod {
 public:
  // Builds the query texts and reads the customer settings of the run
  // context: PAYROLL / STAFF_PURCHASE, MY_HR_NONRECUR, FENWAY_NONRECUR and
  // QUIRO_NONRECUR ("T" is on).
  explicit TPayMod(host::TDataModule1& dataModule);
  // Closes the catalogue (OpenCatalogue(false)) and every other dataset.
  ~TPayMod();
  TPayMod(const TPayMod&) = delete;
  TPayMod& operator=(const TPayMod&) = delete;

  // Number of steps of the progress window while opening or closing.
  static constexpr int OpenSteps = 62;

  // ---- Components ----------------------------------------------------------------
  // The employee query (BuildEmployeeQuery), with the employee record filter.
  platform::db::TQuery qryEmp;
  // Pay headers: the current one (master of the lines), by employee, a copy.
  platform::db::TTable tblEmpHtrx, tblEmpHtrx1, tblEmpHtrxT;
  // Lines of the current header.
  platform::db::TTable tblDtrxAW, tblDtrxND, tblDtrxNH, tblDtrxAS, tblDtrxOT, tblDtrxSHF, tblDtrxRD, tblBankTrx;
  platform::db::TTable tblDtrxLV, tblDtrxAW_T, TableALW, tblDtrxSHF_T, TableSHF;
  // Lines by employee first.
  platform::db::TTable tblDtrxOTLM, tblDtrxRDLM, tblDtrxNDLM, tblDtrxNHLM, tblDtrxASLM;
  platform::db::TQuery AdsTableBankTrx;
  // Employee records.
  platform::db::TTable tblEmp2, tblEmpMisc, tblEmpBank;
  platform::db::TQuery AdsTableBank;
  platform::db::TTable tblEmpPros, AdsTableCareer, tblEmpCld, tblEmpAllw, tblEmpAllw1, tblMemo, tblEmpEnt, tblEmpLieu;
  platform::db::TTable tblEmpYTD, tblEmpYTD1, tblEmpYTDLM;
  // Tax trail and tax claims.
  platform::db::TTable tblTaxCal, tblTaxCal_F;
  platform::db::TQuery qryFind, qryEmpTP3, qryTP3Lookup, qryEmpTP1, qryPCBRef;
  platform::db::TQuery qryTaxcalF, qryPhtrx, qryTaxRecord, qryTaxExemT, qryTaxRefundNonGroup, qryTaxRefundGroup,
      qryTaxRefundCode, qryEpfBonusA, qryEpfBonusC, qryEpfBonusT;
  // Company parameters and code tables.
  platform::db::TTable tblPayPara1, tblPayPara, tblOTPara, tblShfPara, tblRDPara, tblDHrPara, tblAllwPRPara,
      tblOTCeling, tblRDCeling, tblPayGrpPara, TblPGRP_HDR, tblLVPara, tblYrCode, tblLvCode;
  platform::db::TQuery qryAllwCode;
  platform::db::TTable tblCycle, tblBonusPara, tblBonusTrx, tblAdvFml;
  // Statutory tables.
  platform::db::TTable TableNPVP, tblEPFPara, tblEPFCode, tblSocsoTbl, tblEISTbl, tblPCBTbl, tblPCB_F;
  // Inputs: time-clock layout (or transfer detail rows), leave, claims, loans.
  platform::db::TTable tblTclDtl, tblLvTrxDtl;
  platform::db::TQuery AdsQueryLeave, qryLvtx;
  platform::db::TTable tblMedClaim;
  platform::db::TQuery TableMedical, qryClaim, qryLoan, qryTShift;
  platform::db::TTable tblIprTrxAW;
  platform::db::TQuery AdsQueryExRate, qPcsTrans, qNonRecur, qCustomOT;
  // Audit trail and the error log of the run's user.
  platform::db::TTable TableAuditHD, TableAuditDet;
  platform::db::TQuery AdsQueryLog;

  // ---- Operations ------------------------------------------------------------------
  // Keeps the run parameters, opens the catalogue and deletes the user's
  // error-log rows.
  void BindRunParameters(const host::TParamBlock& params);
  // Opens (or closes) the datasets the catalogue keeps open, one progress
  // step each, the pay header last. An error while opening closes the
  // catalogue again and is raised as an EPayrunError with its message.
  void OpenCatalogue(bool open);
  // Writes the employee query up to its condition on the employee number
  // (BuildEmployeeQuery of EmployeeQuery.h) for the run's user; the pay
  // group periods of the record filter are read again.
  void BuildEmployeeQuery(TEmployeeSelect select = TEmployeeSelect::Rows);
  // The same for another query (the run's list of employee numbers).
  void BuildEmployeeQuery(platform::db::TQuery& query, TEmployeeSelect select) const;
  // The employee record filter, attached to qryEmp.
  bool qryEmpFilterRecord(platform::db::TDataSet& dataSet);

  // ---- Values of the run ---------------------------------------------------------------
  const host::TParamBlock& RunParameters() const { return FParams; }
  const std::string& YearText() const { return FRunPeriod.YearText; }
  // Year, period and previous period of the run (BindRunParameters).
  const host::TRunPeriod& RunPeriod() const { return FRunPeriod; }
  bool StaffPurchase() const { return FStaffPurchase; }
  bool MyHrNonRecurring() const { return FMyHrNonRecur; }
  bool FenwayNonRecurring() const { return FFenwayNonRecur; }
  bool QuiroNonRecurring() const { return FQuiroNonRecur; }
  bool NonRecurring() const { return FNonRecur; }

  // Every dataset of the catalogue, and those OpenCatalogue opens, in order.
  const std::vector<platform::db::TDataSet*>& DataSets() const { return FAll; }
  const std::vector<platform::db::TDataSet*>& CatalogueDataSets() const { return FOpened; }

 private:
  void SetUpDataSets();
  void OpenAll();
  void CloseAll();

  host::TDataModule1& FDataModule;
  TEmployeeFilter FEmployeeFilter;
  std::vector<platform::db::TDataSet*> FAll;
  std::vector<platform::db::TDataSet*> FOpened;

  host::TParamBlock FParams;
  host::TRunPeriod FRunPeriod;
  bool FStaffPurchase = false;
  bool FMyHrNonRecur = false;
  bool FFenwayNonRecur = false;
  bool FQuiroNonRecur = false;
  bool FNonRecur = false;
};

}  // namespace payrun::catalogue
