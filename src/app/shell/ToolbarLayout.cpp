#include "app/shell/ToolbarLayout.h"

#include <algorithm>

namespace vm {

namespace {

// The room of the visible items at their widths.
int RowWidth(const std::vector<bool>& visible, const std::vector<int>& widths) {
  int width = 0;
  for (std::size_t i = 0; i < visible.size(); ++i)
    if (visible[i]) width += widths[i];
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
  const std::size_t count = items.size();
  fit.Visible.resize(count);
  fit.Widths.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    fit.Visible[i] = items[i].Shown;
    fit.Widths[i] = items[i].Width;
  }
  auto narrowing = [&](std::size_t i) { return items[i].Narrows && fit.Visible[i]; };
  // The rightmost narrowing item gives up its room first, down to its minimum.
  int excess = RowWidth(fit.Visible, fit.Widths) - available;
  for (std::size_t i = count; i-- > 0 && excess > 0;) {
    if (!narrowing(i)) continue;
    const int minWidth = std::min(items[i].MinWidth, items[i].Width);
    const int narrowed = std::min(excess, fit.Widths[i] - minWidth);
    fit.Widths[i] -= narrowed;
    excess -= narrowed;
  }
  if (excess > 0) {
    fit.Overflow = true;
    for (std::size_t i = count; i-- > 0;) {
      if (RowWidth(fit.Visible, fit.Widths) + overflowWidth <= available) break;
      if (!fit.Visible[i] || items[i].Narrows || items[i].Divider) continue;
      fit.Visible[i] = false;
      PlaceDividers(items, fit.Visible);
    }
    // The room left goes back to the narrowing items, the leftmost first, up to their widths.
    int spare = available - overflowWidth - RowWidth(fit.Visible, fit.Widths);
    for (std::size_t i = 0; i < count && spare > 0; ++i) {
      if (!narrowing(i)) continue;
      const int widened = std::min(spare, items[i].Width - fit.Widths[i]);
      fit.Widths[i] += widened;
      spare -= widened;
    }
  }
  for (std::size_t i = 0; i < count; ++i)
    if (!fit.Visible[i]) fit.Widths[i] = 0;
  return fit;
}

}  // namespace vm
