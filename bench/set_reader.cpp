// A writer-built 66-book Bible (31,102 verses) as one book and as a two-volume set (Genesis-
// Malachi, Matthew-Revelation): opening the set (which measures both volumes), and FindPosition
// and PageOfPosition for every verse through the set against the one book.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BenchBooks.h"
#include "app/BookReading/SetReaders.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"
#include "compiler/BookWriter.h"

namespace {

// Writes the books first..last as one book of 25-verse pages, a head block per Bible book.
void WriteBible(const std::string& path, vm::TBookID id, int first, int last,
                std::vector<vm::TVerseRef>& refs) {
  vm::TBookWriter w;
  w.BookID = id;
  w.Compressed = false;
  // Positions restart at 1 in each file: Matthew 1:1 is position 1 in the second volume but 23,146
  // in the single book.
  std::int32_t position = 0;
  for (int book = first; book <= last; ++book) {
    w.AddHeadBlock("<html><head>", "", "<body");
    // Called for one Bible book at a time, so its last short page is written before the next head
    // block and no page spans two books. Genesis, with 1,533 verses, takes 61 full pages and one
    // of 8.
    vm::bench::AddVersePages(w, book, book, position, refs);
  }
  w.Write(path);
}

struct TBenchSet {
  std::string folder;
  std::vector<vm::TVerseRef> refs;
  vm::TLibraryBookList books;
  vm::TLibrarySet set;
  vm::TBookReader single;
  std::unique_ptr<vm::TSetReader> reader;

  TBenchSet() {
    folder = vm::bench::MakeBenchFolder();
    // Takes the single book's references, which are not needed: the two volumes already fill refs
    // with the same verses in order. Collecting them there too would double the count and fail the
    // check for 31,102.
    std::vector<vm::TVerseRef> ignored;
    WriteBible(folder + "/Bible.hbp", {1, 1}, 1, 66, ignored);
    WriteBible(folder + "/Volume1.hbp", {1, 2}, 1, 39, refs);
    WriteBible(folder + "/Volume2.hbp", {1, 3}, 40, 66, refs);
    for (int v = 1; v <= 2; ++v) {
      auto book = std::make_unique<vm::TLibraryBook>();
      // The numbers 2 and 3 must match the IDs written into the volume files above, and the set's
      // entries below use the same ones.
      book->BookID = {1, v + 1};
      book->FileName = folder + "/Volume" + std::to_string(v) + ".hbp";
      books.Add(std::move(book));
      set.Books.push_back({1, v + 1});
    }
    single.Open(folder + "/Bible.hbp", vm::GetFileOpener(), {0, 0});
    reader = std::make_unique<vm::TSetReader>(set, books);
  }
  ~TBenchSet() {
    // The set reader and the single book are let go before the folder holding their files is
    // deleted.
    reader.reset();
    single.Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

TBenchSet& Bench() {
  static TBenchSet bench;
  return bench;
}

void BM_OpenSetOfTwoVolumes(benchmark::State& state) {
  TBenchSet& bench = Bench();
  for (auto _ : state) {
    // Constructed inside the loop, so opening and closing are both timed, while the set and book
    // list are reused.
    vm::TSetReader reader(bench.set, bench.books);
    benchmark::DoNotOptimize(reader.GetBlockCount());
  }
}
BENCHMARK(BM_OpenSetOfTwoVolumes)->Unit(benchmark::kMillisecond);

// Works with any reader that offers FindPosition and PageOfPosition, so the single book and the
// set run the identical loop and differ only in the reader.
template <class TReader>
void FindEveryVerse(benchmark::State& state, TReader& reader) {
  TBenchSet& bench = Bench();
  if (bench.refs.size() != 31102) state.SkipWithError("the Bible does not have 31,102 verses");
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (vm::TVerseRef ref : bench.refs) {
      std::int32_t position = -1;
      reader.FindPosition(ref, position);
      // Adding the page to the sum keeps both lookups from being optimized away.
      sum += reader.PageOfPosition(position);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bench.refs.size()));
}

void BM_FindEveryVerseInOneBook(benchmark::State& state) { FindEveryVerse(state, Bench().single); }
BENCHMARK(BM_FindEveryVerseInOneBook)->Unit(benchmark::kMillisecond);

void BM_FindEveryVerseThroughTheSet(benchmark::State& state) {
  FindEveryVerse(state, *Bench().reader);
}
BENCHMARK(BM_FindEveryVerseThroughTheSet)->Unit(benchmark::kMillisecond);

}  // namespace
