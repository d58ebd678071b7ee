#pragma once

#include "platform/ui/Control.h"

namespace payrun::platform::ui {

// A progress bar from Min to Max. Position is kept inside Min..Max;
// StepIt advances by Step and, past Max, starts again from Min.
class TProgressBar : public TControl {
 public:
  const char* ClassName() const override { return "TProgressBar"; }
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Position() const { return FPosition; }
  int Step() const { return FStep; }
  bool Smooth() const { return FSmooth; }
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);
  void SetStep(int step) { FStep = step; }
  void SetSmooth(bool smooth) { FSmooth = smooth; }
  void StepIt();
  void StepBy(int delta);
  // Position as a share of Min..Max, 0 to 100.
  int Percent() const;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FStep = 10;
  bool FSmooth = false;
};

}  // namespace payrun::platform::ui
