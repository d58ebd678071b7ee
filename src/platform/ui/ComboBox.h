#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Strings.h"

namespace payrun::platform::ui {

// A drop-down list. Each item is written as its display text and its value
// separated by a tab ("Mid Month\tM"); an item without a tab is its own
// value. ItemIndex is zero-based, -1 when nothing is selected.
class TComboBox : public TControl {
 public:
  TComboBox();
  const char* ClassName() const override { return "TComboBox"; }

  TStrings& Items() { return FItems; }
  const TStrings& Items() const { return FItems; }
  std::string ItemText(int index) const;
  std::string ItemValue(int index) const;
  // First item whose value (or display text) equals the given text, -1 when none.
  int IndexOfValue(const std::string& value) const;
  int IndexOfText(const std::string& text) const;

  // A box that takes typed text as well as its items (a drop-down with an
  // edit field): its Text and Value are then the typed text while no item
  // is selected.
  bool FreeText() const { return FFreeText; }
  void SetFreeText(bool freeText);
  // Selects the item whose value or display text equals the text; with no
  // such item a free-text box keeps the text and selects nothing, any
  // other box selects nothing. No event.
  void SetText(const std::string& text);

  int ItemIndex() const { return FItemIndex; }
  // Selects as code does, with no event; an index outside the items selects nothing.
  void SetItemIndex(int index);
  // Display text and value of the selected item; empty when none.
  std::string Text() const;
  std::string Value() const;

  // A person's choice in the opened list: selects the item, then OnChange
  // and OnCloseUp. EInvalidOperation when the box cannot be used or the
  // index is not an item.
  void Select(int index);
  std::function<void()> OnChange;
  std::function<void()> OnCloseUp;

  // Takes an item number counted from 1, a display text or a value; a
  // free-text box also takes any other text (then OnChange).
  bool AcceptsInput() const override { return true; }
  void UserInput(const std::string& value) override;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  TStrings FItems;
  int FItemIndex = -1;
  bool FFreeText = false;
  std::string FTypedText;  // free-text boxes, while no item is selected
};

}  // namespace payrun::platform::ui
