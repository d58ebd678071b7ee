#pragma once

#include <string>

namespace payrun::host {

// The printer of the library's printing, chosen per call.
struct TPrinterChoice {
  std::string Name;   // "Default" for the default printer
  std::string Paper;  // "A4" or "Letter"
};

// Makes the printer with that index in the system's printer list the
// printer of the library's printing; a negative index (or one past the list)
// selects the default printer. The paper is "A4" when the printer is set up
// for A4 paper and "Letter" otherwise or when its settings cannot be read.
TPrinterChoice SelectPrinter(int index);
// The choice of the last SelectPrinter.
const TPrinterChoice& CurrentPrinter();

}  // namespace payrun::host
