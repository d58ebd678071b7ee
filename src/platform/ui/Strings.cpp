#include "platform/ui/Strings.h"

#include "platform/rtl/Exceptions.h"

namespace payrun::platform::ui {

using rtl::EInvalidOperation;

int TStrings::Add(const std::string& line) {
  FLines.push_back(line);
  Changed();
  return Count() - 1;
}

void TStrings::Delete(int index) {
  if (index < 0 || index >= Count())
    throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
  FLines.erase(FLines.begin() + index);
  ++FResetCount;
  Changed();
}

void TStrings::Clear() {
  if (FLines.empty()) return;
  FLines.clear();
  ++FResetCount;
  Changed();
}

const std::string& TStrings::operator[](int index) const {
  if (index < 0 || index >= Count())
    throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
  return FLines[static_cast<size_t>(index)];
}

void TStrings::Assign(const std::vector<std::string>& lines) {
  FLines = lines;
  ++FResetCount;
  Changed();
}

std::string TStrings::Text() const {
  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (i > 0) text += '\n';
    text += FLines[i];
  }
  return text;
}

void TStrings::SetText(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  Assign(lines);
}

void TStrings::Changed() {
  if (OnChange) OnChange();
}

}  // namespace payrun::platform::ui
