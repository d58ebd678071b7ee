#include "platform/ui/ModalScript.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Form.h"

namespace payrun::platform::ui {

TModalScript& TModalScript::Press(const std::string& buttonName) {
  FSteps.push_back({"press " + buttonName, [buttonName](TForm& form) { form.Control<TButton>(buttonName).Press(); }});
  return *this;
}

TModalScript& TModalScript::Select(const std::string& comboName, int itemIndex) {
  FSteps.push_back({"select item " + std::to_string(itemIndex) + " of " + comboName,
                    [comboName, itemIndex](TForm& form) { form.Control<TComboBox>(comboName).Select(itemIndex); }});
  return *this;
}

TModalScript& TModalScript::Select(const std::string& comboName, const std::string& textOrValue) {
  FSteps.push_back({"select \"" + textOrValue + "\" of " + comboName, [comboName, textOrValue](TForm& form) {
                      auto& combo = form.Control<TComboBox>(comboName);
                      int index = combo.IndexOfText(textOrValue);
                      if (index < 0) index = combo.IndexOfValue(textOrValue);
                      if (index < 0)
                        throw rtl::EInvalidOperation("The list " + comboName + " has no item \"" + textOrValue + "\"");
                      combo.Select(index);
                    }});
  return *this;
}

TModalScript& TModalScript::Input(const std::string& controlName, const std::string& value) {
  FSteps.push_back({"type \"" + value + "\" into " + controlName, [controlName, value](TForm& form) {
                      TControl* control = form.FindControl(controlName);
                      if (control == nullptr)
                        throw rtl::EInvalidOperation("Window " + form.Name() + " has no control named " + controlName);
                      if (!control->Usable())
                        throw rtl::EInvalidOperation("The control " + controlName + " is not available");
                      control->UserInput(value);
                    }});
  return *this;
}

TModalScript& TModalScript::Key(int key) {
  FSteps.push_back({"key " + std::to_string(key), [key](TForm& form) { form.KeyDown(key); }});
  return *this;
}

TModalScript& TModalScript::Close() {
  FSteps.push_back({"close", [](TForm& form) { form.Close(); }});
  return *this;
}

TModalScript& TModalScript::Do(std::function<void(TForm&)> action, const std::string& description) {
  FSteps.push_back({description, std::move(action)});
  return *this;
}

}  // namespace payrun::platform::ui
