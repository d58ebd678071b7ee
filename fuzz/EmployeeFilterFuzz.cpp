// A host filter fragment that the employee query accepts never reaches
// the text after it: the dialect translation of the fragment followed by
// the query's own last line still ends with that line as written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/EmployeeQuery.h"
#include "platform/db/SqlDialect.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string fragment(reinterpret_cast<const char*>(data), size);
  if (!catalogue::FilterProblem(fragment).empty()) return 0;
  const std::string tail = "ORDER BY EMPLOYEE.EMP_NO ";
  try {
    platform::db::TTranslatedSql t = platform::db::TranslateSql(
        "SELECT * FROM EMPLOYEE WHERE EMPLOYEE.EMP_NO <> '' \n" + fragment + "\n" + tail,
        [](int n) { return "?" + std::to_string(n); }, false, "rowid");
    if (t.Sql.size() < tail.size() || t.Sql.compare(t.Sql.size() - tail.size(), tail.size(), tail) != 0)
      __builtin_trap();
  } catch (const platform::rtl::EPayrunError&) {
  }
  return 0;
}
