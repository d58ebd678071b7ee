#pragma once

// What the tax step reads for zakat from the engine's datasets: the period's
// zakat lines (this cycle's and the other cycles'), the employee's
// percentage zakat and the approved TP1 zakat claims. The offset against
// the tax itself is ZakatOffset (ZakatRules.h).

#include <optional>
#include <set>
#include <string>

#include "engine/core/TrxEng.h"
#include "statutory/EpfRounding.h"

namespace payrun::statutory {

struct TZakatLines {
  Currency Cycle;        // this cycle's lines
  Currency OtherCycles;  // the period's other cycles
};

class TZakatSource {
 public:
  // Binds the field handles; create it once per run.
  explicit TZakatSource(engine::TTrxEng& engine);

  // The employee's lines of the period whose code has IS_ZAKAT "T" among
  // the year's allowance codes.
  TZakatLines Lines();
  // AMT of the standing "ZAKAT" record when its IS_PCB is "P": the percent
  // of the cycle's tax taken as zakat (PercentageZakat); empty otherwise.
  std::optional<RateBp> PercentRate();
  // The approved zakat refund claims of the TP1 kind of the period.
  Currency Tp1Claims();

 private:
  const std::set<std::string>& ZakatCodes();

  engine::TTrxEng& FEngine;
  engine::TFieldHandle &FLineCycle, &FLineCode, &FLineAmount;
  engine::TFieldHandle &FCodeName, &FCodeZakat;
  engine::TFieldHandle &FStandingIsPcb, &FStandingAmount;
  std::optional<std::set<std::string>> FZakatCodes;
};

}  // namespace payrun::statutory
