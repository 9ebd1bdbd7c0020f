// The verses a scripture pop-up shows for a reference: a chapter gives its first verses, a long
// range its first ten, and the pop-up then says that the reference was cut.
//
//   TPopupRange shown = PopupRangeFor({MakeVerseRef(43, 3, 0), 0});   // John 3:1-9, Cut
#pragma once

#include <string>
#include <string_view>

#include "common/scripture/BibleUtils.h"

namespace vm {

class IBookReader;

// The cut note a pop-up's HTML ends with when its range was cut, and its text alone.
inline constexpr std::string_view kPopupCutNote =
    "\r\n<hr><center><i>(Click link to see entire reference)</i></center>";
inline constexpr std::string_view kPopupCutNoteText = "(Click link to see entire reference)";

struct TPopupRange {
  TBibleRange Range;  // Range.StartRef 0: no pop-up
  bool Cut = false;   // fewer verses are shown than the reference names
};

// What a pop-up shows for asked (a start and an end, end 0 for one place): nothing without a
// chapter; verses 1-9 of a chapter; at most ten verses of a range, all in the start's chapter.
// An end past the chapter's last verse (by the verse-count table) is brought back to it.
TPopupRange PopupRangeFor(const TBibleRange& asked);

// The HTML of the verses of `range` a pop-up shows: the reader's range text (GetRangeText) after
// the position anchor of its first unit, as every later unit's anchor already stands in it, so
// that each unit of a pop-up can be found as on a chapter page (the marks painted there). "" when
// the book has no text there.
std::string PopupRangeHtml(IBookReader& reader, const TBibleRange& range);

}  // namespace vm
