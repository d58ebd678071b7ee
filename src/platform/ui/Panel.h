#pragma once

#include "platform/ui/Label.h"

namespace payrun::platform::ui {

// A panel: a caption (a title bar's text, or empty) that also holds other
// controls. Hiding or disabling a panel hides or disables what it holds.
class TPanel : public TLabel {
 public:
  const char* ClassName() const override { return "TPanel"; }
  bool IsContainer() const override { return true; }
};

}  // namespace payrun::platform::ui
