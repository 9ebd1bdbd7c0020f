// Set files (".set", INI) from arbitrary bytes: reading one gives a set or none, never an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/library/LibrarySets.h"
#include "common/util/BookTypes.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vm;
  const std::string path = fuzz::WriteScratchFile(
      "Book.set", std::string_view(reinterpret_cast<const char*>(data), size));
  if (auto set = LoadLibrarySet(path)) {
    for (int i = 0; i < set->BookCount(); ++i) (void)BookIDToStr(set->GetBook(i));
  }
  return 0;
}
