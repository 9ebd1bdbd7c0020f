// Readers of library books: a TBookReader for a book of its own, the set reader over all the
// volumes for a volume of a set.
//
//   auto reader = CreateBookReader(book, library);    // a set reader when book.SetIndex >= 0
#pragma once

#include <memory>

#include "common/reading/ReaderIntf.h"

namespace vm {

class TLibraryBook;
class TLibraryManager;

// Opens a reader on a library book: a TBookReader for a book in no set (SetIndex -1), else a
// TSetReader over all the volumes of its set (asserting "Set index out of range" for a set the
// library does not hold). The caller holds the only reference. Open's errors propagate.
std::shared_ptr<IBookReader> CreateBookReader(const TLibraryBook& book, TLibraryManager& library);

}  // namespace vm
