// OSIS files from arbitrary bytes: import, compile into a book, reopen it and assemble every
// page and the text of every verse. Bad input raises EOsisError or ECompileError; a compiled book
// must open and read without error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/reading/Readers.h"
#include "compiler/BookCompiler.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vm;
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  TOsisBible bible;
  TCompileOptions options;
  options.Compress = size % 2 == 0;
  try {
    bible = ImportOsis(xml, {}, "fuzz.xml");
    CompileBible(bible, fuzz::ScratchFolder() + "Book.hbp", options);
  } catch (const EOsisError&) {
    return 0;
  } catch (const ECompileError&) {
    return 0;
  }

  TBookReader reader;
  reader.Open(fuzz::ScratchFolder() + "Book.hbp", GetFileOpener(), {0, 0});
  std::vector<char> buffer(1 << 16);
  // Every page block (GetPage asserts on a head block).
  for (std::int32_t page = 0; reader.MovePages(page, 1);) {
    std::int32_t length = reader.GetPage(page, buffer, "", "");
    if (length < 0) {
      buffer.resize(static_cast<std::size_t>(-length));
      reader.GetPage(page, buffer, "", "");
    }
  }
  for (const TOsisBook& book : bible.Books)
    for (const TOsisChapter& chapter : book.Chapters)
      for (const TOsisVerse& verse : chapter.Verses) {
        std::string html;
        reader.GetRangeText({verse.Ref, 0}, html);
      }
  reader.Close();
  return 0;
}
