/*
 * Shows the drill-down picker in a pop-up window and feeds mouse and key input to the frame model.
 * One child panel paints the model's state and forwards its events to the window, which translates
 * points into box coordinates and calls the model. The model answers through callbacks that resize
 * or repaint the panel and pass the news on to the window's owner. Moves of the hot cell fire no
 * callback; they return the cells to repaint instead.
 */
#include "common/locations/controls/DrillDownDlgs.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <memory>
#include <optional>

namespace vm {

namespace {

// Text extents in the picker's font, measured on a memory DC (works before the window is shown).
class TWxTextMeasure : public ITextMeasure {
 public:
  // A memory DC needs a bitmap selected into it before it can be used; one pixel is enough for
  // measuring.
  explicit TWxTextMeasure(const wxFont& font) : bitmap_(1, 1) {
    dc_.SelectObject(bitmap_);
    dc_.SetFont(font);
  }
  int TextWidth(const std::string& text) override {
    return dc_.GetTextExtent(wxString::FromUTF8(text)).GetWidth();
  }
  int TextHeight(const std::string& text) override {
    return dc_.GetTextExtent(wxString::FromUTF8(text)).GetHeight();
  }

 private:
  // Declared before dc_ so that it is destroyed after it: a bitmap must outlive the DC it is
  // selected into.
  wxBitmap bitmap_;
  wxMemoryDC dc_;
};

wxColour Sys(wxSystemColour colour) { return wxSystemSettings::GetColour(colour); }

// The colour of the back-up link: the theme's link blue.
const wxColour kLinkColour(0, 0, 0xEE);

}  // namespace

// The one child of the window: it paints the frame and takes the mouse.
class TDrillDownWindow::TPanel : public wxWindow {
 public:
  explicit TPanel(TDrillDownWindow* owner)
      : wxWindow(owner, wxID_ANY, wxPoint(0, 0), owner->GetClientSize(), wxFULL_REPAINT_ON_RESIZE),
        owner_(owner) {
    // wxAutoBufferedPaintDC requires this style, and OnPaint fills the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &TPanel::OnPaint, this);
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { owner_->MouseMoveAt(e.GetPosition()); });
    // (-1, -1) lies outside the box and the link, so leaving the panel clears the hot cell and
    // resets the cursor.
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { owner_->MouseMoveAt(wxPoint(-1, -1)); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { owner_->ClickAt(e.GetPosition()); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      // Skipping an unhandled key lets wxWidgets go on processing it.
      if (!owner_->HandleKey(e.GetKeyCode())) e.Skip();
    });
  }
  // Refusing focus leaves it with the window that has it when the panel is clicked.
  bool AcceptsFocus() const override { return false; }

 private:
  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const TDrillDownFrame& f = owner_->frame_;
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(Sys(wxSYS_COLOUR_WINDOW)));
    dc.Clear();

    // The window's edge.
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNSHADOW)));
    // Stays selected for the outline below too, so both rectangles draw only their edge and don't
    // cover what is inside.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);

    // The display line: the selection, or the prompt in grey.
    dc.SetFont(owner_->boldFont_);
    dc.SetTextForeground(f.DisplayIsPrompt ? Sys(wxSYS_COLOUR_BTNSHADOW)
                                           : Sys(wxSYS_COLOUR_WINDOWTEXT));
    dc.DrawText(wxString::FromUTF8(f.DisplayText), kFrameLeft + 5, kFrameTop + 4);

    // The back-up link.
    const wxRect link = owner_->BackUpRect();
    dc.SetFont(owner_->linkFont_);
    dc.SetTextForeground(kLinkColour);
    dc.DrawText(wxString::FromUTF8(f.BackUpCaption), link.GetTopLeft());

    // The outline around the grid, then the grid.
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawRectangle(kFrameLeft + TDrillDownFrame::kOutlineLeft,
                     kFrameTop + TDrillDownFrame::kOutlineTop, f.OutlineWidth,
                     TDrillDownFrame::kOutlineHeight);
    const wxRect box = owner_->BoxRect();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Sys(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(box);

    dc.SetFont(owner_->font_);
    const wxRegion update = GetUpdateRegion();
    for (int i = 0; i < static_cast<int>(f.Items.size()); ++i) {
      const TScreenRect r = f.CellRect(i);
      if (r.Bottom > TDrillDownFrame::kBoxHeight) break;  // no full row left in the box
      const wxRect cell(box.x + r.Left, box.y + r.Top, r.Width(), r.Height());
      // After a hot cell move only the old and new cells are invalid, so the other cells are
      // skipped.
      if (update.Contains(cell) == wxOutRegion) continue;
      const bool hot = i == f.HotIndex;
      dc.SetBrush(wxBrush(Sys(hot ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW)));
      dc.SetTextForeground(Sys(hot ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
      dc.DrawRectangle(cell);
      dc.DrawText(wxString::FromUTF8(f.Items[i]), cell.x + 2, cell.y + 1);
    }
  }

  TDrillDownWindow* owner_;
};

// The other two fonts and the text measure are made from font_, so the class must declare font_
// before them: members are initialised in declaration order.
TDrillDownWindow::TDrillDownWindow(wxWindow* parent)
    : wxPopupWindow(parent, wxBORDER_NONE),
      font_(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)),
      boldFont_(font_.Bold()),
      linkFont_(font_.Underlined()),
      frame_(std::make_shared<TWxTextMeasure>(font_)) {
  SetBackgroundColour(Sys(wxSYS_COLOUR_WINDOW));
  SetClientSize(DrillDownWindowWidth(frame_), kClientHeight);
  // Created before the callbacks are set, because they use panel_. As a child window it is deleted
  // by its parent.
  panel_ = new TPanel(this);
  frame_.OnSelectionChange = [this] {
    panel_->Refresh();
    // The owner's callback is looked up at each call, so it can be set or replaced after
    // construction.
    if (OnSelectionChange) OnSelectionChange();
  };
  frame_.OnCloseRequest = [this] {
    if (OnCloseRequest) OnCloseRequest();
  };
  frame_.OnSizeChange = [this] { FrameSizeChanged(); };
  // The rows the box shows in this font decide how many columns the items need, so that no
  // column is cut off when the font is taller than the designed one.
  frame_.RebuildItems();
  // A cell height of 20 gives 159 / 20 = 7 rows, so 66 books need 10 columns instead of the 7 that
  // ten rows would take. SetSelection below rebuilds the grid with this count.
  frame_.Rows = frame_.RowsShown();
  frame_.SetSelection(NullVerseRef);
}

// Clears the callbacks first, since they capture this window and must not run while it is being
// torn down.
TDrillDownWindow::~TDrillDownWindow() {
  frame_.OnSelectionChange = nullptr;
  frame_.OnCloseRequest = nullptr;
  frame_.OnSizeChange = nullptr;
}

void TDrillDownWindow::SetTexts(std::optional<std::string> prompt, std::optional<std::string> back,
                                std::optional<std::string> close) {
  frame_.SetTexts(std::move(prompt), std::move(back), std::move(close));
  // SetTexts on the frame fires no callback, so the repaint is asked for here.
  panel_->Refresh();
}

wxRect TDrillDownWindow::BoxRect() const {
  return wxRect(kFrameLeft + TDrillDownFrame::kBoxLeft, kFrameTop + TDrillDownFrame::kBoxTop,
                frame_.BoxWidth, TDrillDownFrame::kBoxHeight);
}

// The caption is right-aligned, so its left edge moves with its width in the underlined font.
// Painting, hovering and clicking share this rectangle, which keeps the drawn link and its active
// area the same.
wxRect TDrillDownWindow::BackUpRect() const {
  int width = 0, height = 0;
  GetTextExtent(wxString::FromUTF8(frame_.BackUpCaption), &width, &height, nullptr, nullptr,
                &linkFont_);
  return wxRect(kFrameLeft + frame_.BackUpLabelRight - width, kFrameTop + 5, width, height);
}

wxPoint TDrillDownWindow::CellCentre(int index) const {
  const TScreenRect r = frame_.CellRect(index);
  const wxRect box = BoxRect();
  return wxPoint(box.x + r.Left + r.Width() / 2, box.y + r.Top + r.Height() / 2);
}

void TDrillDownWindow::MouseMoveAt(const wxPoint& point) {
  const wxRect box = BoxRect();
  // HitTest expects coordinates relative to the box, hence the subtraction.
  const int index = box.Contains(point) ? frame_.HitTest(point.x - box.x, point.y - box.y) : -1;
  for (int cell : frame_.SetHotIndex(index)) RefreshCell(cell);
  // wxNullCursor puts the default cursor back.
  panel_->SetCursor(BackUpRect().Contains(point) ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void TDrillDownWindow::ClickAt(const wxPoint& point) {
  if (BackUpRect().Contains(point)) {
    frame_.BackUp();
    return;
  }
  if (!BoxRect().Contains(point)) return;
  // Click acts on the hot cell, so it is first set from the click's own point. On an empty part of
  // the box it becomes -1 and Click does nothing.
  MouseMoveAt(point);
  frame_.Click();
}

// True means the key was used up. Enter without a hot cell returns false, so the caller can still
// handle it.
bool TDrillDownWindow::HandleKey(int keyCode) {
  std::optional<TPickerMove> move;
  switch (keyCode) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      move = pmUp;
      break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      move = pmDown;
      break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      move = pmLeft;
      break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      move = pmRight;
      break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      move = pmHome;
      break;
    case WXK_END:
    case WXK_NUMPAD_END:
      move = pmEnd;
      break;
    default:
      break;
  }
  if (move) {
    for (int cell : frame_.MoveHot(*move)) RefreshCell(cell);
    return true;
  }
  switch (keyCode) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      // Enter on the highlighted cell is a click on it.
      if (frame_.HotIndex < 0) return false;
      frame_.Click();
      return true;
    case WXK_BACK:
      frame_.BackUp();
      return true;
    case WXK_ESCAPE:
      // Without a handler for closing, the window hides itself.
      if (OnCloseRequest)
        OnCloseRequest();
      else
        Hide();
      return true;
    default:
      return false;
  }
}

void TDrillDownWindow::FrameSizeChanged() {
  // The window is resized first because the panel then takes over its client size.
  SetClientSize(DrillDownWindowWidth(frame_), kClientHeight);
  if (panel_ != nullptr) {
    panel_->SetSize(GetClientSize());
    panel_->Refresh();
  }
  if (OnSizeChange) OnSizeChange();
}

void TDrillDownWindow::RefreshCell(int index) {
  if (index < 0) return;
  const TScreenRect r = frame_.CellRect(index);
  const wxRect box = BoxRect();
  // Uses the same box offset as OnPaint, so the area matches the drawn cell. The background isn't
  // erased first, as OnPaint redraws it.
  panel_->RefreshRect(wxRect(box.x + r.Left, box.y + r.Top, r.Width(), r.Height()), false);
}

}  // namespace vm
