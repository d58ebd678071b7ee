#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/UiTypes.h"

namespace payrun::platform::ui {

// A push button. Its caption marks the accelerator letter with "&"
// ("&Process"). A button with a modal result closes its modal form with
// that result when clicked (after its OnClick, which may set the form's
// ModalResult back to mrNone to keep the form open). The default button is
// pressed by Enter, the cancel button by Esc.
class TButton : public TControl {
 public:
  const char* ClassName() const override { return "TButton"; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  // The marked letter in upper case, 0 when the caption marks none.
  char Accelerator() const { return AcceleratorOf(FCaption); }

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult result) { FModalResult = result; }
  bool Default() const { return FDefault; }
  void SetDefault(bool isDefault) { FDefault = isDefault; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool isCancel) { FCancel = isCancel; }

  // Clicks the button as code does: sets the owner form's ModalResult to
  // the button's (when it has one), then runs OnClick. It does not look at
  // Enabled; a person's press goes through Press.
  void Click();
  // A person's press: EInvalidOperation when the button cannot be used
  // (hidden or disabled), else Click.
  void Press();
  std::function<void()> OnClick;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  std::string FCaption;
  TModalResult FModalResult = mrNone;
  bool FDefault = false;
  bool FCancel = false;
};

}  // namespace payrun::platform::ui
