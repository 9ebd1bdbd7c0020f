// Throughput of reference detection over a large mixed text: prose, HTML markup, numbers and
// scripture references, scanned by repeated ParseBibleRef calls as a page scanner does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "common/scripture/BibleRefs.h"
#include "common/scripture/RunningTextRefs.h"
#include "vellumark/ScriptureArgs.h"

namespace {

// About `size` bytes of Windows-1252 page text; deterministic. With glued, some references are
// written as a name run into its numbers ("John3:16"), as in notes and chat.
std::string MixedText(std::size_t size, bool glued = false) {
  static const char* const kWords[] = {
      "the",      "and",    "of",     "him",     "that",  "said",    "unto",    "people",
      "which",    "Lord",   "God",    "he",      "they",  "were",    "shall",   "house",
      "Israel",   "came",   "Jesus",  "from",    "Job",   "Acts",    "Mark",    "numbers",
      "song",     "is",     "Man",    "written", "heart", "against", "because", "water",
      "children", "before", "1,000",  "3:30",    "p.m.",  "12",      "1990",    "(see",
      "also)",    "&amp;",  "&nbsp;", "<b>",     "</b>",  "<i>",     "</i>",    "\x93quoted\x94",
      "caf\xE9",  "\x96"};
  static const char* const kRefs[] = {"John 3:16",
                                      "1 Cor. 13",
                                      "Ps 119:105-12",
                                      "John 3:16, 18; 4",
                                      "II Kings 2:11",
                                      "Song of Songs 2:1",
                                      "Gen 1:1\x96"
                                      "2:3",
                                      "Jude 5",
                                      "vv. 4 and 7",
                                      "Rom 8:28",
                                      "Matt. 5:3-12",
                                      "Enoch 1:9"};
  static const char* const kGlued[] = {"John3:16", "1Cor13:4", "Rom8:28", "Ps119:105"};
  std::string text;
  text.reserve(size + 64);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  while (text.size() < size) {
    std::uint32_t r = next();
    if (r % 40 == 0) {
      const std::uint32_t pick = next();
      if (glued && pick % 4 == 0)
        text += kGlued[(pick >> 2) % std::size(kGlued)];
      else
        text += kRefs[pick % std::size(kRefs)];
    } else if (r % 97 == 0) {
      text += "</p>\n<p>";
    } else {
      text += kWords[next() % std::size(kWords)];
    }
    text += (r % 13 == 0) ? ", " : (r % 17 == 0) ? ". " : " ";
  }
  return text;
}

void ScanText(benchmark::State& state, vm::TRefParseOptions options) {
  const std::string text = MixedText(4 << 20);
  std::size_t refs = 0;
  for (auto _ : state) {
    auto found = vm::ScanBibleRefs(text, options);
    refs = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  state.counters["refs"] = double(refs);
}

// What `vellumark refs` runs without --options: the running-text layer around options 0.
void BM_ScanRunningText(benchmark::State& state) {
  const std::string text = MixedText(4 << 20);
  std::size_t refs = 0;
  for (auto _ : state) {
    auto found = vm::ScanRunningText(text);
    refs = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  state.counters["refs"] = double(refs);
}

// What `vellumark refs` runs on a line without --options: the running-text reading with names run
// into their numbers read as typed. The second argument puts such names into the text.
void BM_ScanRefsCommand(benchmark::State& state) {
  const std::string text = MixedText(4 << 20, state.range(0) != 0);
  std::size_t refs = 0;
  for (auto _ : state) {
    auto found = vm::cli::ScanGluedRunningText(text, vm::NullVerseRef);
    refs = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  state.counters["refs"] = double(refs);
}

void BM_ScanPageText(benchmark::State& state) { ScanText(state, vm::kFindRefOptions); }
void BM_ScanPlainOptions(benchmark::State& state) { ScanText(state, 0); }

BENCHMARK(BM_ScanPageText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPlainOptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanRunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanRefsCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
