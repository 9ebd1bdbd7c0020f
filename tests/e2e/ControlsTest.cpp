// The reader window's own controls in real windows under Xvfb: the scripture entry box with its
// drill-down picker, the toolbar image button and the about box.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/shell/wx/AboutBox.h"
#include "app/shell/wx/ImageButtons.h"
#include "app/shell/wx/WebViewBrowser.h"
#include "common/locations/ScriptureLocations.h"
#include "common/locations/controls/DrillDownDlgs.h"
#include "common/locations/controls/ScriptureCombos.h"
#include "common/locations/controls/SuggestionLists.h"
#include "e2e/WindowTestSupport.h"
#include "support/Files.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using e2e::Pump;
using e2e::WaitUntil;

// With VM_SCREENSHOT_DIR set, saves the window `window` there as `name`.png (for looking at).
void SaveScreenshot(wxWindow* window, const std::string& name) {
  const char* dir = std::getenv("VM_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  // Events run before the copy so that pending repaints reach the window; otherwise the picture
  // could show it as it was before the last change.
  Pump(150);
  const wxSize r = window->GetSize();
  wxBitmap shot(r.x, r.y);
  wxMemoryDC mem(shot);
  // A window DC covers the whole window with its decorations, which matches the bitmap sized from
  // GetSize() rather than from the client area.
  wxWindowDC source(window);
  mem.Blit(0, 0, r.x, r.y, &source, 0, 0);
  // The bitmap has to be released from the memory DC before it is used elsewhere, here by
  // SaveFile.
  mem.SelectObject(wxNullBitmap);
  shot.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// Without a window manager the keyboard focus follows the pointer: parking it on the bare screen
// lets every test start with no window of the program holding the focus.
void ParkPointer() {
  const wxRect screen = wxDisplay(0u).GetGeometry();
  // Two pixels in from the top right corner; the frames of the fixtures that call this open at
  // (40, 40), towards the other side.
  wxUIActionSimulator().MouseMove(screen.GetRight() - 2, screen.GetTop() + 2);
  Pump(20);
}

// A test with one frame of its own, shown on the screen and destroyed after the test.
class WindowTest : public ::testing::Test {
 protected:
  void ShowFrame() {
    // ASSERT_TRUE returns from this helper alone, but a fatal failure recorded during SetUp still
    // makes googletest skip the test body. Derived fixtures call this last, when the child
    // controls exist.
    frame_->Show();
    ASSERT_TRUE(WaitUntil([this] { return frame_->IsShownOnScreen(); }));
    Pump(50);
  }
  // Destroying a top-level window is deferred by wxWidgets, so the pump lets the deletion happen
  // before the next test starts. TearDown also runs after a failed SetUp, so a derived SetUp must
  // assign frame_ before any step that can fail.
  void TearDown() override {
    frame_->Destroy();
    Pump(20);
  }

  // Created by the derived SetUp and freed through Destroy(), which takes the child controls with
  // it; the fixtures therefore delete no control themselves.
  wxFrame* frame_ = nullptr;
};

// Drives the combo mostly through direct calls and hand-made events, which take effect before the
// call returns. Tests that use the real pointer have to wait for the event loop instead.
class PickerTest : public WindowTest {
 protected:
  void SetUp() override {
    ParkPointer();
    frame_ = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(40, 40), wxSize(500, 300));
    panel_ = new wxPanel(frame_);
    combo_ = new TScriptureCombo(panel_, wxID_ANY, wxPoint(10, 10));
    // Records the box's text at the moment of the call, so the list shows both how often
    // navigation happened and with what. Capturing this is fine because TearDown destroys the
    // combo before the fixture goes.
    combo_->OnNavigate = [this] { navigated_.push_back(combo_->GetText()); };
    ShowFrame();
  }

  TDrillDownWindow& Picker() { return combo_->Picker(); }
  TDrillDownFrame& Model() { return Picker().Frame(); }

  // Clicks the cell whose text is `item` (through the window's click handler).
  void ClickItem(const std::string& item) {
    const auto& items = Model().Items;
    const auto it = std::find(items.begin(), items.end(), item);
    // An unknown text fails here with its name, but the assertion leaves this helper alone: the
    // calling test carries on with nothing clicked.
    ASSERT_NE(it, items.end()) << item;
    // The distance from the start is the cell index, so "Gen" gives 0. It is worked out before the
    // click, because a click that changes the level also changes Items and would invalidate the
    // iterator.
    Picker().ClickAt(Picker().CellCentre(static_cast<int>(it - items.begin())));
  }
  // Books count from 1, and the cell is found by abbreviated name, so this works at book level
  // while the picker lists abbreviations.
  void ClickBook(int book) { ClickItem(GetBibleName(book, bnsAbbrev)); }
  void ClickBackUp() { Picker().ClickAt(Picker().BackUpRect().GetPosition() + wxPoint(2, 2)); }

  // A key as the entry box's text field receives it.
  bool PressKey(int keyCode, int modifiers = wxMOD_NONE) {
    // The event is handled inside ProcessWindowEvent, so the effects can be checked straight after
    // the call. The result is true when the handler kept the key, and false when it called Skip()
    // to leave the key to the text field.
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = keyCode;
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetAltDown(modifiers & wxMOD_ALT);
    wxTextCtrl* text = combo_->GetTextCtrl();
    event.SetEventObject(text);
    text->ProcessWindowEvent(event);
    return !event.GetSkipped();
  }

  wxRect WorkArea() const {
    // GetFromWindow returns -1 for a window that is on no display; max turns that into display 0
    // before the cast, which would otherwise make a huge index of it.
    return wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(combo_))))
        .GetClientArea();
  }

  wxPanel* panel_ = nullptr;
  TScriptureCombo* combo_ = nullptr;
  // Never cleared during a test, so sizes and comparisons count from the start of the test, not
  // from the last step.
  std::vector<std::string> navigated_;
};

TEST_F(PickerTest, DrillsFromBookToChapterToVerseAndNavigates) {
  combo_->DropDown();
  ASSERT_TRUE(combo_->IsDropped());
  EXPECT_EQ(Model().Level(), plBook);
  ASSERT_EQ(Model().Items.size(), 66u);
  EXPECT_EQ(Model().Items.front(), "Gen");
  EXPECT_EQ(Model().DisplayText, "Select a Bible book:");
  EXPECT_EQ(Model().BackUpCaption, "Close");

  ClickBook(43);
  EXPECT_EQ(Model().Level(), plChapter);
  EXPECT_EQ(Model().DisplayText, "John");
  // The caption depends on the level: at book level the link closes the picker, further in it
  // steps back.
  EXPECT_EQ(Model().BackUpCaption, "<< Back");
  ASSERT_EQ(Model().Items.size(), 21u);
  ClickItem("3");
  EXPECT_EQ(Model().Level(), plVerse);
  EXPECT_EQ(Model().DisplayText, "John 3");
  ASSERT_EQ(Model().Items.size(), 36u);
  // Choosing a book and a chapter only moves through the levels; OnNavigate waits for the verse.
  EXPECT_TRUE(navigated_.empty());

  // Verse cells carry their colon, so the finished text is the chapter's title plus the cell:
  // "John 3" and ":16" give "John 3:16".
  ClickItem(":16");
  EXPECT_EQ(navigated_, std::vector<std::string>{"John 3:16"});
  EXPECT_FALSE(combo_->IsDropped());
  long from = 0, to = 0;
  combo_->GetSelection(&from, &to);
  // "John 3:16" has nine characters, so a selection of nine is the whole text and the next typed
  // key replaces it.
  EXPECT_EQ(to - from, 9) << "the text is selected after navigating";

  // Opening again starts at book level.
  combo_->DropDown();
  EXPECT_EQ(Model().Level(), plBook);
}

TEST_F(PickerTest, OneChapterBookGoesStraightToItsVerses) {
  combo_->DropDown();
  ClickBook(65);
  EXPECT_EQ(Model().Level(), plVerse);
  // The title has no chapter number here, unlike "John 3" for a book with several chapters.
  EXPECT_EQ(Model().DisplayText, "Jude");
  ASSERT_EQ(Model().Items.size(), 25u);
  EXPECT_EQ(Model().Items.front(), ":1");
  EXPECT_EQ(Model().Items.back(), ":25");
  // Backing up leaves the book: there is no chapter grid to return to.
  ClickBackUp();
  EXPECT_EQ(Model().Level(), plBook);
}

TEST_F(PickerTest, BackUpLinkStepsOutOneLevelThenCloses) {
  combo_->DropDown();
  ClickBook(43);
  ClickItem("3");
  ASSERT_EQ(Model().DisplayText, "John 3");
  ClickBackUp();
  EXPECT_EQ(Model().DisplayText, "John");
  EXPECT_EQ(Model().Level(), plChapter);
  ClickBackUp();
  EXPECT_EQ(Model().Level(), plBook);
  EXPECT_EQ(Model().BackUpCaption, "Close");
  // Arriving at book level leaves the picker open; closing takes one more click on the link, which
  // now reads "Close".
  EXPECT_TRUE(combo_->IsDropped());
  ClickBackUp();
  EXPECT_FALSE(combo_->IsDropped());
  EXPECT_TRUE(navigated_.empty());
}

TEST_F(PickerTest, ClicksOutsideTheCellsDoNothing) {
  combo_->DropDown();
  ClickBook(19);
  ASSERT_EQ(Model().Level(), plChapter);
  const wxRect box = Picker().BoxRect();
  // RowsShown times CellHeight is the lower edge of the full rows, so one pixel further down is in
  // no cell.
  const int rows = Model().RowsShown();
  // Below the last full row, and right of the last column of a short last column.
  Picker().ClickAt(wxPoint(box.x + 3, box.y + rows * Model().CellHeight + 1));
  // Cells run down a column before starting the next. One cell height below the last cell is
  // therefore an unused slot of its column or a point under the grid.
  const int last = static_cast<int>(Model().Items.size()) - 1;
  Picker().ClickAt(Picker().CellCentre(last) + wxPoint(0, Model().CellHeight));
  Picker().ClickAt(wxPoint(box.GetRight() + 2, box.y + 3));
  EXPECT_EQ(Model().Level(), plChapter);
  EXPECT_EQ(Model().DisplayText, "Psalms");
}

TEST_F(PickerTest, KeysOfTheBoxAndThePicker) {
  // Enter with the picker closed: the typed text is left for the window to parse.
  combo_->SetText("jn 3:16");
  EXPECT_TRUE(PressKey(WXK_RETURN));
  EXPECT_EQ(navigated_, std::vector<std::string>{"jn 3:16"});

  // Enter at the chapter level of John completes the selection in the abbreviated style.
  combo_->DropDown();
  ClickBook(43);
  EXPECT_TRUE(PressKey(WXK_NUMPAD_ENTER));
  EXPECT_FALSE(combo_->IsDropped());
  // The parts not yet chosen are filled in with 1, so a book alone becomes its first chapter and
  // verse.
  EXPECT_EQ(navigated_.back(), "John 1:1");

  // Enter at book level navigates with the text as it stands.
  combo_->SetText("Rom 8");
  combo_->DropDown();
  EXPECT_TRUE(PressKey(WXK_RETURN));
  EXPECT_EQ(navigated_.back(), "Rom 8");

  // Backspace backs the picker up; at book level it closes it. Escape closes it.
  combo_->DropDown();
  ClickBook(1);
  EXPECT_TRUE(PressKey(WXK_BACK));
  EXPECT_EQ(Model().Level(), plBook);
  EXPECT_TRUE(PressKey(WXK_BACK));
  EXPECT_FALSE(combo_->IsDropped());
  EXPECT_FALSE(PressKey(WXK_BACK)) << "with the picker closed Backspace edits the text";
  // Escape is passed on as well while the picker is closed, so it stays available to other
  // handlers.
  EXPECT_FALSE(PressKey(WXK_ESCAPE));
  combo_->DropDown();
  EXPECT_TRUE(PressKey(WXK_ESCAPE));
  EXPECT_FALSE(combo_->IsDropped());

  // Alt+Down and F4 open it.
  EXPECT_TRUE(PressKey(WXK_DOWN, wxMOD_ALT));
  EXPECT_TRUE(combo_->IsDropped());
  // Closed again so that F4 is tested from the closed state and not on a picker that Alt+Down left
  // open.
  combo_->CloseUp();
  EXPECT_TRUE(PressKey(WXK_F4));
  EXPECT_TRUE(combo_->IsDropped());
  // The three are "jn 3:16", "John 1:1" and "Rom 8"; opening, backing up and Escape have added
  // none.
  EXPECT_EQ(navigated_.size(), 3u);
}

TEST_F(PickerTest, ButtonTogglesThePicker) {
  combo_->OnButtonClick();
  EXPECT_TRUE(combo_->IsDropped());
  combo_->OnButtonClick();
  EXPECT_FALSE(combo_->IsDropped());
  // Unlike OnButtonClick, which flips the state, SetDropped takes the wanted state as its
  // argument.
  combo_->SetDropped(true);
  EXPECT_TRUE(combo_->IsDropped());
  combo_->SetDropped(false);
  EXPECT_FALSE(combo_->IsDropped());

  // The real pointer on the drop-down button at the box's right end: the arrow's own window
  // (which Tab reaches) lies there.
  wxUIActionSimulator sim;
  const wxRect box = combo_->GetScreenRect();
  // Half a button width in from the right edge is the middle of the arrow: for a button 20 pixels
  // wide, 10 pixels in.
  const wxPoint button(box.GetRight() - combo_->GetButtonSize().x / 2, box.y + box.height / 2);
  // Checks the target before the real click, so that a layout change shows up as a wrong window
  // here and not as a wait that times out.
  EXPECT_EQ(wxFindWindowAtPoint(button), combo_->Arrow());
  sim.MouseMove(button);
  sim.MouseClick();
  ASSERT_TRUE(WaitUntil([this] { return combo_->IsDropped(); }));
  // The picker opens below the box and leaves the arrow uncovered, so a second click at the same
  // point reaches the button again and closes it.
  sim.MouseClick();
  EXPECT_TRUE(WaitUntil([this] { return !combo_->IsDropped(); }));
}

TEST_F(PickerTest, OpensBelowTheBoxAndInsideTheWorkArea) {
  combo_->DropDown();
  // The box's top left corner moved down by its height, in screen coordinates because the picker
  // is a window of its own.
  const wxPoint below = combo_->GetScreenPosition() + wxPoint(0, combo_->GetSize().y);
  EXPECT_EQ(Picker().GetScreenPosition(), below);
  combo_->CloseUp();

  // Near the bottom right corner the picker moves left and up onto the work area's edges.
  const wxRect area = WorkArea();
  // The box sits 10 pixels into the frame, which leaves about 140 pixels to the right edge. The
  // picker's box is at least 200 wide, so it has to move.
  const wxPoint corner(area.GetRight() - 150, area.GetBottom() - 80);
  frame_->Move(corner);
  // The X server carries out a move asynchronously; opening the picker earlier would place it by
  // the frame's old position.
  ASSERT_TRUE(WaitUntil([&] { return frame_->GetScreenPosition() == corner; }));
  Pump(50);
  combo_->DropDown();
  wxRect placed = Picker().GetScreenRect();
  // GetBottom and GetRight name the last pixel inside a rectangle, so equal values mean the picker
  // touches the edge without crossing it.
  EXPECT_EQ(placed.GetBottom(), area.GetBottom());
  EXPECT_EQ(placed.GetRight(), area.GetRight());

  // Growing to the 150 chapters of Psalms keeps it inside.
  ClickBook(19);
  // The rectangle is a copy, so it has to be read again after the picker has resized for the new
  // grid.
  placed = Picker().GetScreenRect();
  EXPECT_EQ(placed.GetRight(), area.GetRight());
  EXPECT_TRUE(area.Contains(placed));
}

TEST_F(PickerTest, WindowFollowsTheGridSize) {
  combo_->DropDown();
  ClickBook(19);
  const TDrillDownFrame& m = Model();
  ASSERT_EQ(m.Items.size(), 150u);
  // Division rounded up, so a partly filled column counts as one. With 20 rows, (150 + 19) / 20
  // gives 8 columns for the 7.5 needed.
  const int columns = (150 + m.Rows - 1) / m.Rows;
  // The box never gets narrower than 200, however few columns there are.
  EXPECT_EQ(m.BoxWidth, std::max(200, columns * m.CellWidth));
  EXPECT_EQ(Picker().GetClientSize().x, m.FrameWidth + 4);
  EXPECT_EQ(Picker().GetClientSize().y, TDrillDownWindow::kClientHeight);
  // Every cell lies inside the box: the columns are counted for the rows the box shows.
  const wxRect box = Picker().BoxRect();
  EXPECT_TRUE(box.Contains(Picker().CellCentre(149)));
  // Centre plus half a cell is the lower edge of the last cell. The extra 1 is there because
  // GetBottom is the last pixel inside the box, not the first one below it.
  EXPECT_LE(Picker().CellCentre(149).y + m.CellHeight / 2, box.GetBottom() + 1);
}

TEST_F(PickerTest, TextsCanBeReplaced) {
  // An empty optional leaves that text as it was, which is why the back caption still reads "<<
  // Back" once a book is open.
  combo_->SetTexts("Choose a book", std::nullopt, "Done");
  combo_->DropDown();
  EXPECT_EQ(Model().DisplayText, "Choose a book");
  EXPECT_EQ(Model().BackUpCaption, "Done");
  ClickBook(41);
  EXPECT_EQ(Model().BackUpCaption, "<< Back");
}

TEST_F(PickerTest, BookNamesComeFromTheListManager) {
  auto location = std::make_shared<TScriptureLocation>(nullptr);
  location->SetNameStyle(1);
  combo_->SetListManager(location);
  combo_->DropDown();
  // Names is read after DropDown, so the comparison is with the list the location holds once the
  // picker has asked it for names.
  EXPECT_EQ(Model().Items, location->Names);
  ASSERT_FALSE(Model().Items.empty());
  EXPECT_EQ(Model().Items.front(), "Gen") << "the picker asks for abbreviations";
  ClickBook(43);
  EXPECT_EQ(Model().DisplayText, "John");
}

TEST_F(PickerTest, MouseDownElsewhereClosesThePicker) {
  combo_->DropDown();
  wxMouseEvent inside(wxEVT_LEFT_DOWN);
  inside.SetEventObject(&Picker());
  Picker().ProcessWindowEvent(inside);
  // Gives a delayed close the chance to run; without it the check could pass merely by looking too
  // early.
  Pump(20);
  EXPECT_TRUE(combo_->IsDropped());

  wxMouseEvent elsewhere(wxEVT_LEFT_DOWN);
  elsewhere.SetEventObject(panel_);
  panel_->ProcessWindowEvent(elsewhere);
  ASSERT_TRUE(WaitUntil([this] { return !combo_->IsDropped(); }));
}

TEST_F(PickerTest, LosingFocusClosesThePicker) {
  // Focus events as the toolkit sends them (there is no window manager under Xvfb to move the
  // keyboard focus between windows).
  auto loseFocusTo = [this](wxWindow* next) {
    wxFocusEvent event(wxEVT_KILL_FOCUS, combo_->GetTextCtrl()->GetId());
    event.SetEventObject(combo_->GetTextCtrl());
    // In a kill-focus event this is the window about to receive the focus, null when it goes
    // outside the program. The combo decides by it whether to stay open.
    event.SetWindow(next);
    combo_->GetTextCtrl()->ProcessWindowEvent(event);
  };
  combo_->DropDown();
  loseFocusTo(&Picker());
  EXPECT_TRUE(combo_->IsDropped()) << "focus moving into the picker keeps it open";
  loseFocusTo(panel_);
  EXPECT_FALSE(combo_->IsDropped());
  combo_->DropDown();
  loseFocusTo(nullptr);  // another application
  EXPECT_FALSE(combo_->IsDropped());
}

TEST_F(PickerTest, RealPointerPicksACell) {
  combo_->DropDown();
  Pump(100);
  wxUIActionSimulator sim;
  const auto& items = Model().Items;
  const int jn = static_cast<int>(std::find(items.begin(), items.end(), "John") - items.begin());
  sim.MouseMove(Picker().ClientToScreen(Picker().CellCentre(jn)));
  // Waiting for the hot cell proves that the pointer's movement has been handled, so the click
  // further down lands on John.
  ASSERT_TRUE(WaitUntil([&] { return Model().HotIndex == jn; }));

  SaveScreenshot(&Picker(), "picker");
  SaveScreenshot(frame_, "entry");

  sim.MouseClick();
  ASSERT_TRUE(WaitUntil([&] { return Model().Level() == plChapter; }));
  EXPECT_EQ(Model().DisplayText, "John");
  // The old index belonged to the list of books, so it is dropped when the chapters replace them.
  EXPECT_EQ(Model().HotIndex, -1);
}

TEST_F(PickerTest, KeysMoveInTheGridAndDrillDown) {
  combo_->DropDown();
  // Down twice: Genesis, then Exodus; the picker stays open, and Enter drills into its chapters.
  EXPECT_TRUE(PressKey(WXK_DOWN));
  EXPECT_TRUE(PressKey(WXK_DOWN));
  // With no cell hot, the first Down goes to index 0 and the second to 1, which is Exodus.
  EXPECT_EQ(Model().HotIndex, 1);
  EXPECT_TRUE(combo_->IsDropped()) << "Down keeps the picker open";
  EXPECT_TRUE(PressKey(WXK_RETURN));
  ASSERT_EQ(Model().Level(), plChapter);
  EXPECT_EQ(Model().DisplayText, "Exodus");
  EXPECT_TRUE(navigated_.empty());
  // Home, then Right one column: the first chapter of the second column.
  EXPECT_TRUE(PressKey(WXK_HOME));
  EXPECT_TRUE(PressKey(WXK_RIGHT));
  // One column to the right is a full column of cells further on, so from index 0 the move ends at
  // RowsShown.
  EXPECT_EQ(Model().HotIndex, Model().RowsShown());
  SaveScreenshot(&Picker(), "picker-keys");
  EXPECT_TRUE(PressKey(WXK_NUMPAD_ENTER));
  ASSERT_EQ(Model().Level(), plVerse);
  // Indices start at 0 and chapters at 1: with 20 rows shown, index 20 is chapter 21.
  const std::string chapter = std::to_string(Model().RowsShown() + 1);
  EXPECT_EQ(Model().DisplayText, "Exodus " + chapter);
  // End, Left (no column to the left in a short grid stays), Up: the verse before the last.
  EXPECT_TRUE(PressKey(WXK_END));
  EXPECT_TRUE(PressKey(WXK_UP));
  // A copy, because Enter completes the choice and the picker's model may change with it.
  const std::string chosen = Model().Items[Model().HotIndex];
  EXPECT_TRUE(PressKey(WXK_RETURN));
  EXPECT_EQ(navigated_, std::vector<std::string>{"Exodus " + chapter + chosen});
  EXPECT_FALSE(combo_->IsDropped());

  // Escape closes it at every level.
  for (int level = 0; level < 3; ++level) {
    combo_->DropDown();
    // Down then Enter takes the first cell, so no rounds stay among the books, one opens the
    // chapters of Genesis and two open the verses of its first chapter.
    for (int step = 0; step < level; ++step) {
      PressKey(WXK_DOWN);
      PressKey(WXK_RETURN);
    }
    // The cast relies on plBook, plChapter and plVerse having the values 0, 1 and 2.
    ASSERT_EQ(static_cast<int>(Model().Level()), level);
    EXPECT_TRUE(PressKey(WXK_ESCAPE));
    EXPECT_FALSE(combo_->IsDropped()) << level;
  }
  EXPECT_EQ(navigated_.size(), 1u);
}

TEST_F(PickerTest, ScriptureLocationWritesIntoTheBox) {
  // This handle is kept past the combo's destruction, and the location writes through it rather
  // than to the control directly.
  auto box = combo_->EntryBox();
  TScriptureLocation location(nullptr, box);
  location.SetLocation(MakeVerseRef(43, 3, 16));
  EXPECT_EQ(combo_->GetText(), "John 3:16");
  EXPECT_EQ(box->GetText(), "John 3:16");
  // A child window is deleted at once, so combo_ dangles from here on. The remaining steps use
  // box, and TearDown touches frame_ alone.
  combo_->Destroy();
  Pump(20);
  box->SetText("gone");  // the box is gone: nothing happens
  EXPECT_EQ(box->GetText(), "");
}

// The suggestions as the user types into the box: real key presses after a real click.
class SuggestionTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    const wxRect box = combo_->GetScreenRect();
    // Ten pixels from the left edge is in the text field, well away from the arrow at the right
    // end.
    sim_.MouseMove(box.x + 10, box.y + box.height / 2);
    Pump(20);
    sim_.MouseClick();
    // Simulated keys go to whichever window has the focus, so typing must not start before the
    // click has been handled.
    ASSERT_TRUE(WaitUntil([this] { return combo_->GetTextCtrl()->HasFocus(); }));
  }
  TSuggestionList& List() { return combo_->Suggestions(); }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const TEntrySuggestion& item : List().Items()) texts.push_back(item.Text);
    return texts;
  }
  void Type(const char* text) {
    sim_.Text(text);
    Pump(50);
  }
  // The colour painted at a point of the list.
  wxColour PixelAt(const wxPoint& point) {
    // Lets the repaint reach the screen first, since the colour is read back from what is painted.
    Pump(100);
    // The rows are painted on the list's first child, so the point is in that child's coordinates.
    wxWindow* panel = List().GetChildren().front();
    wxClientDC dc(panel);
    wxColour colour;
    dc.GetPixel(point.x, point.y, &colour);
    return colour;
  }

  wxUIActionSimulator sim_;
};

TEST_F(SuggestionTest, BooksOfferedAsOneTypesAndTheArrowsAndEnterChoose) {
  Type("1 c");
  ASSERT_TRUE(WaitUntil([this] { return combo_->SuggestionsShown(); }));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1 Chronicles", "1 Corinthians"}));
  EXPECT_EQ(List().Items()[1].Hint, "16 chapters");
  EXPECT_TRUE(combo_->GetTextCtrl()->HasFocus()) << "the list never takes the focus";
  // Below the box, at least as wide.
  const wxRect box = combo_->GetScreenRect();
  // GetBottom is the box's last pixel row; one more is where the list starts, with no gap and no
  // overlap.
  EXPECT_EQ(List().GetScreenPosition(), wxPoint(box.x, box.GetBottom() + 1));
  EXPECT_GE(List().GetSize().x, box.width);

  sim_.Char(WXK_DOWN);
  sim_.Char(WXK_DOWN);
  ASSERT_TRUE(WaitUntil([this] { return List().Highlight() == 1; }));
  SaveScreenshot(&List(), "suggestions");
  // One pixel in from the left at half height samples the row's background, ahead of its text.
  const wxRect row = List().RowRect(1);
  EXPECT_EQ(PixelAt(wxPoint(row.x + 1, row.y + row.height / 2)),
            wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT))
      << "the highlighted row is painted highlighted";
  sim_.Char(WXK_RETURN);
  ASSERT_TRUE(WaitUntil([this] { return !navigated_.empty(); }));
  // Enter takes the highlighted row's text and not the "1 c" that was typed.
  EXPECT_EQ(navigated_, std::vector<std::string>{"1 Corinthians"});
  EXPECT_FALSE(combo_->SuggestionsShown());
}

TEST_F(SuggestionTest, VersesOfAChapterEscapeAndTypedEnter) {
  Type("John 3:");
  ASSERT_TRUE(WaitUntil([this] { return combo_->SuggestionsShown(); }));
  ASSERT_EQ(List().Items().size(), 36u) << "John 3 has 36 verses";
  EXPECT_EQ(List().Items().back().Text, "John 3:36");
  // The height stops at kVisibleRows rows plus 2 pixels, so the other verses are reached by
  // scrolling.
  EXPECT_EQ(List().GetClientSize().y, TSuggestionList::kVisibleRows * List().RowRect(0).height + 2);
  // Up from none takes the last verse and scrolls it into view.
  sim_.Char(WXK_UP);
  ASSERT_TRUE(WaitUntil([this] { return List().Highlight() == 35; }));
  // The last verse sits in the bottom visible row: with ten visible rows, for example, the top one
  // would be 26 and the bottom one 35.
  EXPECT_EQ(List().TopRow(), 36 - TSuggestionList::kVisibleRows);
  Type("1");  // typing on narrows the list: 3:1, 3:10 ... 3:19
  ASSERT_TRUE(WaitUntil([this] { return List().Items().size() == 11u; }));
  // Row 35 does not exist in a list of 11, so the highlight is dropped when the items change.
  EXPECT_EQ(List().Highlight(), -1);
  sim_.Char(WXK_ESCAPE);
  ASSERT_TRUE(WaitUntil([this] { return !combo_->SuggestionsShown(); }));
  // Neither highlighting John 3:36 nor closing the list changed the text: the box holds exactly
  // what was typed.
  EXPECT_EQ(combo_->GetText(), "John 3:1");
  // Enter with no row chosen navigates with the typed text.
  sim_.Char(WXK_RETURN);
  ASSERT_TRUE(WaitUntil([this] { return !navigated_.empty(); }));
  EXPECT_EQ(navigated_, std::vector<std::string>{"John 3:1"});
}

TEST_F(SuggestionTest, ClickingARowTakesItAndThePickerAndSetTextCloseTheList) {
  Type("jo");
  ASSERT_TRUE(WaitUntil([this] { return combo_->SuggestionsShown(); })) << combo_->GetText();
  // The order counts, since the click below goes by index and row 2 has to be Joel.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"John", "Job", "Joel", "Jonah", "Joshua"}));
  const wxRect row = List().RowRect(2);
  sim_.MouseMove(List().ClientToScreen(row.GetPosition() + wxPoint(5, row.height / 2)));
  Pump(20);
  sim_.MouseClick();
  ASSERT_TRUE(WaitUntil([this] { return !navigated_.empty(); }));
  EXPECT_EQ(navigated_, std::vector<std::string>{"Joel"});

  // Text the program writes opens nothing; opening the picker closes the list.
  combo_->SetText("Genesis");
  Pump(50);
  EXPECT_FALSE(combo_->SuggestionsShown());
  combo_->GetTextCtrl()->SetFocus();
  // Puts the caret behind "Genesis" so that the typed " 1" is appended to it.
  combo_->GetTextCtrl()->SetInsertionPointEnd();
  Type(" 1");
  ASSERT_TRUE(WaitUntil([this] { return combo_->SuggestionsShown(); }));
  combo_->DropDown();
  EXPECT_FALSE(combo_->SuggestionsShown());
  EXPECT_TRUE(combo_->IsDropped());
}

class ImageButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    ParkPointer();
    frame_ = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(40, 40), wxSize(300, 120));
    auto* panel = new wxPanel(frame_);
    // The two icons are the normal and the hover picture. The optional last argument, given for
    // the red words button below, makes a button that stays down until pressed again.
    home_ = new TImageButton(panel, wxID_HOME, ToolbarIcon(tiHome, false),
                             ToolbarIcon(tiHome, true), "Home", "Show the welcome screen");
    home_->Move(10, 10);
    red_ = new TImageButton(panel, wxID_ANY, ToolbarIcon(tiRedWords, false),
                            ToolbarIcon(tiRedWords, true), "Red words",
                            "Show words of Jesus in red", true);
    red_->Move(80, 10);
    // Button events travel up to the parent, so one handler on the panel collects both buttons.
    // The event's integer is the new state of a two-state button, and 0 for a plain one.
    panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
      clicks_.push_back({e.GetId(), e.GetInt()});
    });
    ShowFrame();
  }

  TImageButton* home_ = nullptr;
  TImageButton* red_ = nullptr;
  std::vector<std::pair<int, int>> clicks_;
};

TEST_F(ImageButtonTest, ClicksRaiseButtonEventsAndTwoStateButtonsToggle) {
  home_->Click();
  red_->Click();
  EXPECT_TRUE(red_->IsDown());
  red_->Click();
  EXPECT_FALSE(red_->IsDown());
  red_->SetDown(true);  // set by the program: no event
  home_->Disable();
  home_->Click();
  // Four clicks give three events, because the disabled home button ignores its second one.
  EXPECT_EQ(clicks_, (std::vector<std::pair<int, int>>{
                         {wxID_HOME, 0}, {red_->GetId(), 1}, {red_->GetId(), 0}}));
  EXPECT_EQ(home_->GetToolTipText(), "Show the welcome screen");
}

TEST_F(ImageButtonTest, RealPointerHoversAndClicks) {
  wxUIActionSimulator sim;
  sim.MouseMove(home_->GetScreenRect().GetPosition() + wxPoint(12, 12));
  ASSERT_TRUE(WaitUntil([this] { return home_->IsHot(); }));
  EXPECT_FALSE(red_->IsHot());
  // Pressed for the screenshot and released again; neither call raises an event, so the click
  // count below still starts from zero.
  red_->SetDown(true);
  SaveScreenshot(frame_, "buttons");
  red_->SetDown(false);
  sim.MouseClick();
  ASSERT_TRUE(WaitUntil([this] { return clicks_.size() == 1; }));
  EXPECT_EQ(clicks_[0].first, wxID_HOME);
  // Pressing on the button and releasing outside it is no click.
  sim.MouseDown();
  sim.MouseMove(red_->GetScreenRect().GetPosition() + wxPoint(12, 12));
  sim.MouseUp();
  // Leaves time for a wrongly raised click to arrive before the count is checked.
  Pump(100);
  EXPECT_EQ(clicks_.size(), 1u);
  EXPECT_FALSE(home_->IsHot());
}

TEST_F(ImageButtonTest, TabReachesTheButtonsAndSpacePressesThem) {
  // Joins the name, description and role that assistive tools read through ATK, so one comparison
  // covers all three.
  auto name = [](TImageButton* b) {
    AtkObject* accessible = gtk_widget_get_accessible(b->GetHandle());
    return std::string(atk_object_get_name(accessible)) + "|" +
           atk_object_get_description(accessible) + "|" +
           atk_role_get_name(atk_object_get_role(accessible));
  };
  EXPECT_EQ(name(home_), "Home|Show the welcome screen|push button");
  red_->SetCaption("Red\nwords");
  // The line break in a caption is for display; the accessible name has a space there instead.
  EXPECT_EQ(name(red_), "Red words|Show words of Jesus in red|toggle button");

  // The real keyboard, the pointer resting on the window but on no button.
  wxUIActionSimulator sim;
  // The keyboard focus follows the pointer, so it has to stay inside the 300 by 120 frame. This
  // point is clear of the buttons at (10, 10) and (80, 10), so neither is hovered.
  sim.MouseMove(frame_->GetScreenPosition() + wxPoint(250, 100));
  Pump(50);
  home_->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return home_->HasFocus(); }));
  SaveScreenshot(frame_, "buttons-focus");
  sim.Char(WXK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return red_->HasFocus(); }));
  sim.Char(WXK_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return clicks_.size() == 1; }));
  EXPECT_EQ(clicks_[0], std::make_pair(red_->GetId(), 1));
  EXPECT_TRUE(red_->IsDown());
  sim.Char(WXK_TAB, wxMOD_SHIFT);
  ASSERT_TRUE(WaitUntil([&] { return home_->HasFocus(); }));
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return clicks_.size() == 2; }));
  EXPECT_EQ(clicks_[1].first, wxID_HOME);
  // A disabled button is passed over.
  red_->Enable(false);
  sim.Char(WXK_TAB);
  // A fixed pump instead of a wait, because the expected outcome is that the focus does not
  // arrive.
  Pump(100);
  EXPECT_FALSE(red_->HasFocus());
}

TEST_F(ImageButtonTest, SizeFollowsImageAndCaptionLines) {
  const wxSize image = home_->ImageSize();
  EXPECT_EQ(image, wxSize(24, 24));
  const wxSize one = home_->GetBestSize();
  EXPECT_GE(one.x, image.x);
  home_->SetCaption("Home\npage");
  EXPECT_GT(home_->GetSize().y, one.y);
  // A button is its image, 6 pixels and the caption lines high, so the bracket is one line's
  // height. With a 24 pixel image and a best height of 45, a line is 15 and two lines are 30.
  EXPECT_EQ(home_->CaptionHeight(), 2 * (one.y - image.y - 6));
}

TEST(ToolbarIcons, VectorIconsScaleAndHoverIsRecoloured) {
  for (TToolbarIcon icon :
       {tiHome, tiBack, tiForward, tiPrev, tiNext, tiParagraph, tiRedWords, tiTextSize}) {
    const wxBitmapBundle normal = ToolbarIcon(icon, false);
    ASSERT_TRUE(normal.IsOk()) << icon;
    const wxImage big = normal.GetBitmap(wxSize(48, 48)).ConvertToImage();
    const wxImage hover = ToolbarIcon(icon, true).GetBitmap(wxSize(48, 48)).ConvertToImage();
    ASSERT_EQ(big.GetSize(), wxSize(48, 48));
    int painted = 0, differing = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        // Counts pixels that are more than half opaque, which leaves out the transparent ground
        // and the faintest edges.
        if (big.GetAlpha(x, y) > 128) ++painted;
        if (big.GetRed(x, y) != hover.GetRed(x, y) || big.GetBlue(x, y) != hover.GetBlue(x, y))
          ++differing;
      }
    // The bound is 48 of 2304 pixels, one row's worth: enough to rule out a blank icon without
    // fixing its drawing.
    EXPECT_GT(painted, 48) << icon;
    EXPECT_GT(differing, 48) << icon;
  }
}

// The page and the parent frame are made once for the whole suite, while every test builds its own
// box, so no test depends on another's size or browser state.
class AboutBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = test::MakeTempFolder("vm about-");
    // The temporary stream closes at the end of the statement, so the page is completely on disk
    // before a box loads it.
    std::ofstream(dir_ / "about.html") << "<html><body><p id=\"p\">About this Bible</p>"
                                          "<a href=\"two.html\">more</a></body></html>";
    parent_ = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(0, 0), wxSize(800, 600));
    parent_->Show();
  }
  static void TearDownTestSuite() {
    parent_->Destroy();
    Pump(20);
    test::RemoveFolder(dir_);
  }
  static std::string Page() { return (dir_ / "about.html").string(); }

  static inline fs::path dir_;
  static inline wxFrame* parent_ = nullptr;
};

TEST_F(AboutBoxTest, ConfiguredSizeGrowsTheBrowserAndCentresTheNotice) {
  TAboutBox box(parent_, Page(), 600, 400);
  box.Show();
  ASSERT_TRUE(WaitUntil([&] { return box.IsShownOnScreen(); }));
  // The configured size is that of the whole window with its decorations; the positions below are
  // therefore worked out from the client area.
  EXPECT_EQ(box.GetSize(), wxSize(600, 400));
  const wxSize client = box.GetClientSize();
  // The margin is 8 at the left, top and right, with 54 kept free below. In a client area 400 high
  // the panel ends at 346, the notice starts at 349 and the OK button at 368.
  EXPECT_EQ(box.BrowserPanel()->GetRect(), wxRect(8, 8, client.x - 16, client.y - 62));
  EXPECT_EQ(box.Browser().View()->GetSize(), box.BrowserPanel()->GetClientSize());
  const wxRect label = box.CopyrightLabel()->GetRect();
  EXPECT_EQ(label.x, (client.x - label.width) / 2);
  EXPECT_EQ(label.y, client.y - 51);
  EXPECT_EQ(box.CopyrightLabel()->GetLabel(), DefaultAboutNotice());
  const wxRect ok = box.OKButton()->GetRect();
  // Measured from the right and bottom edges, so the button keeps its distance from that corner as
  // the box grows.
  EXPECT_EQ(client.x - ok.x, 82);
  EXPECT_EQ(client.y - ok.y, 32);
  EXPECT_EQ(box.GetTitle(), "About");
}

TEST_F(AboutBoxTest, NoConfiguredSizeKeepsTheDesignedOne) {
  // Zero and negative values both count as not configured.
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{-5, 0}}) {
    TAboutBox box(parent_, Page(), width, height);
    EXPECT_EQ(box.GetClientSize(), wxSize(TAboutBox::kDesignedWidth, TAboutBox::kDesignedHeight));
    EXPECT_EQ(box.BrowserPanel()->GetSize(), wxSize(361, 153));
  }
  // Width and height are judged separately: a height alone is applied although the width is 0.
  TAboutBox tall(parent_, Page(), 0, 300);
  EXPECT_EQ(tall.GetSize().y, 300);
}

TEST_F(AboutBoxTest, ShowsThePageWithoutAContextMenuAndClosesWithOK) {
  TAboutBox box(parent_, Page(), 0, 0);
  box.Show();
  ASSERT_TRUE(WaitUntil(
      [&] {
        // Both conditions are needed, since a browser can report itself complete before it has
        // moved on to this page.
        return box.Browser().ReadyState() == READYSTATE_COMPLETE &&
               box.Browser().View()->GetCurrentURL().EndsWith("about.html");
      },
      10000));
  // A script can throw while the page is not ready; that counts as "not yet", and the wait tries
  // again until it runs out.
  ASSERT_TRUE(WaitUntil([&] {
    try {
      return box.Browser().EvaluateScript("document.getElementById('p').textContent") ==
             "About this Bible";
    } catch (...) {
      return false;
    }
  }));

  WebKitContextMenu* menu = webkit_context_menu_new();
  gboolean handled = FALSE;
  // Raises WebKit's own signal by hand, with no event and no hit test result. A handler that
  // returns TRUE keeps the menu from opening, and that value ends up in handled.
  g_signal_emit_by_name(box.Browser().View()->GetNativeBackend(), "context-menu", menu, nullptr,
                        nullptr, &handled);
  g_object_unref(menu);
  EXPECT_TRUE(handled) << "the about page shows no context menu";
  SaveScreenshot(&box, "about");

  // The box has been shown modeless so far; it is hidden so that ShowModal can show it again as a
  // modal dialog.
  box.Hide();
  // ShowModal does not return until the dialog ends, so the click is queued beforehand and runs
  // inside the modal loop.
  box.CallAfter([&] {
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(box.OKButton());
    box.OKButton()->ProcessWindowEvent(click);
  });
  EXPECT_EQ(box.ShowModal(), wxID_OK);
}

}  // namespace
}  // namespace vm

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
