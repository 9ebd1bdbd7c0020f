/*
 * Makes the word indexes of a set's volumes answer as one index whose positions count through the
 * whole set. OpenSearchIndex picks the set index or the plain book index by the reader's type.
 * TSetSearchIndex asks its volumes in order and wraps each stream they return in a
 * TVolumeOccurrences. The wrapper shifts positions by the volume's start and keeps its own end
 * flag, which stays set until Reset().
 */
#include "app/BookReading/SetSearchIndex.h"

#include "app/BookReading/SetReaders.h"

namespace vm {

// ---- TVolumeOccurrences -------------------------------------------------------------------

TVolumeOccurrences::TVolumeOccurrences(std::shared_ptr<IStaticOccurrences> stream,
                                       std::int32_t volume, std::int32_t firstPosition,
                                       std::int32_t positionCount)
    : stream_(std::move(stream)), volume_(volume), first_(firstPosition), count_(positionCount) {
  // A stream whose first occurrence already lies past the volume starts out ended. The call reads
  // stream_ and count_, so it has to follow their initialization.
  Inside();
}

bool TVolumeOccurrences::Inside() {
  if (ended_) return false;
  TOccurrence occ;
  stream_->GetCurrent(occ);
  // The position is compared while it is still the volume's own, before ToSet() adds first_.
  if (!stream_->IsEnd() && occ.Position >= count_) ended_ = true;
  return !ended_;
}

void TVolumeOccurrences::ToSet(TOccurrence& occ) const {
  occ.Position += first_;
  occ.Index = static_cast<std::int8_t>(volume_);
}

bool TVolumeOccurrences::SeekTo(std::int32_t position, std::int32_t wordIndex) {
  if (ended_) return false;
  // Worked in 64 bits so that the subtraction cannot overflow. With first_ 1000 and count_ 500,
  // position 1200 seeks 200, 900 gives -100 and leaves the stream where it is, and 1500 gives 500
  // and ends it.
  const std::int64_t local = std::int64_t(position) - first_;
  // Every occurrence of the volume lies after a position before it.
  if (local < 0) return false;
  if (local >= count_) {
    ended_ = true;
    return false;
  }
  const bool exact = stream_->SeekTo(static_cast<std::int32_t>(local), wordIndex);
  // Inside() comes first so that it runs after an inexact seek too; otherwise a stream that landed
  // past the volume would not be marked as ended.
  return Inside() && exact;
}

bool TVolumeOccurrences::GetNext(TOccurrence& occ) {
  if (ended_) return false;
  bool got = stream_->GetNext(occ);
  // The occurrence being handed out is tested here, whereas Inside() looks at the stream's current
  // one.
  if (got && occ.Position >= count_) {
    ended_ = true;
    got = false;
  }
  ToSet(occ);
  return got;
}

void TVolumeOccurrences::Reset() {
  // Cleared before Inside(), which returns at once while the flag is set.
  ended_ = false;
  stream_->Reset();
  Inside();
}

bool TVolumeOccurrences::GetCurrent(TOccurrence& occ) {
  const bool rejected = stream_->GetCurrent(occ);
  ToSet(occ);
  return rejected;
}

bool TVolumeOccurrences::Advance() {
  if (ended_) return false;
  return stream_->Advance() && Inside();
}

// ---- TSetSearchIndex ----------------------------------------------------------------------

TSetSearchIndex::TSetSearchIndex(TSetReader& set, const std::shared_ptr<IFileOpener>& opener) {
  TSetVolumeMgr& volumes = set.Volumes();
  // volumes_ keeps the set's volume order, because FindWord passes the vector index on as the
  // volume number.
  for (std::int32_t v = 0; v < volumes.VolumeCount(); ++v) {
    const TSetVolumeData& data = volumes.VolumeAt(v);
    volumes_.push_back({OpenBookSearchIndex(volumes.GetVolumeReader(v), opener), data.FirstPosition,
                        data.PositionCount});
  }
}

TIStaticOccurrencesArray TSetSearchIndex::FindWord(std::string_view word) {
  TIStaticOccurrencesArray streams;
  for (std::size_t v = 0; v < volumes_.size(); ++v) {
    const TVolumeIndex& volume = volumes_[v];
    for (std::shared_ptr<IStaticOccurrences>& stream : volume.Index->FindWord(word))
      streams.push_back(
          std::make_shared<TVolumeOccurrences>(std::move(stream), static_cast<std::int32_t>(v),
                                               volume.FirstPosition, volume.PositionCount));
  }
  return streams;
}

std::vector<TSimilarWord> TSetSearchIndex::SimilarWords(std::string_view word) {
  std::vector<TSimilarWord> words;
  // A word found in several volumes appears once for each of them; nothing is merged here.
  for (const TVolumeIndex& volume : volumes_)
    for (TSimilarWord& w : volume.Index->SimilarWords(word)) words.push_back(std::move(w));
  return words;
}

std::shared_ptr<ISearchIndex> OpenSearchIndex(IBookReader& reader,
                                              const std::shared_ptr<IFileOpener>& opener) {
  if (auto* set = dynamic_cast<TSetReader*>(&reader))
    return std::make_shared<TSetSearchIndex>(*set, opener);
  return OpenBookSearchIndex(reader, opener);
}

}  // namespace vm
