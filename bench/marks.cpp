// What the reader's marks cost the window, over the sample KJV: placing the marks of a page (the
// words of every unit of Psalm 119, one page of 176 verses, found in the text the page holds),
// and anchoring a marks file's marks again when the file changed (N whole-verse highlights). The
// book is VM_BUILD_DIR/dist/Library/kjv.hbp, else dist/Library/kjv.hbp below the working folder.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchBooks.h"
#include "app/shell/marks/MarkAnchors.h"
#include "app/shell/marks/MarkSpans.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"

namespace {

using vm::bench::SampleKjv;

// Every unit of the page of Psalm 119: its words as the page shows them, found in its text.
void BM_PlacePageWords(benchmark::State& state) {
  vm::TBookReader* reader = SampleKjv();
  if (!reader) {
    state.SkipWithError("no sample KJV (set VM_BUILD_DIR)");
    return;
  }
  std::int32_t position = -1;
  reader->FindPosition(vm::MakeVerseRef(19, 119, 1), position);
  const std::int32_t page = reader->PageOfPosition(position);
  const std::int32_t first = reader->FirstPositionOfPage(page);
  const std::int32_t last = reader->LastPositionOfPage(page);
  vm::TReaderMarkedText text(*reader);
  // The page's text of each unit, as near as C++ can make it: its words with a blank between.
  std::vector<std::string> texts;
  for (std::int32_t p = first; p <= last; ++p) {
    std::string joined;
    for (const std::string& w : text.ShownWords(p)) joined += " " + w + ",";
    texts.push_back(joined);
  }
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::int32_t p = first; p <= last; ++p)
      found += vm::AlignWords(texts[p - first], text.ShownWords(p)).size();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * (last - first + 1));
  state.counters["units"] = last - first + 1;
}
BENCHMARK(BM_PlacePageWords)->Unit(benchmark::kMillisecond);

// N highlights of whole verses (Genesis on), anchored as a file read again anchors them.
void BM_AnchorMarks(benchmark::State& state) {
  vm::TBookReader* reader = SampleKjv();
  if (!reader) {
    state.SkipWithError("no sample KJV (set VM_BUILD_DIR)");
    return;
  }
  vm::TReaderMarkedText text(*reader);
  std::vector<vm::TMark> marks;
  for (int chapter = 1; static_cast<int>(marks.size()) < state.range(0); ++chapter)
    for (int verse = 1;
         verse <= vm::GetVerseCount(1, chapter) && static_cast<int>(marks.size()) < state.range(0);
         ++verse)
      marks.push_back(vm::MarkVerses(text, {vm::MakeVerseRef(1, chapter, verse), 0}, 1));
  for (auto _ : state) {
    int inPlace = 0;
    for (vm::TMark mark : marks) inPlace += vm::AnchorMark(text, mark) == vm::arInPlace;
    benchmark::DoNotOptimize(inPlace);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnchorMarks)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
