#include "platform/ui/TabSheet.h"

#include "platform/ui/PageControl.h"

namespace payrun::platform::ui {

void TTabSheet::SetCaption(const std::string& caption) {
  if (FCaption == caption) return;
  FCaption = caption;
  Changed();
}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

bool TTabSheet::Showing() const {
  if (!TControl::Showing()) return false;
  TPageControl* pages = PageControl();
  return pages == nullptr || pages->ActivePage() == this;
}

void TTabSheet::AddProperties(TPropertyMap& properties) const { properties["Caption"] = FCaption; }

}  // namespace payrun::platform::ui
