#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "statutory/BandTables.h"
#include "statutory/PcbTableCsv.h"
#include "statutory/TaxBand.h"

// The official band and relief tables as the tests read them.
namespace payrun::statutory::testing {

inline std::string ReadDataFile(const std::string& name) {
  std::ifstream in(std::string(PAYRUN_SOURCE_DIR "/tests/statutory/data/") + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The band table built from pcb_bands_2024.csv and pcb_constants.csv.
inline const std::vector<TTaxBandRow>& OfficialBands() {
  static const std::vector<TTaxBandRow> rows = BuildTaxBandRows(
      ParsePcbBandsCsv(ReadDataFile("pcb_bands_2024.csv")), ParsePcbConstantsCsv(ReadDataFile("pcb_constants.csv")));
  return rows;
}

// Money from its decimal text, exactly.
inline Currency Rm(const char* text) { return ParseMoneyText(text); }

}  // namespace payrun::statutory::testing
