// The translation of the original server's SQL dialect, on any text: it
// either gives a translation or raises the system's own error, and the
// markers it writes match the parameters it lists, and the row identifier
// is added only to a select with one editable table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/SqlDialect.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool injectRowId = (data[0] & 1) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  int highestMarker = 0;
  try {
    db::TTranslatedSql t = db::TranslateSql(
        text,
        [&highestMarker](int n) {
          if (n > highestMarker) highestMarker = n;
          return "?" + std::to_string(n);
        },
        injectRowId, "rowid");
    if (static_cast<std::size_t>(highestMarker) > t.ParamNames.size()) __builtin_trap();
    if (t.RowIdInjected && !injectRowId) __builtin_trap();
    if (t.RowIdInjected && t.LiveTable.empty()) __builtin_trap();
  } catch (const rtl::EPayrunError&) {
  }
  try {
    (void)db::SplitFieldList(text);
    (void)db::StripTableSuffix(text);
  } catch (const rtl::EPayrunError&) {
  }
  return 0;
}
