// The direction of dependencies between the source folders. The order of
// the layers is the one src/CMakeLists.txt builds them in; a file may
// include headers of its own folder and of folders listed before it, never
// of a folder listed after it. A new upward include fails here rather than
// depending on the order the linker happens to see the libraries in.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Source = fs::path(PAYRUN_SOURCE_DIR);

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folders of the layer list in src/CMakeLists.txt, lowest first.
std::vector<std::string> LayerOrder() {
  const std::string text = ReadFile(Source / "src" / "CMakeLists.txt");
  const size_t start = text.find("foreach(dir");
  if (start == std::string::npos) return {};
  const size_t end = text.find(')', start);
  std::vector<std::string> layers;
  std::istringstream words(text.substr(start + 11, end - start - 11));
  for (std::string word; words >> word;) layers.push_back(word);
  return layers;
}

// The layer of a path below src/ ("engine/core/TrxEng.h" -> "engine/core"):
// the longest layer folder that contains it.
int LayerOf(const std::vector<std::string>& layers, const std::string& path) {
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string prefix = layers[i] + "/";
    if (path.rfind(prefix, 0) == 0 && prefix.size() > bestLength) {
      best = static_cast<int>(i);
      bestLength = prefix.size();
    }
  }
  return best;
}

// The header of an #include "..." line; empty for any other line.
std::string IncludedHeader(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
  const size_t open = line.find('"', i + 7);
  if (open == std::string::npos) return {};
  const size_t close = line.find('"', open + 1);
  return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

struct TInclude {
  std::string File;
  std::string Header;
};

std::vector<TInclude> ProjectIncludes(const fs::path& root) {
  std::vector<TInclude> includes;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);)
      if (const std::string header = IncludedHeader(line); !header.empty())
        includes.push_back({fs::relative(entry.path(), Source / "src").generic_string(), header});
  }
  return includes;
}

TEST(Layering, EverySourceFileLiesInALayer) {
  const std::vector<std::string> layers = LayerOrder();
  ASSERT_GE(layers.size(), 10u) << "the layer list of src/CMakeLists.txt was not found";
  for (const auto& entry : fs::recursive_directory_iterator(Source / "src")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    const std::string file = fs::relative(entry.path(), Source / "src").generic_string();
    EXPECT_GE(LayerOf(layers, file), 0) << file << " lies in no layer";
  }
}

TEST(Layering, NoFileIncludesAHeaderOfAHigherLayer) {
  const std::vector<std::string> layers = LayerOrder();
  ASSERT_FALSE(layers.empty());
  std::vector<std::string> upward;
  for (const TInclude& inc : ProjectIncludes(Source / "src")) {
    const int from = LayerOf(layers, inc.File);
    // A header of the same folder, named without its folder.
    if (inc.Header.find('/') == std::string::npos) continue;
    const int to = LayerOf(layers, inc.Header);
    if (to < 0) {
      upward.push_back(inc.File + " includes \"" + inc.Header + "\", which lies in no layer");
      continue;
    }
    if (to > from) upward.push_back(inc.File + " (" + layers[from] + ") includes \"" + inc.Header + "\" (" + layers[to] + ")");
  }
  EXPECT_TRUE(upward.empty()) << [&] {
    std::string text;
    for (const std::string& line : upward) text += line + "\n";
    return text;
  }();
}

// The host program loads the library as the suite's host does; for its own
// commands it uses only the platform, the table definitions and the host
// core, never the engine or the pay run window.
TEST(Layering, TheHostProgramReachesThePayRunOnlyThroughTheLibrary) {
  const std::vector<std::string> allowed = {"platform/", "db/", "host/"};
  std::vector<std::string> wrong;
  for (const auto& entry : fs::recursive_directory_iterator(Source / "apps")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const std::string header = IncludedHeader(line);
      if (header.find('/') == std::string::npos) continue;
      const bool ok = std::any_of(allowed.begin(), allowed.end(),
                                  [&](const std::string& p) { return header.rfind(p, 0) == 0; }) &&
                      header.rfind("host/entry/", 0) != 0;
      if (!ok) wrong.push_back(entry.path().filename().string() + ": " + header);
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

}  // namespace

namespace {

// Only the database client knows the database engine underneath it.
TEST(Layering, OnlyTheDatabaseClientIncludesSqlite) {
  std::vector<std::string> wrong;
  for (const auto& entry : fs::recursive_directory_iterator(Source / "src")) {
    if (!entry.is_regular_file()) continue;
    const std::string file = fs::relative(entry.path(), Source / "src").generic_string();
    if (file.rfind("platform/db/", 0) == 0) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);)
      if (line.find("#include") != std::string::npos && line.find("sqlite3.h") != std::string::npos)
        wrong.push_back(file);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

}  // namespace
