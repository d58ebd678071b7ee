#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/PdfWriter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPrinter.h"

namespace fs = std::filesystem;
using namespace payrun::platform::report;

namespace {

// Two groups of deduction lines, as the deduction report prints them.
TReport TwoGroupReport() {
  TReport r;
  r.Title = "Deduction Report";
  r.HeaderLines = {"Printed 2024-03-31 10:00", "Payroll Period 202403"};
  r.Columns = {{"EMP_NO", "Emp No", "", 12, TAlign::Left, "", false},
               {"EMP_NAME", "Name", "", 30, TAlign::Left, "", false},
               {"VALUE", "Amount", "", 14, TAlign::Right, "#,##0.00", true}};
  r.GroupField = "FIELD";
  r.GroupHeader = [](const TReportRow& row) { return "Code " + row.Text("FIELD"); };
  auto add = [&](const char* field, const char* emp, const char* name, double value) {
    TReportRow row;
    row.Set("FIELD", field).Set("EMP_NO", emp).Set("EMP_NAME", name).Set("VALUE", value);
    r.Rows.push_back(row);
  };
  add("SALWH", "E001", "Aminah", -300.0);
  add("SALWH", "E002", "Bala", -1250.5);
  add("SVCWH", "E001", "Aminah", -15.1);
  return r;
}

// The lines of a text that contain a piece, joined.
std::string LinesWith(const std::string& text, const std::string& piece) {
  std::string found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(piece) != std::string::npos) found += line + "\n";
    start = end + 1;
  }
  return found;
}

std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

struct TTempDir {
  fs::path Path;
  TTempDir() {
    char name[] = "/tmp/reporttestXXXXXX";
    Path = mkdtemp(name);
  }
  ~TTempDir() { fs::remove_all(Path); }
};

}  // namespace

TEST(Report, GroupsPrintHeadersDetailsSubtotalsAndGrandTotal) {
  const TReportPages pages = TwoGroupReport().Render();
  ASSERT_EQ(pages.PageCount(), 1);
  const std::string text = pages.PageText(0);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("Deduction Report"), std::string::npos);
  EXPECT_NE(text.find("Page 1 of 1"), std::string::npos);
  EXPECT_NE(text.find("Payroll Period 202403"), std::string::npos);
  EXPECT_NE(text.find("Code SALWH"), std::string::npos);
  EXPECT_NE(text.find("Code SVCWH"), std::string::npos);
  EXPECT_NE(text.find("-1,250.50"), std::string::npos);
  // Group footers: count, label and the sum under the amount column.
  const std::string subtotals = LinesWith(text, "SubTotal");
  EXPECT_NE(subtotals.find("Record Counts : 2"), std::string::npos);
  EXPECT_NE(subtotals.find("-1,550.50"), std::string::npos);
  EXPECT_NE(subtotals.find("Record Counts : 1"), std::string::npos);
  EXPECT_NE(subtotals.find("-15.10"), std::string::npos);
  const std::string total = LinesWith(text, "Grand Total");
  EXPECT_NE(total.find("Record Counts : 3"), std::string::npos);
  EXPECT_NE(total.find("-1,565.60"), std::string::npos);
  // The first group's footer comes before the second group's header.
  EXPECT_LT(text.find("-1,550.50"), text.find("Code SVCWH"));
}

TEST(Report, LongReportsBreakIntoNumberedPagesWithHeadsOnEach) {
  TReport r = TwoGroupReport();
  for (int i = 0; i < 50; ++i) r.Rows.insert(r.Rows.begin(), r.Rows.front());
  const TReportPages pages = r.Render(20);
  ASSERT_GT(pages.PageCount(), 2);
  const std::string last = "of " + std::to_string(pages.PageCount());
  for (int p = 0; p < pages.PageCount(); ++p) {
    const std::string text = pages.PageText(p);
    EXPECT_NE(text.find("Page " + std::to_string(p + 1) + " " + last), std::string::npos) << text;
    EXPECT_NE(text.find("Emp No"), std::string::npos);
    EXPECT_LE(static_cast<int>(pages.PageLines(p).size()), 20);
  }
  EXPECT_NE(pages.PageText(pages.PageCount() - 1).find("Record Counts : 53"), std::string::npos);
}

TEST(Report, AnEmptyReportStillPrintsItsSummary) {
  TReport r = TwoGroupReport();
  r.Rows.clear();
  const std::string text = r.Render().PageText(0);
  EXPECT_NE(text.find("Record Counts : 0"), std::string::npos);
  EXPECT_NE(text.find("Grand Total"), std::string::npos);
  EXPECT_EQ(text.find("SubTotal"), std::string::npos);
}

TEST(ReportPdf, TextOfThePdfShowsLinesSubtotalsAndGrandTotalOnAPageFittingLetterAndA4) {
  TTempDir dir;
  const std::string file = (dir.Path / "report.pdf").string();
  WritePdf(TwoGroupReport().Render(), file);
  ASSERT_TRUE(fs::exists(file));
  const std::string text = RunCommand("pdftotext -layout '" + file + "' -");
  ASSERT_FALSE(text.empty()) << "pdftotext printed nothing";
  for (const char* expected : {"Deduction Report", "Page 1 of 1", "Payroll Period 202403", "Code SALWH", "E002", "Bala",
                               "-1,250.50", "Code SVCWH"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing from:\n" << text;
  const std::string subtotals = LinesWith(text, "SubTotal");
  EXPECT_NE(subtotals.find("Record Counts : 2"), std::string::npos) << text;
  EXPECT_NE(subtotals.find("-1,550.50"), std::string::npos) << text;
  EXPECT_NE(subtotals.find("-15.10"), std::string::npos) << text;
  const std::string total = LinesWith(text, "Grand Total");
  EXPECT_NE(total.find("Record Counts : 3"), std::string::npos) << text;
  EXPECT_NE(total.find("-1,565.60"), std::string::npos) << text;

  // One page, no wider than A4 (595.28 pt) and no taller than Letter (792 pt).
  const std::string info = RunCommand("pdfinfo '" + file + "'");
  int pageCount = 0;
  ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
  ASSERT_EQ(std::sscanf(info.c_str() + info.find("Pages:"), "Pages: %d", &pageCount), 1);
  EXPECT_EQ(pageCount, 1);
  double width = 0;
  double height = 0;
  const size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info;
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2);
  EXPECT_LE(width, 595.3);
  EXPECT_LE(height, 792.0);
  EXPECT_GT(width, 590.0);
}

TEST(ReportPdf, AFullPageOfTheWidestLinesIsDrawnInsideThePage) {
  // Every line as wide as a line may be, its number at both ends.
  std::vector<std::string> lines;
  for (int i = 1; i <= TReport::DefaultLinesPerPage; ++i) {
    char start[8];
    char end[8];
    std::snprintf(start, sizeof start, "<%02d", i);
    std::snprintf(end, sizeof end, "%02d>", i);
    lines.push_back(start + std::string(TReport::MaxLineWidth - 6, '.') + end);
  }
  TTempDir dir;
  const std::string file = (dir.Path / "full.pdf").string();
  WritePdf(TReportPages("Full page", {lines}), file);
  // pdftotext leaves out what lies beyond the page's edges.
  const std::string text = RunCommand("pdftotext -layout '" + file + "' -");
  for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
}

TEST(ReportPdf, AnUnwritableFileIsAnError) {
  EXPECT_ANY_THROW(WritePdf(TwoGroupReport().Render(), "/nonexistent-folder/x/report.pdf"));
}

TEST(ReportPrinting, APrintedReportReachesTheChosenOrTheDefaultPrinterAsPdf) {
  TTempDir spool;
  TTempDir temp;
  setenv("FAKE_CUPS_SPOOL", spool.Path.c_str(), 1);
  const TReportPages pages = TwoGroupReport().Render();
  std::string error;
  EXPECT_TRUE(PrintReport(pages, "Office", temp.Path.string(), error, PAYRUN_FAKE_CUPS_PRINT)) << error;
  EXPECT_TRUE(PrintReport(pages, "Default", temp.Path.string(), error, PAYRUN_FAKE_CUPS_PRINT)) << error;
  const std::string office = RunCommand("pdftotext -layout '" + (spool.Path / "Office.pdf").string() + "' -");
  EXPECT_NE(office.find("Grand Total"), std::string::npos) << office;
  EXPECT_TRUE(fs::exists(spool.Path / "Laser.pdf"));
  // The temporary PDF does not stay behind.
  EXPECT_TRUE(fs::is_empty(temp.Path));

  EXPECT_FALSE(PrintReport(pages, "Broken", temp.Path.string(), error, PAYRUN_FAKE_CUPS_PRINT));
  EXPECT_EQ(error, "The printer refused the report: printer stopped");
  EXPECT_FALSE(PrintReport(pages, "Office", temp.Path.string(), error, "/nonexistent/libcups.so.2"));
  EXPECT_EQ(error.rfind("The print system (CUPS) is not available: /nonexistent/libcups.so.2: ", 0), 0u) << error;
  unsetenv("FAKE_CUPS_SPOOL");
}
