#include "statutory/BaitulmalSteps.h"

#include <memory>

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "statutory/BaitulmalRules.h"

namespace payrun::statutory {

namespace {

using engine::TFieldHandle;
using engine::TTrxEng;
using platform::rtl::Variant;

class TBaitulmalStep {
 public:
  explicit TBaitulmalStep(TTrxEng& e)
      : FLinePeriod(Line(e, "PERIOD")),
        FLineCycle(Line(e, "CYCLE")),
        FLineEmployee(Line(e, "EMPCODE")),
        FLineCode(Line(e, "ALLW_DED_CODE")),
        FLineAmount(Line(e, "AMOUNT")) {}

  void operator()(TTrxEng& e) {
    e.FBaitulmal = Currency();
    TBaitulmalInput in;
    in.HasStandingRecord = e.Cat().tblEmpAllw.FindKey({Variant(e.FEmpNo), Variant(BaitulmalCode)});
    in.CycleWage = e.FBaitulmalWage;
    in.EarlierWage = e.FEarlier.BaitulmalWage;
    in.EarlierAmount = e.FEarlier.Baitulmal;
    if (!in.HasStandingRecord) return;
    Currency amount = BaitulmalAmount(in);

    platform::db::TTable& lines = e.Cat().tblDtrxAW;
    const bool hasLine =
        lines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(BaitulmalCode)});
    // Without its code the line could not be written, and a deduction
    // without its line would never reduce the nett: none is taken.
    if (!amount.IsZero() && !e.Cat().qryAllwCode.FindKey({Variant(BaitulmalCode)})) {
      e.LogError(BaitulmalCodeMissingMessage(e.FEmpNo), 1);
      amount = Currency();
    }
    if (hasLine) {
      lines.Edit();
      FLineAmount().SetAsCurrency(amount);
      lines.Post();
    } else if (!amount.IsZero()) {
      lines.Append();
      FLinePeriod().SetAsString(e.FPeriod);
      FLineCycle().SetAsString(e.FCycle);
      FLineEmployee().SetAsString(e.FEmpNo);
      FLineCode().SetAsString(BaitulmalCode);
      FLineAmount().SetAsCurrency(amount);
      lines.Post();
    }
    e.FBaitulmal = amount;
  }

 private:
  static TFieldHandle& Line(TTrxEng& e, const char* field) { return e.Field(e.Cat().tblDtrxAW, "P_DTRXAW", field); }

  TFieldHandle &FLinePeriod, &FLineCycle, &FLineEmployee, &FLineCode, &FLineAmount;
};

}  // namespace

void InstallBaitulmalSteps(TTrxEng& engine) {
  auto step = std::make_shared<TBaitulmalStep>(engine);
  engine.Steps.CalcBaitulmal = [step](TTrxEng& e) { (*step)(e); };
}

}  // namespace payrun::statutory
