// Notes in the reader's main window on the sample KJV, in the real WebKit engine under Xvfb, with
// a home of its own ([General] RememberReader=1): a note written in the window's editor from
// Ctrl+N, its marker painted in both layouts, its pop-up, the editor from a click on it, the note
// kept after a restart, listed on "My notes" and found by the search; a note the command line
// wrote is listed on the "My notes" page (Bookmarks menu) and found by the toolbar's search, each a
// link to its verses.
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/shell/PageFiles.h"
#include "app/shell/marks/MyNotes.h"
#include "app/shell/marks/wx/NoteEditor.h"
#include "app/shell/memory/wx/BookmarksUi.h"
#include "app/shell/search/wx/SearchBox.h"
#include "app/shell/wx/ImageButtons.h"
#include "e2e/PagePixels.h"
#include "e2e/ReaderFixture.h"
#include "support/ToolRunner.h"

namespace vm::e2e {
namespace {

// John 3:16 in the sample's KJV: its position.
constexpr std::int32_t kJohn316 = 26137;
// The fill of a note's marker (page_script.js).
constexpr std::uint32_t kMarkerFill = 0xFFD54A;

// The text of the pop-up layer when it is shown, else "".
constexpr const char* kPopupText =
    "(function(){var f=document.querySelector('iframe[data-vm-popup]');"
    "return f&&f.style.display!=='none'&&f.contentDocument&&f.contentDocument.body?"
    "f.contentDocument.body.innerText:'';})()";

fs::path MarksFile() {
  return fs::path(std::getenv("XDG_DATA_HOME")) / "vellumark" / "1-1-KJV.marks";
}

class NotesTest : public TReaderWindowFixture {
 protected:
  void Reopen() {
    frame_ = new TMainFrame(boxes_);
    frame_->Show();
    frame_->Start((folder_.Path / "vellumark-reader").string());
    ASSERT_TRUE(WaitUntil([&] { return frame_->IsShownOnScreen(); }));
  }
  // The view rectangle [left, top, right, bottom] of what `js` (a script expression giving an
  // element or a range) shows; empty when there is none.
  std::vector<int> Box(const std::string& js) {
    std::istringstream in(Script("(function(){var t=" + js +
                                 ";if(!t)return '';var b=t.getBoundingClientRect();return "
                                 "[b.left,b.top,b.right,b.bottom].map(Math.round).join(' ');})()"));
    std::vector<int> box;
    for (int v; in >> v;) box.push_back(v);
    return box;
  }
  // The range of the first `word` after the anchor of `position`.
  static std::string WordRange(std::int32_t position, const std::string& word) {
    return "(function(){var a=document.getElementById('es" + std::to_string(position) +
           "');var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
           "w.currentNode=a;for(var n=w.nextNode();n;n=w.nextNode()){var i=n.data.search(/\\b" +
           word +
           "\\b/);if(i<0)continue;var r=document.createRange();r.setStart(n,i);r.setEnd(n,i+" +
           std::to_string(word.size()) + ");return r;}return null;})()";
  }
  // Pixels of colour `rgb` inside a view box, on the page as painted now.
  long PixelsIn(const std::vector<int>& box, std::uint32_t rgb) {
    if (box.size() != 4) return -1;
    const TPagePixels pixels =
        SnapshotPage(View(), Number("document.scrollingElement.scrollWidth"));
    const int scrolled = Number("Math.round(scrollY)");
    long count = 0;
    for (int y = box[1]; y < box[3]; ++y)
      count += pixels.CountInRow(y + scrolled, box[0], box[2], rgb, 8);
    return count;
  }
  int Markers() { return Number("document.querySelectorAll('a[data-vm-note]').length"); }
  // The marker is in the page and painted: its picture's fill shows in its box.
  void ExpectMarkerPainted(const std::string& when) {
    ASSERT_TRUE(WaitUntil([&] { return Markers() == 1; })) << when << ": " << Markers();
    long fill = 0;
    const bool painted = WaitUntil([&] {
      fill = PixelsIn(Box("document.querySelector('a[data-vm-note]')"), kMarkerFill);
      return fill >= 20;
    });
    EXPECT_TRUE(painted) << when << ": " << fill << " pixels of the marker's fill";
  }
  void MoveAway() {
    const wxRect pane = View()->GetScreenRect();
    wxUIActionSimulator().MouseMove(pane.GetRight() + 20, pane.GetBottom() + 20);
    Pump(30);
  }
  std::string PopupText() { return Script(kPopupText); }

  void TearDown() override {
    if (boxes_) {
      EXPECT_TRUE(boxes_->Boxes.empty()) << boxes_->Boxes.front().Text;
    }
    TReaderWindowFixture::TearDown();
  }
  // `vellumark marks --library DIST/Library --book KJV ARGS`, in this test's home.
  test::TToolRun Marks(const std::string& args) {
    return test::RunCommand("'" + test::VellumarkPath() + "' marks --library '" +
                            (DistDir() / "Library").string() + "' --book KJV " + args + " 2>&1");
  }
  bool PageHas(const std::string& text) { return PageText().find(text) != std::string::npos; }
  // Chooses "My notes" in the Bookmarks menu.
  void ChooseMyNotes() {
    TBookmarksMenu* menu = frame_->BookmarksMenu();
    ASSERT_NE(menu, nullptr);
    const int id = menu->FindItem("My notes");
    ASSERT_EQ(id, TBookmarksMenu::kMyNotesId);
    wxCommandEvent choose(wxEVT_MENU, id);
    choose.SetEventObject(menu);
    menu->ProcessEvent(choose);
  }
};

TEST_F(NotesTest, ANoteWrittenInTheWindowIsMarkedShownKeptListedAndFound) {
  ASSERT_NO_FATAL_FAILURE(Open({}, "RememberReader=1\n"));
  // Typed once the start page is on show, so that the start-up's own load cannot follow it.
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16))));
  EXPECT_EQ(Markers(), 0);

  // Ctrl+N with the pointer resting on the verse: the editor beneath the page, on John 3:16.
  ClickIntoPage();
  const std::vector<int> loved = Box(WordRange(kJohn316, "loved"));
  ASSERT_EQ(loved.size(), 4u);
  const wxPoint origin = View()->GetScreenPosition();
  wxUIActionSimulator sim;
  sim.MouseMove(origin.x + (loved[0] + loved[2]) / 2, origin.y + (loved[1] + loved[3]) / 2);
  Pump(100);
  sim.Char('n', wxMOD_CONTROL);
  TNoteEditorPanel* editor = frame_->NoteEditor();
  ASSERT_TRUE(WaitUntil([&] { return editor->IsOpen(); })) << "Ctrl+N opens the editor";
  EXPECT_EQ(editor->Caption()->GetLabel().utf8_string(), "Note on John 3:16");
  ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == editor->TextBox(); }));
  SaveScreenshot(frame_, "notes-editor");
  // Two lines (Enter makes a new line), then Ctrl+Enter saves.
  sim.Text("Loved the world");
  Pump(50);
  sim.Char(WXK_RETURN);
  sim.Text("second line");
  Pump(50);
  EXPECT_EQ(editor->TextBox()->GetValue().utf8_string(), "Loved the world\nsecond line");
  sim.Char(WXK_RETURN, wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return !editor->IsOpen(); })) << "Ctrl+Enter saves and closes";
  const std::string file = ReadFile(MarksFile());
  EXPECT_NE(file.find("Jn 3:16\t26137.0-26137.24\tnote\t0\tFor God so loved the world"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("\tLoved the world\\nsecond line\n"), std::string::npos) << file;

  // The marker after the verse's last word, painted; the verse's words unchanged by it.
  ExpectMarkerPainted("after Ctrl+Enter");
  EXPECT_EQ(Script("document.querySelector('a[data-vm-note]').textContent"), "");
  const std::vector<int> marker = Box("document.querySelector('a[data-vm-note]')");
  const std::vector<int> life = Box(WordRange(kJohn316, "life"));
  ASSERT_EQ(marker.size(), 4u);
  ASSERT_EQ(life.size(), 4u);
  EXPECT_GE(marker[0], life[2] - 1) << "the marker follows the verse's last word";
  EXPECT_NEAR(marker[1], life[1], 12) << "on its line";
  SaveScreenshot(frame_, "notes-marker");

  // Resting the pointer on the marker shows the note in the pop-up.
  MoveAway();
  PointAtLink("a[data-vm-note]", 200);
  ASSERT_TRUE(WaitUntil([&] { return !PopupText().empty(); })) << "no pop-up";
  EXPECT_NE(PopupText().find("John 3:16 (my note)"), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("Loved the world\nsecond line"), std::string::npos) << PopupText();
  SaveScreenshot(frame_, "notes-popup");
  MoveAway();
  ASSERT_TRUE(WaitUntil([&] { return PopupText().empty(); }));

  // Verse per line: the page is laid out again, the marker stays.
  frame_->Button(tbParagraph)->Click();
  Pump(300);
  ExpectMarkerPainted("in verse-per-line layout");
  SaveScreenshot(frame_, "notes-marker-verse-layout");

  // A click on the marker opens the editor with the note; Escape changes nothing.
  ASSERT_NO_FATAL_FAILURE(ClickLink("a[data-vm-note]"));
  ASSERT_TRUE(WaitUntil([&] { return editor->IsOpen(); })) << "a click opens the editor";
  EXPECT_EQ(editor->TextBox()->GetValue().utf8_string(), "Loved the world\nsecond line");
  ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == editor->TextBox(); }));
  sim.Text(" more");
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !editor->IsOpen(); })) << "Escape closes the editor";
  EXPECT_EQ(ReadFile(MarksFile()), file) << "Escape wrote nothing";

  // After a restart: the marker again, on "My notes", and found by the search.
  CloseFrame();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16))));
  ExpectMarkerPainted("after a restart");
  ASSERT_NO_FATAL_FAILURE(ChooseMyNotes());
  ASSERT_TRUE(WaitForPage("my-notes-1.html"));
  EXPECT_TRUE(PageHas("John 3:16")) << PageText();
  EXPECT_EQ(Script("document.querySelector('.note').innerText"), "Loved the world\nsecond line");
  frame_->SearchBox()->QueryBox()->SetValue("\"second line\"");
  frame_->SearchBox()->Search();
  ASSERT_TRUE(WaitUntil([&] { return PageHas("My notes (1 note)"); })) << PageText();
  EXPECT_EQ(Script("[...document.querySelectorAll('p.note span.esst')].map(s=>s.textContent)"
                   ".join(' ')"),
            "second line");
  SaveScreenshot(frame_, "notes-found");

  // An empty note takes it away: the marker goes.
  editor = frame_->NoteEditor();  // the new window's
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16))));
  ExpectMarkerPainted("before the note is emptied");
  ASSERT_NO_FATAL_FAILURE(ClickLink("a[data-vm-note]"));
  ASSERT_TRUE(WaitUntil([&] { return editor->IsOpen(); }));
  editor->TextBox()->ChangeValue("");
  ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == editor->TextBox(); }));
  sim.Char(WXK_RETURN, wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return !editor->IsOpen(); }));
  ASSERT_TRUE(WaitUntil([&] { return Markers() == 0; }));
  EXPECT_EQ(ReadFile(MarksFile()).find("\tnote\t"), std::string::npos);
}

TEST_F(NotesTest, ANoteOfTheCommandLineIsOnMyNotesAndFoundByTheSearch) {
  test::TToolRun run =
      Marks("add John 3:16 --note \"$(printf 'The <gospel> in one verse:\\nlove & life')\"");
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(Marks("add Rom 8:28 --color 3").status, 0);
  ASSERT_NO_FATAL_FAILURE(Open({}, "RememberReader=1\n"));
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));

  ASSERT_NO_FATAL_FAILURE(ChooseMyNotes());
  ASSERT_TRUE(WaitForPage("my-notes-1.html"));
  EXPECT_TRUE(PageHas("1 note and 1 highlight.")) << PageText();
  // In Bible order, each by its reference; the note's text as typed, line break included.
  EXPECT_EQ(Script("[...document.querySelectorAll('.mark>a')].map(a=>a.textContent).join('|')"),
            "John 3:16|Romans 8:28");
  EXPECT_EQ(Script("document.querySelector('.note').innerText"),
            "The <gospel> in one verse:\nlove & life");
  EXPECT_EQ(Number("document.querySelectorAll('.note *:not(br)').length"), 0)
      << "the note's text made no elements";
  EXPECT_EQ(Script("getComputedStyle(document.querySelector('.swatch')).backgroundColor"),
            "rgb(207, 229, 255)")
      << "Romans 8:28 in its colour 3";
  SaveScreenshot(frame_, "notes-my-notes");

  // An entry leads to its verse.
  ASSERT_NO_FATAL_FAILURE(ClickLink("a[href=\"hvr://notes/?mark=0\"]"));
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16))));
  EXPECT_EQ(NavigatorText(), "John 3:16");

  // The toolbar's search finds the note's words by the query rules, apart from the Bible's.
  frame_->SearchBox()->QueryBox()->SetValue("\"one verse\"");
  frame_->SearchBox()->Search();
  ASSERT_TRUE(WaitForPage(".html"));
  ASSERT_TRUE(WaitUntil([&] { return PageHas("My notes (1 note)"); })) << PageText();
  EXPECT_TRUE(PageHas("no verse found.")) << PageText();
  EXPECT_EQ(Number("document.querySelectorAll('h3.notes').length"), 1);
  EXPECT_EQ(Script("document.querySelector('p.note span.esst').parentNode.querySelectorAll("
                   "'span.esst').length"),
            "2");
  frame_->SearchBox()->QueryBox()->SetValue("love");
  frame_->SearchBox()->Search();
  ASSERT_TRUE(WaitUntil([&] { return PageHas("My notes (1 note)") && PageHas("verses found"); }))
      << PageText();
  SaveScreenshot(frame_, "notes-search");
  ASSERT_NO_FATAL_FAILURE(ClickLink("a[href=\"hvr://search/?note=0\"]"));
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16))));
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
