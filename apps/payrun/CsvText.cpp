#include "CsvText.h"

#include <csv.h>

#include <memory>

namespace payrun::app {
namespace {

struct TParseState {
  std::vector<TCsvRecord> Records;
  TCsvRecord Current;
};

void OnField(void* data, std::size_t length, void* state) {
  auto& s = *static_cast<TParseState*>(state);
  s.Current.emplace_back(data ? static_cast<const char*>(data) : "", data ? length : 0);
}

void OnRecordEnd(int, void* state) {
  auto& s = *static_cast<TParseState*>(state);
  s.Records.push_back(std::move(s.Current));
  s.Current.clear();
}

int NoSpace(unsigned char) { return 0; }

std::string RecordName(std::size_t index) { return "row " + std::to_string(index + 1); }

}  // namespace

std::vector<TCsvRecord> ParseCsv(std::string_view text) {
  static constexpr std::string_view Bom = "\xEF\xBB\xBF";
  if (text.substr(0, Bom.size()) == Bom) text.remove_prefix(Bom.size());
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
    throw ECsvError("cannot start the CSV reader");
  std::unique_ptr<csv_parser, void (*)(csv_parser*)> guard(&parser, [](csv_parser* p) { csv_free(p); });
  csv_set_space_func(&parser, NoSpace);
  TParseState state;
  const std::size_t used = csv_parse(&parser, text.data(), text.size(), OnField, OnRecordEnd, &state);
  if (used != text.size() || csv_fini(&parser, OnField, OnRecordEnd, &state) != 0)
    throw ECsvError(RecordName(state.Records.size()) + ": " + csv_strerror(csv_error(&parser)) +
                    " (a quote must close its field and be followed by a comma or the end of the line)");
  return std::move(state.Records);
}

std::string CsvField(std::string_view value) {
  const bool plain = value.find_first_of(",\"\r\n") == std::string_view::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return std::string(value);
  std::string out(value.size() * 2 + 2, '\0');
  out.resize(csv_write(out.data(), out.size(), value.data(), value.size()));
  return out;
}

std::string CsvLine(const TCsvRecord& record) {
  std::string line;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(record[i]);
  }
  line += '\n';
  return line;
}

}  // namespace payrun::app
