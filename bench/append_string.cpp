// Page-assembly string building: many short ranges of book text appended with anchors between
// them, as a chapter page is put together. Reports bytes per second of output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/util/GlobalTypes.h"
#include "common/util/HtmlText.h"
#include "common/util/StrUtils.h"

namespace {

// About 1 MB of HTML-ish text and the cut points a page assembler would copy between.
struct TSource {
  std::string text;
  std::vector<std::size_t> cuts;
  TSource() {
    std::mt19937 rng(7);
    static const char* words[] = {"and",     "the",        "LORD",      "said",
                                  "unto",    "<i>him</i>", "of",        "<span class=\"wj\">",
                                  "</span>", "in",         "beginning", "&nbsp;"};
    while (text.size() < (1u << 20)) {
      text += words[rng() % 12];
      text += ' ';
      if (rng() % 4 == 0) cuts.push_back(text.size());
    }
    cuts.push_back(text.size());
  }
};

const TSource& Source() {
  static TSource source;
  return source;
}

// Arguments: page size in bytes of source text, anchors between the ranges (0/1).
void BM_AppendRanges(benchmark::State& state) {
  const TSource& src = Source();
  const auto pageSize = static_cast<std::size_t>(state.range(0));
  const bool anchors = state.range(1) != 0;
  auto last = std::lower_bound(src.cuts.begin(), src.cuts.end(), pageSize);
  std::size_t bytes = 0;
  for (auto _ : state) {
    vm::TFastAppendString out(1024);
    const char* p = src.text.data();
    std::int32_t position = 0;
    for (auto cut = src.cuts.begin(); cut != last; ++cut) {
      if (anchors) vm::AppendPositionAnchor(out, position++);
      p = out.AppendRange(p, src.text.data() + *cut);
    }
    std::string page;
    out.GetText(page);
    bytes += page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_AppendRanges)->ArgsProduct({{16 << 10, 256 << 10, 1 << 20}, {0, 1}});

// One builder kept across pages (Reset, View): no allocation or first-touch page faults per page.
void BM_AppendRangesReused(benchmark::State& state) {
  const TSource& src = Source();
  const auto pageSize = static_cast<std::size_t>(state.range(0));
  auto last = std::lower_bound(src.cuts.begin(), src.cuts.end(), pageSize);
  vm::TFastAppendString out(1024);
  std::size_t bytes = 0;
  for (auto _ : state) {
    out.Reset();
    const char* p = src.text.data();
    std::int32_t position = 0;
    for (auto cut = src.cuts.begin(); cut != last; ++cut) {
      vm::AppendPositionAnchor(out, position++);
      p = out.AppendRange(p, src.text.data() + *cut);
    }
    bytes += out.View().size();
    benchmark::DoNotOptimize(out.View().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_AppendRangesReused)->Arg(16 << 10)->Arg(1 << 20);

void BM_ScanForward(benchmark::State& state) {
  const TSource& src = Source();
  const bool ignoreCase = state.range(0) != 0;
  for (auto _ : state) {
    int at = vm::ScanForward(src.text, "</body>", ignoreCase ? -1 : 1);
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.text.size()));
}
BENCHMARK(BM_ScanForward)->Arg(0)->Arg(1);

}  // namespace
