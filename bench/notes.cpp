// What notes cost: the search in notes at every query of the window and of `vellumark search
// --notes` (N notes of some twenty words each, searched for a word, a phrase and a wildcard), and
// building the "My notes" page of N marks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/shell/marks/NoteSearch.h"
#include "app/shell/marks/NotesPage.h"

namespace {

// N notes on verses through the Gospels, each with ordinary words and one of a few rarer ones.
std::vector<vm::TMark> Notes(int n) {
  static const char* const kRare[] = {"propitiation", "covenant", "shepherd", "Bethlehem's"};
  std::vector<vm::TMark> marks;
  for (int i = 0; i < n; ++i) {
    vm::TMark mark;
    mark.Reference = "Mt " + std::to_string(1 + i % 28) + ":" + std::to_string(1 + i % 20);
    mark.Span = {{23000 + i, 0}, {23000 + i, 9}};
    mark.Kind = std::string(i % 3 == 0 ? vm::kMarkHighlight : vm::kMarkNote);
    mark.Colour = 1 + i % 5;
    mark.Words = "and he said unto them follow me and I will make";
    mark.Text = "A thought on this verse, written on day " + std::to_string(i) +
                ":\nthe words of the " + kRare[i % 4] +
                " and of the world, compared with the other Gospels & <notes>.";
    marks.push_back(std::move(mark));
  }
  return marks;
}

void BM_SearchNotes(benchmark::State& state, const char* query) {
  const std::vector<vm::TMark> marks = Notes(static_cast<int>(state.range(0)));
  const vm::TSearchQuery parsed = vm::ParseSearchQuery(query);
  std::size_t found = 0;
  for (auto _ : state) {
    found = vm::SearchNotes(marks, parsed, vm::kWholeBible).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_SearchNotes, word, "covenant")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_SearchNotes, phrase, "\"the world\"")->Arg(1000);
BENCHMARK_CAPTURE(BM_SearchNotes, wildcard, "shep*")->Arg(1000);
BENCHMARK_CAPTURE(BM_SearchNotes, apostrophe, "Bethlehem's")->Arg(1000);

void BM_NotesPage(benchmark::State& state) {
  std::vector<vm::TNotesPageEntry> entries;
  for (vm::TMark& mark : vm::MarksInBibleOrder(Notes(static_cast<int>(state.range(0)))))
    entries.push_back({std::move(mark), false});
  std::size_t size = 0;
  for (auto _ : state) {
    size = vm::BuildNotesPage("King James Version", entries).size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_NotesPage)->Arg(1000)->Arg(10000);

}  // namespace
