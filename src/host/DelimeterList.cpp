/*
 * Splits a text into its non-blank pieces and gives indexed, bounds-checked access to them.
 */
#include "host/DelimeterList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::host {

void TDelimeterList::SetText(std::string_view text) {
  FItems.clear();
  size_t start = 0;
  while (true) {
    size_t end = text.find(FDelimiter, start);
    // The last piece runs to the end of the text, so "A;" still yields an empty final piece, which
    // the blank check then drops.
    std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!platform::rtl::IsBlank(piece)) FItems.emplace_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

const std::string& TDelimeterList::Item(int index) const {
  if (index < 0 || index >= Count())
    throw platform::rtl::EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)];
}

}  // namespace payrun::host
