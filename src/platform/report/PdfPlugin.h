#pragma once

// The C interface of the PDF plugin, libpayrun_pdf.so: the PDF drawing and
// the hand-over to a CUPS printer, in a library of its own that is loaded
// only when a report is saved or printed (ReportOutput.h), so that what
// shows reports on screen does not load the font and drawing libraries.
// Plain C types only: the plugin and its user are separate modules.

#include <cstddef>

extern "C" {

// A report's pages: PageCount pages, page p holding LineCounts[p] lines;
// Lines holds the lines of all pages, page after page.
struct TPdfPluginReport {
  const char* Title;
  int PageCount;
  const int* LineCounts;
  const char* const* Lines;
};

// The plugin's interface version; a plugin of another version is refused.
using TPdfPluginVersion = int (*)();
// Writes the report as a PDF file at path.
using TPdfPluginWrite = int (*)(const TPdfPluginReport* report, const char* path, char* error, std::size_t errorSize);
// Prints the report on a printer ("Default" or empty: the default one)
// through the CUPS runtime library of that name, the PDF waiting in tempFolder.
using TPdfPluginPrint = int (*)(const TPdfPluginReport* report, const char* printer, const char* tempFolder,
                                const char* cupsLibrary, char* error, std::size_t errorSize);
// Both return 0 when done, else 1 with the reason in error (cut to
// errorSize bytes, the terminating zero included).
}

namespace payrun::platform::report {

constexpr int PdfPluginInterface = 1;
constexpr const char* PdfPluginFile = "libpayrun_pdf.so";
constexpr const char* PdfPluginVersionSymbol = "PayrunPdfVersion";
constexpr const char* PdfPluginWriteSymbol = "PayrunPdfWrite";
constexpr const char* PdfPluginPrintSymbol = "PayrunPdfPrint";

}  // namespace payrun::platform::report
