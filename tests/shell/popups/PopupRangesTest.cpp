/*
 * Runs a table of asked ranges through PopupRangeFor and checks the range a pop-up shows and
 * whether it was cut. A range keeps at most ten verses and stays in its first chapter, while a
 * chapter asked for whole keeps nine. The cases need no browser or library, only verse references.
 */
#include <gtest/gtest.h>

#include "app/shell/popups/PopupRanges.h"

namespace vm {
namespace {

TVerseRef R(int book, int chapter, int verse) { return MakeVerseRef(book, chapter, verse); }

TEST(PopupRangeFor, ChaptersAndLongRangesAreCutToTheirFirstVerses) {
  // An EndRef of 0 stands for a single verse, so a cut that leaves John 3:36 alone gives 0 and not
  // 3:36 again. Ten verses from 3:16 end at 16 + 9 = 25.
  struct Case {
    const char* name;
    TBibleRange asked;
    TBibleRange shown;
    bool cut;
  } cases[] = {
      {"one verse", {R(43, 3, 16), 0}, {R(43, 3, 16), 0}, false},
      {"ten verses", {R(43, 3, 1), R(43, 3, 10)}, {R(43, 3, 1), R(43, 3, 10)}, false},
      {"eleven verses", {R(43, 3, 1), R(43, 3, 11)}, {R(43, 3, 1), R(43, 3, 10)}, true},
      {"John 3:1-30", {R(43, 3, 1), R(43, 3, 30)}, {R(43, 3, 1), R(43, 3, 10)}, true},
      {"into the next chapter", {R(43, 3, 16), R(43, 4, 2)}, {R(43, 3, 16), R(43, 3, 25)}, true},
      {"into the next book", {R(50, 4, 20), R(51, 1, 2)}, {R(50, 4, 20), R(50, 4, 23)}, true},
      // The cut stops at the chapter's last verse (John 3 has 36).
      {"near the chapter end", {R(43, 3, 30), R(43, 4, 2)}, {R(43, 3, 30), R(43, 3, 36)}, true},
      {"at the chapter end", {R(43, 3, 36), R(43, 4, 2)}, {R(43, 3, 36), 0}, true},
      {"a chapter", {R(43, 3, 0), 0}, {R(43, 3, 1), R(43, 3, 9)}, true},
      {"a chapter of two verses", {R(19, 117, 0), 0}, {R(19, 117, 1), R(19, 117, 2)}, false},
      {"an end before the start", {R(43, 3, 16), R(43, 3, 10)}, {R(43, 3, 16), 0}, false},
      {"a whole book", {R(65, 0, 0), 0}, {0, 0}, false},
      {"nothing", {0, 0}, {0, 0}, false},
  };
  for (const Case& c : cases) {
    TPopupRange shown = PopupRangeFor(c.asked);
    EXPECT_EQ(shown.Range.StartRef, c.shown.StartRef) << c.name;
    EXPECT_EQ(shown.Range.EndRef, c.shown.EndRef) << c.name;
    EXPECT_EQ(shown.Cut, c.cut) << c.name;
  }
}

}  // namespace
}  // namespace vm
