// GetRangeText over the sample KJV: Psalm 119:1-176 (one page of 176 verses) against its first
// ten verses. Items are verses, so items/s of the two compare per verse: assembly that grows
// linearly gives the same rate for both. The book is VM_BUILD_DIR/dist/Library/kjv.hbp, else
// dist/Library/kjv.hbp below the working folder.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchBooks.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"

namespace {

using vm::bench::SampleKjv;

void RangeText(benchmark::State& state, int lastVerse) {
  vm::TBookReader* reader = SampleKjv();
  if (!reader) {
    state.SkipWithError("no sample KJV (set VM_BUILD_DIR)");
    return;
  }
  vm::TBibleRange range{vm::MakeVerseRef(19, 119, 1), vm::MakeVerseRef(19, 119, lastVerse)};
  std::string html;
  for (auto _ : state) {
    reader->GetRangeText(range, html);
    benchmark::DoNotOptimize(html.data());
  }
  state.SetItemsProcessed(state.iterations() * lastVerse);
  state.counters["us_per_verse"] = benchmark::Counter(
      static_cast<double>(state.iterations() * lastVerse),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

BENCHMARK_CAPTURE(RangeText, Psalm119_1_10, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RangeText, Psalm119_1_176, 176)->Unit(benchmark::kMicrosecond);

}  // namespace
