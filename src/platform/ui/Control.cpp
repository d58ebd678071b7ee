/*
 * Keeps a control's visible and enabled flags, reports each real change to the owner form for
 * repainting, and derives from the parent chain whether the control is on screen and usable.
 */
#include "platform/ui/Control.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Form.h"

namespace payrun::platform::ui {

void TControl::SetVisible(bool visible) {
  // An unchanged value asks for no repaint.
  if (FVisible == visible) return;
  FVisible = visible;
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  if (FEnabled == enabled) return;
  FEnabled = enabled;
  Changed();
}

bool TControl::Showing() const { return FVisible && (FParent == nullptr || FParent->Showing()); }

bool TControl::Usable() const {
  if (!Showing()) return false;
  // A disabled container anywhere above makes this control unusable, even when its own flag is
  // set.
  for (const TControl* c = this; c != nullptr; c = c->FParent)
    if (!c->FEnabled) return false;
  return true;
}

TPropertyMap TControl::Properties() const {
  TPropertyMap properties;
  properties["Name"] = FName;
  properties["Class"] = ClassName();
  properties["Visible"] = FVisible ? "true" : "false";
  properties["Enabled"] = FEnabled ? "true" : "false";
  AddProperties(properties);
  return properties;
}

void TControl::UserInput(const std::string& /*value*/) {
  throw rtl::EInvalidOperation(FName + " does not take a typed value");
}

void TControl::Changed() {
  if (FOwner != nullptr) FOwner->ControlChanged(*this);
}

}  // namespace payrun::platform::ui
