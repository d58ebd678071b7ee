#pragma once

// CSV text as the host program reads and writes it (RFC 4180): records of
// fields separated by commas, fields with commas, quotes or line breaks in
// double quotes, "" for a quote inside them. Records end with LF or CR LF.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace payrun::app {

using TCsvRecord = std::vector<std::string>;

// A CSV text that cannot be read; the message names the record.
class ECsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The records of a CSV text. A UTF-8 byte-order mark at the start is
// skipped; blank lines are skipped; spaces are kept as they are. A quote
// that is not closed, or text after a closing quote, raises ECsvError
// naming the row (the header is row 1).
std::vector<TCsvRecord> ParseCsv(std::string_view text);

// One field as CSV: quoted only when it holds a comma, a quote, a line
// break, or blanks at either end.
std::string CsvField(std::string_view value);
// One record, ended with LF.
std::string CsvLine(const TCsvRecord& record);

}  // namespace payrun::app
