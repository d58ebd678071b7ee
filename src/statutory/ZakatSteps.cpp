/*
 * Reads the engine's datasets for the zakat part of the tax step. The constructor binds the field
 * handles once. ZakatCodes fills a cached set of the allowance codes flagged IS_ZAKAT "T", and
 * Lines uses that set to split the employee's period lines between the current cycle and the other
 * cycles. PercentRate looks up the standing "ZAKAT" record, and Tp1Claims reopens the
 * parameterised TP1 query on each call.
 */
#include "statutory/ZakatSteps.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Text.h"

namespace payrun::statutory {

using engine::TTrxEng;
using platform::rtl::Variant;

TZakatSource::TZakatSource(TTrxEng& e)
    : FEngine(e),
      FLineCycle(e.Field(e.Cat().tblDtrxAW_T, "P_DTRXAW", "CYCLE")),
      FLineCode(e.Field(e.Cat().tblDtrxAW_T, "P_DTRXAW", "ALLW_DED_CODE")),
      FLineAmount(e.Field(e.Cat().tblDtrxAW_T, "P_DTRXAW", "AMOUNT")),
      FCodeName(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "ALLOW_CODE")),
      FCodeZakat(e.Field(e.Cat().qryAllwCode, "ALLOWNCE", "IS_ZAKAT")),
      FStandingIsPcb(e.Field(e.Cat().tblEmpAllw, "EMP_ALW", "IS_PCB")),
      FStandingAmount(e.Field(e.Cat().tblEmpAllw, "EMP_ALW", "AMT")) {}

// The year's codes do not change during a run: read once.
const std::set<std::string>& TZakatSource::ZakatCodes() {
  // The cache is emplaced before the scan, so a year with no flagged codes caches an empty set and
  // is not scanned again.
  if (!FZakatCodes) {
    FZakatCodes.emplace();
    platform::db::TQuery& codes = FEngine.Cat().qryAllwCode;
    for (codes.First(); !codes.Eof(); codes.Next())
      if (FCodeZakat().AsString() == "T") FZakatCodes->insert(FCodeName().AsString());
  }
  return *FZakatCodes;
}

TZakatLines TZakatSource::Lines() {
  TZakatLines out;
  const std::set<std::string>& zakat = ZakatCodes();
  // With no zakat codes no line can match, so the table is never ranged or read.
  if (zakat.empty()) return out;
  platform::db::TTable& lines = FEngine.Cat().tblDtrxAW_T;
  // The range limits the scan to this employee and period, and CancelRange lifts it again once the
  // sums are taken.
  lines.SetRange({Variant(FEngine.FEmpNo), Variant(FEngine.FPeriod)},
                 {Variant(FEngine.FEmpNo), Variant(FEngine.FPeriod)});
  for (lines.First(); !lines.Eof(); lines.Next()) {
    if (!zakat.count(FLineCode().AsString())) continue;
    (FLineCycle().AsString() == FEngine.FCycle ? out.Cycle : out.OtherCycles) += FLineAmount().AsCurrency();
  }
  lines.CancelRange();
  return out;
}

std::optional<RateBp> TZakatSource::PercentRate() {
  if (!FEngine.Cat().tblEmpAllw.FindKey({Variant(FEngine.FEmpNo), Variant("ZAKAT")})) return std::nullopt;
  if (platform::rtl::Trim(FStandingIsPcb().AsString()) != "P") return std::nullopt;
  return statutory::PercentRate(FStandingAmount().AsCurrency().ToDouble());
}

Currency TZakatSource::Tp1Claims() {
  platform::db::TQuery& query = FEngine.DataModule().qTP1Zakat;
  query.Close();
  query.ParamByName("YEAR").SetAsString(std::to_string(FEngine.FYear));
  query.ParamByName("PERIOD").SetAsString(FEngine.FPeriod);
  query.ParamByName("EMPCODE").SetAsString(FEngine.FEmpNo);
  query.Open();
  // The one column of the query: TOTAL_AMT, null without claims.
  Currency total = query.Eof() ? Currency() : query.Fields().front()->AsCurrency();
  query.Close();
  return total;
}

}  // namespace payrun::statutory
