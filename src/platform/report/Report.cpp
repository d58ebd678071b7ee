#include "platform/report/Report.h"

#include <algorithm>
#include <cstdio>

#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::report {

TReportRow& TReportRow::Set(const std::string& field, TValue value) {
  FValues[rtl::UpperCase(field)] = std::move(value);
  return *this;
}

bool TReportRow::Has(const std::string& field) const { return FValues.count(rtl::UpperCase(field)) != 0; }

std::string TReportRow::Text(const std::string& field) const {
  auto it = FValues.find(rtl::UpperCase(field));
  if (it == FValues.end()) return {};
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  return rtl::FloatToStr(std::get<double>(it->second));
}

double TReportRow::Number(const std::string& field) const {
  auto it = FValues.find(rtl::UpperCase(field));
  if (it == FValues.end()) return 0;
  if (const auto* number = std::get_if<double>(&it->second)) return *number;
  return rtl::TryStrToFloat(rtl::Trim(std::get<std::string>(it->second))).value_or(0);
}

std::string TReport::FormatNumber(const TReportColumn& column, double value) {
  return column.Format.empty() ? rtl::FloatToStr(value) : rtl::FormatFloat(column.Format, value);
}

std::string TReport::CellText(const TReportColumn& column, const TReportRow& row) {
  if (!column.Format.empty()) return FormatNumber(column, row.Number(column.Field));
  return row.Text(column.Field);
}

namespace {

// A line of fixed width that cells are written into.
class TLine {
 public:
  explicit TLine(int width) : FText(static_cast<size_t>(width), ' ') {}
  // Writes text into [start, start+width), cut to the width, aligned.
  void Put(int start, int width, const std::string& text, TAlign align) {
    std::string cell = text.substr(0, static_cast<size_t>(std::max(width, 0)));
    const int pad = width - static_cast<int>(cell.size());
    const int at = start + (align == TAlign::Right ? pad : 0);
    Grow(at + static_cast<int>(cell.size()));
    FText.replace(static_cast<size_t>(at), cell.size(), cell);
  }
  std::string Text() const { return rtl::TrimRight(FText); }

 private:
  void Grow(int width) {
    if (width > static_cast<int>(FText.size())) FText.resize(static_cast<size_t>(width), ' ');
  }
  std::string FText;
};

struct TLayout {
  std::vector<int> Start;  // first character of each column
  int Width = 0;           // of a whole line
};

TLayout LayOut(const std::vector<TReportColumn>& columns) {
  TLayout layout;
  int at = 0;
  for (const TReportColumn& column : columns) {
    layout.Start.push_back(at);
    at += column.Width + 1;
  }
  layout.Width = std::clamp(at - 1, 60, TReport::MaxLineWidth);
  return layout;
}

enum class TBodyKind { Detail, GroupHeader, Footer, Blank };
struct TBodyLine {
  std::string Text;
  TBodyKind Kind;
};

}  // namespace

TReportPages TReport::Render(int linesPerPage) const {
  const TLayout layout = LayOut(Columns);
  const bool twoHeadLines =
      std::any_of(Columns.begin(), Columns.end(), [](const TReportColumn& c) { return !c.Title2.empty(); });

  // The footer line of a group or of the whole report.
  auto footer = [&](const std::string& label, size_t count, const std::vector<double>& sums) {
    TLine line(layout.Width);
    const std::string countText = CountLabel + std::to_string(count);
    line.Put(0, static_cast<int>(countText.size()), countText, TAlign::Left);
    int firstSum = -1;
    for (size_t i = 0; i < Columns.size(); ++i) {
      if (!Columns[i].Sum) continue;
      if (firstSum < 0) firstSum = layout.Start[i];
      line.Put(layout.Start[i], Columns[i].Width, FormatNumber(Columns[i], sums[i]), Columns[i].Align);
    }
    const int labelWidth = static_cast<int>(label.size());
    int labelAt = firstSum < 0 ? static_cast<int>(countText.size()) + 2 : firstSum - labelWidth - 1;
    labelAt = std::max(labelAt, static_cast<int>(countText.size()) + 2);
    line.Put(labelAt, labelWidth, label, TAlign::Left);
    return line.Text();
  };

  // The body: group headers, details, group footers and the summary.
  std::vector<TBodyLine> body;
  std::vector<double> groupSums(Columns.size(), 0.0);
  std::vector<double> totalSums(Columns.size(), 0.0);
  size_t groupCount = 0;
  std::string groupValue;
  const bool grouped = !GroupField.empty();
  for (size_t r = 0; r < Rows.size(); ++r) {
    const TReportRow& row = Rows[r];
    if (grouped && (r == 0 || row.Text(GroupField) != groupValue)) {
      if (r != 0) {
        body.push_back({footer(GroupFooterLabel, groupCount, groupSums), TBodyKind::Footer});
        body.push_back({"", TBodyKind::Blank});
      }
      groupValue = row.Text(GroupField);
      groupCount = 0;
      std::fill(groupSums.begin(), groupSums.end(), 0.0);
      body.push_back({GroupHeader ? GroupHeader(row) : groupValue, TBodyKind::GroupHeader});
    }
    TLine line(layout.Width);
    for (size_t i = 0; i < Columns.size(); ++i) {
      line.Put(layout.Start[i], Columns[i].Width, CellText(Columns[i], row), Columns[i].Align);
      if (Columns[i].Sum) {
        groupSums[i] += row.Number(Columns[i].Field);
        totalSums[i] += row.Number(Columns[i].Field);
      }
    }
    ++groupCount;
    body.push_back({line.Text(), TBodyKind::Detail});
  }
  if (grouped && !Rows.empty()) {
    body.push_back({footer(GroupFooterLabel, groupCount, groupSums), TBodyKind::Footer});
    body.push_back({"", TBodyKind::Blank});
  }
  body.push_back({std::string(static_cast<size_t>(layout.Width), '='), TBodyKind::Footer});
  body.push_back({footer(SummaryLabel, Rows.size(), totalSums), TBodyKind::Footer});

  // The page header, with the page number filled in later.
  std::vector<std::string> head;
  {
    const int titleAt = std::max(0, (layout.Width - static_cast<int>(Title.size())) / 2);
    TLine title(layout.Width);
    title.Put(titleAt, static_cast<int>(Title.size()), Title, TAlign::Left);
    head.push_back(title.Text());
    for (const std::string& h : HeaderLines) head.push_back(h);
    if (HeaderLines.empty()) head.emplace_back();
    head.emplace_back();
    TLine heads1(layout.Width);
    TLine heads2(layout.Width);
    for (size_t i = 0; i < Columns.size(); ++i) {
      heads1.Put(layout.Start[i], Columns[i].Width, Columns[i].Title, Columns[i].Align);
      heads2.Put(layout.Start[i], Columns[i].Width, Columns[i].Title2, Columns[i].Align);
    }
    head.push_back(heads1.Text());
    if (twoHeadLines) head.push_back(heads2.Text());
    head.push_back(std::string(static_cast<size_t>(layout.Width), '-'));
  }
  const int bodyPerPage = std::max(1, linesPerPage - static_cast<int>(head.size()));

  // Pages of body lines: a group header never ends a page, and no page begins with a blank line.
  std::vector<std::vector<std::string>> bodies(1);
  for (size_t i = 0; i < body.size(); ++i) {
    std::vector<std::string>* page = &bodies.back();
    const int room = bodyPerPage - static_cast<int>(page->size());
    const bool full = room <= 0 || (body[i].Kind == TBodyKind::GroupHeader && room == 1 && !page->empty());
    if (full) {
      if (body[i].Kind == TBodyKind::Blank) continue;
      bodies.emplace_back();
      page = &bodies.back();
    }
    page->push_back(body[i].Text);
  }

  std::vector<std::vector<std::string>> pages;
  const int pageCount = static_cast<int>(bodies.size());
  for (int p = 0; p < pageCount; ++p) {
    std::vector<std::string> lines = head;
    const std::string pageText = "Page " + std::to_string(p + 1) + " of " + std::to_string(pageCount);
    TLine second(layout.Width);
    second.Put(0, static_cast<int>(lines[1].size()), lines[1], TAlign::Left);
    second.Put(layout.Width - static_cast<int>(pageText.size()), static_cast<int>(pageText.size()), pageText,
               TAlign::Left);
    lines[1] = second.Text();
    lines.insert(lines.end(), bodies[p].begin(), bodies[p].end());
    pages.push_back(std::move(lines));
  }
  return TReportPages(Title, std::move(pages));
}

}  // namespace payrun::platform::report
