#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

namespace payrun::platform::ui {

// A check box with a caption. Every change of Checked, by code or by a
// person, runs OnClick.
class TCheckBox : public TControl {
 public:
  const char* ClassName() const override { return "TCheckBox"; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);
  std::function<void()> OnClick;

  // Takes "1", "y", "yes", "x", "true" or "on" to check, "0", "n", "no",
  // "false" or "off" to clear.
  bool AcceptsInput() const override { return true; }
  void UserInput(const std::string& value) override;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  std::string FCaption;
  bool FChecked = false;
};

}  // namespace payrun::platform::ui
