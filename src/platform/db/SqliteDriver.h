#pragma once

#include <memory>
#include <string>

#include "platform/db/Driver.h"

namespace payrun::platform::db {

// The SQLite engine behind the driver seam. How field types are declared
// (and so stored):
//   String n  CHAR(n)        text, TEXT affinity
//   Memo      TEXT           text of any length
//   Money     MONEY REAL     REAL affinity, so SQL arithmetic stays in reals
//   Double    DOUBLE         REAL affinity
//   Int16     SMALLINT       INTEGER affinity
//   Int32     INTEGER        INTEGER affinity
//   AutoInc   INTEGER PRIMARY KEY (the row identifier)
//   Date      DATE           "YYYY-MM-DD" text (NUMERIC affinity keeps such text as text)
//   Time      TIME           "HH:MM:SS" text
//   DateTime  TIMESTAMP      "YYYY-MM-DD HH:MM:SS.zzz" text
//   Logical   LOGICAL        0/1
//   Blob      BLOB
// Reading a table made by another tool maps its declared types back by the
// same words (CHAR/VARCHAR(n), TEXT/CLOB, MONEY/DECIMAL/NUMERIC, REAL/FLOAT/
// DOUBLE, SMALLINT, INT..., DATE, TIME, DATETIME/TIMESTAMP, BOOL/LOGICAL, BLOB).
// An index of the table definitions is stored as "<TABLE>$<INDEX>" because
// SQLite index names are global; the description maps the name back.
std::unique_ptr<IDriver> CreateSqliteDriver();

// The declared column type of a field, and the field type and width that a
// declared type stands for.
std::string SqliteDeclaredType(const TFieldDef& field, bool rowIdAlias);
TFieldDef SqliteFieldFromDeclaredType(const std::string& name, const std::string& declaredType);

}  // namespace payrun::platform::db
