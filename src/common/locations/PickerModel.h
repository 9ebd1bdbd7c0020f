// The drill-down picker without a window: the selection (book, then chapter, then verse), the
// texts of the grid cells, the cell geometry and hit-testing, the hot cell and the back-up step.
// The wx pop-up draws what this model says and forwards mouse and key input to it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/scripture/BibleUtils.h"
#include "common/util/Rects.h"

namespace vm {

class IListManager;

// A rectangle on the screen.
using TScreenRect = TRect;

// Measures text in the picker's font (the window supplies it; tests use fixed widths).
class ITextMeasure {
 public:
  virtual ~ITextMeasure() = default;
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
};

// The three levels of the grid.
enum TPickerLevel { plBook, plChapter, plVerse };

// The keys that move the picker's hot cell.
enum TPickerMove { pmUp, pmDown, pmLeft, pmRight, pmHome, pmEnd };

// The cell `move` takes the hot cell to in a grid of `count` items that run down `rows` rows per
// column, then the next column: Up and Down one item (on into the neighbouring column), Left and
// Right one column (Right to the last item when the next column is shorter), Home and End the
// first and last item; at the grid's edges the cell stays. Without a hot cell (-1) every move
// but End lands on the first item. -1 for an empty grid.
int PickerMoveTarget(int hot, TPickerMove move, int count, int rows);

// The picker's frame as logic: selection, items, geometry. One owner (the entry box's pop-up).
class TDrillDownFrame {
 public:
  // Designed geometry of the frame's parts.
  static constexpr int kOutlineLeft = 4;
  static constexpr int kOutlineTop = 23;
  static constexpr int kBoxLeft = 6;
  static constexpr int kBoxTop = 25;
  static constexpr int kBoxHeight = 159;
  static constexpr int kOutlineHeight = 163;
  static constexpr int kMinBoxWidth = 200;

  // Rows 10, no hot cell, the default texts, book level. `measure` must not be null.
  explicit TDrillDownFrame(std::shared_ptr<ITextMeasure> measure);

  // Makes `ref` the selection, composes the display and back-up texts, rebuilds the items and
  // fires OnSelectionChange.
  void SetSelection(TVerseRef ref);
  // Fills Items for the selection's level and recomputes the sizes; fires OnSizeChange. A book
  // with one chapter gets chapter 1 at once (no chapter grid).
  void RebuildItems();
  // Replaces the prompt, back and close texts; absent ones keep their value.
  void SetTexts(std::optional<std::string> prompt, std::optional<std::string> back,
                std::optional<std::string> close);

  // The cell of item `index` in box coordinates (items run down a column, then the next).
  TScreenRect CellRect(int index) const;
  // The item under box point (x, y), or -1 (below the last full row, between cells past the
  // last item, or outside the box).
  int HitTest(int x, int y) const;
  // Sets the hot cell; returns the cells to repaint (old and new, -1 entries left out).
  std::vector<int> SetHotIndex(int index);
  // Moves the hot cell by a key (PickerMoveTarget over the rows shown); returns the cells to
  // repaint.
  std::vector<int> MoveHot(TPickerMove move);
  // BoxClick: takes the hot cell as the next part of the selection; nothing without one.
  void Click();
  // "<< Back up": clears the innermost chosen part; at book level fires OnCloseRequest.
  void BackUp();

  TPickerLevel Level() const;
  // Rows shown in the box: its height over the cell height (at least 1).
  int RowsShown() const;

  TVerseRef Selection = NullVerseRef;
  std::vector<std::string> Items;
  int CellWidth = 24;
  int CellHeight = 15;
  int HotIndex = -1;
  int Rows = 10;
  std::shared_ptr<IListManager> ListManager;
  std::string PromptText = "Select a Bible book:";
  std::string CloseText = "Close";
  std::string BackText = "<< Back";

  // What the frame shows: the display line ("John 3:16", or the prompt in the grey colour when
  // DisplayIsPrompt) and the back-up link's caption.
  std::string DisplayText;
  bool DisplayIsPrompt = true;
  std::string BackUpCaption;

  // Sizes after RebuildItems: the box, its outline and the frame; the back-up link's right edge
  // (5 pixels inside the outline's right edge) in frame coordinates.
  int BoxWidth = kMinBoxWidth;
  int OutlineWidth = kMinBoxWidth + 4;
  int FrameWidth = kMinBoxWidth + 12;
  int BackUpLabelRight = kOutlineLeft + kMinBoxWidth + 4 - 5;

  std::function<void()> OnSelectionChange;
  std::function<void()> OnCloseRequest;
  std::function<void()> OnSizeChange;

 private:
  std::shared_ptr<ITextMeasure> measure_;
};

// The pop-up window's client width for a frame: the frame's width + 4.
inline int DrillDownWindowWidth(const TDrillDownFrame& frame) { return frame.FrameWidth + 4; }

// Where a pop-up of `width` x `height` opened with its top-left corner at (x, y) goes: moved left
// so that its right edge is on the work area's right edge when it would pass it, and likewise up
// for the bottom edge. Returns the top-left corner.
std::pair<int, int> PlacePopupInWorkArea(int x, int y, int width, int height,
                                         const TScreenRect& workArea);

// The entry box's text for Enter with the picker open at `selection` (which has a book): the
// completed selection in the abbreviated style ("Jn 1:1").
std::string EnterTextForSelection(TVerseRef selection);

}  // namespace vm
