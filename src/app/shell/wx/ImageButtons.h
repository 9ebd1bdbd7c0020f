// The toolbar's image buttons: flat, a normal and a hover image with the caption label centred
// under it, optionally two-state (stays pressed until clicked again); and the toolbar's icons,
// drawn from vector images so they stay crisp at any scale.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/control.h>

class wxStaticLine;

namespace vm {

// The icons of the reader's toolbar.
enum TToolbarIcon {
  tiHome,
  tiBack,
  tiForward,
  tiPrev,
  tiNext,
  tiParagraph,
  tiRedWords,
  tiStrongs,
  tiTextSize,
  tiMore  // the toolbar's overflow menu
};

// The icon as a bundle of `size` pixels at scale 1 (larger on high-resolution screens); the hover
// variant is drawn in the highlight colour. `dark`: drawn for a dark toolbar (light strokes);
// `disabled`: the dimmed strokes of a disabled button, closer to the toolbar's own colour.
wxBitmapBundle ToolbarIcon(TToolbarIcon icon, bool hover, int size = 24, bool dark = false,
                           bool disabled = false);

// A flat image button with its label under it. A click raises wxEVT_BUTTON with the button's id
// (a two-state button has already toggled IsDown when it arrives); the hint is the tooltip.
// Disabling greys image and label; hiding hides both. Owned by its wx parent.
class TImageButton : public wxControl {
 public:
  TImageButton(wxWindow* parent, wxWindowID id, const wxBitmapBundle& normal,
               const wxBitmapBundle& hover, const wxString& caption, const wxString& hint,
               bool twoState = false);

  // The label under the image; "\n" breaks it into lines. The best size follows it.
  void SetCaption(const wxString& caption);
  wxString GetCaption() const { return caption_; }
  // The tooltip (the status bar shows it too, through the window's hint handling).
  void SetHint(const wxString& hint);
  wxString GetHint() const { return hint_; }

  // The pressed state of a two-state button (no event raised).
  void SetDown(bool down);
  bool IsDown() const { return down_; }
  bool IsTwoState() const { return twoState_; }
  // Whether the pointer is over the button (the hover image is drawn).
  bool IsHot() const { return hot_; }

  // Acts as a click by the user: toggles a two-state button and raises wxEVT_BUTTON; nothing
  // when disabled.
  void Click();

  // New images (the theme changed); an empty `disabled` greys the normal one.
  void SetImages(const wxBitmapBundle& normal, const wxBitmapBundle& hover,
                 const wxBitmapBundle& disabled);

  // The image's size in the window's logical units (the same at every scale), and the label's
  // height.
  wxSize ImageSize() const;
  int CaptionHeight() const;

  // Tab reaches the button (while shown and enabled); Space or Enter then clicks it. Its
  // accessible name is the caption (lines joined), its description the hint.
  bool AcceptsFocus() const override { return true; }
  bool Enable(bool enable = true) override;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void SetHot(bool hot);
  void UpdateAccessible();

  wxBitmapBundle normal_;
  wxBitmapBundle hover_;
  wxBitmapBundle disabled_;
  wxString caption_;
  wxString hint_;
  bool twoState_ = false;
  bool down_ = false;
  bool hot_ = false;
  bool pressing_ = false;  // the mouse went down on the button and has not come up
};

// A divider between groups of toolbar buttons: a vertical etched line of `height` pixels.
wxStaticLine* CreateToolbarDivider(wxWindow* parent, int height);

}  // namespace vm
