// Which toolbar items fit at a width: the full row, the narrowing items narrowing, then the
// overflow.
#include <gtest/gtest.h>

#include "app/shell/ToolbarLayout.h"

namespace vm {
namespace {

// A row like the window's: three buttons, a divider, the entry box (200, at least 100), two
// buttons, a divider, three buttons; every button 50 wide, dividers 10.
std::vector<TToolbarItem> Row() {
  const TToolbarItem button{50};
  const TToolbarItem divider{10, true, false, 0, true};
  const TToolbarItem entry{200, true, true, 100};
  return {button, button, button, divider, entry, button, button, divider, button, button, button};
}
// The row is 8 x 50 + 2 x 10 + 200 = 620 wide; the overflow button is 30.

std::string Pattern(const TToolbarFit& fit) {
  std::string pattern;
  for (bool visible : fit.Visible) pattern += visible ? 'x' : '.';
  return pattern;
}

TEST(ToolbarLayout, EntryNarrowsFirstThenButtonsMoveFromTheRight) {
  struct Case {
    int available;
    const char* visible;
    int entry;
    bool overflow;
  } cases[] = {
      {800, "xxxxxxxxxxx", 200, false},  // room to spare
      {620, "xxxxxxxxxxx", 200, false},  // exactly the row
      {600, "xxxxxxxxxxx", 180, false},  // the entry box narrows
      {520, "xxxxxxxxxxx", 100, false},  // to its minimum
      {519, "xxxxxxxxxx.", 119, true},   // then the last button moves; the rest widens it
      {450, "xxxxxxxxx..", 100, true},
      {400, "xxxxxxx....", 110, true},  // a divider with nothing after it goes too
      {330, "xxxxx......", 140, true},
      {200, "x..xx......", 110, true},  // the buttons left of the entry box go last
      {50, "....x......", 100, true},   // the entry box alone does not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    const TToolbarFit fit = FitToolbar(Row(), c.available, 30);
    EXPECT_EQ(Pattern(fit), c.visible);
    EXPECT_EQ(fit.Widths[4], c.entry);
    EXPECT_EQ(fit.Overflow, c.overflow);
  }
}

// A row like the window's with the search box at its end: two buttons, a divider, the entry box
// (200, at least 160), two buttons, a divider, a button, a wide button (120), the search box
// (150, at least 90); the other buttons 50 wide, dividers 10.
std::vector<TToolbarItem> RowWithSearch() {
  const TToolbarItem button{50};
  const TToolbarItem wide{120};
  const TToolbarItem divider{10, true, false, 0, true};
  const TToolbarItem entry{200, true, true, 160};
  const TToolbarItem search{150, true, true, 90};
  return {button, button, divider, entry, button, button, divider, button, wide, search};
}
// The row is 5 x 50 + 120 + 2 x 10 + 200 + 150 = 740 wide, 640 with both boxes at their minimum.

TEST(ToolbarLayout, TheSearchNarrowsBeforeTheEntryAndGetsTheRoomLeftAfterIt) {
  struct Case {
    int available;
    const char* visible;
    int entry, search;
    bool overflow;
  } cases[] = {
      {800, "xxxxxxxxxx", 200, 150, false},  // room to spare
      {740, "xxxxxxxxxx", 200, 150, false},  // exactly the row
      {700, "xxxxxxxxxx", 200, 110, false},  // the search, the rightmost, narrows alone
      {650, "xxxxxxxxxx", 170, 90, false},   // at its minimum, the entry box narrows
      {640, "xxxxxxxxxx", 160, 90, false},   // both at their minimum
      {639, "xxxxxxxx.x", 200, 139, true},   // the wide button moves: the entry box widens first
      {600, "xxxxxxxx.x", 200, 100, true},
      {540, "xxxxxxx..x", 200, 90, true},  // the divider stays between Next and the search
      {300, "...x..x..x", 170, 90, true},  // every button moves, never a narrowing item
      {200, "...x..x..x", 160, 90, true},  // not even the two boxes fit: nothing else is left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    const TToolbarFit fit = FitToolbar(RowWithSearch(), c.available, 30);
    EXPECT_EQ(Pattern(fit), c.visible);
    EXPECT_EQ(fit.Widths[3], c.entry);
    EXPECT_EQ(fit.Widths[9], c.search);
    EXPECT_EQ(fit.Overflow, c.overflow);
  }
}

TEST(ToolbarLayout, ItemsHiddenByTheConfigurationStayHiddenAndTakeNoRoom) {
  std::vector<TToolbarItem> row = Row();
  row[0].Shown = false;  // Home
  row[9].Shown = false;  // Red words
  const TToolbarFit fit = FitToolbar(row, 520, 30);
  EXPECT_EQ(Pattern(fit), ".xxxxxxxx.x");
  EXPECT_EQ(fit.Widths[4], 200);
  EXPECT_FALSE(fit.Overflow);
}

}  // namespace
}  // namespace vm
