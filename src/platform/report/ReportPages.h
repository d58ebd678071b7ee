#pragma once

#include <string>
#include <vector>

#include "platform/ui/PreviewDocument.h"

namespace payrun::platform::report {

// A report laid out as pages of text lines in a fixed-width font: what the
// console and testing toolkits show, and what the PDF draws.
class TReportPages : public ui::TPreviewDocument {
 public:
  TReportPages() = default;
  TReportPages(std::string title, std::vector<std::vector<std::string>> pages)
      : FTitle(std::move(title)), FPages(std::move(pages)) {}

  std::string Title() const override { return FTitle; }
  int PageCount() const override { return static_cast<int>(FPages.size()); }
  std::string PageText(int page) const override;
  const std::vector<std::string>& PageLines(int page) const { return FPages.at(page); }

 private:
  std::string FTitle;
  std::vector<std::vector<std::string>> FPages;
};

}  // namespace payrun::platform::report
