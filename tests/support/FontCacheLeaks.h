#pragma once

namespace payrun::test {

// Fontconfig and pango keep their font caches until the process ends. A
// test process that draws a PDF through the plugin (libpayrun_pdf.so,
// loaded with dlopen) tells the leak checker of sanitized builds so, in
// process through FontCacheLeaks.cpp, and for a program it runs through
// LSAN_OPTIONS=suppressions=FILE with these lines in FILE.
constexpr const char* FontCacheLeaks = "leak:libfontconfig.so\nleak:libpango\n";

}  // namespace payrun::test
