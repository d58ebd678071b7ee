/*
 * Keeps a check box's caption and state and turns a person's typed answer into SetChecked, so code
 * and a person both go through the one path that calls Changed and then OnClick.
 */
#include "platform/ui/CheckBox.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::ui {

void TCheckBox::SetCaption(const std::string& caption) {
  if (FCaption == caption) return;
  FCaption = caption;
  Changed();
}

void TCheckBox::SetChecked(bool checked) {
  // Setting the same state again does nothing, so OnClick runs only on a real change.
  if (FChecked == checked) return;
  FChecked = checked;
  Changed();
  if (OnClick) OnClick();
}

void TCheckBox::UserInput(const std::string& value) {
  if (!Usable()) throw rtl::EInvalidOperation("The check box " + Name() + " is not available");
  // Case and surrounding blanks are ignored, so " Yes " checks the box; an empty answer falls
  // through to the error.
  std::string v = rtl::LowerCase(rtl::Trim(value));
  if (v == "1" || v == "y" || v == "yes" || v == "x" || v == "true" || v == "on") {
    SetChecked(true);
  } else if (v == "0" || v == "n" || v == "no" || v == "false" || v == "off") {
    SetChecked(false);
  } else {
    throw rtl::EInvalidOperation("The check box " + Name() + " takes 1 or 0, not \"" + value + "\"");
  }
}

void TCheckBox::AddProperties(TPropertyMap& properties) const {
  properties["Caption"] = FCaption;
  properties["Checked"] = FChecked ? "true" : "false";
}

}  // namespace payrun::platform::ui
