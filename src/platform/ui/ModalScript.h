#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace payrun::platform::ui {

class TForm;

// What a person does in a modal window, step by step, for the testing
// toolkit: after every step the window closes when its modal result is set
// and OnCloseQuery agrees. Steps act as a person would: a hidden or
// disabled control cannot be used (EInvalidOperation).
//
//   TModalScript().Select("cboProcessCycle", 1).Press("BitBtnProcess")
class TModalScript {
 public:
  struct TStep {
    std::string Description;
    std::function<void(TForm&)> Action;
  };

  TModalScript& Press(const std::string& buttonName);
  // Chooses an item of a combo box by its zero-based index, or by its display text or value.
  TModalScript& Select(const std::string& comboName, int itemIndex);
  TModalScript& Select(const std::string& comboName, const std::string& textOrValue);
  // Types a value into a control as TControl::UserInput does (an edit's
  // text, "1"/"0" for a check box, a tab or grid row number counted from 1).
  TModalScript& Input(const std::string& controlName, const std::string& value);
  TModalScript& Key(int key);
  // Closes the window as its close box does (TForm::Close).
  TModalScript& Close();
  // Anything else, e.g. checks of the window's state at that moment.
  TModalScript& Do(std::function<void(TForm&)> action, const std::string& description = "custom step");

  const std::vector<TStep>& Steps() const { return FSteps; }

 private:
  std::vector<TStep> FSteps;
};

}  // namespace payrun::platform::ui
