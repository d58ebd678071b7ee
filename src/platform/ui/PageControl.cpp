#include "platform/ui/PageControl.h"

#include <cctype>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Form.h"
#include "platform/ui/TabSheet.h"

namespace payrun::platform::ui {

using rtl::EInvalidOperation;

std::vector<TTabSheet*> TPageControl::Pages() const {
  std::vector<TTabSheet*> pages;
  if (Owner() == nullptr) return pages;
  for (const auto& control : Owner()->Controls()) {
    if (control->Parent() != this) continue;
    if (auto* sheet = dynamic_cast<TTabSheet*>(control.get())) pages.push_back(sheet);
  }
  return pages;
}

int TPageControl::ActivePageIndex() const {
  int count = PageCount();
  if (count == 0) return -1;
  return FActiveIndex < count ? FActiveIndex : 0;
}

TTabSheet* TPageControl::ActivePage() const {
  std::vector<TTabSheet*> pages = Pages();
  int index = ActivePageIndex();
  return index < 0 ? nullptr : pages[static_cast<size_t>(index)];
}

void TPageControl::SetActivePageIndex(int index) {
  if (index < 0 || index >= PageCount())
    throw EInvalidOperation("The page control " + Name() + " has no page at index " + std::to_string(index));
  if (index == ActivePageIndex()) return;
  TTabSheet* leaving = ActivePage();
  FActiveIndex = index;
  Changed();
  if (leaving != nullptr && leaving->OnExit) leaving->OnExit();
  if (TTabSheet* showing = ActivePage(); showing != nullptr && showing->OnShow) showing->OnShow();
}

void TPageControl::SetActivePage(const TTabSheet& page) {
  std::vector<TTabSheet*> pages = Pages();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] == &page) {
      SetActivePageIndex(static_cast<int>(i));
      return;
    }
  }
  throw EInvalidOperation("The page " + page.Name() + " is not a page of " + Name());
}

void TPageControl::SelectPage(int index) {
  if (!Usable()) throw EInvalidOperation("The page control " + Name() + " is not available");
  SetActivePageIndex(index);
  if (OnChange) OnChange();
}

void TPageControl::UserInput(const std::string& value) {
  std::string wanted = rtl::Trim(value);
  std::vector<TTabSheet*> pages = Pages();
  bool digits = !wanted.empty() && wanted.size() < 6;
  for (char c : wanted) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (digits) {
    int number = std::stoi(wanted);
    if (number < 1 || number > static_cast<int>(pages.size()))
      throw EInvalidOperation("The page control " + Name() + " has no tab " + wanted);
    SelectPage(number - 1);
    return;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (rtl::SameText(pages[i]->Caption(), wanted)) {
      SelectPage(static_cast<int>(i));
      return;
    }
  }
  throw EInvalidOperation("The page control " + Name() + " has no tab \"" + wanted + "\"");
}

void TPageControl::AddProperties(TPropertyMap& properties) const {
  properties["ActivePageIndex"] = std::to_string(ActivePageIndex());
  properties["PageCount"] = std::to_string(PageCount());
}

}  // namespace payrun::platform::ui
