// Word index lookups (binary search in place plus lazy decoding) and word scanning speed.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "common/bookfiles/ParseUtils.h"
#include "common/bookfiles/ReadIdx.h"
#include "compiler/IdxWriter.h"

namespace {

using namespace vm;

// Draws the length first, 2 to 9, then that many letters a to z; two calls may return the same
// word.
std::string RandomWord(std::mt19937& rng) {
  std::uniform_int_distribution<int> len(2, 9), letter('a', 'z');
  std::string w;
  for (int n = len(rng); n > 0; --n) w.push_back(static_cast<char>(letter(rng)));
  return w;
}

// An index of `words` random words, each with a few occurrences.
struct TFixture {
  std::string Index;
  std::vector<std::string> Words;
  TFixture(int words, TCompilerVersion version) {
    // The fixed seed gives the same words on every run and for both versions, so their timings
    // compare like with like.
    std::mt19937 rng(1);
    std::vector<TIdxWord> list;
    for (int i = 0; i < words; ++i) {
      // The number keeps words distinct even when the letters repeat: "ab" at 7 becomes "ab7", at
      // 12 "ab12".
      Words.push_back(RandomWord(rng) + std::to_string(i));
      // Neighbouring words share positions: word 10 has one occurrence at 10 and two at 15, as
      // word 15 has its first there.
      list.push_back({Words.back(), {{i, 0, false}, {i + 5, 2, false}, {i + 5, 9, false}}});
    }
    Index = BuildIdxFromWords({{1, 1}, version, 0}, list);
  }
};

// The index is built and opened before the loop, so only lookup and decoding are timed.
void BM_FindWordExact(benchmark::State& state, TCompilerVersion version) {
  const TFixture fixture(static_cast<int>(state.range(0)), version);
  TIDXReader reader;
  reader.OpenIndexData(fixture.Index);
  std::size_t i = 0;
  TIStaticOccurrencesArray blocks;
  for (auto _ : state) {
    // Steps to another word each iteration and wraps round after the last.
    reader.FindWord(fixture.Words[i++ % fixture.Words.size()], okAll, blocks);
    TOccurrence occ;
    while (blocks[0]->GetNext(occ)) benchmark::DoNotOptimize(occ);
  }
}
BENCHMARK_CAPTURE(BM_FindWordExact, byte, TCompilerVersion::Make(3, 0, 0, 0))
    ->Arg(1000)
    ->Arg(100000);
BENCHMARK_CAPTURE(BM_FindWordExact, utf8, TCompilerVersion::Make(8, 0, 0, 0))
    ->Arg(1000)
    ->Arg(100000);

void BM_ScanWords(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text +=
        "In the <i>beginning</i> God created the heaven and the earth. caf&eacute; "
        "&lt;G430&gt; 1,000 men don't ";
  const std::uint32_t switches = MakeWordScanSwitches(true, false, state.range(0) != 0, false);
  for (auto _ : state) benchmark::DoNotOptimize(NumberWords(text, switches));
  // The bytes counted include tags and entities, not just the words' letters.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanWords)->Arg(0)->Arg(1);

}  // namespace
