// Helpers of the compiler tests: OSIS documents built around a body, and file helpers.
#pragma once

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/Files.h"

namespace vm::test {

// The number of entries in a folder.
inline int FileCount(const TempDir& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path(""))) ++n;
  return n;
}

// An OSIS document whose osisText holds body.
inline std::string Osis(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<osis xmlns=\"http://www.bibletechnologies.net/2003/OSIS/namespace\">\n"
         "<osisText osisIDWork=\"TST\"><header><work osisWork=\"TST\"><title>Test "
         "Bible</title><rights>Public domain</rights></work></header>\n" +
         body + "\n</osisText></osis>\n";
}

}  // namespace vm::test
