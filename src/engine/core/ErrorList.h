#pragma once

#include <string>
#include <vector>

namespace payrun::engine {

// One entry of the engine's error list.
struct TObjError {
  std::string Id;       // sequential unique id text, the entry's key
  std::string Message;  // "Employee# <code> - <text>"
  int ErrorType = 0;    // 0 calculation warning, 1 allowance code missing from the code table
};

// The errors of a run in the order they were logged.
using TErrorList = std::vector<TObjError>;

}  // namespace payrun::engine
