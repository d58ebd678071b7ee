#pragma once

#include <functional>
#include <vector>

#include "platform/ui/Control.h"

namespace payrun::platform::ui {

class TTabSheet;

// Tabbed pages: the tab sheets whose parent it is, in the order they were
// added; one of them is in front (the first one until another is chosen).
class TPageControl : public TControl {
 public:
  const char* ClassName() const override { return "TPageControl"; }
  bool IsContainer() const override { return true; }

  std::vector<TTabSheet*> Pages() const;
  int PageCount() const { return static_cast<int>(Pages().size()); }
  // Index of the page in front; -1 when there are no pages.
  int ActivePageIndex() const;
  TTabSheet* ActivePage() const;
  // Brings a page to the front as code does, with no event.
  void SetActivePageIndex(int index);
  void SetActivePage(const TTabSheet& page);

  // A person's click on a tab: brings the page to the front, then OnChange.
  void SelectPage(int index);
  std::function<void()> OnChange;

  // Takes a tab number counted from 1 or a tab caption.
  bool AcceptsInput() const override { return true; }
  void UserInput(const std::string& value) override;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  int FActiveIndex = 0;
};

}  // namespace payrun::platform::ui
