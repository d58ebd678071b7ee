#pragma once

// What the contribution steps of one run read from the catalogue besides the
// engine's fields: the CPF rows of the run's year by category (EPF rates and
// the SOCSO and EIS age bands), the SOCSO and EIS wage bands, and the
// employee's period status. The tables are read once per run, on first use,
// and kept: nothing in a pay run changes them.

#include <map>
#include <string>
#include <vector>

#include "engine/core/TrxEng.h"
#include "statutory/BandSearch.h"
#include "statutory/EpfRules.h"

namespace payrun::statutory {

// One CPF row: its age band and type, and its EPF rates.
struct TCpfRow {
  TAgeBandRow Band;
  TEpfRateRow Rates;
};

class TContributionTables {
 public:
  // Binds the field handles of the tables; reads nothing yet.
  explicit TContributionTables(engine::TTrxEng& engine);

  // The rows of the run's year (FYear) and the category, in key order
  // (YEAR, CPF_CAT, CPF_AGE_TYPE); empty when the year has none.
  const std::vector<TCpfRow>& CpfRows(const std::string& category);
  // The age bands of those rows, in the same order.
  std::vector<TAgeBandRow> AgeBands(const std::string& category);
  // The SOCSO and EIS tables ordered by WAGES_FROM.
  const std::vector<TBandRow>& SocsoBands();
  const std::vector<TBandRow>& EisBands();

  // "M" when the employee's employment ends within the first half of the
  // period (from the pay group's start to its mid date), else "N".
  char PeriodStatus();

 private:
  std::vector<TBandRow> ReadBands(platform::db::TTable& table);

  engine::TTrxEng& FEngine;
  struct TCpfFields {
    engine::TFieldHandle &AgeType, &AgeFrom, &AgeTo, &SalaryTo1, &EmployerRate1, &EmployeeRate1, &EmployerRate2,
        &EmployeeRate2, &Wage1_3;
  } FCpf;
  engine::TFieldHandle& FTermination;
  std::map<std::string, std::vector<TCpfRow>> FCpfRows;
  std::vector<TBandRow> FSocso, FEis;
  bool FSocsoRead = false, FEisRead = false;
};

}  // namespace payrun::statutory
