#pragma once

#include <string>

#include "platform/report/ReportPages.h"

namespace payrun::platform::report {

// Page size that fits both Letter and A4 paper: the narrower width (A4,
// 210 mm) and the shorter height (Letter, 11 in), in points.
constexpr double PageWidthPt = 595.28;
constexpr double PageHeightPt = 792.0;
// The packaged fixed-width font the pages are drawn in.
constexpr const char* ReportFont = "DejaVu Sans Mono 9";

// Draws the pages into a PDF file with cairo and pango, one PDF page per
// report page. EOSError when the file cannot be written.
void WritePdf(const TReportPages& pages, const std::string& path);

}  // namespace payrun::platform::report
