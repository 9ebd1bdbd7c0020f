// The 84-book table, the packed scripture reference and the verse counts.
#pragma once

#include <cstdint>
#include <vector>

namespace vm {

// Book in bits 16-23, chapter in bits 8-15, verse in bits 0-7; 0 is no reference.
using TVerseRef = std::uint32_t;
inline constexpr TVerseRef NullVerseRef = 0;

// StartRef then EndRef; an EndRef of 0 means the single place StartRef.
struct TBibleRange {
  TVerseRef StartRef = 0;
  TVerseRef EndRef = 0;
  friend bool operator==(const TBibleRange&, const TBibleRange&) = default;
};
using TBibleRanges = std::vector<TBibleRange>;

}  // namespace vm
