#include "app/BookReading/LibraryReaders.h"

#include "app/BookReading/SetReaders.h"
#include "app/library/LibraryBooks.h"
#include "app/library/LibraryManagers.h"
#include "common/reading/Readers.h"
#include "common/util/Assertions.h"

namespace vm {

std::shared_ptr<IBookReader> CreateBookReader(const TLibraryBook& book, TLibraryManager& library) {
  if (book.SetIndex != -1) {
    // Volumes of a set are read through the set reader over all its volumes.
    VM_ASSERT(book.SetIndex >= 0 && book.SetIndex < library.Sets.Count(), "Set index out of range");
    auto reader = std::make_shared<TSetReader>(library.Sets.Items(book.SetIndex), library.Books);
    reader->Open(book.FileName, GetFileOpener(), book.BookID);
    return reader;
  }
  auto reader = std::make_shared<TBookReader>();
  reader->Open(book.FileName, GetFileOpener(), book.BookID);
  return reader;
}

}  // namespace vm
