#pragma once

#include <string>

namespace payrun::platform::db {

// Whether the schema of the SQLite database `file` lists `table` (any
// letter case), read through a connection that may not write and does not
// create the file: a check that changes nothing in a file that turns out
// not to be ours. On a failure to read, `error` says why and the answer is
// false.
bool DatabaseFileHasTable(const std::string& file, const std::string& table, std::string& error);

}  // namespace payrun::platform::db
