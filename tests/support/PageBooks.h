// Writer-built books opened with a page assembler beside the reader.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/reading/PageAssembly.h"
#include "common/reading/ReaderState.h"
#include "support/Fixtures.h"

namespace vm::test {

using TUnits = std::vector<std::pair<std::int32_t, std::string>>;

// The book, its reader, a state and an assembler over the reader's files.
struct TPagesBook {
  TempDir Dir;
  TOpenBook Book;
  TWordScanner Scanner;
  std::shared_ptr<TBookReaderState> State = std::make_shared<TBookReaderState>();
  std::unique_ptr<TPageAssembler> Pages;

  explicit TPagesBook(const TBookWriter& writer)
      : Book(writer, Dir), Scanner(BookWordScanSwitches(Book->DatFile())) {
    Pages = std::make_unique<TPageAssembler>(Book->DatFile(), Book->MapFile(), Book->BlockCache(),
                                             Scanner, State, Book->GetBookID());
  }
  TPageAssembler* operator->() const { return Pages.get(); }

  // Replaces the state's hits by {position, word, kind} records.
  void SetHits(const std::vector<TOccurrence>& hits) {
    TOccurrenceList list(Book->GetBookID());
    for (const TOccurrence& o : hits) list.AddRecord(o);
    State->SetHits(&list);
  }
};

inline TOccurrence Occ(std::int32_t position, std::uint16_t word, std::uint8_t kind,
                       std::int8_t index = 0, std::string_view context = {}) {
  TOccurrence o;
  o.Position = position;
  o.WordIndex = word;
  o.Kind = kind;
  o.Index = index;
  o.Data[0] = static_cast<std::uint8_t>(context.size());
  for (std::size_t i = 0; i < context.size() && i < 8; ++i)
    o.Data[1 + i] = static_cast<std::uint8_t>(context[i]);
  return o;
}

// One head block and the given pages (each a list of units), verse records for the units whose
// references are given in refs (position -> reference, in order).
inline TBookWriter PagesWriter(const std::vector<TUnits>& pages,
                               const std::vector<std::pair<std::int32_t, TVerseRef>>& refs,
                               std::uint8_t bookType = btBible, bool compressed = true,
                               std::string part2 = "<link rel=\"stylesheet\" href=\"bible.css\">",
                               std::string part3 = "<body") {
  TBookWriter w;
  w.Compressed = compressed;
  w.BookID = {7, 42};
  w.BookType = bookType;
  w.AddHeadBlock("<html><head>", part2, part3);
  for (const TUnits& units : pages) w.AddPage(units);
  for (const auto& [position, ref] : refs) w.AddVerse(ref, position);
  return w;
}

}  // namespace vm::test
