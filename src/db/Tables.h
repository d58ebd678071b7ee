#pragma once

#include <vector>

#include "platform/db/Schema.h"

namespace payrun::db {

// Every table that the pay run reads or writes, with its fields and indexes.
// A company database holds all of them (see CompanyDatabase.h).
const std::vector<platform::db::TTableDef>& CompanyTables();

// The definition of one table by name (any letter case, ".ADT" suffix
// allowed); null when the system does not know the table.
const platform::db::TTableDef* FindCompanyTable(const std::string& name);

}  // namespace payrun::db
