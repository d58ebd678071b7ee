/*
 * Holds a query's SQL as separate lines and runs the change handler, when one is set, after each
 * Clear, Add or SetText. Text joins the lines with line breaks, and SetText splits them back.
 */
#include "platform/db/SqlLines.h"

namespace payrun::platform::db {

void TSqlLines::Changed() {
  if (FOnChange) FOnChange();
}

void TSqlLines::Clear() {
  FLines.clear();
  Changed();
}

void TSqlLines::Add(std::string_view line) {
  FLines.emplace_back(line);
  Changed();
}

std::string TSqlLines::Text() const {
  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (i) text += '\n';
    text += FLines[i];
  }
  return text;
}

// Drops a trailing '\r' from each line, and a final '\n' adds no empty line. So "a\r\nb\n" gives
// {"a", "b"}, and empty text gives no lines while still calling the handler.
void TSqlLines::SetText(std::string_view text) {
  FLines.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    FLines.emplace_back(line);
    pos = nl + 1;
  }
  Changed();
}

}  // namespace payrun::platform::db
