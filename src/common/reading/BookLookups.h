// Every lookup over the ".map" records: references to positions and back, nearest references,
// scrolling, page ranges, positions of ranges, Strong's numbers and names. All read in place.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/BookFormat.h"
#include "common/scripture/BibleUtils.h"

namespace vm {

// Scroll steps; odd values move forward, even values backward. 10 and 11 are not supported.
enum TScrollAmt : int {
  saPrevBook = 0,
  saNextBook = 1,
  saPrevChapter = 2,
  saNextChapter = 3,
  saPrevVerse = 4,
  saNextVerse = 5,
  saBookStart = 6,
  saBookEnd = 7,
  saChapterStart = 8,
  saChapterEnd = 9,
};

struct TScrollResult {
  std::int32_t Position = -1;
  TVerseRef Reference = 0;
  friend bool operator==(const TScrollResult&, const TScrollResult&) = default;
};

// Addresses of 7-byte Strong's records {int16 Number; uint32 position; uint8 Suffix}.
using TStrongsSectionArray = std::vector<const std::uint8_t*>;

// A Strong's record decoded; Number is complemented for Hebrew (negative).
struct TStrongsRecord {
  std::int16_t Number = 0;
  std::int32_t Position = 0;
  char Suffix = ' ';
};
TStrongsRecord DecodeStrongsRecord(const std::uint8_t* record);

// Parses "H430" / "G3056a": Number (complemented for H/h, 0 when the text is not a Strong's
// number, -1 in 16 bits when the digits are not a number) and Suffix (a-z, else a space).
TStrongsRecord ParseStrongsNumber(std::string_view text);

// The lookups of one open book. Holds a reference to the map file; valid while it lives.
class TBookLookups {
 public:
  explicit TBookLookups(const TMapFile& map) : map_(map) {}

  // The smallest block i with LastPosition[i] >= x; the block count when there is none.
  std::int32_t PageOfPosition(std::int32_t x) const;
  // LastPosition[p-1] + 1 and LastPosition[p]; assert "Assertion failure" unless
  // 1 <= p < block count.
  std::int32_t FirstPositionOfPage(std::int32_t page) const;
  std::int32_t LastPositionOfPage(std::int32_t page) const;

  // The position of reference R (verse and range lists); true when it is greater than 0.
  bool FindPosition(TVerseRef ref, std::int32_t& position) const;
  // The reference or range that position x belongs to. Moves x to the location's first position;
  // with advance, to the next location's position (-1 after the last).
  void GetLocation(std::int32_t& position, bool advance, TBibleRange& range) const;
  // Replaces R by the nearest reference the book has; true when R was changed.
  bool NormalizeReference(TVerseRef& ref) const;
  // The position and reference a scroll step leads to; kinds 10 and 11 fail the assertion
  // "unsupported ScrollAmt: N".
  TScrollResult Scroll(std::int32_t position, int kind) const;
  // The last position of the location containing x (or of x's page); -1 off every page.
  std::int32_t GetLocationEnd(std::int32_t position) const;
  // The merged scripture ranges page p covers (empty when its only location has book 0).
  TBibleRanges GetPageRanges(std::int32_t page) const;
  // Positions of every verse or range record overlapping Ranges, ascending without duplicates;
  // with stopAtFirst the search ends at the first one. True when any was found.
  bool GetRangesPositions(const TBibleRanges& ranges, std::vector<std::int32_t>& positions,
                          bool stopAtFirst) const;
  // Appends the positions of a Strong's number (any suffix from the one asked for on).
  bool FindStrongsPositions(std::string_view number, std::vector<std::int32_t>& positions) const;
  // The Strong's records at (or just before, on the same page) position x.
  TStrongsSectionArray GetStrongsAt(std::int32_t position) const;
  // The value of a name of section 11 (ASCII case ignored), -1 when absent.
  std::int32_t LookupName(std::string_view name) const;
  // Verse index of position x (-1 with no locations) and the reference of verse record i.
  std::int32_t GetVerseIndex(std::int32_t position) const;
  TVerseRef GetVerseReference(std::int32_t verseIndex) const;

 private:
  // Last location entry whose position is not greater than x (0 when all are greater).
  std::int32_t FloorLocation(std::int32_t x) const;
  // Lower-bound searches: the first record not smaller than R, clamped to the last record;
  // `found` tells whether it compares equal.
  std::int32_t LowerBoundVerse(TVerseRef ref, bool& found) const;
  std::int32_t LowerBoundRange(TVerseRef ref, bool& found) const;
  // Steps the verse candidate back to the previous record when the rules allow it.
  std::int32_t StepBackVerse(std::int32_t v, TVerseRef ref) const;

  // The answer a search of the pages or the locations found last, tried first by the next one
  // (listing and searching go forward through the book, a verse or a page at a time). It is
  // used only once the keys are known to be in order, where the answer beside it that fits is
  // the one the binary search finds; the order is checked on the second search, so that a
  // lookup made once costs no more.
  struct THint {
    std::atomic<std::int32_t> Last{-1};
    std::atomic<std::int8_t> InOrder{-1};  // -1: not known yet
  };
  // Whether the hint's keys are in order: key(0) <= key(1) <= ... <= key(count - 1).
  template <typename Key>
  static bool HintUsable(THint& hint, std::int32_t count, Key key);

  const TMapFile& map_;
  mutable THint pageHint_, locationHint_;
};

}  // namespace vm
