#include "platform/ui/PrinterList.h"

#include <dlfcn.h>

#include <cstring>

namespace payrun::platform::ui {

namespace {

// The layout of the CUPS destination records (cups.h, stable since CUPS 1.1).
struct TCupsOption {
  char* Name;
  char* Value;
};

struct TCupsDest {
  char* Name;
  char* Instance;
  int IsDefault;
  int NumOptions;
  TCupsOption* Options;
};

using TCupsGetDests = int (*)(TCupsDest** dests);
using TCupsFreeDests = void (*)(int numDests, TCupsDest* dests);

}  // namespace

TPrinterList TPrinterList::FromCups(const std::string& libraryName) {
  // The library stays loaded for the life of the process: CUPS keeps
  // per-thread state whose clean-up code must still be there at exit.
  void* library = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return {};
  auto getDests = reinterpret_cast<TCupsGetDests>(dlsym(library, "cupsGetDests"));
  auto freeDests = reinterpret_cast<TCupsFreeDests>(dlsym(library, "cupsFreeDests"));
  if (getDests == nullptr || freeDests == nullptr) return {};

  TCupsDest* dests = nullptr;
  int count = getDests(&dests);
  std::vector<TPrinterInfo> printers;
  for (int i = 0; i < count && dests != nullptr; ++i) {
    const TCupsDest& dest = dests[i];
    if (dest.Name == nullptr) continue;
    TPrinterInfo info;
    info.Name = dest.Name;
    if (dest.Instance != nullptr && *dest.Instance != '\0') info.Name += std::string("/") + dest.Instance;
    info.IsDefault = dest.IsDefault != 0;
    for (int k = 0; k < dest.NumOptions && dest.Options != nullptr; ++k) {
      const TCupsOption& option = dest.Options[k];
      if (option.Name != nullptr && option.Value != nullptr && std::strcmp(option.Name, "media") == 0)
        info.Media = option.Value;
    }
    printers.push_back(std::move(info));
  }
  if (dests != nullptr) freeDests(count, dests);
  return TPrinterList(std::move(printers));
}

std::vector<std::string> TPrinterList::Names() const {
  std::vector<std::string> names;
  names.reserve(FPrinters.size());
  for (const TPrinterInfo& printer : FPrinters) names.push_back(printer.Name);
  return names;
}

std::string TPrinterList::DefaultName() const {
  for (const TPrinterInfo& printer : FPrinters)
    if (printer.IsDefault) return printer.Name;
  return {};
}

const TPrinterInfo* TPrinterList::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &FPrinters[static_cast<size_t>(index)];
}

}  // namespace payrun::platform::ui
