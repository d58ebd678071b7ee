#include "platform/report/ReportPrinter.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/report/PdfWriter.h"

namespace payrun::platform::report {

namespace {

// The CUPS functions this needs, by their C signatures.
struct TCupsOption {
  char* name;
  char* value;
};
using TCupsPrintFile = int (*)(const char*, const char*, const char*, int, TCupsOption*);
using TCupsGetDefault = const char* (*)();
using TCupsLastErrorString = const char* (*)();

}  // namespace

bool PrintReport(const TReportPages& pages, const std::string& printer, const std::string& tempFolder,
                 std::string& error, const std::string& libraryName) {
  void* library = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    error = "The print system (CUPS) is not available";
    return false;
  }
  struct TClose {
    void* Library;
    ~TClose() { dlclose(Library); }
  } closeLibrary{library};
  auto printFile = reinterpret_cast<TCupsPrintFile>(dlsym(library, "cupsPrintFile"));
  auto getDefault = reinterpret_cast<TCupsGetDefault>(dlsym(library, "cupsGetDefault"));
  auto lastError = reinterpret_cast<TCupsLastErrorString>(dlsym(library, "cupsLastErrorString"));
  if (printFile == nullptr || getDefault == nullptr) {
    error = "The print system (CUPS) lacks the functions to print";
    return false;
  }
  std::string name = printer;
  if (name.empty() || name == "Default") {
    const char* fallback = getDefault();
    if (fallback == nullptr) {
      error = "No printer is set up";
      return false;
    }
    name = fallback;
  }
  const std::filesystem::path file =
      std::filesystem::path(tempFolder) / ("report-" + std::to_string(getpid()) + ".pdf");
  WritePdf(pages, file.string());
  const int job = printFile(name.c_str(), file.c_str(), pages.Title().c_str(), 0, nullptr);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  if (job == 0) {
    error = std::string("The printer refused the report: ") + (lastError ? lastError() : "unknown error");
    return false;
  }
  return true;
}

}  // namespace payrun::platform::report
