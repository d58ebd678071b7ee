#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/UiTypes.h"

namespace payrun::platform::ui {

class TButton;
class TToolkit;

// A window: a caption and the controls it owns, shown through the current
// toolkit either modally (ShowModal runs until the window closes and gives
// how it was closed) or not (Show returns at once; the window stays on the
// screen until Hide or Close).
//
// A window of the system derives from TForm, adds its controls in its
// constructor and wires their events to its own handlers:
//
//   class TFormAsk : public TForm {
//    public:
//     TFormAsk() : TForm("FormAsk") {
//       SetCaption("Period Initialize");
//       cboCycle = &Add<TComboBox>("cboCycle");
//       BitBtnOk = &Add<TButton>("BitBtnOk");
//       BitBtnOk->SetCaption("&OK");
//       BitBtnOk->SetModalResult(mrOk);
//       BitBtnOk->SetDefault(true);
//       OnCreate = [this] { FormCreate(); };
//     }
//     TComboBox* cboCycle;
//     TButton* BitBtnOk;
//     void FormCreate() { cboCycle->Items().Add("Mid Month\tM"); }
//   };
//
//   auto form = CreateForm<TFormAsk>();   // constructs, then OnCreate
//   if (form->ShowModal() == mrOk) ...
class TForm {
 public:
  explicit TForm(std::string name = "");
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name) { FName = name; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);

  // ---- Controls -----------------------------------------------------------
  // Creates a control owned by the form, named (unique within the form,
  // without regard to case) and optionally inside a container control of
  // this form. Controls are drawn in the order they were added.
  template <class T>
  T& Add(const std::string& name, TControl* parent = nullptr) {
    static_assert(std::is_base_of_v<TControl, T>, "a form holds controls");
    auto control = std::make_unique<T>();
    T& added = *control;
    Adopt(std::move(control), name, parent);
    return added;
  }
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return FControls; }
  // The control of that name (any letter case); null when there is none.
  TControl* FindControl(std::string_view name) const;
  // The control of that name and class; EInvalidOperation when missing or of another class.
  template <class T>
  T& Control(std::string_view name) const {
    TControl* control = FindControl(name);
    T* typed = dynamic_cast<T*>(control);
    if (typed == nullptr) NoSuchControl(name, control);
    return *typed;
  }
  // The first button marked as default (Enter) or cancel (Esc); null when none.
  TButton* DefaultButton() const;
  TButton* CancelButton() const;

  // ---- Showing and closing ------------------------------------------------
  // Shows the window without waiting; OnShow runs when it becomes visible.
  void Show();
  // Shows the window and returns when it has closed, with the modal result
  // that closed it. OnShow runs first. EInvalidOperation when the window is
  // already visible.
  TModalResult ShowModal();
  // Takes the window off the screen without asking (no OnCloseQuery, no
  // OnClose). EInvalidOperation on a window shown modally: close it instead.
  void Hide();
  // Closes the window as its close box does. A modal window gets the modal
  // result mrCancel and closes when its modal run sees it. A window shown
  // without waiting asks OnCloseQuery, which may refuse; else OnClose runs
  // and the window is hidden.
  void Close();
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  // True while ShowModal runs.
  bool Modal() const { return FModal; }
  // Setting a result other than mrNone during a modal run closes the
  // window, unless OnCloseQuery refuses (the result then goes back to mrNone).
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult result) { FModalResult = result; }

  // A key press arriving at the window: OnKeyDown first, which may consume
  // the key by setting it to 0; then Esc clicks the cancel button and Enter
  // the default button, when they can be used.
  void KeyDown(int key);

  // ---- Events -------------------------------------------------------------
  std::function<void()> OnCreate;
  std::function<void()> OnShow;
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void()> OnClose;
  std::function<void(int& key)> OnKeyDown;

  // ---- For CreateForm, controls and toolkits ---------------------------------
  // Runs OnCreate (CreateForm calls it once the window is constructed).
  void DoCreate();
  // Asks OnCloseQuery whether the window may close.
  bool CloseQuery();
  // Used by a toolkit's modal run after every action of the person: when a
  // modal result is set and OnCloseQuery agrees, runs OnClose and returns
  // true (the run ends with ModalResult); a refusal resets the result to
  // mrNone and returns false.
  bool TryCloseModal();
  // A control changed what it shows; a visible window is repainted.
  void ControlChanged(const TControl& control);
  // The toolkit the window was last shown on; null when none.
  TToolkit* ShownOn() const { return FShownOn; }

 private:
  friend class TToolkit;

  void Adopt(std::unique_ptr<TControl> control, const std::string& name, TControl* parent);
  [[noreturn]] void NoSuchControl(std::string_view name, const TControl* found) const;
  void AttachTo(TToolkit& toolkit);

  std::string FName;
  std::string FCaption;
  std::vector<std::unique_ptr<TControl>> FControls;
  bool FVisible = false;
  bool FModal = false;
  TModalResult FModalResult = mrNone;
  TToolkit* FShownOn = nullptr;
};

// Constructs a window and runs its OnCreate, as an application creates its forms.
template <class T, class... Args>
std::unique_ptr<T> CreateForm(Args&&... args) {
  auto form = std::make_unique<T>(std::forward<Args>(args)...);
  form->DoCreate();
  return form;
}

}  // namespace payrun::platform::ui
