// Book packages (".hbp") from arbitrary bytes: the library scan reports a bad package and skips
// it, and reading the package as a library record raises only the package errors.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/library/BookProperties.h"
#include "app/library/LibraryScanners.h"
#include "common/util/BookTypes.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vm;
  static const bool folderMade = [] {
    std::filesystem::create_directories(fuzz::ScratchFolder() + "Library");
    return true;
  }();
  (void)folderMade;
  const std::string path = fuzz::WriteScratchFile(
      "Library/Book.hbp", std::string_view(reinterpret_cast<const char*>(data), size));

  TStandardScanner scanner(fuzz::ScratchFolder() + "Library",
                           std::make_shared<TSilentUIServices>());
  TLibraryBookList books;
  scanner.Scan(books, 0);
  for (int i = 0; i < books.Count(); ++i) {
    const TLibraryBook& book = books.Items(i);
    (void)book.GetShortName();
  }
  try {
    ReadLibraryBook(path);
  } catch (const EBookPropertiesError&) {
  } catch (const EBookTypeError&) {
  }
  return 0;
}
