#include "catalogue/FormInit.h"

namespace payrun::catalogue {

namespace ui = platform::ui;

TFormInit::TFormInit() : TForm("FormInit") {
  Memo1 = &Add<ui::TMemo>("Memo1");
  Memo1->SetReadOnly(true);
  ProgressBar1 = &Add<ui::TProgressBar>("ProgressBar1");
  ProgressBar1->SetVisible(false);
  BitBtnClose = &Add<ui::TButton>("BitBtnClose");
  BitBtnClose->SetCaption("Close");
  BitBtnClose->OnClick = [this] { BitBtnCloseClick(); };
}

void TFormInit::BitBtnCloseClick() { Close(); }

}  // namespace payrun::catalogue
