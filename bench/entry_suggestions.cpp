// What the entry box computes on each keystroke: the suggestions for typing "John 3:16" one
// character at a time, against a 66-book Bible's reader (the list manager checks each book).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BenchBooks.h"
#include "common/locations/EntrySuggestions.h"
#include "common/reading/Readers.h"

namespace {

struct TBenchLocation {
  std::string folder;
  std::shared_ptr<vm::TBookReader> reader = std::make_shared<vm::TBookReader>();
  std::unique_ptr<vm::TScriptureLocation> location;

  TBenchLocation() {
    folder = vm::bench::MakeBenchFolder();
    vm::bench::WriteVerseBible(folder, 1, 66);
    reader->Open(folder + "/Bible.hbp", vm::GetFileOpener(), {0, 0});
    location = std::make_unique<vm::TScriptureLocation>(reader);
  }
  ~TBenchLocation() {
    location.reset();
    reader->Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_SuggestionsPerKeystroke(benchmark::State& state) {
  static TBenchLocation bench;
  const std::string typed = "John 3:16";
  for (auto _ : state) {
    std::size_t items = 0;
    for (std::size_t n = 1; n <= typed.size(); ++n)
      items += vm::SuggestEntries(typed.substr(0, n), *bench.location).size();
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(typed.size()));
}
BENCHMARK(BM_SuggestionsPerKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
