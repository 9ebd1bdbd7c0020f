/*
 * Reads a book's tour table in place and answers queries about tours and their stops. SetBook
 * supplies the map and contents pointers, then SetData checks the table's bounds; the queries
 * build on both. Stop queries go through one shared stop list, which is repointed whenever a
 * different tour is asked for.
 */
#include "common/reading/Tours.h"

#include "common/util/Assertions.h"

namespace vm {

namespace {
constexpr std::size_t kTourSize = 16;
}

void TToursReader::SetBook(bool isUtf8, const TMapFile* map, TTOCReader* contents) {
  map_ = map;
  contents_ = contents;
  stopList_.SetBook(isUtf8, map, nullptr);
}

void TToursReader::SetData(const TBookBytes& file, std::uint64_t sectionOffset) {
  // Cleared before anything is read, so a failed load leaves no tours and no cached stop list.
  count_ = 0;
  stopListTour_ = -1;
  file_ = file;
  std::uint32_t n = file_.U32(sectionOffset, "the tours are truncated");
  // The cap keeps n positive as an int32: 0x7FFFFFF records of 16 bytes take 0x7FFFFFF0 bytes.
  if (n > 0x7FFFFFF || !file_.Contains(sectionOffset + 4, std::uint64_t(n) * kTourSize))
    file_.Damaged("the tours are truncated");
  section_ = sectionOffset;
  count_ = static_cast<std::int32_t>(n);
}

const std::uint8_t* TToursReader::Record(std::int32_t tour) const {
  VM_ASSERT(tour >= 0 && tour < count_, "Assertion failure");
  return file_.Data() + section_ + 4 + kTourSize * std::size_t(tour);
}

TTOCReader& TToursReader::Stops(std::int32_t tour) {
  const std::uint8_t* r = Record(tour);
  if (stopListTour_ != tour) {
    // Reset first, so that an exception from SetData cannot leave a half-loaded list marked as
    // current.
    stopListTour_ = -1;
    stopList_.SetData(file_, section_ + LoadU32(r + 12));
    stopListTour_ = tour;
  }
  return stopList_;
}

std::int32_t TToursReader::GetStopCount(std::int32_t tour) { return Stops(tour).GetCount(); }

TTourStop TToursReader::GetStop(std::int32_t tour, std::int32_t stop) {
  TTOCReader& list = Stops(tour);
  return {list.RawTitle(stop), list.GetItemPosition(stop)};
}

TTourInfo TToursReader::GetTour(std::int32_t tour) {
  const std::uint8_t* r = Record(tour);
  return {LoadU32(r), file_.CString(section_ + LoadU32(r + 4), "a tour name"),
          file_.CString(section_ + LoadU32(r + 8), "a tour text")};
}

void TToursReader::GetTourStops(std::int32_t tour, std::int32_t position, TTourItems& stops) {
  stops.clear();
  // The level is the header's second-lowest byte: 0x0203 gives 2.
  std::uint8_t level = (LoadU32(Record(tour)) >> 8) & 0xFF;
  VM_ASSERT(contents_ != nullptr && map_ != nullptr, "Assertion failure");

  // The section: from the contents item of that level holding Position to the next item of the
  // same level (the whole book when the contents are empty).
  std::int32_t start = INT32_MIN;
  std::int32_t end = map_->PositionCount() - 1;
  std::int32_t item = contents_->FindItemByPosition(position, true);
  if (item >= 0) {
    // Climbs towards the root; if no ancestor has the level, it stops at the top-level one.
    while (contents_->ItemLevel(item) != level && contents_->ItemParent(item) != kTopLevel)
      item = contents_->ItemParent(item);
    start = contents_->GetItemPosition(item);
    for (std::int32_t i = item + 1; i < contents_->GetCount(); ++i) {
      if (contents_->ItemLevel(i) == level) {
        end = contents_->GetItemPosition(i);
        break;
      }
    }
  }

  TTOCReader& list = Stops(tour);
  if (list.GetCount() == 0) return;
  for (std::int32_t k = list.FindItemByPosition(start, false); k < list.GetCount(); ++k) {
    std::int32_t p = list.GetItemPosition(k);
    // The end is inclusive: a stop exactly at the next item's position is still listed.
    if (p > end) break;
    stops.push_back({list.RawTitle(k), p});
  }
}

void BindContentsAndTours(TTOCReader& contents, TToursReader& tours, const TMapFile& map,
                          bool isUtf8) {
  contents.SetBook(isUtf8, &map, &tours);
  // Only pointers are kept here, so map and contents must outlive the use of tours.
  tours.SetBook(isUtf8, &map, &contents);
  contents.SetData(map.Bytes(), map.SectionOffset(1));
  tours.SetData(map.Bytes(), map.SectionOffset(7));
  contents.SetTourFilter({});
}

}  // namespace vm
