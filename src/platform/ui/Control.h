#pragma once

#include <map>
#include <string>

namespace payrun::platform::ui {

class TForm;

// A control's state as text by property name ("Caption", "Enabled", ...):
// what a test checks and what a backend records when a form is shown.
using TPropertyMap = std::map<std::string, std::string>;

// Base of every control. A control belongs to one form (its owner), which
// creates it with TForm::Add and frees it with itself; it may sit inside a
// container control of the same form (a panel or a tab sheet), its parent.
// Setting a property that changes what is drawn asks the owner form to be
// repainted.
class TControl {
 public:
  TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  virtual const char* ClassName() const = 0;
  const std::string& Name() const { return FName; }
  TForm* Owner() const { return FOwner; }
  TControl* Parent() const { return FParent; }
  virtual bool IsContainer() const { return false; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  // Visible, inside visible containers, and on the page in front when it
  // sits on a tab sheet: it is on the screen when its form is.
  virtual bool Showing() const;
  // Showing and enabled together with its containers: a person can use it.
  bool Usable() const;

  // The control's state as text: Name, Class, Visible, Enabled and the
  // properties of its class.
  TPropertyMap Properties() const;

  // What a person does by typing a value into the control (a combo item, an
  // edit's text, a check mark, a tab, a grid row), with the events that
  // follow. Controls that take no typed value say so with AcceptsInput;
  // UserInput on them, or a value they cannot take, raises
  // EInvalidOperation with a message meant for that person.
  virtual bool AcceptsInput() const { return false; }
  virtual void UserInput(const std::string& value);

 protected:
  virtual void AddProperties(TPropertyMap& properties) const {}
  // Asks the owner form to be repainted.
  void Changed();

 private:
  friend class TForm;

  std::string FName;
  TForm* FOwner = nullptr;
  TControl* FParent = nullptr;
  bool FVisible = true;
  bool FEnabled = true;
};

}  // namespace payrun::platform::ui
