/*
 * Draws and drives the suggestion pop-up under the entry box. The owner fills it through SetItems,
 * which resets highlight and scroll position and sizes the window; keys then arrive through
 * MoveHighlight and mouse presses through ClickAt, which reports the row by OnChoose. The child
 * panel keeps no list state of its own: it paints from the owner's items, highlight and first
 * visible row. RowRect and ClickAt must agree on the same geometry, a one-pixel border around rows
 * of equal height.
 */
#include "common/locations/controls/SuggestionLists.h"

#include <gtk/gtk.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

namespace vm {

namespace {

wxColour Sys(wxSystemColour colour) { return wxSystemSettings::GetColour(colour); }

constexpr int kPadding = 4;  // pixels left and right of a row's texts
constexpr int kGap = 16;     // pixels between a text and its hint

}  // namespace

// The one child of the window: it paints the rows and takes the mouse.
class TSuggestionList::TPanel : public wxWindow {
 public:
  explicit TPanel(TSuggestionList* owner)
      : wxWindow(owner, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
        owner_(owner) {
    // wxAutoBufferedPaintDC requires this style; OnPaint then has to fill the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &TPanel::OnPaint, this);
    // A row is taken as the button goes down, before the click can move the focus.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { owner_->ClickAt(e.GetPosition()); });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
      const int rows = static_cast<int>(owner_->items_.size());
      const int step = e.GetWheelRotation() > 0 ? -1 : 1;
      // Scrolls one row per wheel event and stops at both ends; a list that fits entirely stays at
      // 0. The highlight does not move, so it can scroll out of view until MoveHighlight brings it
      // back.
      owner_->top_ = std::clamp(owner_->top_ + step, 0, std::max(0, rows - kVisibleRows));
      Refresh();
    });
  }
  bool AcceptsFocus() const override { return false; }

 private:
  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(Sys(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(owner_->GetFont());
    const int rows = static_cast<int>(owner_->items_.size());
    for (int i = owner_->top_; i < rows && i < owner_->top_ + kVisibleRows; ++i) {
      const wxRect r = owner_->RowRect(i);
      const bool hot = i == owner_->highlight_;
      if (hot) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Sys(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(r);
      }
      const TEntrySuggestion& item = owner_->items_[static_cast<std::size_t>(i)];
      dc.SetTextForeground(hot ? Sys(wxSYS_COLOUR_HIGHLIGHTTEXT) : Sys(wxSYS_COLOUR_WINDOWTEXT));
      dc.DrawText(wxString::FromUTF8(item.Text), r.x + kPadding, r.y + 1);
      const wxString hint = wxString::FromUTF8(item.Hint);
      dc.SetTextForeground(hot ? Sys(wxSYS_COLOUR_HIGHLIGHTTEXT) : Sys(wxSYS_COLOUR_GRAYTEXT));
      dc.DrawText(hint, r.GetRight() - kPadding - dc.GetTextExtent(hint).x, r.y + 1);
    }
    // The frame goes on last with a transparent brush, so it leaves the rows drawn inside it
    // intact.
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
  }

  TSuggestionList* owner_;
};

TSuggestionList::TSuggestionList(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_NONE) {
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  panel_ = new TPanel(this);
  panel_->SetFont(GetFont());
  // Shown while the user types: it must never take the keyboard from the box.
  if (GtkWidget* widget = GetHandle(); widget && GTK_IS_WINDOW(widget)) {
    gtk_window_set_accept_focus(GTK_WINDOW(widget), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(widget), FALSE);
  }
  Hide();
}

int TSuggestionList::RowHeight() const { return GetTextExtent("Ag").y + 2; }

void TSuggestionList::SetItems(std::vector<TEntrySuggestion> items, int minWidth) {
  items_ = std::move(items);
  highlight_ = -1;
  top_ = 0;
  int width = minWidth;
  for (const TEntrySuggestion& item : items_) {
    // The final 2 is the left and right border: a text of 100 pixels with a hint of 40 needs 100 +
    // 40 + 16 + 8 + 2 = 166.
    const int w = GetTextExtent(wxString::FromUTF8(item.Text)).x +
                  GetTextExtent(wxString::FromUTF8(item.Hint)).x + kGap + 2 * kPadding + 2;
    width = std::max(width, w);
  }
  const int rows = std::min<int>(static_cast<int>(items_.size()), kVisibleRows);
  const wxSize size(width, rows * RowHeight() + 2);
  SetClientSize(size);
  panel_->SetSize(size);
  panel_->Refresh();
}

// With nothing highlighted, any downward step lands on the first row and any upward one on the
// last, whatever its size. Later steps stop at the ends without wrapping. Returns false only for
// an empty list.
bool TSuggestionList::MoveHighlight(int delta) {
  const int rows = static_cast<int>(items_.size());
  if (rows == 0) return false;
  if (highlight_ < 0)
    highlight_ = delta > 0 ? 0 : rows - 1;
  else
    highlight_ = std::clamp(highlight_ + delta, 0, rows - 1);
  if (highlight_ < top_) top_ = highlight_;
  // Scrolls just far enough to make the highlight the last visible row: if five rows fit,
  // highlight 7 gives top 3.
  if (highlight_ >= top_ + kVisibleRows) top_ = highlight_ - kVisibleRows + 1;
  panel_->Refresh();
  return true;
}

wxRect TSuggestionList::RowRect(int index) const {
  const int h = RowHeight();
  return wxRect(1, 1 + (index - top_) * h, GetClientSize().x - 2, h);
}

void TSuggestionList::ClickAt(const wxPoint& point) {
  const int h = RowHeight();
  // Integer division rounds toward zero, so without the y check a press on the top border would
  // count as the first visible row.
  if (point.y < 1 || point.x < 0 || point.x >= GetClientSize().x) return;
  // With rows 20 pixels high and top_ at 3, y = 45 gives 3 + 44 / 20 = 5.
  const int index = top_ + (point.y - 1) / h;
  if ((point.y - 1) / h >= kVisibleRows || index >= static_cast<int>(items_.size())) return;
  if (OnChoose) OnChoose(index);
}

}  // namespace vm
