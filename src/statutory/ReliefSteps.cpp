#include "statutory/ReliefSteps.h"

#include <memory>
#include <string>

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "statutory/ReliefRules.h"
#include "statutory/TaxAccumulation.h"

namespace payrun::statutory {

namespace {

using engine::TTrxEng;
using platform::rtl::Currency;

// The first column of a one-row sum; zero without rows or for a null sum.
Currency FirstSum(platform::db::TQuery& q) {
  q.Open();
  const Currency sum = q.Eof() ? Currency() : q.Fields().front()->AsCurrency();
  q.Close();
  return sum;
}

class TTp1Relief {
 public:
  explicit TTp1Relief(TTrxEng& e)
      : FRelief(&e.DataModule().AdsConnection1) {
    // Only approved claims reduce the tax.
    for (const char* line :
         {"SELECT SUM( EMP_TAXREF.AMOUNT ) AS TOT_AMT", "FROM EMP_TAXREF, PCBREF_TBL",
          "WHERE EMP_TAXREF.YEAR = PCBREF_TBL.YEAR", "  AND EMP_TAXREF.REFUND_CODE = PCBREF_TBL.REFUND_CODE",
          "  AND EMP_TAXREF.EMPCODE = :EMPCODE", "  AND EMP_TAXREF.YEAR = :YEAR", "  AND EMP_TAXREF.PERIOD = :PERIOD",
          "  AND EMP_TAXREF.APPROVAL = 'Y'", "  AND PCBREF_TBL.GROUP_CODE = 'CPFEMPEE'"})
      FRelief.SQL().Add(line);
  }

  void operator()(TTrxEng& e) {
    FRelief.Close();
    FRelief.ParamByName("EMPCODE").SetAsString(e.FEmpNo);
    FRelief.ParamByName("YEAR").SetAsString(std::to_string(e.FYear));
    FRelief.ParamByName("PERIOD").SetAsString(e.FPeriod);
    e.FTaxWork1 = FirstSum(FRelief);
    e.FTaxWork2 = Deductions(e);
  }

 private:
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
    std::vector<std::pair<std::string, Currency>> month;
    for (codes.First(); !codes.Eof(); codes.Next())
      // REFUND_CODE and TOTAL_AMT.
      month.emplace_back(codes.Fields()[0]->AsString(), codes.Fields()[1]->AsCurrency());
    codes.Close();
    const int monthNo = std::stoi(e.FPeriod.substr(4, 2));
    const TPeriodRange earlier = EarlierMonthsRange(e.FYear, monthNo);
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
      claims.push_back({amount, FirstSum(max), FirstSum(used)});
    }
    return Tp1Deductions(claims);
  }

  platform::db::TQuery FRelief;
};

}  // namespace

void InstallReliefSteps(TTrxEng& engine) {
  auto relief = std::make_shared<TTp1Relief>(engine);
  engine.Steps.Tp1Relief = [relief](TTrxEng& e) { (*relief)(e); };
  // A company that does not count SOCSO and EIS as a tax relief keeps no
  // automatic claim, and never needs the year's SOCSO refund code.
  engine.Steps.Tp1SocsoRelief = [](TTrxEng& e) {
    if (e.FSocsoPcb) engine::RaiseStepNotAvailable(e, "Tp1SocsoRelief");
  };
}

}  // namespace payrun::statutory
