// The formula interpreter on any text: parsing and running end with a
// value or an EScriptError, within its step, depth and text limits. Any
// other exception escapes and is reported by the fuzzer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/script/Scripter.h"

using namespace payrun::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static script::TScripter* scripter = [] {
    auto* s = new script::TScripter;  // lives for the whole fuzzing run
    s->SetValue("A01", rtl::Variant(2600.0));
    s->SetValue("B01", rtl::Variant(std::string("E")));
    s->SetValue("N01", rtl::Variant(3));
    s->Limits().MaxSteps = 20000;
    s->Limits().MaxTextLength = 100000;
    return s;
  }();
  scripter->SetScript(std::string(reinterpret_cast<const char*>(data), size));
  try {
    (void)scripter->CallFunction("GetValue").AsString();
  } catch (const rtl::EScriptError&) {
  } catch (const rtl::EConvertError&) {
    // A value the script gives that has no text form.
  }
  return 0;
}
