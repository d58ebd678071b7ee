/*
 * Installs the TP1 steps and the exemption cap on the engine. TSocsoClaim keeps one locked
 * automatic SOCSO/EIS claim row per employee, year, period and code. TTp1Relief reads the month's
 * approved claims into FTaxWork1 and FTaxWork2, and TTaxExemptions caps each exemption code. The
 * classes bind parameters on shared data-module and catalogue queries, closing each query before
 * rebinding it and reading its sum through FirstSum, while the amounts themselves come from the
 * ReliefRules functions. One TSocsoClaim is shared by the Tp1Relief and Tp1SocsoRelief steps.
 */
#include "statutory/ReliefSteps.h"

#include <initializer_list>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>
#include <optional>
#include <string>

#include "host/LibraryValues.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "statutory/PcbFormula.h"
#include "statutory/ReliefRules.h"
#include "statutory/TaxAccumulation.h"

namespace payrun::statutory {

namespace {

using engine::TTrxEng;
using platform::rtl::Currency;

// The first column of a one-row sum; zero without rows or for a null sum.
Currency FirstSum(platform::db::TQuery& q) {
  // Opening runs the query with its bound parameters; the query is closed again so the next caller
  // can rebind it.
  q.Open();
  const Currency sum = q.Eof() ? Currency() : q.Fields().front()->AsCurrency();
  q.Close();
  return sum;
}

// Each string becomes one SQL line, in the order given.
void AddLines(platform::db::TQuery& q, std::initializer_list<const char*> lines) {
  for (const char* line : lines) q.SQL().Add(line);
}

// The automatic TP1 claim of the employee's SOCSO and EIS, for a company
// that counts them as a tax relief (IS_SOCSO_PCB). The claim code of the
// year is the TP1 code "SOCSO" (or the code of the group "SOCSO").
class TSocsoClaim {
 public:
  // All four statements use the data module's connection and are built once; the field handles
  // read the current row of the catalogue's qryPCBRef.
  explicit TSocsoClaim(TTrxEng& e)
      : FUsed(&e.DataModule().AdsConnection1),
        FDelete(&e.DataModule().AdsConnection1),
        FInsert(&e.DataModule().AdsConnection1),
        FUpdate(&e.DataModule().AdsConnection1),
        FCode(e.Field(e.Cat().qryPCBRef, "PCBREF_TBL", "REFUND_CODE")),
        FGroup(e.Field(e.Cat().qryPCBRef, "PCBREF_TBL", "GROUP_CODE")),
        FMax(e.Field(e.Cat().qryPCBRef, "PCBREF_TBL", "MAX_REFUND")),
        FDescription(e.Field(e.Cat().qryPCBRef, "PCBREF_TBL", "DESCRIPTION")) {
    // Only periods before the current one count as used, so this period's own locked row never
    // caps itself.
    AddLines(FUsed, {"SELECT SUM( AMOUNT ) AS TOTAL_AMT FROM EMP_TAXREF", "WHERE YEAR = :YEAR",
                     "  AND EMPCODE = :EMPCODE", "  AND REFUND_CODE = :REFUND_CODE", "  AND PERIOD < :PERIOD"});
    // Only locked rows are removed, leaving unlocked rows with the same key untouched.
    AddLines(FDelete, {"DELETE FROM EMP_TAXREF", "WHERE EMPCODE = :EMPCODE", "  AND YEAR = :YEAR",
                       "  AND PERIOD = :PERIOD", "  AND REFUND_CODE = :REFUND_CODE", "  AND IS_LOCK = 1"});
    // The row goes in already approved ('Y') and locked, so queries filtered on APPROVAL = 'Y'
    // count it and the Delete and Update statements find it later.
    AddLines(FInsert, {"INSERT INTO EMP_TAXREF ( EMPCODE, YEAR, REFUND_CODE, REFUND_DATE, PERIOD, STATUS, REFERENCE,",
                       "  REMARKS, AMOUNT, APPROVAL, APPROVED_DATE, IS_LOCK )",
                       "VALUES ( :EMPCODE, :YEAR, :REFUND_CODE, :REFUND_DATE, :PERIOD, 'A',",
                       "  'System Auto-transfer From Modify Record', :REMARKS, :AMOUNT, 'Y', :APPROVED_DATE, 1 )"});
    AddLines(FUpdate, {"UPDATE EMP_TAXREF SET AMOUNT = :AMOUNT, MODIFIED_BY = :MODIFIED_BY,",
                       "  MODIFIED_DATE = :MODIFIED_DATE", "WHERE EMPCODE = :EMPCODE", "  AND YEAR = :YEAR",
                       "  AND PERIOD = :PERIOD", "  AND REFUND_CODE = :REFUND_CODE", "  AND IS_LOCK = 1"});
  }

  // AutoSocsoClaim.
  void Claim(TTrxEng& e) {
    if (!e.FSocsoPcb) return;
    FindCode(e);
    FUsed.Close();
    SetKey(FUsed, e);
    // The sum of this code's claims in the earlier periods of the year; zero when there are none.
    const Currency used = FirstSum(FUsed);
    // The claim covers this cycle's employee shares plus the earlier cycles' shares of the period,
    // so the row holds the whole period's figure. Example: max 500, used 450, and 30 SOCSO plus 30
    // EIS in 2022 give 50.
    const Currency amount = AutoSocsoClaimAmount(e.FYear, FCodeMax, used, e.FSocsoEe + e.FEarlier.SocsoEe,
                                                 e.FEisEe + e.FEarlier.EisEe);
    // Deleting the locked row before inserting keeps a rerun from adding a second locked row for
    // the same key.
    SetKey(FDelete, e);
    FDelete.ExecSQL();
    SetKey(FInsert, e);
    const platform::rtl::TDateTime now = platform::rtl::Now();
    FInsert.ParamByName("REFUND_DATE").SetAsDateTime(now);
    FInsert.ParamByName("APPROVED_DATE").SetAsDateTime(now);
    FInsert.ParamByName("REMARKS").SetAsString(FCodeDescription);
    FInsert.ParamByName("AMOUNT").SetAsCurrency(amount);
    FInsert.ExecSQL();
  }

  // ClearSocsoClaim: the locked claim brought back to the other cycles'
  // SOCSO (and EIS) when this cycle has none.
  void Clear(TTrxEng& e) {
    if (!e.FSocsoPcb) return;
    FindCode(e);
    // The earlier cycles' shares are negated here and ClearedSocsoClaim takes their sizes, so the
    // sign stored on FEarlier does not change the result.
    const std::optional<Currency> kept = ClearedSocsoClaim(e.FYear, -e.FEarlier.SocsoEe, -e.FEarlier.EisEe);
    // When no positive amount is left, the locked row is deleted rather than set to zero.
    if (!kept) {
      SetKey(FDelete, e);
      FDelete.ExecSQL();
      return;
    }
    SetKey(FUpdate, e);
    FUpdate.ParamByName("AMOUNT").SetAsCurrency(*kept);
    // MODIFIED_BY gets only the first eight characters of the user id.
    FUpdate.ParamByName("MODIFIED_BY").SetAsString(host::LibraryValues().UserId.substr(0, 8));
    FUpdate.ParamByName("MODIFIED_DATE").SetAsDateTime(platform::rtl::Now());
    FUpdate.ExecSQL();
  }

 private:
  // Scans the reference query from its first row; the first row whose code or group is "SOCSO"
  // supplies the code, its maximum (zero when null) and its description.
  void FindCode(TTrxEng& e) {
    platform::db::TQuery& codes = e.Cat().qryPCBRef;
    bool found = false;
    for (codes.First(); !codes.Eof() && !found; codes.Next()) {
      if (FCode().AsString() != "SOCSO" && FGroup().AsString() != "SOCSO") continue;
      FCodeName = FCode().AsString();
      FCodeMax = FMax.AsCurrencyOrZero();
      FCodeDescription = FDescription.AsStringOrEmpty();
      found = true;
    }
    // A company counting SOCSO as a relief must have such a row in qryPCBRef; otherwise the step
    // fails with ETaxError.
    if (!found) throw ETaxError(std::string(Tp1SocsoNotFoundMessage));
  }

  void SetKey(platform::db::TQuery& q, TTrxEng& e) {
    q.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    q.ParamByName("YEAR").SetAsString(std::to_string(e.FYear));
    q.ParamByName("PERIOD").SetAsString(e.FPeriod);
    q.ParamByName("REFUND_CODE").SetAsString(FCodeName);
  }

  // FCodeName, FCodeMax and FCodeDescription hold the last FindCode result, which SetKey and Claim
  // rely on, so FindCode must run first.
  platform::db::TQuery FUsed, FDelete, FInsert, FUpdate;
  engine::TFieldHandle &FCode, &FGroup, &FMax, &FDescription;
  std::string FCodeName, FCodeDescription;
  Currency FCodeMax;
};

// Computes the month's TP1 relief and deduction totals on the engine, after refreshing the
// automatic SOCSO claim through the shared TSocsoClaim.
class TTp1Relief {
 public:
  TTp1Relief(TTrxEng& e, std::shared_ptr<TSocsoClaim> socso)
      : FSocso(std::move(socso)),
        FRelief(&e.DataModule().AdsConnection1),
        FRefCode(e.Field(e.Cat().qryPCBRef, "PCBREF_TBL", "REFUND_CODE")),
        FRefGroup(e.Field(e.Cat().qryPCBRef, "PCBREF_TBL", "GROUP_CODE")),
        FRefMax(e.Field(e.Cat().qryPCBRef, "PCBREF_TBL", "MAX_REFUND")),
        FWifeWork(e.Employee().WIFE_WORK_STATUS),
        FBandS(e.Field(e.Cat().tblPCB_F, "PCB_F", "F_S")) {
    // Only approved claims reduce the tax.
    for (const char* line :
         {"SELECT SUM( EMP_TAXREF.AMOUNT ) AS TOT_AMT", "FROM EMP_TAXREF, PCBREF_TBL",
          "WHERE EMP_TAXREF.YEAR = PCBREF_TBL.YEAR", "  AND EMP_TAXREF.REFUND_CODE = PCBREF_TBL.REFUND_CODE",
          "  AND EMP_TAXREF.EMPCODE = :EMPCODE", "  AND EMP_TAXREF.YEAR = :YEAR", "  AND EMP_TAXREF.PERIOD = :PERIOD",
          "  AND EMP_TAXREF.APPROVAL = 'Y'", "  AND PCBREF_TBL.GROUP_CODE = 'CPFEMPEE'"})
      FRelief.SQL().Add(line);
  }

  void operator()(TTrxEng& e) {
    // The automatic claim is written before any sum is read, so the sums below are read after this
    // month's locked SOCSO row has been refreshed.
    FSocso->Claim(e);
    FRelief.Close();
    FRelief.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    FRelief.ParamByName("YEAR").SetAsString(std::to_string(e.FYear));
    FRelief.ParamByName("PERIOD").SetAsString(e.FPeriod);
    // FTaxWork1 is the approved CPFEMPEE-group claims of the period plus any C17 excess; for
    // example, 200 approved plus an excess of 100 gives 300.
    e.FTaxWork1 = FirstSum(FRelief) + C17Excess(e);
    // FTaxWork2 is LP1: the capped non-group and group deductions summed.
    e.FTaxWork2 = Deductions(e);
  }

 private:
  // The part of the month's "C17" claim above what is left of its yearly
  // maximum counts as relief.
  Currency C17Excess(TTrxEng& e) {
    const std::string year = std::to_string(e.FYear);
    host::TDataModule1& dm = e.DataModule();
    platform::db::TQuery& claim = dm.qTaxRefundCurrent;
    claim.Close();
    claim.ParamByName("YEAR").SetAsString(year);
    claim.ParamByName("PERIOD").SetAsString(e.FPeriod);
    claim.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    claim.ParamByName("REFUND_CODE").SetAsString("C17");
    const Currency amount = FirstSum(claim);
    // A month without a positive C17 claim yields no excess and skips the remaining queries.
    if (amount <= Currency()) return Currency();
    platform::db::TQuery& max = dm.qTaxRefundMax;
    max.Close();
    max.ParamByName("YEAR").SetAsString(year);
    max.ParamByName("REFUND_CODE").SetAsString("C17");
    // Characters five and six of FPeriod are read as the month number, and the range covers the
    // year's months before that month.
    const TPeriodRange earlier = EarlierMonthsRange(e.FYear, std::stoi(e.FPeriod.substr(4, 2)));
    platform::db::TQuery& used = dm.qTaxRefundAccum;
    used.Close();
    used.ParamByName("YEAR").SetAsString(year);
    used.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    used.ParamByName("PERIOD_FROM").SetAsString(earlier.From);
    used.ParamByName("PERIOD_TO").SetAsString(earlier.To);
    used.ParamByName("REFUND_CODE").SetAsString("C17");
    const Currency maxAmount = FirstSum(max);
    // A code without a positive maximum gives no excess at all.
    if (maxAmount <= Currency()) return Currency();
    // Example: a claim of 300, a maximum of 1000 and 900 used earlier leave 100, so 200 counts as
    // relief.
    return C17ReliefExcess(amount, maxAmount, FirstSum(used));
  }

  // Every approved deduction code of the month that is not part of a group,
  // within its yearly maximum.
  Currency Deductions(TTrxEng& e) {
    std::vector<TTp1Claim> claims;
    const std::string year = std::to_string(e.FYear);
    platform::db::TQuery& codes = e.Cat().qryTaxRefundNonGroup;
    codes.Close();
    codes.ParamByName("YEAR").SetAsString(year);
    codes.ParamByName("PERIOD").SetAsString(e.FPeriod);
    codes.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    codes.Open();
    // The codes are copied out and the query closed before the per-code queries run, so nothing
    // below depends on qryTaxRefundNonGroup's cursor.
    std::vector<std::pair<std::string, Currency>> month;
    for (codes.First(); !codes.Eof(); codes.Next())
      // REFUND_CODE and TOTAL_AMT.
      month.emplace_back(codes.Fields()[0]->AsString(), codes.Fields()[1]->AsCurrency());
    codes.Close();
    const int monthNo = std::stoi(e.FPeriod.substr(4, 2));
    const TPeriodRange earlier = EarlierMonthsRange(e.FYear, monthNo);
    // Each code gets its own yearly maximum and its approved use in the earlier months; the cap
    // itself is applied in Tp1Deductions.
    for (const auto& [code, amount] : month) {
      platform::db::TQuery& max = e.DataModule().qTaxRefundMax;
      max.Close();
      max.ParamByName("YEAR").SetAsString(year);
      max.ParamByName("REFUND_CODE").SetAsString(code);
      platform::db::TQuery& used = e.DataModule().qTaxRefundAccum;
      used.Close();
      used.ParamByName("YEAR").SetAsString(year);
      used.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
      used.ParamByName("PERIOD_FROM").SetAsString(earlier.From);
      used.ParamByName("PERIOD_TO").SetAsString(earlier.To);
      used.ParamByName("REFUND_CODE").SetAsString(code);
      // A code with no maximum row reads 0 here, so CapTp1Claim counts nothing for its positive
      // claim.
      claims.push_back({amount, FirstSum(max), FirstSum(used)});
    }
    // Group totals are appended after the single codes, and each group counts as one claim in
    // Tp1Deductions.
    Grouped(e, claims);
    return Tp1Deductions(claims);
  }

  // The month's claim and the earlier months' approved claims of a code.
  std::pair<Currency, Currency> ClaimAndUsed(TTrxEng& e, const std::string& code) {
    const std::string year = std::to_string(e.FYear);
    host::TDataModule1& dm = e.DataModule();
    platform::db::TQuery& claim = dm.qTaxRefundCurrent;
    claim.Close();
    claim.ParamByName("YEAR").SetAsString(year);
    claim.ParamByName("PERIOD").SetAsString(e.FPeriod);
    claim.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    claim.ParamByName("REFUND_CODE").SetAsString(code);
    const TPeriodRange earlier = EarlierMonthsRange(e.FYear, std::stoi(e.FPeriod.substr(4, 2)));
    platform::db::TQuery& used = dm.qTaxRefundAccum;
    used.Close();
    used.ParamByName("YEAR").SetAsString(year);
    used.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    used.ParamByName("PERIOD_FROM").SetAsString(earlier.From);
    used.ParamByName("PERIOD_TO").SetAsString(earlier.To);
    used.ParamByName("REFUND_CODE").SetAsString(code);
    // The month's claim sum is read before the earlier-months sum; both are zero when no row
    // exists.
    const Currency month = FirstSum(claim);
    return {month, FirstSum(used)};
  }

  Currency MaxRefund(TTrxEng& e, const std::string& code) {
    platform::db::TQuery& max = e.DataModule().qTaxRefundMax;
    max.Close();
    max.ParamByName("YEAR").SetAsString(std::to_string(e.FYear));
    max.ParamByName("REFUND_CODE").SetAsString(code);
    return FirstSum(max);
  }

  // Grouped codes: the claims of a group together against the group's
  // maximum (the MAX_REFUND of the group's own code, else the largest of its
  // codes'). The pass needs the year's alimony code (the TP1 code or group
  // "ALIMONY"); from 2016 the alimony claim of an employee with the spouse
  // relief shares that relief's room.
  void Grouped(TTrxEng& e, std::vector<TTp1Claim>& claims) {
    // The month's group codes are collected first; with no groups the alimony lookup is skipped,
    // so the missing-alimony error can arise only when a group exists.
    const std::string year = std::to_string(e.FYear);
    platform::db::TQuery& groups = e.Cat().qryTaxRefundGroup;
    groups.Close();
    groups.ParamByName("YEAR").SetAsString(year);
    groups.ParamByName("PERIOD").SetAsString(e.FPeriod);
    groups.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    groups.Open();
    std::vector<std::string> groupCodes;
    for (groups.First(); !groups.Eof(); groups.Next()) groupCodes.push_back(groups.Fields()[0]->AsString());
    groups.Close();
    if (groupCodes.empty()) return;

    std::string alimony;
    Currency alimonyMax;
    platform::db::TQuery& ref = e.Cat().qryPCBRef;
    // The first reference row with code or group "ALIMONY" wins, and its MAX_REFUND becomes the
    // combined cap passed to AlimonyClaim.
    for (ref.First(); !ref.Eof(); ref.Next())
      if (FRefCode().AsString() == "ALIMONY" || FRefGroup().AsString() == "ALIMONY") {
        alimony = FRefCode().AsString();
        alimonyMax = FRefMax.AsCurrencyOrZero();
        break;
      }
    if (alimony.empty()) throw ETaxError(std::string(Tp1AlimonyNotFoundMessage));

    platform::db::TQuery& codes = e.Cat().qryTaxRefundCode;
    for (const std::string& group : groupCodes) {
      codes.Close();
      codes.ParamByName("GROUP_CODE").SetAsString(group);
      codes.ParamByName("YEAR").SetAsString(year);
      codes.ParamByName("PERIOD").SetAsString(e.FPeriod);
      codes.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
      codes.Open();
      std::vector<std::string> members;
      // Member codes are collected before ClaimAndUsed and MaxRefund rebind the other shared
      // queries.
      for (codes.First(); !codes.Eof(); codes.Next()) members.push_back(codes.Fields()[0]->AsString());
      codes.Close();
      // The group's claim and earlier use are the sums over its members; Max is set after the
      // loop.
      TTp1Claim total;
      Currency largest;
      for (const std::string& code : members) {
        auto [month, used] = ClaimAndUsed(e, code);
        // Only the alimony member is cut; the spouse relief S comes from the year's KA band row.
        if (code == alimony) month = AlimonyClaim(e.FYear, FWifeWork.AsStringOrEmpty(), month, SpouseRelief(e), alimonyMax);
        total.Amount += month;
        total.Used += used;
        // The largest member maximum is the fallback when the group code has no positive maximum
        // of its own.
        largest = std::max(largest, MaxRefund(e, code));
      }
      const Currency own = MaxRefund(e, group);
      // Example: members with maxima 1000 and 3000 and a group maximum of 0 give Max 3000; a group
      // maximum of 2500 would give 2500.
      total.Max = own > Currency() ? own : largest;
      claims.push_back(total);
    }
  }

  // The spouse relief S of the year's band table.
  Currency SpouseRelief(TTrxEng& e) {
    platform::db::TTable& bands = e.Cat().tblPCB_F;
    const std::string year = std::to_string(e.FYear);
    // The range limits tblPCB_F to rows keyed by this year and "KA"; the first such row supplies
    // S, and no row gives zero.
    bands.SetRange({platform::rtl::Variant(year), platform::rtl::Variant("KA")},
                   {platform::rtl::Variant(year), platform::rtl::Variant("KA")});
    bands.First();
    const Currency s = bands.Eof() ? Currency() : FBandS.AsCurrencyOrZero();
    // The range is cancelled so that other users of tblPCB_F see the whole table again.
    bands.CancelRange();
    return s;
  }

  std::shared_ptr<TSocsoClaim> FSocso;
  platform::db::TQuery FRelief;
  engine::TFieldHandle &FRefCode, &FRefGroup, &FRefMax, &FWifeWork, &FBandS;
};

// CapTaxExemptions: each code's amount within its yearly maximum, after the
// lines of the code in the year's earlier months and, in the end-month
// cycle, in the month's other cycles. The current cycle's own lines are in
// neither sum.
class TTaxExemptions {
 public:
  Currency operator()(TTrxEng& e, const std::vector<engine::TObjTax>& list) {
    host::TDataModule1& dm = e.DataModule();
    const std::string year = std::to_string(e.FYear);
    const TPeriodRange earlier = EarlierMonthsRange(e.FYear, std::stoi(e.FPeriod.substr(4, 2)));
    Currency exempt;
    for (const engine::TObjTax& item : list) {
      // Exemption amounts that are zero or negative are skipped and add nothing.
      if (item.Amount <= Currency()) continue;
      platform::db::TQuery& max = dm.qTaxExemMax;
      max.Close();
      max.ParamByName("YEAR").SetAsString(year);
      max.ParamByName("TAX_EXEMPT_CODE").SetAsString(item.Code);
      const Currency maxAmount = FirstSum(max);
      platform::db::TQuery& used = dm.qTaxExemAccum;
      used.Close();
      used.ParamByName("YEAR").SetAsString(year);
      used.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
      used.ParamByName("PERIOD_FROM").SetAsString(earlier.From);
      used.ParamByName("PERIOD_TO").SetAsString(earlier.To);
      used.ParamByName("TAX_EXEMPT_CODE").SetAsString(item.Code);
      // The code's lines in the earlier months count against the maximum; zero when there are
      // none.
      Currency usedAmount = FirstSum(used);
      // Only the end-month cycle "E" also counts the month's other cycles, through qryTaxExemT
      // bound to the current period alone.
      if (e.FCycle == "E") {
        platform::db::TQuery& month = e.Cat().qryTaxExemT;
        month.Close();
        month.ParamByName("YEAR").SetAsString(year);
        month.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
        month.ParamByName("PERIOD_FROM").SetAsString(e.FPeriod);
        month.ParamByName("PERIOD_TO").SetAsString(e.FPeriod);
        month.ParamByName("CYCLE").SetAsString(e.FCycle);
        month.ParamByName("TAX_EXEMPT_CODE").SetAsString(item.Code);
        usedAmount += FirstSum(month);
      }
      const Currency part = CapTaxExemption(item.Amount, maxAmount, usedAmount);
      // Example: amount 500, maximum 1000 and used 800 exempt 200; a result of zero or below adds
      // nothing.
      if (part > Currency()) exempt += part;
    }
    return exempt;
  }
};

}  // namespace

void InstallReliefSteps(TTrxEng& engine) {
  // Each step lambda holds a shared pointer, which keeps its object alive for as long as the
  // installed step exists.
  auto exemptions = std::make_shared<TTaxExemptions>();
  engine.Steps.CapTaxExemptions = [exemptions](TTrxEng& e, const std::vector<engine::TObjTax>& list) {
    return (*exemptions)(e, list);
  };
  // A company that does not count SOCSO and EIS as a tax relief keeps no
  // automatic claim, and never needs the year's SOCSO refund code.
  auto socso = std::make_shared<TSocsoClaim>(engine);
  // One TSocsoClaim serves both Tp1Relief, which writes the claim, and Tp1SocsoRelief, which
  // clears it, so both use the same prepared statements.
  auto relief = std::make_shared<TTp1Relief>(engine, socso);
  engine.Steps.Tp1Relief = [relief](TTrxEng& e) { (*relief)(e); };
  engine.Steps.Tp1SocsoRelief = [socso](TTrxEng& e) { socso->Clear(e); };
}

}  // namespace payrun::statutory
