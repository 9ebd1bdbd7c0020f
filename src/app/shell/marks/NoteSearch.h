// Search in the user's notes: the notes of a book whose text holds a query, by the rules of the
// Bible search (common/search/TextSearch.h), in Bible order. The toolbar's search lists them
// apart from the Bible's verses, and so does `vellumark search --notes`.
#pragma once

#include <cstdint>
#include <vector>

#include "app/shell/marks/MarksFile.h"
#include "common/scripture/BibleUtils.h"
#include "common/search/SearchQueries.h"
#include "common/search/SearchRanges.h"

namespace vm {

// The verses a mark's reference names; {0, 0} when it names none.
TBibleRange MarkRange(const TMark& mark);

// Bible order: by the verses of the reference (a mark whose reference names none last), then by
// span, then kind.
bool MarkBefore(const TMark& a, const TMark& b);
// marks sorted in Bible order.
std::vector<TMark> MarksInBibleOrder(std::vector<TMark> marks);

// A note the search found: the note, its verses and the numbers of the words that matched (as
// TextWords numbers them).
struct TNoteHit {
  TMark Mark;
  TBibleRange Range;
  std::vector<std::int32_t> Words;
};

// The notes (marks of kind "note") among `marks` whose text holds every term of `query` (a valid
// one) and whose verses begin inside `range`, in Bible order. A note whose reference names no
// verse is searched only over the whole Bible.
std::vector<TNoteHit> SearchNotes(const std::vector<TMark>& marks, const TSearchQuery& query,
                                  const TSearchRange& range);

}  // namespace vm
