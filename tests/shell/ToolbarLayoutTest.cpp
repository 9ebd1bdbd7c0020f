// Which toolbar items fit at a width: the full row, the entry box narrowing, then the overflow.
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
    EXPECT_EQ(fit.EntryWidth, c.entry);
    EXPECT_EQ(fit.Overflow, c.overflow);
  }
}

TEST(ToolbarLayout, ItemsHiddenByTheConfigurationStayHiddenAndTakeNoRoom) {
  std::vector<TToolbarItem> row = Row();
  row[0].Shown = false;  // Home
  row[9].Shown = false;  // Red words
  const TToolbarFit fit = FitToolbar(row, 520, 30);
  EXPECT_EQ(Pattern(fit), ".xxxxxxxx.x");
  EXPECT_EQ(fit.EntryWidth, 200);
  EXPECT_FALSE(fit.Overflow);
}

}  // namespace
}  // namespace vm
