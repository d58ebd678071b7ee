// The exported functions of the PDF plugin, libpayrun_pdf.so (see
// PdfPlugin.h). Nothing escapes them: an error is handed back as text.

#include "platform/report/PdfPlugin.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/report/PdfWriter.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportPrinter.h"

#define PAYRUN_PDF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using payrun::platform::report::TReportPages;

TReportPages PagesOf(const TPdfPluginReport& report) {
  std::vector<std::vector<std::string>> pages;
  const char* const* line = report.Lines;
  for (int page = 0; page < report.PageCount; ++page) {
    std::vector<std::string> lines;
    for (int i = 0; i < report.LineCounts[page]; ++i) lines.emplace_back(*line++);
    pages.push_back(std::move(lines));
  }
  return TReportPages(report.Title ? report.Title : "", std::move(pages));
}

int Fail(const std::string& reason, char* error, std::size_t errorSize) {
  if (error != nullptr && errorSize > 0) {
    const std::size_t n = std::min(reason.size(), errorSize - 1);
    std::memcpy(error, reason.data(), n);
    error[n] = '\0';
  }
  return 1;
}

}  // namespace

PAYRUN_PDF_EXPORT int PayrunPdfVersion() { return payrun::platform::report::PdfPluginInterface; }

PAYRUN_PDF_EXPORT int PayrunPdfWrite(const TPdfPluginReport* report, const char* path, char* error,
                                     std::size_t errorSize) {
  try {
    payrun::platform::report::WritePdf(PagesOf(*report), path);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what(), error, errorSize);
  } catch (...) {
    return Fail("Cannot write the report file " + std::string(path), error, errorSize);
  }
}

PAYRUN_PDF_EXPORT int PayrunPdfPrint(const TPdfPluginReport* report, const char* printer, const char* tempFolder,
                                     const char* cupsLibrary, char* error, std::size_t errorSize) {
  try {
    std::string reason;
    if (payrun::platform::report::PrintReport(PagesOf(*report), printer ? printer : "", tempFolder, reason,
                                              cupsLibrary))
      return 0;
    return Fail(reason, error, errorSize);
  } catch (const std::exception& e) {
    return Fail(e.what(), error, errorSize);
  } catch (...) {
    return Fail("The report could not be printed", error, errorSize);
  }
}
