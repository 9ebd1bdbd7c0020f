// FindPosition for every verse of a writer-built 66-book Bible (31,102 verses).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"
#include "compiler/BookWriter.h"

namespace {

struct TBenchBible {
  std::string folder;
  std::vector<vm::TVerseRef> refs;
  vm::TBookReader reader;

  TBenchBible() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vm-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    folder = pattern;
    vm::TBookWriter w;
    w.Compressed = false;
    w.AddHeadBlock("<html><head>", "", "<body");
    std::vector<std::pair<std::int32_t, std::string>> page;
    std::int32_t position = 0;
    for (int book = 1; book <= 66; ++book)
      for (int chapter = 1; chapter <= vm::GetChapterCount(book); ++chapter)
        for (int verse = 1; verse <= vm::GetVerseCount(book, chapter); ++verse) {
          vm::TVerseRef ref = vm::MakeVerseRef(book, chapter, verse);
          refs.push_back(ref);
          w.AddVerse(ref, ++position);
          page.push_back({position, "verse text"});
          if (page.size() == 25) {
            w.AddPage(page);
            page.clear();
          }
        }
    if (!page.empty()) w.AddPage(page);
    w.Write(folder + "/Bible.hbp");
    reader.Open(folder + "/Bible.hbp", vm::GetFileOpener(), {0, 0});
  }
  ~TBenchBible() {
    reader.Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_FindPositionEveryVerse(benchmark::State& state) {
  static TBenchBible bible;
  if (bible.refs.size() != 31102) state.SkipWithError("the Bible does not have 31,102 verses");
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (vm::TVerseRef ref : bible.refs) {
      std::int32_t position = -1;
      bible.reader.FindPosition(ref, position);
      sum += position;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bible.refs.size()));
}
BENCHMARK(BM_FindPositionEveryVerse)->Unit(benchmark::kMillisecond);

}  // namespace
