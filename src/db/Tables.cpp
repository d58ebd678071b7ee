#include "db/Tables.h"

#include "platform/rtl/Text.h"

namespace payrun::db {

using platform::db::TFieldType;
using platform::db::TTableDef;

// Placeholder with two tables; the full list replaces it.
const std::vector<TTableDef>& CompanyTables() {
  static const std::vector<TTableDef> tables = {
      {"PAYPARA1",
       {{"YEAR", TFieldType::String, 4}, {"LOCKPERIOD", TFieldType::String, 6}, {"LOCK", TFieldType::String, 1},
        {"G_DATEFORMAT", TFieldType::String, 10}},
       {{"PRIMARY", {"YEAR"}, true}}},
      {"EMPLOYEE",
       {{"EMP_NO", TFieldType::String, 12}, {"EMP_NAME", TFieldType::String, 40}, {"BASE_WAGE", TFieldType::Money, 0}},
       {{"PRIMARY", {"EMP_NO"}, true}, {"EMPNAME", {"EMP_NAME"}, false}}},
  };
  return tables;
}

const TTableDef* FindCompanyTable(const std::string& name) {
  std::string n = name;
  if (n.size() > 4 && platform::rtl::SameText(n.substr(n.size() - 4), ".ADT")) n.resize(n.size() - 4);
  for (const TTableDef& t : CompanyTables())
    if (platform::rtl::SameText(t.Name, n)) return &t;
  return nullptr;
}

}  // namespace payrun::db
