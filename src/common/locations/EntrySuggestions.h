// What the scripture entry box suggests while the user types: the books whose names begin with
// the text ("1 c": 1 Chronicles, 1 Corinthians), then the chapters of the book typed ("John 1":
// John 1, John 10 ... John 19), then the verses of the chapter ("John 3:": John 3:1 ... John
// 3:36). Book names come from the list manager (FillList), so only books of the open Bible are
// offered; chapters and verses from the verse counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/locations/ScriptureLocations.h"

namespace vm {

struct TEntrySuggestion {
  std::string Text;  // what the box takes when it is chosen: "1 Corinthians", "John 3:16"
  std::string Hint;  // shown beside it: "16 chapters", "36 verses", "of 36"
  friend bool operator==(const TEntrySuggestion&, const TEntrySuggestion&) = default;
};

// The suggestions for the typed text (UTF-8), at most `limit`; none for empty text, for text
// without a book ("5", ":5", "3:16"), for a chapter or verse the book lacks, and for text past
// a verse ("John 3:16-", "John 3:16, 18"). Leaves the list manager in full-name style.
std::vector<TEntrySuggestion> SuggestEntries(std::string_view typed, IListManager& books,
                                             std::size_t limit = 200);

}  // namespace vm
