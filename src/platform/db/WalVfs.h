#pragma once

namespace payrun::platform::db {

// The name of the SQLite file system that company databases are opened
// with: the platform's own, except that the frames a commit appends to the
// write-ahead log reach the operating system in one write instead of two
// per page. A commit's frames are all written before the commit returns,
// so a process killed after a commit loses nothing of it. Registered on
// first use; null when SQLite has no default file system to build on.
const char* CompanyVfsName();

}  // namespace payrun::platform::db
