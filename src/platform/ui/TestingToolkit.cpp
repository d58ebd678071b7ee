#include "platform/ui/TestingToolkit.h"

#include <algorithm>

#include "platform/rtl/Text.h"
#include "platform/ui/Form.h"
#include "platform/ui/PreviewDocument.h"

namespace payrun::platform::ui {

namespace {

std::string Describe(const TForm& form) {
  return "window " + (form.Name().empty() ? std::string("(unnamed)") : form.Name()) + " \"" + form.Caption() + "\"";
}

std::string Describe(const std::string& text, const std::string& caption, TMsgKind kind) {
  std::string kindName = MsgKindName(kind);
  return "message box " + (kindName.empty() ? std::string() : "[" + kindName + "] ") +
         (caption.empty() ? std::string() : "\"" + caption + "\" ") + "\"" + text + "\"";
}

}  // namespace

std::string TFormRecord::Property(const std::string& controlName, const std::string& property) const {
  for (const TPropertyMap& control : Controls) {
    auto name = control.find("Name");
    if (name == control.end() || !rtl::SameText(name->second, controlName)) continue;
    auto value = control.find(property);
    if (value == control.end()) throw EUnscriptedUi("Control " + controlName + " has no property " + property);
    return value->second;
  }
  throw EUnscriptedUi("Window " + Name + " had no control named " + controlName);
}

void TTestingToolkit::AnswerMessageBox(TModalResult answer, const std::string& expectedText) {
  FBoxAnswers.push_back({answer, expectedText});
}

void TTestingToolkit::ScriptModal(const std::string& formName, TModalScript script) {
  FScripts[rtl::UpperCase(formName)].push_back(std::move(script));
}

void TTestingToolkit::Fail(const std::string& message) {
  FFailures.push_back(message);
  throw EUnscriptedUi(message);
}

void TTestingToolkit::ThrowIfFailed() const {
  if (!FFailures.empty()) throw EUnscriptedUi("After an earlier failure: " + FFailures.front());
}

void TTestingToolkit::VerifyDone() const {
  ThrowIfFailed();
  if (!FBoxAnswers.empty()) {
    throw EUnscriptedUi(std::to_string(FBoxAnswers.size()) + " scripted message box answer(s) not used" +
                        (FBoxAnswers.front().ExpectedText.empty()
                             ? std::string()
                             : ", the first for \"" + FBoxAnswers.front().ExpectedText + "\""));
  }
  for (const auto& [name, scripts] : FScripts)
    if (!scripts.empty()) throw EUnscriptedUi("Scripted modal run of window " + name + " not used");
  if (!FPendingKeys.empty()) throw EUnscriptedUi("Injected key not delivered");
  if (!FPreviewScripts.empty()) throw EUnscriptedUi("Scripted report preview not used");
}

void TTestingToolkit::Reset() {
  FBoxAnswers.clear();
  FScripts.clear();
  FPendingKeys.clear();
  FPreviewScripts.clear();
  FMessageBoxes.clear();
  FForms.clear();
  FPreviews.clear();
  FFailures.clear();
  FProcessMessagesCount = 0;
  FInvalidateCount = 0;
}

size_t TTestingToolkit::Record(const TForm& form, bool modal) {
  TFormRecord record;
  record.Name = form.Name();
  record.Caption = form.Caption();
  record.Modal = modal;
  for (const auto& control : form.Controls()) record.Controls.push_back(control->Properties());
  FForms.push_back(std::move(record));
  return FForms.size() - 1;
}

TModalResult TTestingToolkit::MessageBox(const std::string& text, const std::string& caption, TMsgKind kind,
                                         TMsgButtons buttons) {
  FMessageBoxes.push_back({text, caption, kind, buttons, mrNone});
  size_t index = FMessageBoxes.size() - 1;
  ThrowIfFailed();
  std::vector<TModalResult> choices = ButtonsOf(buttons);
  TModalResult answer = mrNone;
  if (!FBoxAnswers.empty()) {
    TBoxAnswer scripted = FBoxAnswers.front();
    FBoxAnswers.pop_front();
    if (!scripted.ExpectedText.empty() && text.find(scripted.ExpectedText) == std::string::npos) {
      Fail("Unexpected " + Describe(text, caption, kind) + " where one saying \"" + scripted.ExpectedText +
           "\" was scripted");
    }
    if (std::find(choices.begin(), choices.end(), scripted.Answer) == choices.end()) {
      Fail("Scripted answer " + ModalResultName(scripted.Answer) + " is not a button of the " +
           Describe(text, caption, kind));
    }
    answer = scripted.Answer;
  } else if (FAcceptDefaults) {
    answer = choices.front();
  } else {
    Fail("Unscripted " + Describe(text, caption, kind));
  }
  FMessageBoxes[index].Answer = answer;
  return answer;
}

void TTestingToolkit::ProcessMessages() {
  ++FProcessMessagesCount;
  while (!FPendingKeys.empty()) {
    int key = FPendingKeys.front();
    FPendingKeys.pop_front();
    TForm* active = ActiveForm();
    if (active == nullptr) Fail("Key " + std::to_string(key) + " was injected but no window is on the screen");
    active->KeyDown(key);
  }
}

void TTestingToolkit::DoPreviewReport(const TPreviewDocument& document, const TPreviewActions& actions) {
  TPreviewRecord record;
  record.Title = document.Title();
  for (int page = 0; page < document.PageCount(); ++page) record.Pages.push_back(document.PageText(page));
  FPreviews.push_back(std::move(record));
  const size_t index = FPreviews.size() - 1;
  if (FPreviewScripts.empty()) return;
  TPreviewScript script = std::move(FPreviewScripts.front());
  FPreviewScripts.pop_front();
  for (const TPreviewScript::TStep& step : script.Steps()) {
    std::string action;
    bool done = false;
    if (step.Kind == TPreviewScript::TStep::TKind::SavePdf) {
      if (!actions.SavePdf) Fail("Preview \"" + document.Title() + "\" offers no Save as PDF");
      action = "save " + step.Path;
      const bool there = WouldReplaceFile(step.Path);
      if (!there && step.Replace != TReplaceAnswer::None) {
        Fail("Preview \"" + document.Title() + "\" did not ask whether to replace " + step.Path +
             ": there is no such file");
      }
      if (there && step.Replace != TReplaceAnswer::Yes) {
        FPreviews[index].Actions.push_back(action + " (kept)");
        continue;
      }
      done = RunPreviewAction([&] { actions.SavePdf(step.Path); });
      if (done && there) action += " (replaced)";
    } else {
      if (!actions.Print) Fail("Preview \"" + document.Title() + "\" offers no Print");
      action = "print";
      done = RunPreviewAction(actions.Print);
    }
    FPreviews[index].Actions.push_back(done ? action : action + " (failed)");
  }
}

void TTestingToolkit::DoShow(TForm& form) { Record(form, false); }

TModalResult TTestingToolkit::DoShowModal(TForm& form) {
  size_t index = Record(form, true);
  ThrowIfFailed();
  auto found = FScripts.find(rtl::UpperCase(form.Name()));
  if (found == FScripts.end() || found->second.empty()) Fail("Unscripted modal " + Describe(form));
  TModalScript script = std::move(found->second.front());
  found->second.pop_front();
  const std::vector<TModalScript::TStep>& steps = script.Steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].Action(form);
    if (!form.TryCloseModal()) continue;
    if (i + 1 < steps.size())
      Fail("Modal " + Describe(form) + " closed before the step \"" + steps[i + 1].Description + "\" of its script");
    FForms[index].Result = form.ModalResult();
    return form.ModalResult();
  }
  Fail("Modal " + Describe(form) + " is still open after its script" +
       (steps.empty() ? std::string() : " (last step: " + steps.back().Description + ")"));
}

}  // namespace payrun::platform::ui
