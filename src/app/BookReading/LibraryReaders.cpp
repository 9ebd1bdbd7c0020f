#include "app/BookReading/LibraryReaders.h"

#include "app/library/LibraryBooks.h"
#include "common/reading/Readers.h"
#include "common/util/Assertions.h"

namespace vm {

namespace {
TSetReaderFactory& SetReaderFactory() {
  static TSetReaderFactory factory;
  return factory;
}
}  // namespace

void SetSetReaderFactory(TSetReaderFactory factory) { SetReaderFactory() = std::move(factory); }

std::shared_ptr<IBookReader> CreateBookReader(const TLibraryBook& book, TLibraryManager& library) {
  if (book.SetIndex != -1) {
    // Volumes of a set are read through the set reader over all its volumes.
    VM_ASSERT(SetReaderFactory() != nullptr, "No reader for book sets");
    return SetReaderFactory()(book, library);
  }
  auto reader = std::make_shared<TBookReader>();
  reader->Open(book.FileName, GetFileOpener(), book.BookID);
  return reader;
}

}  // namespace vm
