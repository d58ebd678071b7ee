/*
 * Keeps a drop-down list's selection and, for a free-text box, its typed text, over items written
 * as text and value split by a tab. The setters code calls (SetItemIndex, SetText) only run
 * Changed; Select and UserInput stand for a person and also run OnChange and OnCloseUp. UserInput
 * turns a typed answer into a value, an item number, a text or free text, then calls Select or
 * SetText.
 */
#include "platform/ui/ComboBox.h"

#include <cctype>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::ui {

using rtl::EInvalidOperation;

namespace {

bool IsNumber(const std::string& text) {
  // At most nine digits, so std::stoi in UserInput cannot overflow an int.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

TComboBox::TComboBox() {
  FItems.OnChange = [this] {
    // When items are removed, a selection past the new end is dropped, so ItemIndex does not point
    // past the last item.
    if (FItemIndex >= FItems.Count()) FItemIndex = -1;
    Changed();
  };
}

std::string TComboBox::ItemText(int index) const {
  const std::string& item = FItems[index];
  // Only the first tab splits: "Mid Month\tM" gives text "Mid Month" and value "M"; with no tab,
  // both are the whole item.
  size_t tab = item.find('\t');
  return tab == std::string::npos ? item : item.substr(0, tab);
}

std::string TComboBox::ItemValue(int index) const {
  const std::string& item = FItems[index];
  size_t tab = item.find('\t');
  return tab == std::string::npos ? item : item.substr(tab + 1);
}

int TComboBox::IndexOfValue(const std::string& value) const {
  for (int i = 0; i < FItems.Count(); ++i)
    if (ItemValue(i) == value) return i;
  return -1;
}

int TComboBox::IndexOfText(const std::string& text) const {
  for (int i = 0; i < FItems.Count(); ++i)
    if (ItemText(i) == text) return i;
  return -1;
}

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= FItems.Count()) index = -1;
  // Choosing an item drops typed text even when the index does not change; an index out of range
  // becomes -1 and keeps the typed text.
  if (index >= 0) FTypedText.clear();
  if (FItemIndex == index) return;
  FItemIndex = index;
  Changed();
}

std::string TComboBox::Text() const {
  // With nothing selected, only a free-text box reports its typed text.
  if (FItemIndex < 0) return FFreeText ? FTypedText : std::string();
  return ItemText(FItemIndex);
}

std::string TComboBox::Value() const {
  if (FItemIndex < 0) return FFreeText ? FTypedText : std::string();
  return ItemValue(FItemIndex);
}

void TComboBox::SetFreeText(bool freeText) {
  FFreeText = freeText;
  if (!freeText) FTypedText.clear();
  Changed();
}

void TComboBox::SetText(const std::string& text) {
  // Values are tried before display texts, compared exactly; Changed runs even when nothing
  // changed.
  int index = IndexOfValue(text);
  if (index < 0) index = IndexOfText(text);
  // Typed text is kept only when no item matched and the box is free-text.
  FTypedText = index < 0 && FFreeText ? text : std::string();
  FItemIndex = index;
  Changed();
}

void TComboBox::Select(int index) {
  if (!Usable()) throw EInvalidOperation("The list " + Name() + " is not available");
  if (index < 0 || index >= FItems.Count())
    throw EInvalidOperation("The list " + Name() + " has no item at index " + std::to_string(index));
  SetItemIndex(index);
  if (OnChange) OnChange();
  if (OnCloseUp) OnCloseUp();
}

void TComboBox::UserInput(const std::string& value) {
  std::string wanted = rtl::Trim(value);
  // A free-text box takes a typed code before an item number.
  if (FFreeText) {
    for (int i = 0; i < FItems.Count(); ++i) {
      if (rtl::SameText(ItemValue(i), wanted)) {
        Select(i);
        return;
      }
    }
  }
  // A plain box treats any number as an item number and refuses one out of range. A free-text box
  // takes only 1..Count as a number, so other digits fall through and are kept as typed text: "7"
  // with 3 items is an error in a plain box and free text in a free-text box.
  if (IsNumber(wanted) && !(FFreeText && (std::stoi(wanted) < 1 || std::stoi(wanted) > FItems.Count()))) {
    int number = std::stoi(wanted);
    if (number < 1 || number > FItems.Count()) throw EInvalidOperation("The list " + Name() + " has no item " + wanted);
    Select(number - 1);
    return;
  }
  // Display text or value in any case, tried after numbers, so an item whose text is digits is
  // reached by its number first.
  for (int i = 0; i < FItems.Count(); ++i) {
    if (rtl::SameText(ItemText(i), wanted) || rtl::SameText(ItemValue(i), wanted)) {
      Select(i);
      return;
    }
  }
  if (FFreeText) {
    // Select checks usability on the other paths; this one calls SetText, so it checks here.
    if (!Usable()) throw EInvalidOperation("The list " + Name() + " is not available");
    SetText(wanted);
    if (OnChange) OnChange();
    return;
  }
  throw EInvalidOperation("The list " + Name() + " has no item \"" + wanted + "\"");
}

void TComboBox::AddProperties(TPropertyMap& properties) const {
  properties["ItemIndex"] = std::to_string(FItemIndex);
  properties["Text"] = Text();
  properties["Value"] = Value();
  properties["Items"] = FItems.Text();
  // FreeText is reported only when it is set.
  if (FFreeText) properties["FreeText"] = "True";
}

}  // namespace payrun::platform::ui
