/*
 * Owns a window's named controls and drives its life on a toolkit. Show and ShowModal attach the
 * form to the current toolkit, set the visible and modal flags, run OnShow and hand the form to
 * the toolkit; Hide and Close take it back off, and KeyDown presses the default or cancel button.
 * Repaints are asked of the toolkit only while the form is visible and attached. A modal close
 * only sets FModalResult, and TryCloseModal then lets OnCloseQuery veto it before OnClose runs.
 */
#include "platform/ui/Form.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toolkit.h"

namespace payrun::platform::ui {

using rtl::EInvalidOperation;

TForm::TForm(std::string name) : FName(std::move(name)) {}

TForm::~TForm() {
  if (FShownOn != nullptr) FShownOn->Forget(*this);
}

void TForm::SetCaption(const std::string& caption) {
  if (FCaption == caption) return;
  FCaption = caption;
  if (FVisible && FShownOn != nullptr) FShownOn->Invalidate(*this, nullptr);
}

void TForm::Adopt(std::unique_ptr<TControl> control, const std::string& name, TControl* parent) {
  if (rtl::IsBlank(name)) throw EInvalidOperation("A control of window " + FName + " needs a name");
  // The duplicate check uses the same name comparison as FindControl.
  if (FindControl(name) != nullptr) throw EInvalidOperation("Window " + FName + " already has a control named " + name);
  // A parent must be a container owned by this same form.
  if (parent != nullptr && (parent->FOwner != this || !parent->IsContainer())) {
    throw EInvalidOperation("Control " + name + " cannot be placed on " + parent->Name() +
                            ": not a panel, page control or tab sheet of window " + FName);
  }
  control->FName = name;
  control->FOwner = this;
  control->FParent = parent;
  FControls.push_back(std::move(control));
}

TControl* TForm::FindControl(std::string_view name) const {
  for (const auto& control : FControls)
    if (rtl::SameText(control->Name(), name)) return control.get();
  return nullptr;
}

// Always throws: a missing name and a control of another class give different messages.
void TForm::NoSuchControl(std::string_view name, const TControl* found) const {
  if (found == nullptr) throw EInvalidOperation("Window " + FName + " has no control named " + std::string(name));
  throw EInvalidOperation("Control " + std::string(name) + " of window " + FName + " is a " + found->ClassName() +
                          ", not the kind asked for");
}

TButton* TForm::DefaultButton() const {
  for (const auto& control : FControls) {
    // The first button in creation order marked default wins; CancelButton picks the same way.
    auto* button = dynamic_cast<TButton*>(control.get());
    if (button != nullptr && button->Default()) return button;
  }
  return nullptr;
}

TButton* TForm::CancelButton() const {
  for (const auto& control : FControls) {
    auto* button = dynamic_cast<TButton*>(control.get());
    if (button != nullptr && button->Cancel()) return button;
  }
  return nullptr;
}

void TForm::AttachTo(TToolkit& toolkit) {
  // Moving to another toolkit makes the previous one forget the form first.
  if (FShownOn != nullptr && FShownOn != &toolkit) FShownOn->Forget(*this);
  FShownOn = &toolkit;
}

void TForm::Show() {
  // A modal window is already on screen, so Show does nothing.
  if (FModal) return;
  TToolkit& toolkit = Toolkit();
  AttachTo(toolkit);
  // OnShow runs only when the form was hidden; if it throws, the visible flag is restored and the
  // toolkit is never handed the form.
  if (!FVisible) {
    FVisible = true;
    try {
      if (OnShow) OnShow();
    } catch (...) {
      FVisible = false;
      throw;
    }
  }
  // An already visible form is still handed to the toolkit again.
  toolkit.Show(*this);
}

TModalResult TForm::ShowModal() {
  if (FModal || FVisible)
    throw EInvalidOperation("Cannot make a visible window modal: " + (FCaption.empty() ? FName : FCaption));
  TToolkit& toolkit = Toolkit();
  AttachTo(toolkit);
  FModalResult = mrNone;
  FModal = true;
  FVisible = true;
  // However the run ends, the window leaves the screen and the modal state.
  struct TModalEnd {
    TForm& Form;
    TToolkit& Kit;
    ~TModalEnd() {
      Form.FModal = false;
      Form.FVisible = false;
      Kit.Hide(Form);
    }
  } modalEnd{*this, toolkit};
  if (OnShow) OnShow();
  FModalResult = toolkit.ShowModal(*this);
  return FModalResult;
}

void TForm::Hide() {
  if (FModal) throw EInvalidOperation("A modal window is closed, not hidden: " + (FCaption.empty() ? FName : FCaption));
  if (!FVisible) return;
  FVisible = false;
  if (FShownOn != nullptr) FShownOn->Hide(*this);
}

void TForm::Close() {
  if (FModal) {
    // A modal window only records mrCancel here; TryCloseModal then decides whether it really
    // closes.
    FModalResult = mrCancel;
    return;
  }
  // OnCloseQuery may veto; then neither OnClose nor Hide runs.
  if (!FVisible || !CloseQuery()) return;
  if (OnClose) OnClose();
  Hide();
}

void TForm::SetVisible(bool visible) {
  if (visible) {
    Show();
  } else {
    Hide();
  }
}

void TForm::KeyDown(int key) {
  // OnKeyDown runs first; then Esc presses a usable cancel button and Return a usable default
  // button, and other keys press nothing.
  if (OnKeyDown) OnKeyDown(key);
  TButton* button = nullptr;
  if (key == KeyEscape) {
    button = CancelButton();
  } else if (key == KeyReturn) {
    button = DefaultButton();
  }
  if (button != nullptr && button->Usable()) button->Click();
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate();
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  return canClose;
}

bool TForm::TryCloseModal() {
  if (FModalResult == mrNone) return false;
  if (!CloseQuery()) {
    // A vetoed close clears the result, so the window stays open and waits for the next choice.
    FModalResult = mrNone;
    return false;
  }
  if (OnClose) OnClose();
  return true;
}

void TForm::ControlChanged(const TControl& control) {
  if (FVisible && FShownOn != nullptr) FShownOn->Invalidate(*this, &control);
}

}  // namespace payrun::platform::ui
