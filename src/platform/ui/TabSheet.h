#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

namespace payrun::platform::ui {

class TPageControl;

// One page of a page control: its tab caption and the controls on it. Add
// it to the form with its page control as parent, and the controls of the
// page with the sheet as parent. It is showing only while it is in front.
class TTabSheet : public TControl {
 public:
  const char* ClassName() const override { return "TTabSheet"; }
  bool IsContainer() const override { return true; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  // The page control holding the sheet; null when its parent is not one.
  TPageControl* PageControl() const;
  bool Showing() const override;

  // The sheet came to the front of its page control (OnShow) or left it
  // for another sheet (OnExit), by a person's click or by code.
  std::function<void()> OnShow;
  std::function<void()> OnExit;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  std::string FCaption;
};

}  // namespace payrun::platform::ui
