// The leak checker's suppressions of a test program that draws PDFs
// through the plugin: the font caches only (FontCacheLeaks.h). Part of the
// test program's own sources, so that the hook is the program's.

#include "support/FontCacheLeaks.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return payrun::test::FontCacheLeaks;
}
#endif
