#pragma once

// The official SOCSO and EIS contribution tables as published (CSV: wages
// exceeding wages_from up to wages_to, amounts per category) turned into the
// rows of the company's SOCSO and EIS tables, for seeding a company.

#include <string>
#include <string_view>
#include <vector>

#include "statutory/BandSearch.h"

namespace payrun::statutory {

// Money text with up to four decimals ("0.40", "-12", "5000.00"; zeros after
// the fourth are allowed), read exactly;
// blank text is 0. Anything else raises EConvertError naming the text.
Currency ParseMoneyText(std::string_view text);

// The rows of a table in CSV text with a header line. A SOCSO table has the
// columns wages_from, wages_to, first_category_employer,
// first_category_employee, second_category_employer; an EIS table wages_from,
// wages_to, employer, employee. Other columns (totals, provenance) are ignored
// and fields may be quoted. WAGES_FROM becomes the first cent of the band
// (30.00 gives 30.01; the first band starts at 0.00), an empty wages_to gives
// 0 (the ceiling band). SOCSO: first category as type 1, second category as
// type 2; EIS: type 1. Rows come out ordered by WAGES_FROM. A missing column or
// a bad number raises EConvertError naming the line.
std::vector<TBandRow> ParseBandCsv(std::string_view csvText);
// The same from a file; EOSError naming the path when it cannot be read.
std::vector<TBandRow> LoadBandCsv(const std::string& path);

}  // namespace payrun::statutory
