#pragma once

#include <string>
#include <vector>

namespace payrun::platform::ui {

struct TPrinterInfo {
  std::string Name;  // "name" or "name/instance"
  bool IsDefault = false;
  std::string Media;  // the printer's "media" option (paper), empty when not set
};

// The printers of the system, in the order the print system lists them.
class TPrinterList {
 public:
  TPrinterList() = default;
  explicit TPrinterList(std::vector<TPrinterInfo> printers) : FPrinters(std::move(printers)) {}

  // Asks CUPS through its runtime library, loaded when called; the list is
  // empty when the library cannot be loaded or lacks the functions, and
  // when no printer is set up.
  static TPrinterList FromCups(const std::string& libraryName = "libcups.so.2");

  const std::vector<TPrinterInfo>& Items() const { return FPrinters; }
  int Count() const { return static_cast<int>(FPrinters.size()); }
  std::vector<std::string> Names() const;
  // The default printer's name; empty when none is marked default.
  std::string DefaultName() const;
  // The printer at an index, or null outside the list.
  const TPrinterInfo* At(int index) const;

 private:
  std::vector<TPrinterInfo> FPrinters;
};

}  // namespace payrun::platform::ui
