#pragma once

// The files of the repository's data folder (statutory tables, the demo
// company), built into the program.

#include <map>
#include <string>
#include <vector>

namespace payrun::app {

struct TDataFileText {
  const char* Name;  // "statutory/socso_2024.csv"
  const char* Text;
};
const std::vector<TDataFileText>& BuiltInDataFiles();

// The files of one folder ("statutory", "demo"): file name -> text.
std::map<std::string, std::string> BuiltInDataFolder(const std::string& folder);

}  // namespace payrun::app
