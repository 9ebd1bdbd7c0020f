// Readers of library books: a TBookReader for a book of its own, the set reader over all the
// volumes for a volume of a set.
//
//   InstallSetReaders();                              // once, at start-up
//   auto reader = CreateBookReader(book, library);    // a set reader when book.SetIndex >= 0
#pragma once

#include <functional>
#include <memory>

#include "common/reading/ReaderIntf.h"

namespace vm {

class TLibraryBook;
class TLibraryManager;

// Opens a reader on a library book: a TBookReader for a book in no set (SetIndex -1), else the
// reader of the installed set reader factory (asserting "No reader for book sets" when none
// was installed). The caller holds the only reference. Open's errors propagate.
std::shared_ptr<IBookReader> CreateBookReader(const TLibraryBook& book, TLibraryManager& library);

// Creates and opens the reader of a volume of a set.
using TSetReaderFactory =
    std::function<std::shared_ptr<IBookReader>(const TLibraryBook& book, TLibraryManager& library)>;
// Replaces the factory CreateBookReader uses for volumes of sets; nullptr removes it.
void SetSetReaderFactory(TSetReaderFactory factory);

}  // namespace vm
