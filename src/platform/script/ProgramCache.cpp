/*
 * A least-recently-used cache keyed by script text. FEntries keeps entries with the most recent
 * first, and FIndex maps string_views that point into each entry's own Text to its list node.
 * Splice reorders list nodes without moving them, so these views and iterators stay valid until
 * the entry is dropped. Find and Add move the touched entry to the front, and Trim drops entries
 * from the back.
 */
#include "platform/script/ProgramCache.h"

namespace payrun::platform::script {

const TParsedScript* TProgramCache::Find(std::string_view text) {
  auto it = FIndex.find(text);
  if (it == FIndex.end()) return nullptr;
  FEntries.splice(FEntries.begin(), FEntries, it->second);
  return &it->second->Parsed;
}

void TProgramCache::Add(std::string text, TParsedScript parsed) {
  if (FCapacity == 0) return;
  if (auto it = FIndex.find(text); it != FIndex.end()) {
    it->second->Parsed = std::move(parsed);
    FEntries.splice(FEntries.begin(), FEntries, it->second);
    return;
  }
  FEntries.push_front(TEntry{std::move(text), std::move(parsed)});
  // The key views the Text stored in the new list node, because the parameter has been moved from.
  FIndex.emplace(std::string_view(FEntries.front().Text), FEntries.begin());
  Trim();
}

void TProgramCache::SetCapacity(std::size_t capacity) {
  FCapacity = capacity;
  Trim();
}

void TProgramCache::Clear() {
  FIndex.clear();
  FEntries.clear();
}

void TProgramCache::Trim() {
  while (FEntries.size() > FCapacity) {
    // The index entry is erased before pop_back frees the text its key points into.
    FIndex.erase(std::string_view(FEntries.back().Text));
    FEntries.pop_back();
  }
}

}  // namespace payrun::platform::script
