// FindPosition for every verse of a writer-built 66-book Bible (31,102 verses).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchBooks.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"
#include "compiler/BookWriter.h"

namespace {

struct TBenchBible {
  std::string folder;
  std::vector<vm::TVerseRef> refs;
  vm::TBookReader reader;

  TBenchBible() {
    folder = vm::bench::MakeBenchFolder();
    refs = vm::bench::WriteVerseBible(folder, 1, 66);
    reader.Open(folder + "/Bible.hbp", vm::GetFileOpener(), {0, 0});
  }
  ~TBenchBible() {
    // Closed first, so that the book is no longer open when its folder goes; the error_code
    // overload keeps a failed removal from throwing out of the destructor.
    reader.Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_FindPositionEveryVerse(benchmark::State& state) {
  // Built on the first call and kept until the program ends: the library may call this function
  // several times while it settles the iteration count, and the 66 books are written just once.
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
