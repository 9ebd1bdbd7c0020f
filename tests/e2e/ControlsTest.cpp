// The reader window's own controls in real windows under Xvfb: the scripture entry box with its
// drill-down picker, the toolbar image button and the about box.
#include <gtest/gtest.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/shell/wx/WebViewBrowser.h"
#include "common/scripture/ScriptureLocations.h"
#include "common/scripture/controls/DrillDownDlgs.h"
#include "common/scripture/controls/ScriptureCombos.h"

namespace vm {
namespace {

// Runs the event loop until `done` or the timeout.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  const long long end = wxGetLocalTimeMillis().GetValue() + timeoutMs;
  while (!done()) {
    if (wxGetLocalTimeMillis().GetValue() > end) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return true;
}

void Pump(int ms) {
  WaitUntil([] { return false; }, ms);
}

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(40, 40), wxSize(500, 300));
    panel_ = new wxPanel(frame_);
    combo_ = new TScriptureCombo(panel_, wxID_ANY, wxPoint(10, 10));
    combo_->OnNavigate = [this] { navigated_.push_back(combo_->GetText()); };
    frame_->Show();
    ASSERT_TRUE(WaitUntil([this] { return frame_->IsShownOnScreen(); }));
    Pump(50);
  }
  void TearDown() override {
    frame_->Destroy();
    Pump(20);
  }

  TDrillDownWindow& Picker() { return combo_->Picker(); }
  TDrillDownFrame& Model() { return Picker().Frame(); }

  // Clicks the cell whose text is `item` (through the window's click handler).
  void ClickItem(const std::string& item) {
    const auto& items = Model().Items;
    const auto it = std::find(items.begin(), items.end(), item);
    ASSERT_NE(it, items.end()) << item;
    Picker().ClickAt(Picker().CellCentre(static_cast<int>(it - items.begin())));
  }
  void ClickBook(int book) { ClickItem(GetBibleName(book, bnsAbbrev)); }
  void ClickBackUp() { Picker().ClickAt(Picker().BackUpRect().GetPosition() + wxPoint(2, 2)); }

  // A key as the entry box's text field receives it.
  bool PressKey(int keyCode, int modifiers = wxMOD_NONE) {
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
    return wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(combo_))))
        .GetClientArea();
  }

  wxFrame* frame_ = nullptr;
  wxPanel* panel_ = nullptr;
  TScriptureCombo* combo_ = nullptr;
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
  EXPECT_EQ(Model().BackUpCaption, "<< Back");
  ASSERT_EQ(Model().Items.size(), 21u);
  ClickItem("3");
  EXPECT_EQ(Model().Level(), plVerse);
  EXPECT_EQ(Model().DisplayText, "John 3");
  ASSERT_EQ(Model().Items.size(), 36u);
  EXPECT_TRUE(navigated_.empty());

  ClickItem(":16");
  EXPECT_EQ(navigated_, std::vector<std::string>{"John 3:16"});
  EXPECT_FALSE(combo_->IsDropped());
  long from = 0, to = 0;
  combo_->GetSelection(&from, &to);
  EXPECT_EQ(to - from, 9) << "the text is selected after navigating";

  // Opening again starts at book level.
  combo_->DropDown();
  EXPECT_EQ(Model().Level(), plBook);
}

TEST_F(PickerTest, OneChapterBookGoesStraightToItsVerses) {
  combo_->DropDown();
  ClickBook(65);
  EXPECT_EQ(Model().Level(), plVerse);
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
  const int rows = Model().RowsShown();
  // Below the last full row, and right of the last column of a short last column.
  Picker().ClickAt(wxPoint(box.x + 3, box.y + rows * Model().CellHeight + 1));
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
  EXPECT_FALSE(PressKey(WXK_ESCAPE));
  combo_->DropDown();
  EXPECT_TRUE(PressKey(WXK_ESCAPE));
  EXPECT_FALSE(combo_->IsDropped());

  // Alt+Down and F4 open it.
  EXPECT_TRUE(PressKey(WXK_DOWN, wxMOD_ALT));
  EXPECT_TRUE(combo_->IsDropped());
  combo_->CloseUp();
  EXPECT_TRUE(PressKey(WXK_F4));
  EXPECT_TRUE(combo_->IsDropped());
  EXPECT_EQ(navigated_.size(), 3u);
}

TEST_F(PickerTest, ButtonTogglesThePicker) {
  combo_->OnButtonClick();
  EXPECT_TRUE(combo_->IsDropped());
  combo_->OnButtonClick();
  EXPECT_FALSE(combo_->IsDropped());
  combo_->SetDropped(true);
  EXPECT_TRUE(combo_->IsDropped());
  combo_->SetDropped(false);
  EXPECT_FALSE(combo_->IsDropped());
}

TEST_F(PickerTest, OpensBelowTheBoxAndInsideTheWorkArea) {
  combo_->DropDown();
  const wxPoint below = combo_->GetScreenPosition() + wxPoint(0, combo_->GetSize().y);
  EXPECT_EQ(Picker().GetScreenPosition(), below);
  combo_->CloseUp();

  // Near the bottom right corner the picker moves left and up onto the work area's edges.
  const wxRect area = WorkArea();
  const wxPoint corner(area.GetRight() - 150, area.GetBottom() - 80);
  frame_->Move(corner);
  ASSERT_TRUE(WaitUntil([&] { return frame_->GetScreenPosition() == corner; }));
  Pump(50);
  combo_->DropDown();
  wxRect placed = Picker().GetScreenRect();
  EXPECT_EQ(placed.GetBottom(), area.GetBottom());
  EXPECT_EQ(placed.GetRight(), area.GetRight());

  // Growing to the 150 chapters of Psalms keeps it inside.
  ClickBook(19);
  placed = Picker().GetScreenRect();
  EXPECT_EQ(placed.GetRight(), area.GetRight());
  EXPECT_TRUE(area.Contains(placed));
}

TEST_F(PickerTest, WindowFollowsTheGridSize) {
  combo_->DropDown();
  ClickBook(19);
  const TDrillDownFrame& m = Model();
  ASSERT_EQ(m.Items.size(), 150u);
  const int columns = (150 + m.Rows - 1) / m.Rows;
  EXPECT_EQ(m.BoxWidth, std::max(200, columns * m.CellWidth));
  EXPECT_EQ(Picker().GetClientSize().x, m.FrameWidth + 4);
  EXPECT_EQ(Picker().GetClientSize().y, TDrillDownWindow::kClientHeight);
  // Every cell lies inside the box: the columns are counted for the rows the box shows.
  const wxRect box = Picker().BoxRect();
  EXPECT_TRUE(box.Contains(Picker().CellCentre(149)));
  EXPECT_LE(Picker().CellCentre(149).y + m.CellHeight / 2, box.GetBottom() + 1);
}

TEST_F(PickerTest, TextsCanBeReplaced) {
  combo_->SetTexts("Choose a book", std::nullopt, "Done");
  combo_->DropDown();
  EXPECT_EQ(Model().DisplayText, "Choose a book");
  EXPECT_EQ(Model().BackUpCaption, "Done");
  ClickBook(41);
  EXPECT_EQ(Model().BackUpCaption, "<< Back");
}

TEST_F(PickerTest, MouseDownElsewhereClosesThePicker) {
  combo_->DropDown();
  wxMouseEvent inside(wxEVT_LEFT_DOWN);
  inside.SetEventObject(&Picker());
  Picker().ProcessWindowEvent(inside);
  Pump(20);
  EXPECT_TRUE(combo_->IsDropped());

  wxMouseEvent elsewhere(wxEVT_LEFT_DOWN);
  elsewhere.SetEventObject(panel_);
  panel_->ProcessWindowEvent(elsewhere);
  ASSERT_TRUE(WaitUntil([this] { return !combo_->IsDropped(); }));
}

TEST_F(PickerTest, RealPointerPicksACell) {
  combo_->DropDown();
  Pump(100);
  wxUIActionSimulator sim;
  const auto& items = Model().Items;
  const int jn = static_cast<int>(std::find(items.begin(), items.end(), "John") - items.begin());
  sim.MouseMove(Picker().ClientToScreen(Picker().CellCentre(jn)));
  ASSERT_TRUE(WaitUntil([&] { return Model().HotIndex == jn; }));

  if (const char* dir = std::getenv("VM_SCREENSHOT_DIR")) {
    Pump(100);
    const wxRect r = Picker().GetScreenRect().Union(combo_->GetScreenRect()).Inflate(6);
    wxBitmap shot(r.width, r.height);
    wxMemoryDC mem(shot);
    wxScreenDC screen;
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    mem.SelectObject(wxNullBitmap);
    shot.SaveFile(wxString(dir) + "/picker.png", wxBITMAP_TYPE_PNG);
  }

  sim.MouseClick();
  ASSERT_TRUE(WaitUntil([&] { return Model().Level() == plChapter; }));
  EXPECT_EQ(Model().DisplayText, "John");
  EXPECT_EQ(Model().HotIndex, -1);
}

TEST_F(PickerTest, ScriptureLocationWritesIntoTheBox) {
  auto box = combo_->EntryBox();
  TScriptureLocation location(nullptr, box);
  location.SetLocation(MakeVerseRef(43, 3, 16));
  EXPECT_EQ(combo_->GetText(), "John 3:16");
  EXPECT_EQ(box->GetText(), "John 3:16");
  combo_->Destroy();
  Pump(20);
  box->SetText("gone");  // the box is gone: nothing happens
  EXPECT_EQ(box->GetText(), "");
}

}  // namespace
}  // namespace vm

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vm::PrepareWebKitEnvironment();
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 2;
  wxInitAllImageHandlers();
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
