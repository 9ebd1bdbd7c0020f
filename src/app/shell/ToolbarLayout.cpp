#include "app/shell/ToolbarLayout.h"

#include <algorithm>

namespace vm {

namespace {

// The items' room with the entry box at `entryWidth`.
int RowWidth(const std::vector<TToolbarItem>& items, const std::vector<bool>& visible,
             int entryWidth) {
  int width = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (visible[i]) width += items[i].Entry ? entryWidth : items[i].Width;
  return width;
}

// Shows a divider only between visible items: one on each side of it, dividers aside.
void PlaceDividers(const std::vector<TToolbarItem>& items, std::vector<bool>& visible) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].Divider || !items[i].Shown) continue;
    bool before = false, after = false;
    for (std::size_t j = 0; j < items.size(); ++j) {
      if (items[j].Divider || !visible[j]) continue;
      (j < i ? before : after) = true;
    }
    visible[i] = before && after;
  }
}

}  // namespace

TToolbarFit FitToolbar(const std::vector<TToolbarItem>& items, int available, int overflowWidth) {
  TToolbarFit fit;
  fit.Visible.resize(items.size());
  int entryWidth = 0, entryMin = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    fit.Visible[i] = items[i].Shown;
    if (items[i].Entry) {
      entryWidth = items[i].Width;
      entryMin = std::min(items[i].MinWidth, items[i].Width);
    }
  }
  const int full = RowWidth(items, fit.Visible, entryWidth);
  if (full <= available) {
    fit.EntryWidth = entryWidth;
    return fit;
  }
  const int narrowed = entryWidth - (full - available);
  if (narrowed >= entryMin) {
    fit.EntryWidth = narrowed;
    return fit;
  }
  fit.EntryWidth = entryMin;
  fit.Overflow = true;
  for (std::size_t i = items.size(); i-- > 0;) {
    if (RowWidth(items, fit.Visible, entryMin) + overflowWidth <= available) break;
    if (!fit.Visible[i] || items[i].Entry || items[i].Divider) continue;
    fit.Visible[i] = false;
    PlaceDividers(items, fit.Visible);
  }
  // The room left goes to the entry box again, up to its width.
  const int spare = available - overflowWidth - RowWidth(items, fit.Visible, entryMin);
  if (spare > 0) fit.EntryWidth = std::min(entryWidth, entryMin + spare);
  return fit;
}

}  // namespace vm
