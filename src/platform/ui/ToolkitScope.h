#pragma once

#include "platform/ui/Toolkit.h"

namespace payrun::platform::ui {

// Makes a toolkit current for the life of the scope and puts the previous
// one back afterwards: how a test installs its testing toolkit.
class TToolkitScope {
 public:
  explicit TToolkitScope(TToolkit& toolkit) : FPrevious(SetToolkit(&toolkit)) {}
  TToolkitScope(const TToolkitScope&) = delete;
  TToolkitScope& operator=(const TToolkitScope&) = delete;
  ~TToolkitScope() { SetToolkit(FPrevious); }

 private:
  TToolkit* FPrevious;
};

}  // namespace payrun::platform::ui
