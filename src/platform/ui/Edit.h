#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

namespace payrun::platform::ui {

// A one-line text field. Every change of Text, by code or by a person,
// runs OnChange.
class TEdit : public TControl {
 public:
  const char* ClassName() const override { return "TEdit"; }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& text);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  std::function<void()> OnChange;

  bool AcceptsInput() const override { return !FReadOnly; }
  void UserInput(const std::string& value) override;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  std::string FText;
  bool FReadOnly = false;
};

}  // namespace payrun::platform::ui
