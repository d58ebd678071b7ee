/*
 * Joins the six subject lists into one vector, built on first use and never changed after, and
 * finds a definition by name through a map, also built once, that points into that vector.
 */
#include "db/Tables.h"

#include <iterator>
#include <unordered_map>

#include "db/TablesBuilder.h"
#include "platform/rtl/Text.h"

namespace payrun::db {

using platform::db::TTableDef;

const std::vector<TTableDef>& CompanyTables() {
  static const std::vector<TTableDef> tables = [] {
    std::vector<TTableDef> all;
    for (auto part : {EmployeeTables, ParameterTables, StatutoryTables, TransactionTables, InputTables, AuditTables}) {
      std::vector<TTableDef> some = part();
      all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
  }();
  return tables;
}

const TTableDef* FindCompanyTable(const std::string& name) {
  static const std::unordered_map<std::string, const TTableDef*> byName = [] {
    std::unordered_map<std::string, const TTableDef*> map;
    // Names are stored upper-cased; if two names collide, emplace keeps the first.
    for (const TTableDef& t : CompanyTables()) map.emplace(platform::rtl::UpperCase(t.Name), &t);
    return map;
  }();
  std::string key = platform::rtl::UpperCase(name);
  // For example, "emp_cld.adt" becomes "EMP_CLD", while a bare ".ADT" is left whole.
  if (key.size() > 4 && key.compare(key.size() - 4, 4, ".ADT") == 0) key.resize(key.size() - 4);
  auto it = byName.find(key);
  return it == byName.end() ? nullptr : it->second;
}

}  // namespace payrun::db
