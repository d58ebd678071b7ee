#include "platform/ui/ProgressBar.h"

#include <algorithm>

namespace payrun::platform::ui {

void TProgressBar::SetMin(int min) {
  FMin = min;
  if (FMax < FMin) FMax = FMin;
  SetPosition(FPosition);
  Changed();
}

void TProgressBar::SetMax(int max) {
  FMax = max;
  if (FMin > FMax) FMin = FMax;
  SetPosition(FPosition);
  Changed();
}

void TProgressBar::SetPosition(int position) {
  position = std::clamp(position, FMin, FMax);
  if (position == FPosition) return;
  FPosition = position;
  Changed();
}

void TProgressBar::StepIt() {
  long long next = static_cast<long long>(FPosition) + FStep;
  SetPosition(next > FMax ? FMin : static_cast<int>(std::max<long long>(next, FMin)));
}

void TProgressBar::StepBy(int delta) {
  long long next = static_cast<long long>(FPosition) + delta;
  SetPosition(static_cast<int>(std::clamp<long long>(next, FMin, FMax)));
}

int TProgressBar::Percent() const {
  if (FMax <= FMin) return 0;
  return static_cast<int>((static_cast<long long>(FPosition) - FMin) * 100 / (static_cast<long long>(FMax) - FMin));
}

void TProgressBar::AddProperties(TPropertyMap& properties) const {
  properties["Min"] = std::to_string(FMin);
  properties["Max"] = std::to_string(FMax);
  properties["Position"] = std::to_string(FPosition);
  properties["Step"] = std::to_string(FStep);
}

}  // namespace payrun::platform::ui
