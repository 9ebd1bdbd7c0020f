// The part of the Bible a search covers: the whole Bible, a testament, the deuterocanon, one
// book or a run of books, as book numbers (1-39 Old Testament, 40-66 New Testament, 67-84 the
// deuterocanonical books).
#pragma once

#include <string>
#include <string_view>

#include "common/scripture/BibleUtils.h"

namespace vm {

struct TSearchRange {
  int First = 1;  // book numbers, First <= Last
  int Last = 84;
  // Whether the reference's book lies in the range (book 0, no scripture, never does).
  bool Contains(TVerseRef ref) const {
    const int book = static_cast<int>(RefBook(ref));
    return book >= First && book <= Last;
  }
  friend bool operator==(const TSearchRange&, const TSearchRange&) = default;
};

inline constexpr TSearchRange kWholeBible{1, 84};
inline constexpr TSearchRange kOldTestament{1, 39};
inline constexpr TSearchRange kNewTestament{40, 66};
inline constexpr TSearchRange kDeuterocanon{67, 84};

// Reads "OT", "NT", "AP" (any case), "all", a book name ("Rom", "1 John") or two of them joined
// by "-" ("Matt-John", in either order). Names are Windows-1252 text as the book table reads
// them. False (range unchanged) for anything else.
bool ParseSearchRange(std::string_view text, TSearchRange& range);

// How the range reads in a sentence: "the whole Bible", "the Old Testament", "the New
// Testament", "the deuterocanon", "Romans", "Matthew-John".
std::string FormatSearchRange(const TSearchRange& range);

}  // namespace vm
