// The formula window comes and goes with the pay run window, and the
// engine's steps reach it while the pay run window lives.

#include <gtest/gtest.h>

#include "FormulaFixture.h"
#include "payrun/FormMain.h"
#include "platform/ui/Form.h"

namespace payrun::formula::testing {
namespace {

TEST(PayRunWindow, PublishesItsFormulaWindowToTheEngineForItsLifetime) {
  TFormulaFixture fx;
  fx.AddHeader("E", {{"BASIC", 2600.0}});
  fx.AddVariable("VA01", "P_HTRX", "BASIC");
  engine::TTrxEng& e = fx.Engine();
  InstallFormulaSteps(e);  // as the flow installs them: through the pay run window
  ASSERT_EQ(FormFormula1(), nullptr);
  {
    auto form = platform::ui::CreateForm<front::TFormMain>(fx.Run.DataModule());
    ASSERT_EQ(FormFormula1(), &form->FormulaWindow.Window());
    e.Steps.FillFormulaVariables(e);
    EXPECT_DOUBLE_EQ(fx.Run.Company.Value("FORTRX", "A01", {{"USERID", "ADMIN"}}).AsDouble(), 2600.0);
  }
  EXPECT_EQ(FormFormula1(), nullptr);
  EXPECT_THROW(e.Steps.FillFormulaVariables(e), engine::EStepNotAvailable);
}

}  // namespace
}  // namespace payrun::formula::testing
