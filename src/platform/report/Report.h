#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/report/ReportPages.h"

namespace payrun::platform::report {

enum class TAlign { Left, Right };

// One column of the detail band: the row field it shows, its heading (one
// or two lines), its width in characters and, for numbers, the display
// pattern of FormatFloat ("0.00", "#,##0.00"). Summed columns are added up
// in the group footers and the summary.
struct TReportColumn {
  std::string Field;
  std::string Title;
  std::string Title2;
  int Width = 10;
  TAlign Align = TAlign::Left;
  std::string Format;
  bool Sum = false;
};

// One row of a report's data: values by field name (any letter case),
// texts or numbers.
class TReportRow {
 public:
  using TValue = std::variant<std::string, double>;
  TReportRow& Set(const std::string& field, TValue value);
  bool Has(const std::string& field) const;
  // The value as text (numbers in their shortest form); empty when absent.
  std::string Text(const std::string& field) const;
  // The value as a number (text read as a number, 0 when it is none).
  double Number(const std::string& field) const;

 private:
  std::map<std::string, TValue> FValues;  // by upper-cased field name
};

// A banded report: a page header (title, header lines, "Page n of N" and
// the column heads on every page), an optional group on one field (a group
// header when its value changes, a group footer with the count of rows and
// the sums), the detail band (one line per row) and a summary (the count of
// all rows and the grand sums). Rows print in the order given; a group
// begins wherever the group field's value changes.
class TReport {
 public:
  std::string Title;
  std::vector<std::string> HeaderLines;
  std::vector<TReportColumn> Columns;
  std::vector<TReportRow> Rows;

  std::string GroupField;  // empty: no groups
  // The heading of a group, from its first row; the group field's value when unset.
  std::function<std::string(const TReportRow&)> GroupHeader;
  std::string CountLabel = "Record Counts : ";
  std::string GroupFooterLabel = "SubTotal ";
  std::string SummaryLabel = "Grand Total ";

  // The report laid out on pages of the given number of lines.
  TReportPages Render(int linesPerPage = DefaultLinesPerPage) const;

  // Lines of a page that fits both Letter and A4 paper at the PDF's font size.
  static constexpr int DefaultLinesPerPage = 60;
  // Characters of a line at the PDF's font size and margins.
  static constexpr int MaxLineWidth = 96;

  // A column's cell text of a row (numbers in the column's pattern).
  static std::string CellText(const TReportColumn& column, const TReportRow& row);
  static std::string FormatNumber(const TReportColumn& column, double value);
};

}  // namespace payrun::platform::report
