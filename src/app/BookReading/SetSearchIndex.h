// The word index of whatever a reader has open: a book's own ".idx", or for a book set the
// volumes' indexes read as one, their positions the set's.
//
//   std::shared_ptr<ISearchIndex> index = OpenSearchIndex(*reader, GetFileOpener());
//   TSearchJob job(reader, index, ParseSearchQuery("love"));
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/search/SearchJobs.h"

namespace vm {

class TSetReader;

// One volume's occurrence stream with the set's positions: the volume's first position is added
// to what it reads and taken off the positions it seeks. It ends where its volume ends, so it
// never yields a position of another volume.
class TVolumeOccurrences : public IStaticOccurrences {
 public:
  // volume: the volume's index in the set; firstPosition, positionCount: its place there.
  TVolumeOccurrences(std::shared_ptr<IStaticOccurrences> stream, std::int32_t volume,
                     std::int32_t firstPosition, std::int32_t positionCount);

  bool SeekTo(std::int32_t position, std::int32_t wordIndex) override;
  bool GetNext(TOccurrence& occ) override;
  bool IsEnd() override { return ended_ || stream_->IsEnd(); }
  void Reset() override;
  bool IsRejected() override { return stream_->IsRejected(); }
  bool GetCurrent(TOccurrence& occ) override;
  bool Advance() override;
  std::int32_t GetLength() override { return stream_->GetLength(); }
  void GetBookID(TBookID& id) override { stream_->GetBookID(id); }

 private:
  // Ends the stream when its current occurrence lies beyond the volume; false then.
  bool Inside();
  void ToSet(TOccurrence& occ) const;

  std::shared_ptr<IStaticOccurrences> stream_;
  std::int32_t volume_;
  std::int32_t first_;
  std::int32_t count_;
  bool ended_ = false;
};

// The indexes of a set's volumes as one index of the set: FindWord gives every volume's streams
// of the word, each a TVolumeOccurrences.
class TSetSearchIndex : public ISearchIndex {
 public:
  // Opens every volume's ".idx" (OpenBookSearchIndex on the volume, its version checked against
  // the volume's) through opener; their errors propagate.
  TSetSearchIndex(TSetReader& set, const std::shared_ptr<IFileOpener>& opener);

  TIStaticOccurrencesArray FindWord(std::string_view word) override;
  // Every volume's similar words (MostFrequentWords sums them).
  std::vector<TSimilarWord> SimilarWords(std::string_view word) override;

 private:
  struct TVolumeIndex {
    std::shared_ptr<ISearchIndex> Index;
    std::int32_t FirstPosition = 0;
    std::int32_t PositionCount = 0;
  };
  std::vector<TVolumeIndex> volumes_;
};

// The index a search of reader reads: a TSetSearchIndex for a set reader, the book's own index
// (OpenBookSearchIndex) otherwise. Errors of the opener and the indexes propagate, a version
// that does not go with its book's among them.
std::shared_ptr<ISearchIndex> OpenSearchIndex(IBookReader& reader,
                                              const std::shared_ptr<IFileOpener>& opener);

}  // namespace vm
