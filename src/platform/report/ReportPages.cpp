#include "platform/report/ReportPages.h"

namespace payrun::platform::report {

std::string TReportPages::PageText(int page) const {
  std::string text;
  for (const std::string& line : FPages.at(page)) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace payrun::platform::report
