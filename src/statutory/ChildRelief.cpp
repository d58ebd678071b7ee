#include "statutory/ChildRelief.h"

#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "statutory/ReliefRules.h"

namespace payrun::statutory {

namespace {

using engine::TFieldHandle;
using engine::TTrxEng;
using platform::rtl::Currency;

class TLoadChildRelief {
 public:
  explicit TLoadChildRelief(TTrxEng& e)
      : FChildYear(e.Field(e.DataModule().qEmpChild, "EMPCHILD", "YEAR")),
        FChildPeriod(e.Field(e.DataModule().qEmpChild, "EMPCHILD", "PERIOD")),
        FRateCode(e.Field(e.DataModule().qChildRate, "EMPCHILDRATE", "CODE")),
        FRate100(e.Field(e.DataModule().qChildRate, "EMPCHILDRATE", "Rate100")),
        FRate50(e.Field(e.DataModule().qChildRate, "EMPCHILDRATE", "Rate50")) {
    for (std::size_t i = 0; i < ChildReliefCategories.size(); ++i) {
      const std::string name = std::string("Child") + ChildReliefCategories[i];
      FFull.push_back(&e.Field(e.DataModule().qEmpChild, "EMPCHILD", name + "100"));
      FHalf.push_back(&e.Field(e.DataModule().qEmpChild, "EMPCHILD", name + "50"));
    }
  }

  void operator()(TTrxEng& e) {
    e.FChildRelief = ChildReliefUnits(Counts(e), Rates(e));
  }

 private:
  // The record of the run's period; else the last one before it.
  std::array<TChildCount, 5> Counts(TTrxEng& e) {
    std::array<TChildCount, 5> counts{};
    platform::db::TQuery& q = e.DataModule().qEmpChild;
    q.Close();
    q.ParamByName("EMP_NO").SetAsString(e.FEmpNo);
    q.ParamByName("YEAR").SetAsString(std::to_string(e.FYear));
    q.Open();
    bool found = false;
    for (q.First(); !q.Eof(); q.Next()) {
      const std::string period = FChildPeriod().AsString();
      const bool current = period == e.FPeriod && FChildYear().AsString() == std::to_string(e.FYear);
      if (!current && !(period < e.FPeriod)) continue;
      for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = {FFull[i]->AsCurrencyOrZero(), FHalf[i]->AsCurrencyOrZero()};
      found = true;
      if (current) break;
    }
    q.Close();
    if (!found) counts = {};
    return counts;
  }

  // The year's rates, read once per run: a run does not change them.
  const std::array<TChildRate, 5>& Rates(TTrxEng& e) {
    auto known = FRates.find(e.FYear);
    if (known == FRates.end()) known = FRates.emplace(e.FYear, ReadRates(e)).first;
    return known->second;
  }

  std::array<TChildRate, 5> ReadRates(TTrxEng& e) {
    std::array<TChildRate, 5> rates{};
    platform::db::TQuery& q = e.DataModule().qChildRate;
    q.Close();
    q.ParamByName("YEAR").SetAsString(std::to_string(e.FYear));
    const char* params[] = {"CAT_A", "CAT_B", "CAT_C", "CAT_D", "CAT_E"};
    for (std::size_t i = 0; i < ChildReliefCategories.size(); ++i)
      q.ParamByName(params[i]).SetAsString(std::string(1, ChildReliefCategories[i]));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const std::string code = FRateCode().AsString();
      for (std::size_t i = 0; i < ChildReliefCategories.size(); ++i)
        if (code == std::string(1, ChildReliefCategories[i]))
          rates[i] = {FRate100.AsCurrencyOrZero(), FRate50.AsCurrencyOrZero()};
    }
    q.Close();
    return rates;
  }

  TFieldHandle &FChildYear, &FChildPeriod;
  TFieldHandle &FRateCode, &FRate100, &FRate50;
  std::vector<TFieldHandle*> FFull, FHalf;
  std::map<int, std::array<TChildRate, 5>> FRates;  // by year
};

}  // namespace

void InstallChildRelief(TTrxEng& engine) {
  auto load = std::make_shared<TLoadChildRelief>(engine);
  engine.Steps.LoadChildRelief = [load](TTrxEng& e) { (*load)(e); };
}

}  // namespace payrun::statutory
