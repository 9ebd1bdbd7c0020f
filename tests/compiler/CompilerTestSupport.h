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

// A Bible whose compiled text is far larger than 64 KiB: words that do not repeat.
inline std::string BigBible() {
  std::string body = "<div type=\"book\" osisID=\"Gen\">";
  std::uint32_t seed = 1;
  for (int chapter = 1; chapter <= 20; ++chapter) {
    body += "<chapter osisID=\"Gen." + std::to_string(chapter) + "\">";
    for (int verse = 1; verse <= 50; ++verse) {
      body +=
          "<verse osisID=\"Gen." + std::to_string(chapter) + "." + std::to_string(verse) + "\">";
      for (int w = 0; w < 20; ++w) {
        seed = seed * 1103515245u + 12345u;
        body += "w" + std::to_string(seed % 1000003) + " ";
      }
      body += "</verse>";
    }
    body += "</chapter>";
  }
  return Osis(body + "</div>");
}

}  // namespace vm::test
