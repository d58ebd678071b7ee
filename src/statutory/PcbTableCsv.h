#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"
#include "statutory/TaxBand.h"

// Reading the official tax tables shipped as CSV text (the bands of the
// computerised formula and the reliefs per year) into values, and turning
// them into the rows of the company's band table.
namespace payrun::statutory {

using platform::rtl::Currency;

// A row of the bands file: P exceeding PAbove up to PUpto (none on the last
// band), M, R in percent, and B for categories 1, 2 and 3.
struct TPcbBandCsvRow {
  Currency PAbove;
  std::optional<Currency> PUpto;
  Currency M;
  Currency R;
  Currency B1, B2, B3;
  std::vector<int> Years;
};

// A row of the constants file: the reliefs and caps of one year.
struct TPcbYearConstants {
  int Year = 0;
  Currency D;                   // individual
  Currency S;                   // spouse
  Currency DU;                  // disabled individual
  Currency SU;                  // disabled spouse
  Currency Q;                   // per child
  Currency TertiaryChildUnits;  // child units of a child in tertiary education
  Currency EpfReliefCap;        // yearly cap K
  Currency SocsoEisReliefCap;   // yearly cap of the SOCSO and EIS relief
  Currency RebateIndividual;
  Currency RebateSpouse;
  Currency RebateIfPNotExceeding;
  Currency NonResidentRate;   // percent
  Currency MinimumDeduction;  // a deduction below this is not made
};

// One CSV record split into fields; double quotes enclose a field with
// commas, and "" inside them is a quote.
std::vector<std::string> SplitCsvLine(std::string_view line);

// The files as text, with their header line. Columns are found by their
// header names; a missing column or a bad number raises EConvertError naming
// the line.
std::vector<TPcbBandCsvRow> ParsePcbBandsCsv(std::string_view text);
std::vector<TPcbYearConstants> ParsePcbConstantsCsv(std::string_view text);

// Upper end stored for the open last band.
inline constexpr Currency OpenBandLimit = Currency::FromRaw(9999999999999 * (Currency::Scale / 100));

// The band table rows for every year that has both bands and constants, for
// the base categories "K1" (category 1, single), "KA" (category 2, spouse
// without income) and "KN" (category 3, spouse with income or single
// parent). TaxWageFrom is the first cent above PAbove (0.00 for the first
// band). Every row carries the reliefs of its year: D and DU everywhere, Q on
// KA and KN, S and SU on KA only.
std::vector<TTaxBandRow> BuildTaxBandRows(const std::vector<TPcbBandCsvRow>& bands,
                                          const std::vector<TPcbYearConstants>& constants);

}  // namespace payrun::statutory
