#include "platform/ui/Memo.h"

namespace payrun::platform::ui {

TMemo::TMemo() {
  FLines.OnChange = [this] { Changed(); };
}

void TMemo::SetReadOnly(bool readOnly) {
  if (FReadOnly == readOnly) return;
  FReadOnly = readOnly;
  Changed();
}

void TMemo::AddProperties(TPropertyMap& properties) const {
  properties["Lines"] = FLines.Text();
  properties["Count"] = std::to_string(FLines.Count());
  properties["ReadOnly"] = FReadOnly ? "true" : "false";
}

}  // namespace payrun::platform::ui
