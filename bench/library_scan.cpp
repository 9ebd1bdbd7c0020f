// Scanning a library of 1,000 small packages, as the reader does at every start.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchBooks.h"
#include "app/library/BookPackageWriter.h"
#include "app/library/LibraryManagers.h"
#include "app/library/LibraryScanners.h"
#include "app/library/StandardPaths.h"

namespace {

// A program folder with Library/ holding `count` packages spread over ten subfolders, and one
// set file; removed when the benchmark program ends.
class TBenchLibrary {
 public:
  explicit TBenchLibrary(int count) {
    root_ = vm::bench::MakeBenchFolder();
    for (int i = 0; i < count; ++i) {
      vm::TBookPackage p;
      // Publishers cycle through 1 to 7 while book numbers keep rising, so no two packages share
      // an ID: i = 8 gives publisher 2, book 9, in shelf8/book8.hbp.
      p.PublisherID = 1 + i % 7;
      p.BookNumber = 1 + i;
      p.Title = "Bible number " + std::to_string(i);
      p.ShortName = "B" + std::to_string(i);
      p.Authors = {{"Author", "First"}};
      p.Attributes = {{"Language", "en"}};
      auto folder = root_ / "Library" / ("shelf" + std::to_string(i % 10));
      std::filesystem::create_directories(folder);
      vm::WriteBookPackage((folder / ("book" + std::to_string(i) + ".hbp")).string(), p);
    }
    std::filesystem::create_directories(root_ / "Library" / "Sets");
    // Both entries match packages written above once count is at least 2: i = 0 has publisher 1
    // and book 1, i = 1 has publisher 2 and book 2.
    vm::WriteTextFile((root_ / "Library" / "Sets" / "set.set").string(),
                      "[Contents]\nCount=2\nbook0=1-1\nbook1=2-2\n");
  }
  ~TBenchLibrary() {
    std::error_code ec;
    // The error_code overload reports a failed delete without throwing, which would end the
    // program from inside a destructor.
    std::filesystem::remove_all(root_, ec);
  }
  std::string Folder() const { return root_.string() + "/"; }

 private:
  std::filesystem::path root_;
};

void BM_LoadLibrary1000(benchmark::State& state) {
  static TBenchLibrary library(1000);
  auto ui = std::make_shared<vm::TSilentUIServices>();
  for (auto _ : state) {
    // A new manager for each pass, so the count checked below comes from one load. The packages
    // themselves are written once, before the timed loop.
    vm::TLibraryManager manager(std::make_shared<vm::TPathSupplier>(library.Folder()), ui);
    manager.Load(std::make_shared<vm::TLibraryBuilder>(ui), 0);
    if (manager.Books.Count() != 1000) state.SkipWithError("wrong book count");
    benchmark::DoNotOptimize(manager.Books.Count());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadLibrary1000)->Unit(benchmark::kMillisecond);

}  // namespace
