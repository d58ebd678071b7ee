#include "platform/report/ReportPrinter.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    const char* reason = dlerror();
    error = "The print system (CUPS) is not available: " + (reason ? std::string(reason) : libraryName);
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
    error = "The print system (CUPS) library " + libraryName + " lacks the functions to print";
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
  // A new file of its own (never one that is there already, nor a link
  // someone placed under a name that could be guessed).
  std::string file = (std::filesystem::path(tempFolder) / "report-XXXXXX.pdf").string();
  const int fd = mkstemps(file.data(), 4);
  if (fd < 0) {
    error = "Cannot write the report file in " + tempFolder;
    return false;
  }
  close(fd);
  struct TRemove {
    const std::string& File;
    ~TRemove() {
      std::error_code ignored;
      std::filesystem::remove(File, ignored);
    }
  } removeFile{file};
  WritePdf(pages, file);
  const int job = printFile(name.c_str(), file.c_str(), pages.Title().c_str(), 0, nullptr);
  if (job == 0) {
    error = std::string("The printer refused the report: ") + (lastError ? lastError() : "unknown error");
    return false;
  }
  return true;
}

}  // namespace payrun::platform::report
