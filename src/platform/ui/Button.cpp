/*
 * Handles a button's caption changes, its clicks by code and by a person, and the properties it
 * reports. Press guards Click, and Click passes the modal result to the owner form before OnClick.
 */
#include "platform/ui/Button.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Form.h"

namespace payrun::platform::ui {

void TButton::SetCaption(const std::string& caption) {
  // An unchanged caption returns early, so Changed runs only on a real change.
  if (FCaption == caption) return;
  FCaption = caption;
  Changed();
}

void TButton::Click() {
  if (FModalResult != mrNone && Owner() != nullptr) Owner()->SetModalResult(FModalResult);
  if (OnClick) OnClick();
}

void TButton::Press() {
  if (!Usable()) {
    std::string shown = StripAccelerator(FCaption);
    // The caption as shown names the button, and Name is used when that comes out empty.
    throw rtl::EInvalidOperation("The button " + (shown.empty() ? Name() : shown) + " is not available");
  }
  Click();
}

void TButton::AddProperties(TPropertyMap& properties) const {
  properties["Caption"] = FCaption;
  properties["ModalResult"] = ModalResultName(FModalResult);
  properties["Default"] = FDefault ? "true" : "false";
  properties["Cancel"] = FCancel ? "true" : "false";
}

}  // namespace payrun::platform::ui
