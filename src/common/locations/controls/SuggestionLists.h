// The list of suggestions below the scripture entry box: a borderless pop-up of rows (the text
// and, right-aligned in grey, its hint), one of them highlighted by the arrow keys. It never takes
// the keyboard focus: the entry box keeps it and moves the highlight (MoveHighlight).
#pragma once

#include <wx/popupwin.h>

#include <functional>
#include <vector>

#include "common/locations/EntrySuggestions.h"

namespace vm {

// Owned by its wx parent (the entry box); hidden and shown, never recreated.
class TSuggestionList : public wxPopupWindow {
 public:
  // Rows shown at once; more scroll with the highlight.
  static constexpr int kVisibleRows = 10;

  explicit TSuggestionList(wxWindow* parent);

  // Replaces the rows (none highlighted, the first at the top) and sizes the window to them,
  // at least `minWidth` wide.
  void SetItems(std::vector<TEntrySuggestion> items, int minWidth);
  const std::vector<TEntrySuggestion>& Items() const { return items_; }

  // The highlighted row, -1 for none.
  int Highlight() const { return highlight_; }
  // Down (+1) and Up (-1): from none Down takes the first row and Up the last; past either end
  // the highlight stays. Scrolls the row into view; false when there are no rows.
  bool MoveHighlight(int delta);
  // The first row shown.
  int TopRow() const { return top_; }

  // A row's rectangle in client coordinates (only rows shown have one inside the window).
  wxRect RowRect(int index) const;
  // A click at a client point: the row there is chosen (OnChoose).
  void ClickAt(const wxPoint& point);

  // Fired with the row the user clicked.
  std::function<void(int)> OnChoose;

  bool AcceptsFocus() const override { return false; }

 private:
  class TPanel;
  int RowHeight() const;

  std::vector<TEntrySuggestion> items_;
  int highlight_ = -1;
  int top_ = 0;
  TPanel* panel_ = nullptr;
};

}  // namespace vm
