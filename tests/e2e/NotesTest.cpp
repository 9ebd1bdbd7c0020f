// Notes in the reader's main window on the sample KJV, in the real WebKit engine under Xvfb, with
// a home of its own ([General] RememberReader=1): a note the command line wrote is listed on the
// "My notes" page (Bookmarks menu) and found by the toolbar's search, each a link to its verses.
#include "app/shell/PageFiles.h"
#include "app/shell/marks/MyNotes.h"
#include "app/shell/memory/wx/BookmarksUi.h"
#include "app/shell/search/wx/SearchBox.h"
#include "e2e/ReaderFixture.h"
#include "support/ToolRunner.h"

namespace vm::e2e {
namespace {

class NotesTest : public TReaderWindowFixture {
 protected:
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
