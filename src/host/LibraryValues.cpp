/*
 * Holds the one library-wide TLibraryValues, created at its first use.
 */
#include "host/LibraryValues.h"

namespace payrun::host {

TLibraryValues& LibraryValues() {
  static TLibraryValues values;
  return values;
}

}  // namespace payrun::host
