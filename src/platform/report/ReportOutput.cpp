#include "platform/report/ReportOutput.h"

#include <dlfcn.h>

#include <vector>

#include "platform/report/PdfPlugin.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::platform::report {

namespace {

struct TPlugin {
  TPdfPluginWrite Write = nullptr;
  TPdfPluginPrint Print = nullptr;
};

TPlugin LoadPlugin(const TReportOutput& output) {
  const std::string file = output.PdfLibrary.empty() ? DefaultPdfLibrary() : output.PdfLibrary;
  // RTLD_NODELETE: the plugin stays loaded after the dlclose below.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* error = dlerror();
    std::string reason = error ? error : "unknown error";
    // dlerror names the file first; it is named once.
    if (reason.rfind(file + ": ", 0) == 0) reason.erase(0, file.size() + 2);
    throw rtl::EPayrunError("Cannot load the PDF library " + file + ": " + reason);
  }
  auto version = reinterpret_cast<TPdfPluginVersion>(dlsym(handle, PdfPluginVersionSymbol));
  TPlugin plugin;
  plugin.Write = reinterpret_cast<TPdfPluginWrite>(dlsym(handle, PdfPluginWriteSymbol));
  plugin.Print = reinterpret_cast<TPdfPluginPrint>(dlsym(handle, PdfPluginPrintSymbol));
  const bool fits = version != nullptr && version() == PdfPluginInterface && plugin.Write && plugin.Print;
  dlclose(handle);
  if (!fits) throw rtl::EPayrunError("The PDF library " + file + " is not the one of this program version");
  return plugin;
}

// The pages in the plugin's form; the texts stay owned by the pages.
class TPluginReport {
 public:
  explicit TPluginReport(const TReportPages& pages) : FTitle(pages.Title()) {
    for (int page = 0; page < pages.PageCount(); ++page) {
      const std::vector<std::string>& lines = pages.PageLines(page);
      FLineCounts.push_back(static_cast<int>(lines.size()));
      for (const std::string& line : lines) FLines.push_back(line.c_str());
    }
    FReport = {FTitle.c_str(), pages.PageCount(), FLineCounts.data(), FLines.data()};
  }
  const TPdfPluginReport* Get() const { return &FReport; }

 private:
  std::string FTitle;
  std::vector<int> FLineCounts;
  std::vector<const char*> FLines;
  TPdfPluginReport FReport{};
};

constexpr std::size_t ErrorSize = 1024;

}  // namespace

std::string DefaultPdfLibrary() {
  Dl_info info{};
  std::string folder;
  if (dladdr(reinterpret_cast<void*>(&DefaultPdfLibrary), &info) != 0 && info.dli_fname != nullptr) {
    const std::string module = info.dli_fname;
    const size_t slash = module.rfind('/');
    if (slash != std::string::npos) folder = module.substr(0, slash + 1);
  }
  return folder + PdfPluginFile;
}

void SaveReportPdf(const TReportPages& pages, const std::string& path, const TReportOutput& output) {
  const TPlugin plugin = LoadPlugin(output);
  const TPluginReport report(pages);
  char error[ErrorSize] = "";
  if (plugin.Write(report.Get(), path.c_str(), error, sizeof error) != 0) throw rtl::EPayrunError(error);
}

void PrintReportPdf(const TReportPages& pages, const TReportOutput& output) {
  const TPlugin plugin = LoadPlugin(output);
  const TPluginReport report(pages);
  const std::string temp = output.TempFolder.empty() ? "/tmp" : output.TempFolder;
  char error[ErrorSize] = "";
  if (plugin.Print(report.Get(), output.Printer.c_str(), temp.c_str(), output.CupsLibrary.c_str(), error,
                   sizeof error) != 0)
    throw rtl::EPayrunError(error);
}

ui::TPreviewActions PreviewActions(const TReportPages& pages, const TReportOutput& output) {
  ui::TPreviewActions actions;
  actions.SavePdf = [&pages, output](const std::string& path) { SaveReportPdf(pages, path, output); };
  actions.Print = [&pages, output] { PrintReportPdf(pages, output); };
  actions.PrinterName = output.Printer.empty() ? "Default" : output.Printer;
  return actions;
}

}  // namespace payrun::platform::report
