/*
 * Turns SVG text into toolbar icons and implements a button control that paints itself. Mouse
 * events set the hot and pressing flags and ask for a repaint, and OnPaint combines these with the
 * down and enabled states to choose face, image and text colour. A finished mouse click and a key
 * press both end in Click, which settles the down state before raising the event. DoGetBestSize
 * and OnPaint work out the same image, gap and padding separately, so a layout change has to be
 * made in both.
 */
#include "app/shell/wx/ImageButtons.h"

#include <gtk/gtk.h>
#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/statline.h>

#include <algorithm>
#include <string>

namespace vm {

namespace {

// The icons on a 24 x 24 grid; "COLOUR" is replaced by the normal or hover colour.
const char* IconShapes(TToolbarIcon icon) {
  switch (icon) {
    case tiHome:
      return "<path d='M3 11.5 L12 3.5 L21 11.5' fill='none' stroke='COLOUR' stroke-width='2'"
             " stroke-linecap='round' stroke-linejoin='round'/>"
             "<path d='M5.5 10 V20.5 H10 V14.5 H14 V20.5 H18.5 V10' fill='none' stroke='COLOUR'"
             " stroke-width='2' stroke-linejoin='round'/>";
    case tiBack:
      return "<path d='M20 12 H5 M11 5 L4 12 L11 19' fill='none' stroke='COLOUR'"
             " stroke-width='2.4' stroke-linecap='round' stroke-linejoin='round'/>";
    case tiForward:
      return "<path d='M4 12 H19 M13 5 L20 12 L13 19' fill='none' stroke='COLOUR'"
             " stroke-width='2.4' stroke-linecap='round' stroke-linejoin='round'/>";
    case tiPrev:
      return "<path d='M12 5 L5 12 L12 19 M19 5 L12 12 L19 19' fill='none' stroke='COLOUR'"
             " stroke-width='2.4' stroke-linecap='round' stroke-linejoin='round'/>";
    case tiNext:
      return "<path d='M5 5 L12 12 L5 19 M12 5 L19 12 L12 19' fill='none' stroke='COLOUR'"
             " stroke-width='2.4' stroke-linecap='round' stroke-linejoin='round'/>";
    case tiParagraph:
      return "<path d='M11 4 H19 M13.5 4 V20 M17.5 4 V20' fill='none' stroke='COLOUR'"
             " stroke-width='2' stroke-linecap='round'/>"
             "<path d='M13.5 4 H10 A4.25 4.25 0 0 0 10 12.5 H13.5 Z' fill='COLOUR'/>";
    // The middle stroke has a fixed colour, so it looks the same in the normal, hover and dark
    // drawings. ToolbarIcon names that literal again to dim it when disabled; change both
    // together.
    case tiRedWords:
      return "<path d='M4 6 H20 M4 18 H16' fill='none' stroke='COLOUR' stroke-width='2'"
             " stroke-linecap='round'/>"
             "<path d='M4 12 H18' fill='none' stroke='#C62828' stroke-width='2.6'"
             " stroke-linecap='round'/>";
    case tiStrongs:
      return "<path d='M3 7 H12 M3 12 H12 M3 17 H9' fill='none' stroke='COLOUR' stroke-width='2'"
             " stroke-linecap='round'/>"
             "<path d='M16 10 L17.5 3 M19.5 10 L21 3 M14.5 5 H22 M14 8 H21.5' fill='none'"
             " stroke='#2E7D32' stroke-width='1.6' stroke-linecap='round'/>"
             "<path d='M12 21 H21' fill='none' stroke='COLOUR' stroke-width='2'"
             " stroke-linecap='round'/>";
    case tiTextSize:
      return "<path d='M2.5 20 L8.5 4 L14.5 20 M5 14 H12' fill='none' stroke='COLOUR'"
             " stroke-width='2' stroke-linecap='round' stroke-linejoin='round'/>"
             "<path d='M14.5 20 L18 11 L21.5 20 M15.8 17 H20.2' fill='none' stroke='COLOUR'"
             " stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'/>";
    case tiMore:
      return "<circle cx='5' cy='12' r='2' fill='COLOUR'/><circle cx='12' cy='12' r='2'"
             " fill='COLOUR'/><circle cx='19' cy='12' r='2' fill='COLOUR'/>";
  }
  // Reached only by a value outside the enumerators; ToolbarIcon then builds a drawing without
  // shapes.
  return "";
}

wxColour Sys(wxSystemColour colour) { return wxSystemSettings::GetColour(colour); }

// The caption's size: the widest line by the sum of the line heights.
wxSize CaptionExtent(const wxWindow* window, const wxString& caption) {
  wxSize total(0, 0);
  if (caption.empty()) return total;
  // The '\0' turns off wxSplit's escape character, so a backslash in a caption stays an ordinary
  // character.
  for (const wxString& line : wxSplit(caption, '\n', '\0')) {
    // An empty line borrows the height of "Ag" but adds no width: "A\n\nB" is three lines tall and
    // as wide as its wider letter.
    const wxSize size = window->GetTextExtent(line.empty() ? wxString("Ag") : line);
    total.x = std::max(total.x, line.empty() ? 0 : size.x);
    total.y += size.y;
  }
  return total;
}

constexpr int kCaptionGap = 2;  // between the image and its label
constexpr int kPadding = 2;     // around image and label

}  // namespace

// `disabled` wins over `hover`, and `dark` picks between the two shades of whichever applies. The
// shapes stay on their 24-unit grid whatever `size` is, because the viewBox scales them.
wxBitmapBundle ToolbarIcon(TToolbarIcon icon, bool hover, int size, bool dark, bool disabled) {
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>";
  svg += IconShapes(icon);
  svg += "</svg>";
  // Enabled strokes stand out from the toolbar, disabled ones sit close to it, in either theme.
  const std::string colour = disabled ? (dark ? "#5F6A72" : "#B0BCC4")
                             : hover  ? (dark ? "#90CAF9" : "#1565C0")
                                      : (dark ? "#E3E8EB" : "#37474F");
  // Each search resumes where the last replacement began. This loop and the one for the marks
  // below end only because the inserted colour contains neither the placeholder nor a mark's
  // literal, so a disabled colour must never equal one of the marks.
  for (size_t at = svg.find("COLOUR"); at != std::string::npos; at = svg.find("COLOUR", at))
    svg.replace(at, 6, colour);
  // A disabled icon is dimmed whole, its coloured marks too.
  if (disabled)
    for (const char* mark : {"#C62828", "#2E7D32"})
      for (size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at))
        svg.replace(at, 7, colour);
  return wxBitmapBundle::FromSVG(svg.c_str(), wxSize(size, size));
}

// An invalid `hover` falls back to the normal image, while an invalid `disabled` is kept as it is
// and handled in OnPaint. Only a repaint follows, so the button keeps its present size.
void TImageButton::SetImages(const wxBitmapBundle& normal, const wxBitmapBundle& hover,
                             const wxBitmapBundle& disabled) {
  normal_ = normal;
  hover_ = hover.IsOk() ? hover : normal;
  disabled_ = disabled;
  Refresh();
}

TImageButton::TImageButton(wxWindow* parent, wxWindowID id, const wxBitmapBundle& normal,
                           const wxBitmapBundle& hover, const wxString& caption,
                           const wxString& hint, bool twoState)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      normal_(normal),
      hover_(hover.IsOk() ? hover : normal),
      twoState_(twoState) {
  // wxAutoBufferedPaintDC in OnPaint requires this style; OnPaint then has to fill the whole
  // background itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetCaption(caption);
  SetHint(hint);
  Bind(wxEVT_PAINT, &TImageButton::OnPaint, this);
  // Entering and leaving stay visible to other handlers (the window shows the hint).
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& event) {
    SetHot(true);
    event.Skip();
  });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
    SetHot(false);
    Refresh();
    event.Skip();
  });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    pressing_ = true;
    // With the mouse captured, the release arrives here even when the pointer has left the button.
    if (!HasCapture()) CaptureMouse();
    Refresh();
  });
  // The second press of a quick pair arrives as a double click instead of a left down. Without
  // this handler its release would find pressing_ false, and two fast clicks on a two-state button
  // would toggle it once.
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
    pressing_ = true;
    Refresh();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    if (HasCapture()) ReleaseMouse();
    // Both press and release must fall on the button, so dragging off before letting go cancels
    // the click. This is read before pressing_ is cleared.
    const bool click = pressing_ && GetClientRect().Contains(event.GetPosition());
    pressing_ = false;
    Refresh();
    // Comes last, with the capture released and the flags settled, since a handler may open a
    // popup menu, as the text size button's does.
    if (click) Click();
  });
  // wx demands this handler of a window that captures the mouse; the press is dropped without a
  // click.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    pressing_ = false;
    Refresh();
  });
  // The keyboard: Tab reaches the button, its focus is drawn, Space and Enter press it.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    Refresh();
    event.Skip();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    Refresh();
    event.Skip();
  });
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Space or Enter with a modifier is passed on like the other keys, which keeps Tab navigation
    // and the window's shortcuts working.
    if (!event.HasAnyModifiers() &&
        (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
      Click();
      return;
    }
    event.Skip();
  });
  SetInitialSize();
}

// Runs again after each caption or hint change, since the accessible object holds its own texts.
// Line breaks become spaces, so a two-line label reads as one phrase.
void TImageButton::UpdateAccessible() {
  GtkWidget* widget = GetHandle();
  if (widget == nullptr) return;
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (accessible == nullptr) return;
  wxString name = caption_;
  name.Replace("\n", " ");
  atk_object_set_name(accessible, name.utf8_str());
  atk_object_set_description(accessible, hint_.utf8_str());
  atk_object_set_role(accessible, twoState_ ? ATK_ROLE_TOGGLE_BUTTON : ATK_ROLE_PUSH_BUTTON);
}

// caption_ is set first because the accessible name and the best size are taken from it. The
// cached best size must be dropped before GetBestSize, or the old one would come back. The parent
// is not laid out again; that is left to the caller.
void TImageButton::SetCaption(const wxString& caption) {
  caption_ = caption;
  SetLabel(caption);
  UpdateAccessible();
  InvalidateBestSize();
  SetSize(GetBestSize());
  Refresh();
}

void TImageButton::SetHint(const wxString& hint) {
  hint_ = hint;
  SetToolTip(hint);
  UpdateAccessible();
}

void TImageButton::SetDown(bool down) {
  if (down_ == down) return;
  down_ = down;
  Refresh();
}

// The toggle precedes the event so that handlers see the new state, through IsDown or the event's
// integer (1 down, 0 up). Handlers run before this returns.
void TImageButton::Click() {
  if (!IsEnabled()) return;
  if (twoState_) SetDown(!down_);
  wxCommandEvent event(wxEVT_BUTTON, GetId());
  event.SetEventObject(this);
  event.SetInt(down_ ? 1 : 0);
  ProcessWindowEvent(event);
}

// In the window's logical units, which layout and drawing use: at scale 2 the bitmap has twice
// as many pixels but takes the same room.
wxSize TImageButton::ImageSize() const { return normal_.GetPreferredLogicalSizeFor(this); }

int TImageButton::CaptionHeight() const { return CaptionExtent(this, caption_).y; }

bool TImageButton::Enable(bool enable) {
  // A disabled button may get no leave or release event, so stale flags would show it hot or
  // pressed once enabled again. down_ is kept and shows again then.
  if (!enable) {
    hot_ = false;
    pressing_ = false;
  }
  const bool changed = wxControl::Enable(enable);
  Refresh();
  return changed;
}

// For example, a 24 x 24 image over a caption 40 wide and 15 high gives 40 + 4 = 44 by 24 + 2 + 15
// + 4 = 45. Without a caption the gap goes too, giving 28 x 28.
wxSize TImageButton::DoGetBestSize() const {
  const wxSize image = ImageSize();
  const wxSize caption = CaptionExtent(this, caption_);
  const int gap = caption_.empty() ? 0 : kCaptionGap;
  return wxSize(std::max(image.x, caption.x) + 2 * kPadding,
                image.y + gap + caption.y + 2 * kPadding);
}

void TImageButton::SetHot(bool hot) {
  hot = hot && IsEnabled();
  if (hot_ == hot) return;
  hot_ = hot;
  Refresh();
}

void TImageButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  // The button has no face of its own when up, so the parent's colour makes it look flat.
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();

  // A pressed two-state button, or one held down, sits on a sunken face.
  // A disabled button's state is not in force (the welcome page has no layout): it is drawn up,
  // as the overflow menu shows it unticked.
  const bool sunk = (down_ && IsEnabled()) || (pressing_ && hot_);
  if (sunk) {
    dc.SetBrush(wxBrush(Sys(wxSYS_COLOUR_BTNFACE).ChangeLightness(90)));
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawRoundedRectangle(0, 0, size.x, size.y, 3);
  }

  // A disabled image supplied through SetImages is drawn as it is; without one, the normal image
  // is greyed below.
  const bool drawnDisabled = !IsEnabled() && disabled_.IsOk();
  const wxBitmapBundle& bundle = drawnDisabled ? disabled_ : hot_ ? hover_ : normal_;
  wxBitmap image = bundle.GetBitmapFor(this);
  if (!IsEnabled() && !drawnDisabled && image.IsOk()) image = image.ConvertToDisabled();
  const wxSize imageSize = ImageSize();
  // Only a press in progress moves image and label by one unit; a two-state button that is merely
  // down stays in place.
  const int shift = pressing_ && hot_ ? 1 : 0;
  if (image.IsOk())
    dc.DrawBitmap(image, (size.x - imageSize.x) / 2 + shift, kPadding + shift, true);

  if (!caption_.empty()) {
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : Sys(wxSYS_COLOUR_GRAYTEXT));
    // Repeats the sums of DoGetBestSize: with a 24-high image the text starts at 2 + 24 + 2 = 28,
    // and in a button 45 high it has 45 - 24 - 2 - 2 = 17 units, the 15 of the caption and the
    // bottom padding.
    const wxRect text(0, kPadding + imageSize.y + kCaptionGap + shift, size.x,
                      size.y - imageSize.y - kCaptionGap - kPadding);
    dc.DrawLabel(caption_, text, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP);
  }

  // The keyboard focus: the theme's focus rectangle inside the edge.
  if (HasFocus()) wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(size).Deflate(1));
}

// The line belongs to `parent`, which deletes it with its other children; callers must not.
wxStaticLine* CreateToolbarDivider(wxWindow* parent, int height) {
  return new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxSize(2, height), wxLI_VERTICAL);
}

}  // namespace vm
