// Which toolbar items fit into the window's width: below the width that fits everything the
// narrowing items (the entry box, the search box) narrow to their minimum, the rightmost first,
// then buttons move into an overflow menu, the rightmost first, and the room that leaves goes back
// to the narrowing items, the leftmost first. No item is ever drawn cut off.
#pragma once

#include <vector>

namespace vm {

// One item of the toolbar's row, left to right; widths include the item's margins.
struct TToolbarItem {
  int Width = 0;
  bool Shown = true;     // false: hidden by the configuration, takes no room
  bool Narrows = false;  // narrows from Width down to MinWidth, never moves into the overflow
  int MinWidth = 0;      // of a narrowing item
  bool Divider = false;  // shown only with a visible item on each side of it
};

struct TToolbarFit {
  std::vector<bool> Visible;  // per item: shown in the row
  std::vector<int> Widths;    // per item: its room in the row (margins included), 0 when not shown
  bool Overflow = false;      // items moved: the overflow button shows
};

// The row for `available` pixels; `overflowWidth` is the overflow button's, which comes after the
// items. Items hidden by the configuration stay hidden; when even the narrowing items alone do not
// fit at their minimum, everything else moves.
TToolbarFit FitToolbar(const std::vector<TToolbarItem>& items, int available, int overflowWidth);

}  // namespace vm
