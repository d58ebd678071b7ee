#pragma once

#include <string>

namespace payrun::platform::ui {

// A report as the toolkit's preview needs it: a title and pages rendered
// as text. The report component implements it; the toolkit shows it.
class TPreviewDocument {
 public:
  virtual ~TPreviewDocument() = default;
  virtual std::string Title() const = 0;
  virtual int PageCount() const = 0;
  // Page from 0 to PageCount-1.
  virtual std::string PageText(int page) const = 0;
};

}  // namespace payrun::platform::ui
