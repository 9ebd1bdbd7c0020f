/*
 * Ties a book's data file to the word index beside it and keeps search hits alive by a hand-held
 * count. Construction opens the index, so word lookups work at once, while the first page lookup
 * creates the book reader and later ones reuse it. Hits can form chains, each holding a counted
 * reference to its related hit.
 */
#include "common/search/BookIndex.h"

#include "common/bookfiles/FileOpeners.h"
#include "common/reading/Readers.h"

namespace vm {

// ---- TSearchHit ---------------------------------------------------------------------------

TSearchHit::TSearchHit(const TOccurrence& occurrence, TBookID bookID) : Occurrences(bookID) {
  Occurrences.AddRecord(occurrence);
}

// Gives back the reference held on the related hit, which frees that hit too when it was the last.
TSearchHit::~TSearchHit() { SetRelated(nullptr); }

std::int32_t TSearchHit::FirstPosition() { return Occurrences.GetItem(0)->Position; }

void TSearchHit::SetRelated(TSearchHit* hit) {
  if (hit) hit->AddRef();  // first, so that setting the same hit again is safe
  if (Related) Related->Release();
  Related = hit;
}

void TSearchHit::Release() {
  if (--RefCount <= 0) {
    RefCount = 0;
    delete this;
  }
}

void TSearchHit::Free() {
  if (RefCount != 0) throw ESearchHitError("Deleting search result with references");
  delete this;
}

TSearchHit* CreateSearchHit(const TOccurrence& occurrence, TBookID bookID) {
  return new TSearchHit(occurrence, bookID);
}

// ---- TBookIndex ---------------------------------------------------------------------------

TBookIndex::TBookIndex(const std::string& fileName, TBookID bookID,
                       std::shared_ptr<IFileOpener> opener)
    : Index(std::make_unique<TIDXReader>(-1)),
      Opener(std::move(opener)),
      File(fileName),
      ID(bookID) {
  Index->OpenIndex(ChangeFileExt(fileName, ".idx"), Opener);
}

TBookIndex::~TBookIndex() {
  Index->CloseIndex(true);
  if (BookReader) BookReader->Close();
}

bool TBookIndex::WordExists(const std::string& word) { return Index->WordListed(word, Volume); }

void TBookIndex::OpenBookReader() {
  if (BookReader) return;
  // Held in a local until Open returns: if Open throws, BookReader stays null and the next call
  // tries again.
  auto reader = std::make_unique<TBookReader>();
  reader->Open(File, Opener, ID);
  BookReader = std::move(reader);
}

std::int32_t TBookIndex::PageOfPosition(std::int32_t position) {
  OpenBookReader();
  return BookReader->PageOfPosition(position);
}

}  // namespace vm
