#pragma once

#include <string>

#include "platform/report/ReportPages.h"
#include "platform/ui/PreviewDocument.h"

namespace payrun::platform::report {

// Where a report goes beyond the screen: a PDF file, or a printer of the
// print system (CUPS). Both are done by the PDF plugin (PdfPlugin.h),
// loaded when a report is first saved or printed and kept loaded from then
// on (the font libraries it brings keep caches for the whole process).
struct TReportOutput {
  // The plugin file; empty: libpayrun_pdf.so in the folder of the module
  // (library or program) that holds this code.
  std::string PdfLibrary;
  // The print system's runtime library.
  std::string CupsLibrary = "libcups.so.2";
  // The printer of the print system's list; "Default" or empty: its default printer.
  std::string Printer = "Default";
  // Where a report waits as a PDF file while it goes to the printer; empty: /tmp.
  std::string TempFolder;
};

// The plugin file an empty TReportOutput::PdfLibrary stands for.
std::string DefaultPdfLibrary();

// Writes the pages as a PDF file. EPayrunError with the reason: the plugin
// that cannot be loaded (named), or the file that cannot be written.
void SaveReportPdf(const TReportPages& pages, const std::string& path, const TReportOutput& output);
// Prints the pages on the output's printer. EPayrunError with the reason:
// the plugin or the print system that cannot be loaded (named), or the
// printer's refusal.
void PrintReportPdf(const TReportPages& pages, const TReportOutput& output);

// The Save as PDF and Print actions of a preview of the pages; the pages
// must outlive the preview.
ui::TPreviewActions PreviewActions(const TReportPages& pages, const TReportOutput& output);

}  // namespace payrun::platform::report
