// What writing the user's files costs: the place noted on every navigation (lock, read again,
// merge, write, fsync, rename) and a bookmarks file of some size saved after one change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchBooks.h"
#include "app/library/UserFiles.h"

namespace {

void BM_SavePlace(benchmark::State& state) {
  const std::string folder = vm::bench::MakeBenchFolder();
  vm::TUserFile file(folder + "/1-1-KJV.place", "place", 1, "# place\n");
  file.Load();
  int verse = 0;
  for (auto _ : state) {
    file.Set("place", {"Jn 3:" + std::to_string(1 + verse++ % 36), "", ""});
    const std::string report = file.Save();
    if (!report.empty()) state.SkipWithError(report.c_str());
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SavePlace)->Unit(benchmark::kMicrosecond);

void BM_SaveBookmarks(benchmark::State& state) {
  const std::string folder = vm::bench::MakeBenchFolder();
  vm::TUserFile file(folder + "/1-1-KJV.bookmarks", "bookmarks", 1);
  for (int n = 0; n < state.range(0); ++n)
    file.Set("b" + std::to_string(n), {std::to_string(n), "Jn 3:16", "", "John 3:16",
                                       "For God so loved the world, that he gave..."});
  file.Save();
  int n = 0;
  for (auto _ : state) {
    file.Set("b0", {"0", "Jn 3:16", "", "Name " + std::to_string(n++), "For God so loved"});
    file.Save();
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SaveBookmarks)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
