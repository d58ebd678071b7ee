#pragma once

#include <string>
#include <vector>

namespace payrun::platform::db {

// Field types of the company tables and how they are stored:
//   String   text of at most Size characters (longer values are refused)
//   Money    fixed-point with four decimals (read back rounded to 0.0001)
//   Double   double precision
//   Int16, Int32   whole numbers
//   Date     calendar date, stored "YYYY-MM-DD"
//   Time     time of day, stored "HH:MM:SS"
//   DateTime date and time, stored "YYYY-MM-DD HH:MM:SS.zzz"
//   Logical  true/false, stored 0/1
//   AutoInc  integer assigned by the database on append (at most one per table)
//   Memo     text of any length
//   Blob     bytes
enum class TFieldType { String, Money, Double, Int16, Int32, Date, Time, DateTime, Logical, AutoInc, Memo, Blob };

struct TFieldDef {
  std::string Name;
  TFieldType Type = TFieldType::String;
  int Size = 0;  // characters, for String only
};

struct TIndexDef {
  std::string Name;                 // unique within its table, e.g. "PRIMARY"
  std::vector<std::string> Fields;  // key fields in order
  bool Unique = false;
};

struct TTableDef {
  std::string Name;  // upper case, e.g. "P_HTRX"
  std::vector<TFieldDef> Fields;
  std::vector<TIndexDef> Indexes;

  // Field by name without regard to letter case; null when absent.
  const TFieldDef* FindField(const std::string& name) const;
  const TIndexDef* FindIndex(const std::string& name) const;
};

const char* FieldTypeName(TFieldType type);

}  // namespace payrun::platform::db
