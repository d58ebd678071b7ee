// The call run directly (not through the exported library), for what the
// host cannot see from outside: library-wide values and the settings file.

#include <gtest/gtest.h>

#include <fstream>

#include "host/LibraryValues.h"
#include "host/entry/PayFormCall.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"
#include "support/CompanyFixture.h"

using namespace payrun;
using platform::ui::TModalScript;

namespace {

// Each test builds a company fixture with the year's PAYPARA1 record and a parameter block for
// user ADMIN in period 202403. The TToolkitScope member takes FToolkit and is declared after it,
// so FToolkit is constructed first and outlives the scope.
class PayFormCall : public ::testing::Test {
 protected:
  void SetUp() override {
    FFixture.Insert("PAYPARA1", {{"YEAR", "2024"}, {"LOCK", "F"}});
    FBlock.UserId = "ADMIN";
    FBlock.Year = 2024;
    FBlock.Month = 3;
    FBlock.PeriodNumber = 202403;
    FBlock.CycleSelector = 1;
    // Resets the library-wide values to a default-constructed TLibraryValues. Without this, a
    // customer code or folder left by an earlier test would still be there when the next test
    // starts.
    host::LibraryValues() = host::TLibraryValues();
  }
  // The default settings path does not exist, so the call runs without a settings file. A test
  // that needs one writes it into the fixture's folder and passes that path.
  void Run(const std::string& settings = "/nonexistent/ORVIK.ini") {
    host::RunPayFormCall(FBlock, FFixture.Path(), settings);
  }
  test::TCompanyFixture FFixture;
  host::TParamBlock FBlock;
  platform::ui::TTestingToolkit FToolkit;
  platform::ui::TToolkitScope FScope{FToolkit};
};

}  // namespace

TEST_F(PayFormCall, TransferRunsStartWithTheHostsCustomerCode) {
  FBlock.RunMode = "TRANSFER";
  // The host passes the code in lower case, and the expectation below shows it stored upper-cased
  // as "TORMEK".
  FBlock.CustomerCode = "tormek";
  // Pressing BitBtnCancel closes FormMain without user input. Each Run in these tests is preceded
  // by its own script.
  FToolkit.ScriptModal("FormMain", TModalScript().Press("BitBtnCancel"));
  Run();
  EXPECT_EQ(host::LibraryValues().CustomerProfileCode, "TORMEK");
  EXPECT_EQ(host::LibraryValues().UserId, "ADMIN");
  // The period text comes from PeriodNumber 202403, set in SetUp.
  EXPECT_EQ(host::LibraryValues().PeriodText, "202403");

  // Other modes keep the code of the previous call.
  FBlock.RunMode = "NONCLEAR";
  FBlock.CustomerCode = "YUL";
  FToolkit.ScriptModal("FormMain", TModalScript().Press("BitBtnCancel"));
  Run();
  EXPECT_EQ(host::LibraryValues().CustomerProfileCode, "TORMEK");
  FToolkit.VerifyDone();
}

TEST_F(PayFormCall, SettingsLinesOfOtherModulesNeverStopTheCall) {
  std::string settings = FFixture.Path() + "/ORVIK.ini";
  // The file mixes a valid PATH section, whose DIR line is indented, with an unclosed section
  // header and free text. The call must still finish and take DIR from it.
  std::ofstream(settings) << "[PATH]\n  DIR=app\n[broken\nfree text of another module\n";
  FBlock.RunMode = "NONCLEAR";
  FToolkit.ScriptModal("FormMain", TModalScript().Press("BitBtnCancel"));
  Run(settings);
  // A relative DIR of "app" ends up under the fixture's folder with a trailing slash.
  EXPECT_EQ(host::LibraryValues().AppFolder, FFixture.Path() + "/app/");
  FToolkit.VerifyDone();
}
