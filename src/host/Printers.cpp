/*
 * Chooses the printer and paper of the library's printing and keeps the last choice for
 * CurrentPrinter.
 */
#include "host/Printers.h"

#include "platform/rtl/Text.h"
#include "platform/ui/PrinterList.h"
#include "platform/ui/Toolkit.h"

namespace payrun::host {
namespace {

TPrinterChoice& Current() {
  static TPrinterChoice choice{"Default", "Letter"};
  return choice;
}

// A null printer, or media without "A4" in any letter case, gives "Letter".
std::string PaperOf(const platform::ui::TPrinterInfo* printer) {
  // CUPS names media like "iso_a4_210x297mm" or "A4".
  if (printer && platform::rtl::UpperCase(printer->Media).find("A4") != std::string::npos) return "A4";
  return "Letter";
}

}  // namespace

TPrinterChoice SelectPrinter(int index) {
  const platform::ui::TPrinterList& list = platform::ui::Toolkit().PrinterList();
  TPrinterChoice choice;
  const platform::ui::TPrinterInfo* printer = index >= 0 ? list.At(index) : nullptr;
  if (printer) {
    choice.Name = printer->Name;
  } else {
    choice.Name = "Default";
    // With no printer at the index, the name stays "Default" while the paper follows the printer
    // flagged IsDefault (the last one if several are); with none flagged it is "Letter".
    for (const auto& p : list.Items())
      if (p.IsDefault) printer = &p;
  }
  choice.Paper = PaperOf(printer);
  Current() = choice;
  return choice;
}

const TPrinterChoice& CurrentPrinter() { return Current(); }

}  // namespace payrun::host
