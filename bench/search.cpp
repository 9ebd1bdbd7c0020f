// Search on the sample KJV: evaluating a query to the end (every verse found, with its hit
// words), for a rare word, a common one, the commonest ("the", 64,041 occurrences), a phrase and
// a Strong's number; and the first results page as the reader shows it: the search run until it
// has a page of verses (or has finished) and that page's HTML built. Items are verses found. The
// book is build/dist/Library/kjv.hbp (VM_BUILD_DIR or the build folder above this program).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/search/SearchPages.h"
#include "common/reading/Readers.h"
#include "common/search/SearchJobs.h"

namespace {

std::string KjvPath() {
  std::filesystem::path build;
  if (const char* dir = std::getenv("VM_BUILD_DIR"))
    build = dir;
  else
    build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  return (build / "dist" / "Library" / "kjv.hbp").string();
}

struct TKjv {
  std::shared_ptr<vm::IFileOpener> opener = vm::GetFileOpener();
  std::shared_ptr<vm::TBookReader> reader = std::make_shared<vm::TBookReader>();
  std::shared_ptr<vm::ISearchIndex> index;
  TKjv() {
    reader->Open(KjvPath(), opener, {0, 0});
    index = vm::OpenBookSearchIndex(*reader, opener);
    reader->SetSearchTermHiLiteOn("<span class=\"esst\">");
    reader->SetSearchTermHiLiteOff("</span>");
  }
};

TKjv& Kjv() {
  static TKjv kjv;
  return kjv;
}

void BM_SearchKjv(benchmark::State& state, const char* query) {
  TKjv& kjv = Kjv();
  std::size_t verses = 0;
  for (auto _ : state) {
    vm::TSearchJob job(kjv.reader, kjv.index, vm::ParseSearchQuery(query));
    job.RunToEnd();
    verses = job.Verses().size();
    benchmark::DoNotOptimize(verses);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * verses));
  state.counters["verses"] = static_cast<double>(verses);
}

BENCHMARK_CAPTURE(BM_SearchKjv, propitiation, "propitiation")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKjv, love, "love")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKjv, the, "the")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKjv, in_the_beginning, "\"in the beginning\"")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKjv, H430, "H430")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKjv, faith_hope, "faith hope")->Unit(benchmark::kMillisecond);

// The reader's first screen: slices of work until a page of verses is there, then its HTML.
void BM_FirstResultsPage(benchmark::State& state, const char* query) {
  TKjv& kjv = Kjv();
  std::size_t bytes = 0;
  for (auto _ : state) {
    vm::TSearchJob job(kjv.reader, kjv.index, vm::ParseSearchQuery(query));
    while (!job.Run(2048) && job.Verses().size() < vm::kSearchVersesPerPage) {
    }
    const std::string html = vm::BuildSearchPage(
        *kjv.reader, {query, "", vm::kWholeBible, &job.Verses(), job.Finished()});
    bytes = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK_CAPTURE(BM_FirstResultsPage, love, "love")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstResultsPage, the, "the")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstResultsPage, in_the_beginning, "\"in the beginning\"")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstResultsPage, H430, "H430")->Unit(benchmark::kMillisecond);

}  // namespace
