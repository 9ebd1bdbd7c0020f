// One book's word index tied to the book (TBookIndex), and the reference-counted search result
// (TSearchHit).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/bookfiles/ReadIdx.h"
#include "common/util/BookTypes.h"

namespace vm {

class IFileOpener;
class TBookReader;

// Raised when a search hit that still has users is destroyed.
class ESearchHitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whatever a search front end attaches to a hit; freed with the hit.
class THitData {
 public:
  virtual ~THitData() = default;
};

// A search result: the occurrences that make it up. Counted by hand: created with one
// reference, freed by the Release that drops the count to 0.
class TSearchHit {
 public:
  TSearchHit(const TOccurrence& occurrence, TBookID bookID);
  TSearchHit(const TSearchHit&) = delete;
  TSearchHit& operator=(const TSearchHit&) = delete;

  // Position of the first occurrence.
  virtual std::int32_t FirstPosition();
  // Releases the previous related hit and holds a counted reference to hit (or none).
  void SetRelated(TSearchHit* hit);
  void AddRef() { ++RefCount; }
  // Drops one reference; the hit is freed when the count falls to 0 or below.
  void Release();
  // Destroys the hit; raises ESearchHitError "Deleting search result with references" (and
  // keeps the hit) when it still has references.
  void Free();
  std::int32_t GetRefCount() const { return RefCount; }

  std::unique_ptr<THitData> Owned;
  TOccurrenceList Occurrences;

 protected:
  virtual ~TSearchHit();

 private:
  std::int32_t RefCount = 1;
  TSearchHit* Related = nullptr;
};

// How a book index creates its hits (a subclass of TSearchHit for a richer front end).
using TSearchHitClass = TSearchHit* (*)(const TOccurrence& occurrence, TBookID bookID);
TSearchHit* CreateSearchHit(const TOccurrence& occurrence, TBookID bookID);

// A book's ".idx" beside its data file. The index is opened at creation and released at
// destruction; a full book reader is opened only on demand.
class TBookIndex {
 public:
  // Opens fileName with its extension replaced by ".idx" through opener; errors of the opener
  // (a missing file) and of the index (EBookReadError) propagate.
  TBookIndex(const std::string& fileName, TBookID bookID, std::shared_ptr<IFileOpener> opener);
  virtual ~TBookIndex();
  TBookIndex(const TBookIndex&) = delete;
  TBookIndex& operator=(const TBookIndex&) = delete;

  // Whether the index lists word (one "*" allowed: "a*" is any word beginning with "a").
  bool WordExists(const std::string& word);
  // Opens a TBookReader over the book unless one is open already.
  virtual void OpenBookReader();
  // The page of position in the book (opening the reader if needed).
  virtual std::int32_t PageOfPosition(std::int32_t position);

  TIDXReader& IndexReader() { return *Index; }
  TSearchHitClass HitClass = CreateSearchHit;
  std::int32_t Volume = 0;

 private:
  std::unique_ptr<TIDXReader> Index;
  std::shared_ptr<IFileOpener> Opener;
  std::string File;
  std::unique_ptr<TBookReader> BookReader;
  TBookID ID;
};

}  // namespace vm
