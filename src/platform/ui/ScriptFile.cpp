#include "platform/ui/ScriptFile.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::platform::ui {
namespace {

TModalResult ParseAnswer(const std::string& word, int line) {
  for (TModalResult r : {mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo, mrClose})
    if (rtl::SameText(ModalResultName(r), word)) return r;
  throw rtl::EPayrunError("Testing script, line " + std::to_string(line) + ": '" + word + "' is not a button");
}

int ParseKey(const std::string& word, int line) {
  if (rtl::SameText(word, "esc")) return KeyEscape;
  if (rtl::SameText(word, "enter")) return KeyReturn;
  throw rtl::EPayrunError("Testing script, line " + std::to_string(line) + ": unknown key '" + word + "'");
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c != '\r') out.push_back(c);
  }
  return out;
}

void AddStep(TModalScript& script, const std::string& step, int line) {
  std::istringstream words(step);
  std::string verb, name, rest;
  words >> verb >> name;
  std::getline(words, rest);
  rest = rtl::Trim(rest);
  if (rtl::SameText(verb, "press")) script.Press(name);
  else if (rtl::SameText(verb, "select")) {
    if (auto index = rtl::TryStrToInt(rest)) script.Select(name, static_cast<int>(*index));
    else script.Select(name, rest);
  } else if (rtl::SameText(verb, "input")) script.Input(name, rest);
  else if (rtl::SameText(verb, "key")) script.Key(ParseKey(name, line));
  else if (rtl::SameText(verb, "close")) script.Close();
  else
    throw rtl::EPayrunError("Testing script, line " + std::to_string(line) + ": unknown step '" + rtl::Trim(step) + "'");
}

void AddPreviewStep(TPreviewScript& script, const std::string& step, int line) {
  std::istringstream words(step);
  std::string verb, rest;
  words >> verb;
  std::getline(words, rest);
  rest = rtl::Trim(rest);
  if (rtl::SameText(verb, "save") && !rest.empty()) script.SavePdf(rest);
  else if (rtl::SameText(verb, "replace") && !rest.empty()) script.SavePdf(rest, TReplaceAnswer::Yes);
  else if (rtl::SameText(verb, "keep") && !rest.empty()) script.SavePdf(rest, TReplaceAnswer::No);
  else if (rtl::SameText(verb, "print") && rest.empty()) script.Print();
  else
    throw rtl::EPayrunError("Testing script, line " + std::to_string(line) + ": unknown preview step '" +
                            rtl::Trim(step) + "'");
}

}  // namespace

void LoadTestingScript(TTestingToolkit& toolkit, std::istream& script) {
  std::string text;
  int line = 0;
  while (std::getline(script, text)) {
    ++line;
    text = rtl::Trim(text);
    if (text.empty() || text[0] == '#') continue;
    std::istringstream words(text);
    std::string verb, arg, rest;
    words >> verb >> arg;
    std::getline(words, rest);
    rest = rtl::Trim(rest);
    if (rtl::SameText(verb, "box")) {
      toolkit.AnswerMessageBox(ParseAnswer(arg, line), rest);
    } else if (rtl::SameText(verb, "defaults")) {
      toolkit.AcceptDefaultMessageBoxes();
    } else if (rtl::SameText(verb, "key")) {
      toolkit.InjectKey(ParseKey(arg, line));
    } else if (rtl::SameText(verb, "modal")) {
      TModalScript steps;
      std::istringstream list(rest);
      std::string step;
      while (std::getline(list, step, ';'))
        if (!rtl::IsBlank(step)) AddStep(steps, step, line);
      toolkit.ScriptModal(arg, steps);
    } else if (rtl::SameText(verb, "preview")) {
      TPreviewScript steps;
      std::istringstream list(rtl::Trim(text.substr(verb.size())));
      std::string step;
      while (std::getline(list, step, ';'))
        if (!rtl::IsBlank(step)) AddPreviewStep(steps, step, line);
      toolkit.ScriptPreview(steps);
    } else {
      throw rtl::EPayrunError("Testing script, line " + std::to_string(line) + ": unknown instruction '" + verb + "'");
    }
  }
}

void WriteTestingRecord(const TTestingToolkit& toolkit, std::ostream& out) {
  for (const TMessageBoxRecord& box : toolkit.MessageBoxes()) {
    std::string kind = MsgKindName(box.Kind);
    out << "box " << (kind.empty() ? "Plain" : kind) << " " << ModalResultName(box.Answer) << " "
        << Escaped(box.Caption) << "|" << Escaped(box.Text) << "\n";
  }
  for (const TFormRecord& form : toolkit.Forms()) {
    out << "form " << form.Name << " " << (form.Modal ? "modal" : "shown") << " " << ModalResultName(form.Result)
        << " " << Escaped(form.Caption) << "\n";
    for (const TPropertyMap& control : form.Controls) {
      auto name = control.find("Name");
      for (const auto& [property, value] : control)
        out << "control " << form.Name << "." << (name != control.end() ? name->second : "?") << " " << property
            << "=" << Escaped(value) << "\n";
    }
  }
  for (const TPreviewRecord& preview : toolkit.Previews()) {
    out << "preview " << Escaped(preview.Title) << "\n";
    for (size_t page = 0; page < preview.Pages.size(); ++page)
      out << "page " << page + 1 << " " << Escaped(preview.Pages[page]) << "\n";
    for (const std::string& action : preview.Actions) out << "action " << Escaped(action) << "\n";
  }
  for (const std::string& failure : toolkit.Failures()) out << "failure " << Escaped(failure) << "\n";
}

}  // namespace payrun::platform::ui
