#pragma once

#include <string>

#include "platform/report/ReportPages.h"

namespace payrun::platform::report {

// Sends a report to a printer of the print system (CUPS, loaded with dlopen
// when called): writes it as a PDF file of its own into the temporary
// folder, hands the file to the printer and removes it. An empty printer name or "Default" prints on the
// default printer. False, with the reason in `error`, when CUPS cannot be
// loaded (the reason names the library) or refuses the job.
bool PrintReport(const TReportPages& pages, const std::string& printer, const std::string& tempFolder,
                 std::string& error, const std::string& libraryName = "libcups.so.2");

}  // namespace payrun::platform::report
