/*
 * Stores an edit's text and read-only flag; a real change repaints, and a text change then runs
 * OnChange.
 */
#include "platform/ui/Edit.h"

#include "platform/rtl/Exceptions.h"

namespace payrun::platform::ui {

void TEdit::SetText(const std::string& text) {
  if (FText == text) return;
  FText = text;
  Changed();
  if (OnChange) OnChange();
}

void TEdit::SetReadOnly(bool readOnly) {
  if (FReadOnly == readOnly) return;
  FReadOnly = readOnly;
  Changed();
}

void TEdit::UserInput(const std::string& value) {
  // A person's input is refused when the field is read-only or not usable; code can still call
  // SetText.
  if (!Usable() || FReadOnly) throw rtl::EInvalidOperation("The field " + Name() + " cannot be changed");
  SetText(value);
}

void TEdit::AddProperties(TPropertyMap& properties) const {
  properties["Text"] = FText;
  properties["ReadOnly"] = FReadOnly ? "true" : "false";
}

}  // namespace payrun::platform::ui
