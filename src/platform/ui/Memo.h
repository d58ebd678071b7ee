#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Strings.h"

namespace payrun::platform::ui {

// A multi-line text: a log window's lines.
class TMemo : public TControl {
 public:
  TMemo();
  const char* ClassName() const override { return "TMemo"; }
  TStrings& Lines() { return FLines; }
  const TStrings& Lines() const { return FLines; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  TStrings FLines;
  bool FReadOnly = false;
};

}  // namespace payrun::platform::ui
