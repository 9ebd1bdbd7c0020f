// The folders of src/ and tools/ are one-way layers: a unit includes its own layer and those
// below it, never one above; wx, GTK and WebKit are included only under a wx/ or controls/
// folder (the GUI library). docs/layers.md explains the order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top. A path belongs to the longest entry it starts with.
const std::vector<std::string> kLayers = {
    "common/util",   "common/scripture", "common/bookfiles", "common/reading",
    "common/search", "common/locations", "app/library",      "app/BookReading",
    "app/links",     "app/shell",        "tools/compiler",   "tools/vellumark",
};

// The layer of a source path or include name ("src/common/util/X.h", "common/util/X.h",
// "compiler/X.h" seen from tools/), or -1 for one outside the layers.
int LayerOf(std::string path, bool fromTools = false) {
  // Include names are written relative to src/, so dropping the prefix brings file paths and
  // include names to one form: both give "common/util/X.h".
  if (path.rfind("src/", 0) == 0) path = path.substr(4);
  // From tools/, a name without a known top folder is taken as relative to tools/:
  // "compiler/BookCompiler.h" becomes "tools/compiler/BookCompiler.h". Names under common/ or app/
  // stay as they are, so they still find their src layer.
  if (fromTools && path.rfind("common/", 0) != 0 && path.rfind("app/", 0) != 0 &&
      path.rfind("tools/", 0) != 0)
    path = "tools/" + path;
  int best = -1;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    const std::string& layer = kLayers[i];
    // The added "/" ends the match at a folder boundary: "common/utility/X.h" does not belong to
    // "common/util". The length test matters once one entry lies inside another.
    if (path.rfind(layer + "/", 0) == 0 && layer.size() > bestLength) {
      best = static_cast<int>(i);
      bestLength = layer.size();
    }
  }
  return best;
}

// The slash on both sides demands a whole folder below some other one:
// "app/shell/search/wx/SearchBox.h" counts, "wx/frame.h" does not.
bool IsGuiPath(const std::string& path) {
  return path.find("/wx/") != std::string::npos || path.find("/controls/") != std::string::npos;
}

bool IsGuiLibrary(const std::string& include) {
  for (const char* prefix : {"wx/", "gtk/", "gdk/", "webkit2/", "JavaScriptCore/"})
    if (include.rfind(prefix, 0) == 0) return true;
  return false;
}

// What is wrong with `file` including `include` (quoted or angled), or "" when nothing is.
std::string CheckInclude(const std::string& file, const std::string& include, bool angled) {
  const bool gui = IsGuiPath(file);
  // Angled includes are settled here and never reach the layer comparison, so <string> passes from
  // any folder and <wx/string.h> only from a GUI one.
  if (angled) return IsGuiLibrary(include) && !gui ? "GUI library outside a wx/ folder" : "";
  const bool fromTools = file.rfind("tools/", 0) == 0;
  const int from = LayerOf(file), to = LayerOf(include, fromTools);
  // A name that matches no layer, such as a header given without its folder, is accepted
  // unchecked.
  if (from < 0 || to < 0) return "";
  // The index in kLayers is the height. From common/reading (3), common/bookfiles (2) is allowed
  // and common/search (4) is refused; equal indexes pass.
  if (to > from) return "includes " + kLayers[to] + " from the lower layer " + kLayers[from];
  // Needed on top of the order: MainWindowLogic.cpp and wx/MainFrame.h share the layer app/shell,
  // yet only GUI units may include GUI units.
  if (IsGuiPath(include) && !gui) return "includes a wx unit outside a wx/ folder";
  return "";
}

// Includes forbidden pairs, which a source tree that keeps the rule would never put to
// CheckInclude.
TEST(Layers, TheRuleItself) {
  struct Case {
    const char* file;
    const char* include;
    bool angled;
    bool allowed;
  };
  const Case cases[] = {
      {"src/common/reading/Readers.cpp", "common/util/StrUtils.h", false, true},
      {"src/common/reading/Readers.cpp", "common/reading/Readers.h", false, true},
      {"src/common/reading/Readers.cpp", "common/bookfiles/ReadIdx.h", false, true},
      {"src/common/reading/Readers.cpp", "common/search/BookIndex.h", false, false},
      {"src/common/scripture/BibleRefs.cpp", "common/reading/ReaderIntf.h", false, false},
      {"src/app/links/JumpManager.h", "app/shell/Browser.h", false, false},
      {"src/app/shell/popups/SmartLinks.h", "app/shell/Browser.h", false, true},
      {"src/app/shell/MainWindowLogic.cpp", "app/shell/wx/MainFrame.h", false, false},
      {"src/app/shell/wx/MainFrame.cpp", "app/shell/search/wx/SearchBox.h", false, true},
      {"src/app/shell/Config.cpp", "wx/string.h", true, false},
      {"src/app/shell/wx/MainFrame.cpp", "wx/frame.h", true, true},
      {"src/common/locations/controls/ScriptureCombos.cpp", "wx/combo.h", true, true},
      {"src/common/util/StrUtils.cpp", "string", true, true},
      {"tools/vellumark/main.cpp", "compiler/BookCompiler.h", false, true},
      {"tools/compiler/BookCompiler.cpp", "vellumark/CliArgs.h", false, false},
      {"tools/compiler/BookCompiler.cpp", "app/library/BookIds.h", false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckInclude(c.file, c.include, c.angled).empty(), c.allowed)
        << c.file << " -> " << c.include;
}

TEST(Layers, NoIncludeOfSrcOrToolsRunsUpward) {
  const fs::path root = VM_SOURCE_DIR;
  // Group 1 tells angled from quoted, group 2 is the name. The match is textual, so includes under
  // an inactive #if are checked too.
  const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<std::string> faults;
  std::size_t files = 0;
  for (const char* top : {"src", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      ++files;
      // CheckInclude expects paths that start with "src/" or "tools/" and use forward slashes on
      // every platform.
      const std::string file = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, includeLine)) continue;
        const std::string fault = CheckInclude(file, m[2].str(), m[1].str() == "<");
        if (!fault.empty())
          faults.push_back(file + ":" + std::to_string(number) + ": " + m[2].str() + ": " + fault);
      }
    }
  }
  // Without this floor, a nearly empty tree would yield no faults and pass.
  EXPECT_GT(files, 100u) << "the source tree was not found under " << root;
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
