// Compiling the sample Bibles from the OSIS the build exported (VM_BUILD_DIR/osis, or
// build/osis from the source folder): the import alone, and the whole compile with every file
// written. Skipped when the OSIS is not there.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "compiler/BookCompiler.h"

namespace {

std::string OsisPath(const char* name) {
  const char* build = std::getenv("VM_BUILD_DIR");
  std::string path = std::string(build ? build : "build") + "/osis/" + name + ".xml";
  return std::filesystem::exists(path) ? path : "";
}

void BM_ImportOsis(benchmark::State& state, const char* name) {
  std::string path = OsisPath(name);
  if (path.empty()) return state.SkipWithError("no OSIS export (build the sample_dist target)");
  for (auto _ : state) benchmark::DoNotOptimize(vm::ImportOsisFile(path, {}));
}

void BM_CompileBible(benchmark::State& state, const char* name) {
  std::string path = OsisPath(name);
  if (path.empty()) return state.SkipWithError("no OSIS export (build the sample_dist target)");
  std::string pattern = (std::filesystem::temp_directory_path() / "vm-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
  for (auto _ : state) vm::CompileOsisFile(path, pattern + "/bible.hbp", {});
  std::filesystem::remove_all(pattern);
}

BENCHMARK_CAPTURE(BM_ImportOsis, kjv, "kjv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ImportOsis, web, "web")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CompileBible, kjv, "kjv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CompileBible, web, "web")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
