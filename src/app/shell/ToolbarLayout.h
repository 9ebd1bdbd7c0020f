// Which toolbar items fit into the window's width: below the width that fits everything the entry
// box narrows to its minimum, then buttons move into an overflow menu, the rightmost first. No
// item is ever drawn cut off.
#pragma once

#include <vector>

namespace vm {

// One item of the toolbar's row, left to right; widths include the item's margins.
struct TToolbarItem {
  int Width = 0;
  bool Shown = true;     // false: hidden by the configuration, takes no room
  bool Entry = false;    // the entry box: narrows from Width down to MinWidth, never moves
  int MinWidth = 0;      // of the entry box
  bool Divider = false;  // shown only with a visible item on each side of it
};

struct TToolbarFit {
  std::vector<bool> Visible;  // per item: shown in the row
  int EntryWidth = 0;         // the entry box's width (margins included)
  bool Overflow = false;      // items moved: the overflow button shows
};

// The row for `available` pixels; `overflowWidth` is the overflow button's. Items hidden by the
// configuration stay hidden; when even the entry box alone does not fit, everything else moves.
TToolbarFit FitToolbar(const std::vector<TToolbarItem>& items, int available, int overflowWidth);

}  // namespace vm
