// References in running text as people write them, around the parser: the text is first
// rewritten where the parser would miss or misread a reference, the parser (options 0) scans the
// rewritten text, and its matches are joined and mapped back to the text. Text is Windows-1252.
//
// What the layer adds to the parser's own reading:
//   - a full title before a chapter: "The First Epistle of Paul the Apostle to the Corinthians
//     13:4", "Acts of the Apostles 10:34" (the typed reading's titles, TypedRefs.h);
//   - a commentary's "Is" before a chapter and verse: "Is 53:9" is Isaiah 53:9;
//   - roman chapter numbers with a period after a book's name: "Matt. v. 3" is Matthew 5:3,
//     "Jeremiah xxix. 32 - xxx. 10" Jeremiah 29:32-30:10;
//   - a whole book name in lower case before a chapter: "john 3:16"; a name that is also a common
//     word ("job", "acts") only before a chapter and verse ("job 38:4");
//   - a verse word after the chapter: "Psalm 116: Verse 10", "Isaiah 54 Verse 15-17";
//   - a range that repeats its book after the dash: "John 7:53-John 8:11" is one range.
// A common word ("He", "Man") is never a book unless a chapter follows it directly.
#pragma once

#include <string_view>
#include <vector>

#include "common/scripture/BibleRefs.h"

namespace vm {

// Every reference of running text, offsets and lengths in bytes of text (see ScanBibleRefs).
std::vector<TRefMatch> ScanRunningText(std::string_view text, TVerseRef defaultRef = NullVerseRef);

}  // namespace vm
