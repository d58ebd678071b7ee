#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace payrun::host {

// An ordered list of the non-blank pieces of a text split at a delimiter
// character: with ";" the text "A;;B; ;C;" gives A, B and C.
class TDelimeterList {
 public:
  explicit TDelimeterList(char delimiter = ';') : FDelimiter(delimiter) {}

  // Clears the list and adds, in order, every piece that is not blank after
  // trimming (the piece itself is kept untrimmed).
  void SetText(std::string_view text);
  const std::string& Item(int index) const;
  // Number of items minus one; -1 for an empty list.
  int LastIndex() const { return static_cast<int>(FItems.size()) - 1; }
  int Count() const { return static_cast<int>(FItems.size()); }
  char Delimiter() const { return FDelimiter; }

 private:
  char FDelimiter;
  std::vector<std::string> FItems;
};

}  // namespace payrun::host
