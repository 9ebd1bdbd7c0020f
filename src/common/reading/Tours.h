// The tours of a book (.map section 7): named walks through stops of the book, each with its own
// stop list in the contents layout.
#pragma once

#include <cstdint>

#include "common/bookfiles/BookFormat.h"
#include "common/reading/TocReaders.h"

namespace vm {

// IToursReader over .map section 7, read in place. Tour records are 16 bytes {Header;
// NameOffset; TextOffset; ItemsOffset}, offsets relative to the section.
class TToursReader : public IToursReader {
 public:
  TToursReader() = default;
  // The book: its encoding, its ".map" file (for the last position) and its contents (for the
  // sections GetTourStops works in). Not owned; called at every open.
  void SetBook(bool isUtf8, const TMapFile* map, TTOCReader* contents);

  void SetData(const TBookBytes& file, std::uint64_t sectionOffset) override;
  std::int32_t GetStopCount(std::int32_t tour) override;
  TTourStop GetStop(std::int32_t tour, std::int32_t stop) override;
  std::int32_t GetTourCount() override { return count_; }
  TTourInfo GetTour(std::int32_t tour) override;
  void GetTourStops(std::int32_t tour, std::int32_t position, TTourItems& stops) override;

 private:
  const std::uint8_t* Record(std::int32_t tour) const;
  // Points the stop list at the tour's stops.
  TTOCReader& Stops(std::int32_t tour);

  const TMapFile* map_ = nullptr;
  TTOCReader* contents_ = nullptr;
  TTOCReader stopList_;
  std::int32_t stopListTour_ = -1;
  TBookBytes file_;
  std::uint64_t section_ = 0;
  std::int32_t count_ = 0;
};

// Points the contents and tours readers of one open book at its sections 1 and 7 and switches
// the tour filter off, as every open does.
void BindContentsAndTours(TTOCReader& contents, TToursReader& tours, const TMapFile& map,
                          bool isUtf8);

}  // namespace vm
