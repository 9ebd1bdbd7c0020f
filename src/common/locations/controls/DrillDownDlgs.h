// The drill-down picker as a window: a borderless pop-up that draws the picker model's grid of
// books, chapters or verses, its display line and its back-up link, and feeds mouse and key input
// back to the model. It never takes the keyboard focus: the entry box keeps it and forwards the
// picker's keys (HandleKey).
#pragma once

#include <wx/popupwin.h>

#include <functional>
#include <optional>
#include <string>

#include "common/locations/PickerModel.h"

class wxPanel;

namespace vm {

// A borderless pop-up holding one TDrillDownFrame (the model) and following its size. Owned by
// its wx parent (the entry box); hidden and shown, never recreated.
class TDrillDownWindow : public wxPopupWindow {
 public:
  // Designed height of the window's client area; the width follows the frame.
  static constexpr int kClientHeight = 197;
  // Where the frame's parts start inside the window.
  static constexpr int kFrameLeft = 3;
  static constexpr int kFrameTop = 3;

  // Creates the window hidden, at book level, in the system's default GUI font.
  explicit TDrillDownWindow(wxWindow* parent);
  ~TDrillDownWindow() override;

  // The model: selection, items, geometry. Change the selection through it (SetSelection); the
  // window repaints and resizes on its events.
  TDrillDownFrame& Frame() { return frame_; }

  // Replaces the prompt, back and close texts; absent ones keep their value.
  void SetTexts(std::optional<std::string> prompt, std::optional<std::string> back,
                std::optional<std::string> close);

  // The grid box and the back-up link in window client coordinates.
  wxRect BoxRect() const;
  wxRect BackUpRect() const;
  // The client point at the centre of cell `index` (for pointing at a cell).
  wxPoint CellCentre(int index) const;

  // Mouse input at a client point, as the window's own handlers take it: a move sets the hot
  // cell; a click picks the cell under the point or follows the back-up link.
  void MouseMoveAt(const wxPoint& point);
  void ClickAt(const wxPoint& point);
  // The picker's keys: the arrows, Home and End move the highlighted cell; Enter on it acts as a
  // click (no highlighted cell: not used); Backspace backs up; Escape asks to close
  // (OnCloseRequest, or hides the window when nobody listens). True when the key was used.
  bool HandleKey(int keyCode);

  // Fired after every selection change of the frame, and when the user backs up from the book
  // level or presses Escape (the entry box then closes the picker).
  std::function<void()> OnSelectionChange;
  std::function<void()> OnCloseRequest;
  // Fired after the window took the frame's new size (the owner re-places it).
  std::function<void()> OnSizeChange;

  bool AcceptsFocus() const override { return false; }

 private:
  class TPanel;
  void FrameSizeChanged();
  void RefreshCell(int index);

  wxFont font_;
  wxFont boldFont_;
  wxFont linkFont_;
  TDrillDownFrame frame_;
  TPanel* panel_ = nullptr;
};

}  // namespace vm
