#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Form.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ProgressBar.h"

namespace payrun::catalogue {

// The run log window: one line per decision of a pay run in a read-only
// memo, and a "Close" button that closes the window. Shown without waiting
// while the run goes, then modally until the person closes it.
class TFormInit : public platform::ui::TForm {
 public:
  TFormInit();

  // Read-only; scrolls vertically (the console shows every line as it comes).
  platform::ui::TMemo* Memo1;
  // Kept hidden.
  platform::ui::TProgressBar* ProgressBar1;
  platform::ui::TButton* BitBtnClose;

  void BitBtnCloseClick();
};

}  // namespace payrun::catalogue
