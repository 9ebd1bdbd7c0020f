/*
 * Holds the picker's state and works out what it shows, leaving the drawing and input to its
 * owner. Click and BackUp change the selection, drop the hot cell and go through SetSelection,
 * which composes the texts, rebuilds the grid and then notifies the owner. The grid's level is not
 * stored but follows from which parts of Selection are zero. CellRect, HitTest and MoveHot share
 * the row count from RowsShown, so the mouse, the keys and the cell positions agree.
 */
#include "common/locations/PickerModel.h"

#include <algorithm>

#include "common/locations/ScriptureLocations.h"
#include "common/scripture/BibleRefs.h"
#include "common/util/Assertions.h"
#include "common/util/Encodings.h"

namespace vm {

namespace {

// Fills a missing chapter or verse with 1, so a selection of John alone becomes John 1:1.
TVerseRef Completed(TVerseRef ref) {
  const int chapter = RefChapter(ref);
  const int verse = RefVerse(ref);
  return MakeVerseRef(RefBook(ref), chapter == 0 ? 1 : chapter, verse == 0 ? 1 : verse);
}

}  // namespace

TDrillDownFrame::TDrillDownFrame(std::shared_ptr<ITextMeasure> measure)
    : measure_(std::move(measure)) {
  VM_ASSERT(measure_ != nullptr, "TDrillDownFrame needs a text measure");
  // No callback can be set yet, so this only fills the state. It needs measure_, because
  // rebuilding the items measures text.
  SetSelection(NullVerseRef);
  SetTexts("Select a Bible book:", "<< Back", "Close");
}

void TDrillDownFrame::SetSelection(TVerseRef ref) {
  Selection = ref;
  const int book = RefBook(ref);
  if (book != 0) {
    DisplayText = GetBibleName(book, bnsFull);
    if (RefChapter(ref) != 0) DisplayText += " " + std::to_string(RefChapter(ref));
    if (RefVerse(ref) != 0) DisplayText += ":" + std::to_string(RefVerse(ref));
    DisplayIsPrompt = false;
  } else {
    DisplayText = PromptText;
    DisplayIsPrompt = true;
  }
  BackUpCaption = book != 0 ? BackText : CloseText;
  // Runs before OnSelectionChange because it may set chapter 1 in Selection; a listener then finds
  // the selection and the items in step.
  RebuildItems();
  if (OnSelectionChange) OnSelectionChange();
}

void TDrillDownFrame::RebuildItems() {
  Items.clear();
  int width = 0;
  const int book = RefBook(Selection);
  if (book != 0 && RefChapter(Selection) == 0) {
    const int chapters = GetChapterCount(book);
    if (chapters == 1) {
      // Written straight to Selection, since SetSelection would start another rebuild. The verse
      // branch below then sees chapter 1 and fills the verse grid in the same pass.
      Selection = MakeVerseRef(book, 1, RefVerse(Selection));
    } else {
      for (int c = 1; c <= chapters; ++c) Items.push_back(std::to_string(c));
      width = measure_->TextWidth("000");
    }
  }
  if (book == 0) {
    if (ListManager) {
      ListManager->SetNameStyle(0);
      ListManager->FillList("*");
      for (int i = 0; i < ListManager->GetCount(); ++i) {
        std::string text;
        ListManager->GetItemText(i, text);
        Items.push_back(std::move(text));
      }
    } else {
      for (int b = 1; b <= 66; ++b) Items.push_back(GetBibleName(b, bnsAbbrev));
    }
    // The widest name sets the width of all cells, so the columns line up.
    for (const std::string& item : Items) width = std::max(width, measure_->TextWidth(item));
  } else if (RefChapter(Selection) != 0) {
    const int verses = GetVerseCount(book, RefChapter(Selection));
    for (int v = 1; v <= verses; ++v) Items.push_back(":" + std::to_string(v));
    width = measure_->TextWidth("000");
  }

  CellWidth = width < 20 ? 24 : width + 4;
  CellHeight = measure_->TextHeight("A") + 2;
  const int count = static_cast<int>(Items.size());
  // Rounds up so that a part-filled column counts: 66 items in 10 rows give 75 / 10 = 7 columns.
  const int columns = (count + Rows - 1) / Rows;
  BoxWidth = std::max(kMinBoxWidth, columns * CellWidth);
  OutlineWidth = BoxWidth + 4;
  FrameWidth = OutlineWidth + 8;
  BackUpLabelRight = kOutlineLeft + OutlineWidth - 5;
  // A shorter grid pulls the hot cell back to its last item; an empty one gives -1, which means no
  // hot cell.
  HotIndex = std::min(HotIndex, count - 1);
  if (OnSizeChange) OnSizeChange();
}

void TDrillDownFrame::SetTexts(std::optional<std::string> prompt, std::optional<std::string> back,
                               std::optional<std::string> close) {
  if (prompt) PromptText = *prompt;
  if (back) BackText = *back;
  if (close) CloseText = *close;
  // Updates the visible texts directly, because new captions change neither the items nor the cell
  // sizes.
  if (RefBook(Selection) == 0) DisplayText = PromptText;
  BackUpCaption = RefBook(Selection) != 0 ? BackText : CloseText;
}

int TDrillDownFrame::RowsShown() const {
  // A cell height of 15 gives 159 / 15 = 10 rows. The lower bound of 1 keeps CellRect and HitTest
  // from dividing by zero.
  return CellHeight > 0 ? std::max(1, kBoxHeight / CellHeight) : 1;
}

TScreenRect TDrillDownFrame::CellRect(int index) const {
  const int rows = RowsShown();
  const int left = (index / rows) * CellWidth;
  const int top = (index % rows) * CellHeight;
  return {left, top, left + CellWidth, top + CellHeight};
}

int TDrillDownFrame::HitTest(int x, int y) const {
  const int rows = RowsShown();
  // Negative points must go first: integer division rounds toward zero, so -1 / 15 would land on
  // row 0.
  if (x < 0 || y < 0 || y >= rows * CellHeight || CellWidth <= 0) return -1;
  // With 10 rows and cells of 24 x 15, point (30, 40) is row 2 of column 1, index 12.
  const int index = y / CellHeight + rows * (x / CellWidth);
  return index < static_cast<int>(Items.size()) ? index : -1;
}

std::vector<int> TDrillDownFrame::SetHotIndex(int index) {
  std::vector<int> repaint;
  if (index == HotIndex) return repaint;
  if (HotIndex >= 0) repaint.push_back(HotIndex);
  HotIndex = index;
  if (HotIndex >= 0) repaint.push_back(HotIndex);
  return repaint;
}

int PickerMoveTarget(int hot, TPickerMove move, int count, int rows) {
  if (count <= 0) return -1;
  rows = std::max(rows, 1);
  const int last = count - 1;
  // A hot index outside the grid is treated like having no hot cell.
  if (hot < 0 || hot > last) return move == pmEnd ? last : 0;
  switch (move) {
    case pmUp:
      return std::max(hot - 1, 0);
    case pmDown:
      return std::min(hot + 1, last);
    case pmLeft:
      return hot >= rows ? hot - rows : hot;
    case pmRight:
      if (hot + rows <= last) return hot + rows;
      // With 25 items in 10 rows, Right from 17 would reach 27, so it goes to 24; from 22, already
      // in the last column, it stays.
      return hot / rows < last / rows ? last : hot;  // the next column is shorter
    case pmHome:
      return 0;
    case pmEnd:
      return last;
  }
  return hot;
}

std::vector<int> TDrillDownFrame::MoveHot(TPickerMove move) {
  return SetHotIndex(PickerMoveTarget(HotIndex, move, static_cast<int>(Items.size()), RowsShown()));
}

TPickerLevel TDrillDownFrame::Level() const {
  if (RefBook(Selection) == 0) return plBook;
  return RefChapter(Selection) == 0 ? plChapter : plVerse;
}

void TDrillDownFrame::Click() {
  if (HotIndex < 0 || HotIndex >= static_cast<int>(Items.size())) return;
  const int book = RefBook(Selection);
  switch (Level()) {
    case plBook:
      // The book comes from the item's text, not its index, because the list manager may leave
      // books out.
      Selection = MakeVerseRef(RefBook(StrToVerseRef(Utf8ToWindows1252(Items[HotIndex]))), 0, 0);
      break;
    case plChapter:
      Selection = MakeVerseRef(book, HotIndex + 1, 0);
      break;
    case plVerse:
      Selection = MakeVerseRef(book, RefChapter(Selection), HotIndex + 1);
      break;
  }
  // Cleared before the rebuild, or the same index would stay highlighted in the next level's grid.
  HotIndex = -1;
  SetSelection(Selection);
}

void TDrillDownFrame::BackUp() {
  const int book = RefBook(Selection);
  if (book == 0) {
    if (OnCloseRequest) OnCloseRequest();
    return;
  }
  // A one-chapter book has no chapter level: backing up from its verse grid returns to the books
  // (clearing only the chapter would land on the same verse grid again).
  if (RefVerse(Selection) != 0)
    Selection = MakeVerseRef(book, RefChapter(Selection), 0);
  else if (RefChapter(Selection) != 0 && GetChapterCount(book) > 1)
    Selection = MakeVerseRef(book, 0, 0);
  else
    Selection = NullVerseRef;
  HotIndex = -1;
  SetSelection(Selection);
}

std::pair<int, int> PlacePopupInWorkArea(int x, int y, int width, int height,
                                         const TScreenRect& workArea) {
  // With a right edge of 1920, a 300 wide pop-up opened at x 1700 moves to 1620.
  if (x + width > workArea.Right) x = workArea.Right - width;
  if (y + height > workArea.Bottom) y = workArea.Bottom - height;
  return {x, y};
}

std::string EnterTextForSelection(TVerseRef selection) {
  return FormatVerseRef(Completed(selection), bnsAbbrev, false);
}

}  // namespace vm
