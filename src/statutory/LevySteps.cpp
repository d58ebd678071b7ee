/*
 * Registers the two levy steps on the engine, feeding the SDF settings and period figures into
 * HrdLevy and storing the results.
 */
#include "statutory/LevySteps.h"

#include <memory>

#include "platform/db/Field.h"
#include "statutory/LevyRules.h"

namespace payrun::statutory {

namespace {

using engine::TFieldHandle;
using engine::TTrxEng;

struct THrdFields {
  TFieldHandle& IsHrd;
};

}  // namespace

void InstallLevySteps(TTrxEng& engine) {
  engine.Steps.CalcForeignLevy = [](TTrxEng& e) {
    e.FForeignLevy = ForeignWorkerLevy();
    e.Header().FWL().SetAsCurrency(e.FForeignLevy);
  };
  // The IS_HRD handle is fetched once at install; the shared_ptr keeps its holder alive with the
  // lambda.
  auto fields = std::make_shared<THrdFields>(THrdFields{engine.Field(engine.Cat().qryEmp, "EMPLOYEE", "IS_HRD")});
  engine.Steps.CalcHrdLevy = [fields](TTrxEng& e) {
    THrdInput in;
    // Only IS_HRD exactly "T" makes the employee liable.
    in.Liable = fields->IsHrd.AsStringOrEmpty() == "T";
    in.Rate = PercentRate(e.FSdfRate.ToDouble());
    in.Minimum = e.FSdfMin;
    in.Maximum = e.FSdfMax;
    in.CycleWage = e.FSdfWage;
    in.EarlierWage = e.FEarlier.SdfWage;
    in.EarlierLevy = e.FEarlier.Hrd;
    e.FHrdLevy = HrdLevy(in);
  };
}

}  // namespace payrun::statutory
