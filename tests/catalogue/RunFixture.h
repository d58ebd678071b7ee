#pragma once

#include <memory>
#include <string>

#include "host/DataModule.h"
#include "host/LibraryValues.h"
#include "host/RunParameters.h"
#include "catalogue/FormMsg.h"
#include "catalogue/PayMod.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"
#include "support/CompanyFixture.h"

namespace payrun::test {

// A company database, the testing toolkit, and on demand the run context
// and the catalogue of a run of user ADMIN for March 2024 (rows go in
// before the run context is made: its datasets read a snapshot).
class TRunFixture {
 public:
  explicit TRunFixture(TCompanyFixture::TContents contents = TCompanyFixture::CompanyTables) : Company(contents) {
    if (contents == TCompanyFixture::CompanyTables) Company.Insert("PAYPARA", {{"VERSION", 19.0}});
    host::LibraryValues() = host::TLibraryValues();
    host::LibraryValues().UserId = "ADMIN";
    host::LibraryValues().Year = 2024;
    Params.UserId = "ADMIN";
    Params.Year = 2024;
    Params.Month = 3;
    Params.PeriodNumber = 202403;
  }
  ~TRunFixture() {
    FPayMod.reset();
    catalogue::FreeProgressWindow();
    FDataModule.reset();
  }

  host::TDataModule1& DataModule() {
    if (!FDataModule) FDataModule = std::make_unique<host::TDataModule1>(Company.Path(), "/nonexistent/ORVIK.ini");
    return *FDataModule;
  }
  // The catalogue, created (not bound) on first use.
  catalogue::TPayMod& PayMod() {
    if (!FPayMod) FPayMod = std::make_unique<catalogue::TPayMod>(DataModule());
    return *FPayMod;
  }
  catalogue::TPayMod& BoundPayMod() {
    PayMod().BindRunParameters(Params);
    return *FPayMod;
  }
  void FreePayMod() { FPayMod.reset(); }

  TCompanyFixture Company;
  platform::ui::TTestingToolkit Kit;
  platform::ui::TToolkitScope KitScope{Kit};
  host::TParamBlock Params;

 private:
  std::unique_ptr<host::TDataModule1> FDataModule;
  std::unique_ptr<catalogue::TPayMod> FPayMod;
};

}  // namespace payrun::test
