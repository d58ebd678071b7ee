#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace payrun::platform::ui {

// An ordered list of text lines: the lines of a memo, the items of a combo
// box. Every change calls OnChange, which the owning control uses to have
// its window repainted.
class TStrings {
 public:
  // Appends a line and returns its index.
  int Add(const std::string& line);
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(FLines.size()); }
  // The line at a zero-based index; EInvalidOperation outside 0..Count-1.
  const std::string& operator[](int index) const;
  const std::vector<std::string>& Lines() const { return FLines; }
  // Replaces every line with the given ones.
  void Assign(const std::vector<std::string>& lines);
  // The lines joined with "\n"; SetText splits at "\n" (a "\r" before it is dropped).
  std::string Text() const;
  void SetText(const std::string& text);
  // Counts the times the list was emptied or replaced, so that a viewer that
  // has shown the first n lines knows whether they are still the same lines.
  std::uint64_t ResetCount() const { return FResetCount; }

  std::function<void()> OnChange;

 private:
  void Changed();

  std::vector<std::string> FLines;
  std::uint64_t FResetCount = 0;
};

}  // namespace payrun::platform::ui
