#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/script/Ast.h"

namespace payrun::platform::script {

// The outcome of parsing one script text: the program, or the syntax error
// message when the text does not parse.
struct TParsedScript {
  std::shared_ptr<const TProgram> Program;
  std::string Error;
};

// Parsed scripts by their text, least recently used dropped first. A pay run
// evaluates the same few formula texts for every employee; with the cache
// each text is parsed once. A capacity of 0 keeps nothing.
class TProgramCache {
 public:
  explicit TProgramCache(std::size_t capacity) : FCapacity(capacity) {}

  // Null when the text has not been parsed (or has been dropped).
  const TParsedScript* Find(std::string_view text);
  void Add(std::string text, TParsedScript parsed);
  void SetCapacity(std::size_t capacity);
  std::size_t Capacity() const { return FCapacity; }
  std::size_t Count() const { return FEntries.size(); }
  void Clear();

 private:
  struct TEntry {
    std::string Text;
    TParsedScript Parsed;
  };
  std::size_t FCapacity;
  std::list<TEntry> FEntries;  // most recently used first
  std::unordered_map<std::string_view, std::list<TEntry>::iterator> FIndex;

  void Trim();
};

}  // namespace payrun::platform::script
