#pragma once

// The statutory tables a company needs for a year, from the files of
// data/statutory (built into the program, or read from a folder): SOCSO and
// EIS wage bands, the tax bands with their reliefs (PCB_F), the EPF
// categories with the SOCSO and EIS age bands (CPF), the child relief units
// (EMPCHILDRATE) and the SOCSO and EIS relief code (PCBREF_TBL).

#include <map>
#include <string>
#include <vector>

#include "TableRows.h"
#include "platform/db/Connection.h"

namespace payrun::app {

// File name -> text.
using TStatutoryFiles = std::map<std::string, std::string>;
// The files of data/statutory as they were when the program was built.
TStatutoryFiles BuiltInStatutoryData();
// The *.csv files of a folder; ETableDataError when it cannot be read.
TStatutoryFiles StatutoryDataFrom(const std::string& folder);

// The years for which the files hold every table.
std::vector<int> StatutoryYears(const TStatutoryFiles& files);

// The rows of one table for a year, and the fields whose values mark the
// rows a load replaces (none: the whole table).
struct TStatutoryRows {
  std::string Table;
  std::vector<std::string> ScopeFields;
  TTextRows Rows;
};
// Every table's rows for the year. A year the files do not cover raises
// ETableDataError naming the years they have.
std::vector<TStatutoryRows> StatutoryRowsFor(const TStatutoryFiles& files, int year);

// Replaces the year's statutory rows in one transaction and tells what
// changed per table; on an error nothing is changed.
std::vector<TRowChanges> LoadStatutoryTables(platform::db::TConnection& connection, int year,
                                             const TStatutoryFiles& files);

}  // namespace payrun::app
