#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

namespace payrun::platform::ui {

// A line of text (a caption), optionally bold.
class TLabel : public TControl {
 public:
  const char* ClassName() const override { return "TLabel"; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  bool Bold() const { return FBold; }
  void SetBold(bool bold);

  // A click and a double click on the text.
  void Click();
  void DblClick();
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  std::string FCaption;
  bool FBold = false;
};

}  // namespace payrun::platform::ui
