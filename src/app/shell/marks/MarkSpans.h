// Where a mark's words lie in the text a page holds, and which words a selection covers. A page
// shows each unit of the book after its position anchor; the text of a unit there (its text
// nodes up to the next position anchor, Strong's numbers left out: IHTMLDocument::PositionTexts)
// holds the unit's words in order, with whatever lies between them. The words as the page shows
// them (IMarkedText::ShownWords) are found in it one after the other, so the book's own word
// numbers and the page's character offsets meet without a change of the page's markup.
//
//   AlignWords("¶ For God so", {"For", "God", "so"}) -> {{2, 5}, {6, 9}, {10, 12}}
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/Browser.h"
#include "app/shell/marks/MarksFile.h"

namespace vm {

// A word's characters in its unit's text: [Start, End) in UTF-16 code units (the offsets of the
// page's scripts); Start -1 when the word was not found.
struct TWordExtent {
  std::int32_t Start = -1, End = -1;
  friend bool operator==(const TWordExtent&, const TWordExtent&) = default;
};

// Finds `words` (UTF-8) in `unitText` (UTF-8) in order, each after the one before and not inside
// a longer run of ASCII letters and digits. A word that is not found, and every word after it,
// gets Start -1. Empty words (numbers the unit does not use) get Start -1 and are skipped.
std::vector<TWordExtent> AlignWords(std::string_view unitText,
                                    const std::vector<std::string>& words);

// The first word ending after `offset` (a selection's start); -1 when none.
std::int32_t FirstWordFrom(const std::vector<TWordExtent>& extents, std::int32_t offset);
// The last word starting before `offset` (a selection's end); -1 when none.
std::int32_t LastWordBefore(const std::vector<TWordExtent>& extents, std::int32_t offset);

// The extents of one unit, by position; computed on demand.
using TUnitExtents = std::function<std::vector<TWordExtent>(std::int32_t position)>;

// The words a selection from `selection.Start` to `selection.End` covers: from the first word
// ending after the start to the last one starting before the end, going on to the next units
// (back to the previous ones) when a unit has none there. False when it covers no word.
bool SelectedWords(const TPageTextSpan& selection, const TUnitExtents& extents, TWordSpan& span);

// The stretch of the page's text `span` covers where it lies among the units first..last (the
// page's): from its first word found there to its last, across units (what lies between its
// words, verse numbers included, is painted with them). False when none of its words is there.
bool SpanOnPage(const TWordSpan& span, std::int32_t first, std::int32_t last,
                const TUnitExtents& extents, TPageTextSpan& onPage);

}  // namespace vm
