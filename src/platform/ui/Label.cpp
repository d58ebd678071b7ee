#include "platform/ui/Label.h"

namespace payrun::platform::ui {

void TLabel::SetCaption(const std::string& caption) {
  if (FCaption == caption) return;
  FCaption = caption;
  Changed();
}

void TLabel::SetBold(bool bold) {
  if (FBold == bold) return;
  FBold = bold;
  Changed();
}

void TLabel::Click() {
  if (OnClick) OnClick();
}

void TLabel::DblClick() {
  if (OnDblClick) OnDblClick();
}

void TLabel::AddProperties(TPropertyMap& properties) const {
  properties["Caption"] = FCaption;
  properties["Bold"] = FBold ? "true" : "false";
}

}  // namespace payrun::platform::ui
