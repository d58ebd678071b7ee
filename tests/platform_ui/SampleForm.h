#pragma once

#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"

namespace payrun::platform::ui::testing {

// A small window built the way the system's windows are: a bold title
// panel, a cycle list whose close-up sets the title, a log memo, a progress
// bar and Process (default, OK) and Cancel (cancel) buttons on a bottom panel.
class TSampleForm : public TForm {
 public:
  TSampleForm() : TForm("FormSample") {
    SetCaption("Period Initialize");
    Panel1 = &Add<TPanel>("Panel1");
    Panel1->SetCaption("Process Pay Transaction");
    Panel1->SetBold(true);
    Add<TLabel>("Label2").SetCaption("Cycle :");
    cboProcessCycle = &Add<TComboBox>("cboProcessCycle");
    Memo1 = &Add<TMemo>("Memo1");
    Memo1->SetReadOnly(true);
    ProgressBar1 = &Add<TProgressBar>("ProgressBar1");
    TPanel& bottom = Add<TPanel>("Panel2");
    BitBtnProcess = &Add<TButton>("BitBtnProcess", &bottom);
    BitBtnProcess->SetCaption("&Process");
    BitBtnProcess->SetModalResult(mrOk);
    BitBtnProcess->SetDefault(true);
    BitBtnCancel = &Add<TButton>("BitBtnCancel", &bottom);
    BitBtnCancel->SetCaption("&Cancel");
    BitBtnCancel->SetModalResult(mrCancel);
    BitBtnCancel->SetCancel(true);

    OnCreate = [this] { cboProcessCycle->Items().Assign({"Mid Month\tM", "End Month\tE", "Special Run\tS"}); };
    cboProcessCycle->OnCloseUp = [this] {
      Cycle = cboProcessCycle->Value();
      Panel1->SetCaption("Transfer Pay Transaction for " + cboProcessCycle->Text());
    };
    BitBtnProcess->OnClick = [this] {
      ++ProcessClicks;
      Memo1->Lines().Add("Processed cycle " + Cycle);
    };
  }

  TPanel* Panel1;
  TComboBox* cboProcessCycle;
  TMemo* Memo1;
  TProgressBar* ProgressBar1;
  TButton* BitBtnProcess;
  TButton* BitBtnCancel;
  std::string Cycle;
  int ProcessClicks = 0;
};

}  // namespace payrun::platform::ui::testing
