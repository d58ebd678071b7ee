#pragma once

#include <span>
#include <string>

#include "platform/rtl/Variant.h"

namespace payrun::platform::script {

// The standard functions scripts may call. None of them touches a file, a
// process, the network or the clock: a formula's value depends only on its
// text and the values the host supplies.
struct TBuiltin {
  const char* Name;
  int MinArgs;
  int MaxArgs;
  rtl::Variant (*Call)(std::span<const rtl::Variant> args);
};

// The index of the standard function of that (upper-case) name, or -1.
int FindBuiltin(const std::string& upperName);
const TBuiltin& Builtin(int index);

}  // namespace payrun::platform::script
