#pragma once

#include <functional>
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

// What a preview offers beside its pages; an unset action is not offered.
// An action that cannot be done raises EPayrunError with the reason: the
// preview shows it in a message box and stays open.
struct TPreviewActions {
  // Saves the report as a PDF file of the given name.
  std::function<void(const std::string& path)> SavePdf;
  // Prints the report on the printer of the library's printing.
  std::function<void()> Print;
  // That printer's name, as the preview names it ("Default": the default printer).
  std::string PrinterName;

  bool Any() const { return SavePdf || Print; }
};

}  // namespace payrun::platform::ui
