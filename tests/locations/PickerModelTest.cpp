// The drill-down picker's levels, texts, geometry and hit-testing, and the entry box's placement
// and Enter text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/locations/PickerModel.h"
#include "common/locations/ScriptureLocations.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

using test::Ref;
using ::testing::ElementsAre;

// Six pixels per character, 13 pixels high: cells are 15 high, 10 rows fit the 159-pixel box.
struct TFixedMeasure : ITextMeasure {
  // The width follows from the number of bytes alone, so every expected size below can be worked
  // out by hand.
  int TextWidth(const std::string& text) override { return 6 * static_cast<int>(text.size()); }
  int TextHeight(const std::string&) override { return 13; }
};

class PickerModelTest : public ::testing::Test {
 protected:
  PickerModelTest() {
    // The callbacks are attached after the frame has built its first grid, so that build is not
    // counted.
    frame_.OnSelectionChange = [this] { ++changes_; };
    frame_.OnCloseRequest = [this] { ++closes_; };
    frame_.OnSizeChange = [this] { ++sizes_; };
  }
  // Clicks the cell whose text is `item`.
  void ClickItem(const std::string& item) {
    // The search is repeated for every click, because a click can replace Items and leave old
    // positions meaningless.
    auto it = std::find(frame_.Items.begin(), frame_.Items.end(), item);
    ASSERT_NE(it, frame_.Items.end()) << item;
    const TScreenRect cell = frame_.CellRect(static_cast<int>(it - frame_.Items.begin()));
    // Goes through HitTest like a real mouse, one pixel inside the cell's corner. Click acts on
    // the hot cell, so the index must be set first.
    frame_.SetHotIndex(frame_.HitTest(cell.Left + 1, cell.Top + 1));
    frame_.Click();
  }

  TDrillDownFrame frame_{std::make_shared<TFixedMeasure>()};
  int changes_ = 0, closes_ = 0, sizes_ = 0;
};

TEST_F(PickerModelTest, StartsAtTheBookGridOfTheSixtySixBooks) {
  EXPECT_EQ(frame_.Level(), plBook);
  ASSERT_EQ(frame_.Items.size(), 66u);
  EXPECT_EQ(frame_.Items.front(), GetBibleName(1, bnsAbbrev));
  EXPECT_EQ(frame_.Items.back(), GetBibleName(66, bnsAbbrev));
  EXPECT_EQ(frame_.DisplayText, "Select a Bible book:");
  EXPECT_TRUE(frame_.DisplayIsPrompt);
  EXPECT_EQ(frame_.BackUpCaption, "Close");
  EXPECT_EQ(frame_.CellHeight, 15);
  EXPECT_EQ(frame_.RowsShown(), 10);
  int widest = 0;
  for (const std::string& item : frame_.Items) widest = std::max(widest, 6 * int(item.size()));
  // The widest text counts as at least 20 pixels, and 4 are added: 24 is the least cell width.
  EXPECT_EQ(frame_.CellWidth, widest < 20 ? 24 : widest + 4);
  // 66 books in columns of 10 need 7 columns, and the box is never narrower than 200.
  EXPECT_EQ(frame_.BoxWidth, std::max(200, 7 * frame_.CellWidth));
}

TEST_F(PickerModelTest, ThreeClicksMakeAReference) {
  ClickItem(GetBibleName(43, bnsAbbrev));
  EXPECT_EQ(frame_.Level(), plChapter);
  EXPECT_EQ(frame_.DisplayText, "John");
  EXPECT_FALSE(frame_.DisplayIsPrompt);
  EXPECT_EQ(frame_.BackUpCaption, "<< Back");
  EXPECT_EQ(frame_.Items.size(), 21u);
  EXPECT_EQ(frame_.Items.front(), "1");
  ClickItem("3");
  EXPECT_EQ(frame_.Level(), plVerse);
  EXPECT_EQ(frame_.DisplayText, "John 3");
  EXPECT_EQ(frame_.Items.size(), 36u);
  // Items count from 0 and verses from 1, so verse 16 is at index 15.
  EXPECT_EQ(frame_.Items[15], ":16");
  ClickItem(":16");
  EXPECT_EQ(frame_.Selection, Ref(43, 3, 16));
  EXPECT_EQ(frame_.DisplayText, "John 3:16");
  EXPECT_EQ(changes_, 3);  // one per click
}

// Jude has a single chapter, so the click on the book sets chapter 1 and goes straight to the
// verses.
TEST_F(PickerModelTest, OneChapterBookSkipsTheChapterGrid) {
  ClickItem(GetBibleName(65, bnsAbbrev));
  EXPECT_EQ(frame_.Level(), plVerse);
  EXPECT_EQ(frame_.Selection, Ref(65, 1, 0));
  EXPECT_EQ(frame_.DisplayText, "Jude");  // composed before the chapter was set
  ASSERT_EQ(frame_.Items.size(), 25u);
  EXPECT_EQ(frame_.Items.back(), ":25");
  frame_.BackUp();  // no chapter level to return to: back to the books
  EXPECT_EQ(frame_.Level(), plBook);
  EXPECT_EQ(closes_, 0);
}

TEST_F(PickerModelTest, PsalmsNeedFifteenColumns) {
  frame_.SetSelection(Ref(19, 0, 0));
  ASSERT_EQ(frame_.Items.size(), 150u);
  EXPECT_EQ(frame_.CellWidth, 24);  // "000" is 18 pixels, under 20
  // 150 chapters in columns of 10 make 15 columns, 360 pixels. The outline adds 4, the frame 8
  // more and the window another 4: 364, 372, 376.
  EXPECT_EQ(frame_.BoxWidth, 15 * 24);
  EXPECT_EQ(frame_.OutlineWidth, 364);
  EXPECT_EQ(frame_.FrameWidth, 372);
  EXPECT_EQ(frame_.BackUpLabelRight, 4 + 364 - 5);
  EXPECT_EQ(DrillDownWindowWidth(frame_), 376);
  frame_.SetSelection(Ref(19, 117, 0));  // two verses: the box keeps its least width
  EXPECT_EQ(frame_.BoxWidth, 200);
  // The width went up to 360 and back down to 200, and each change has to be announced.
  EXPECT_GE(sizes_, 2);
}

TEST_F(PickerModelTest, GridGeometryAndHitTesting) {
  frame_.SetSelection(Ref(43, 3, 0));  // 36 verses: columns of 10, the fourth holds 6
  EXPECT_EQ(frame_.CellRect(0), (TScreenRect{0, 0, 24, 15}));
  // Cells run down the columns: 12 is column 1, row 2, so its corner is at 1 x 24 and 2 x 15.
  // Likewise 35 is column 3, row 5.
  EXPECT_EQ(frame_.CellRect(12), (TScreenRect{24, 30, 48, 45}));
  EXPECT_EQ(frame_.CellRect(35), (TScreenRect{72, 75, 96, 90}));
  struct Case {
    int x, y, index;
  } cases[] = {
      {0, 0, 0},    {23, 14, 0},  {24, 0, 10}, {30, 31, 12},
      {95, 89, 35}, {95, 90, -1},  // past the last item of the last column
      {5, 150, -1},                // below the last full row (10 x 15)
      {5, 158, -1}, {130, 5, -1}, {-1, 5, -1}, {5, -1, -1},
  };
  // The right and bottom edges belong to the next cell: x = 23 is still column 0, x = 24 is column
  // 1. The point (95, 90) would be index 36, one past the last verse.
  for (const Case& c : cases) EXPECT_EQ(frame_.HitTest(c.x, c.y), c.index) << c.x << "," << c.y;

  // The result lists the cells whose highlight changed, the old one before the new one. It is
  // empty when the index stays the same.
  EXPECT_THAT(frame_.SetHotIndex(3), ElementsAre(3));
  EXPECT_THAT(frame_.SetHotIndex(4), ElementsAre(3, 4));
  EXPECT_TRUE(frame_.SetHotIndex(4).empty());
  // The point hits no cell, so the highlight is removed and only cell 4 is listed.
  EXPECT_THAT(frame_.SetHotIndex(frame_.HitTest(5, 150)), ElementsAre(4));
  const int before = changes_;
  frame_.Click();  // no hot cell: nothing
  EXPECT_EQ(changes_, before);
  EXPECT_EQ(frame_.Selection, Ref(43, 3, 0));
}

// Up and down step by one and cross column borders, so 9 leads to 10. Left and right step by the
// 10 rows, so 13 leads to 3. From no highlighted cell (-1), these moves start at 0, except pmEnd,
// which takes the last item.
TEST(PickerKeys, MovesInTheGridAndStopsAtItsEdges) {
  // 25 items, 10 rows: columns 0-9, 10-19, 20-24.
  struct Case {
    int hot;
    TPickerMove move;
    int target;
  } cases[] = {
      {-1, pmDown, 0},
      {-1, pmRight, 0},
      {-1, pmHome, 0},
      {-1, pmEnd, 24},
      {0, pmUp, 0},
      {0, pmDown, 1},
      {9, pmDown, 10},
      {10, pmUp, 9},
      {24, pmDown, 24},
      {0, pmLeft, 0},
      {13, pmLeft, 3},
      {3, pmRight, 13},
      {14, pmRight, 24},  // the last column is shorter: its
                          // last item
      {22, pmRight, 22},  // no further column
      {17, pmHome, 0},
      {3, pmEnd, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hot) + " move " + std::to_string(c.move));
    EXPECT_EQ(PickerMoveTarget(c.hot, c.move, 25, 10), c.target);
  }
  EXPECT_EQ(PickerMoveTarget(-1, pmDown, 0, 10), -1) << "an empty grid";
  // With one row, six items form six columns, and item 5 is already in the last one.
  EXPECT_EQ(PickerMoveTarget(5, pmRight, 6, 0), 5) << "rows below one count as one";
}

TEST_F(PickerModelTest, KeysDrillDownLikeClicks) {
  frame_.SetSelection(Ref(43, 0, 0));
  EXPECT_THAT(frame_.MoveHot(pmDown), ElementsAre(0));
  EXPECT_THAT(frame_.MoveHot(pmDown), ElementsAre(0, 1));
  // The third step down reaches index 2, which is chapter 3.
  EXPECT_THAT(frame_.MoveHot(pmDown), ElementsAre(1, 2));
  frame_.Click();
  EXPECT_EQ(frame_.Selection, Ref(43, 3, 0));
  EXPECT_EQ(frame_.HotIndex, -1) << "the new grid starts without a highlighted cell";
  // From no highlighted cell, pmEnd goes to index 35, the last of 36 verses.
  frame_.MoveHot(pmEnd);
  EXPECT_EQ(frame_.Items[frame_.HotIndex], ":36");
  frame_.Click();
  EXPECT_EQ(frame_.Selection, Ref(43, 3, 36));
}

TEST_F(PickerModelTest, BackingUpOneLevelAtATime) {
  frame_.SetSelection(Ref(43, 3, 16));
  std::vector<std::string> shown;
  // Each step clears the lowest part still set: the verse, the chapter, then the book. Only a
  // further step at the book level asks to close.
  for (int i = 0; i < 3; ++i) {
    frame_.BackUp();
    shown.push_back(frame_.DisplayText);
  }
  EXPECT_THAT(shown, ElementsAre("John 3", "John", "Select a Bible book:"));
  EXPECT_EQ(frame_.BackUpCaption, "Close");
  EXPECT_EQ(closes_, 0);
  frame_.BackUp();
  EXPECT_EQ(closes_, 1);
  EXPECT_EQ(frame_.Level(), plBook);
}

// The arguments replace the prompt, the back caption and the close caption, and nullopt keeps the
// current text. A replaced caption shows at once when its level is the present one.
TEST_F(PickerModelTest, ReplacedTexts) {
  frame_.SetTexts("Choose a book:", std::nullopt, "Done");
  EXPECT_EQ(frame_.DisplayText, "Choose a book:");
  EXPECT_EQ(frame_.BackUpCaption, "Done");
  frame_.SetSelection(Ref(43, 0, 0));
  EXPECT_EQ(frame_.BackUpCaption, "<< Back");
  frame_.SetTexts(std::nullopt, "Up", std::nullopt);
  EXPECT_EQ(frame_.BackUpCaption, "Up");
  EXPECT_EQ(frame_.DisplayText, "John");
}

TEST_F(PickerModelTest, BooksFromAListManager) {
  test::TShellDir dir;
  auto reader = test::OpenTestBible(dir);
  frame_.ListManager = std::make_shared<TScriptureLocation>(reader);
  // The grid is rebuilt from the new manager, which offers just the three books of the test Bible.
  frame_.RebuildItems();
  EXPECT_THAT(frame_.Items, ElementsAre(GetBibleName(18, bnsAbbrev), GetBibleName(43, bnsAbbrev),
                                        GetBibleName(65, bnsAbbrev)));
  ClickItem(GetBibleName(43, bnsAbbrev));
  EXPECT_EQ(frame_.Selection, Ref(43, 0, 0));
}

// Worked through: 1200 + 456 = 1656 is past 1280, so x becomes 824; 900 + 201 = 1101 is past 1000,
// so y becomes 799. Each direction is corrected on its own.
TEST(EntryBoxTest, PopupStaysInsideTheWorkArea) {
  const TScreenRect work{0, 0, 1280, 1000};
  struct Case {
    int x, y, placedX, placedY;
  } cases[] = {
      {100, 100, 100, 100},
      {1200, 100, 1280 - 456, 100},  // past the right edge
      {100, 900, 100, 1000 - 201},   // past the bottom: the bottom edge touches the work area's
      {1200, 900, 1280 - 456, 1000 - 201},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePopupInWorkArea(c.x, c.y, 456, 201, work), std::make_pair(c.placedX, c.placedY))
        << c.x << "," << c.y;
  }
}

// A chapter or verse that was not picked is 0 in the selection and is entered as 1, so choosing
// only John gives John 1:1.
TEST(EntryBoxTest, EnterCompletesThePickedReference) {
  EXPECT_EQ(EnterTextForSelection(Ref(43, 0, 0)), FormatVerseRef(Ref(43, 1, 1), bnsAbbrev));
  EXPECT_EQ(EnterTextForSelection(Ref(43, 3, 0)), FormatVerseRef(Ref(43, 3, 1), bnsAbbrev));
  EXPECT_EQ(EnterTextForSelection(Ref(43, 3, 16)), FormatVerseRef(Ref(43, 3, 16), bnsAbbrev));
}

}  // namespace
}  // namespace vm
