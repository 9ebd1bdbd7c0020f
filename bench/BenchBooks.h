// What several benchmarks build their books in: a temporary folder, and a writer-built Bible's
// verses as pages of 25 ("verse text" each).
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/bookfiles/FileOpeners.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"
#include "compiler/BookWriter.h"

namespace vm::bench {

// A new folder under the system's temporary folder; the caller removes it.
inline std::string MakeBenchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vm-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  return pattern;
}

// Adds every verse of the Bible books first..last to w, positions counted on from `position`,
// in pages of 25 verses (the last one shorter); each verse's reference is appended to refs.
inline void AddVersePages(TBookWriter& w, int first, int last, std::int32_t& position,
                          std::vector<TVerseRef>& refs) {
  std::vector<std::pair<std::int32_t, std::string>> page;
  for (int book = first; book <= last; ++book)
    for (int chapter = 1; chapter <= GetChapterCount(book); ++chapter)
      for (int verse = 1; verse <= GetVerseCount(book, chapter); ++verse) {
        const TVerseRef ref = MakeVerseRef(book, chapter, verse);
        refs.push_back(ref);
        w.AddVerse(ref, ++position);
        page.push_back({position, "verse text"});
        if (page.size() == 25) {
          w.AddPage(page);
          page.clear();
        }
      }
  if (!page.empty()) w.AddPage(page);
}

// Writes the verses of the Bible books first..last as folder/Bible.hbp, uncompressed, in pages
// of 25 (AddVersePages); returns each verse's reference in order.
inline std::vector<TVerseRef> WriteVerseBible(const std::string& folder, int first, int last) {
  TBookWriter w;
  w.Compressed = false;
  w.AddHeadBlock("<html><head>", "", "<body");
  std::int32_t position = 0;
  std::vector<TVerseRef> refs;
  AddVersePages(w, first, last, position, refs);
  w.Write(folder + "/Bible.hbp");
  return refs;
}

// The sample KJV, VM_BUILD_DIR/dist/Library/kjv.hbp (else dist/Library/kjv.hbp below the working
// folder), opened once; null when it is not there.
inline TBookReader* SampleKjv() {
  static TBookReader* reader = [] {
    const char* build = std::getenv("VM_BUILD_DIR");
    std::string path = std::string(build ? build : ".") + "/dist/Library/kjv.hbp";
    if (!std::filesystem::exists(path)) return static_cast<TBookReader*>(nullptr);
    auto* r = new TBookReader;
    r->Open(path, GetFileOpener(), {0, 0});
    return r;
  }();
  return reader;
}

}  // namespace vm::bench
