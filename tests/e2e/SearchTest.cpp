// Search in the reader's main window, in the real WebKit engine under Xvfb, on the sample KJV:
// Ctrl+F, a query typed and Enter, the results page, a real click on a result, F3 to the next
// result in another chapter, Back to the results, and Escape giving the focus back to the page.
//
// With VM_SCREENSHOT_DIR set to a folder, the window is saved there as PNG at each step.
#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <string>

#include "app/shell/menu/wx/PageMenuHost.h"
#include "app/shell/search/wx/SearchBox.h"
#include "app/shell/wx/ImageButtons.h"
#include "e2e/ReaderFixture.h"

namespace vm::e2e {
namespace {

class SearchTest : public TReaderWindowFixture {
 protected:
  void SetUp() override {
    TReaderWindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open({}));
    ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  }
  void TearDown() override {
    if (boxes_) {
      EXPECT_TRUE(boxes_->Boxes.empty()) << boxes_->Boxes.front().Text;
    }
    TReaderWindowFixture::TearDown();
  }

  bool FocusInQueryBox() { return wxWindow::FindFocus() == frame_->SearchBox()->QueryBox(); }
  std::string QueryText() { return frame_->SearchBox()->QueryBox()->GetValue().utf8_string(); }
  bool PageHas(const std::string& text) { return PageText().find(text) != std::string::npos; }
};

TEST_F(SearchTest, PropitiationFromCtrlFToTheResultsAChapterF3AndBack) {
  ClickIntoPage();
  wxUIActionSimulator sim;
  sim.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return FocusInQueryBox(); })) << "Ctrl+F focuses the search box";
  sim.Text("propitiation");
  Pump(50);
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(WaitForPage("search-results-1.html"));
  EXPECT_EQ(Number("document.querySelectorAll('p.hit').length"), 3);
  EXPECT_NE(PageText().find("3 verses found"), std::string::npos) << PageText();
  EXPECT_EQ(MarkedWords(), 3);  // each excerpt marks its word
  EXPECT_FALSE(Logic().Reader->GetHits());
  SaveScreenshot(frame_, "search-results");

  // A real click on the second result: 1 John 2:2, the word marked and centred.
  ASSERT_NO_FATAL_FAILURE(ClickLink("a[href=\"hvr://search/?hit=1\"]"));
  ASSERT_TRUE(WaitForPage("1Jn_2.2.html"));
  ASSERT_TRUE(WaitUntil([&] { return MarkedWords() == 1; }));
  EXPECT_EQ(Script("document.querySelector('span.esst').textContent"), "propitiation");
  ExpectHitPositioned();
  SaveScreenshot(frame_, "search-hit-marked");

  // F3 in the page: the third result, in the next chapter but one.
  ClickIntoPage();
  sim.Char(WXK_F3);
  ASSERT_TRUE(WaitForPage("1Jn_4.10.html"));
  ASSERT_TRUE(WaitUntil([&] { return MarkedWords() == 1; }));
  ExpectHitPositioned();
  EXPECT_EQ(frame_->SearchBox()->Feature().CurrentHit(), 2);

  // Back (Alt+Left, the page keeping the focus) returns to the results.
  sim.Char(WXK_LEFT, wxMOD_ALT);
  ASSERT_TRUE(WaitForPage("search-results-1.html"));
  EXPECT_EQ(Number("document.querySelectorAll('p.hit').length"), 3);

  // Escape in the search box gives the keyboard focus back to the page.
  sim.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return FocusInQueryBox(); }));
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !FocusInQueryBox(); }));
  wxWindow* focus = wxWindow::FindFocus();
  EXPECT_TRUE(focus == View() || (focus && focus->GetParent() == View()));
}

TEST_F(SearchTest, AnUnreadableQueryShowsAPlainMessageAndTheCommonestWordItsFirstPage) {
  wxTextCtrl* query = frame_->SearchBox()->QueryBox();
  query->ChangeValue("\"in the");
  frame_->SearchBox()->Search();
  ASSERT_TRUE(WaitForPage("search-results-1.html"));
  EXPECT_NE(PageText().find("A phrase needs a closing quotation mark"), std::string::npos);

  query->ChangeValue("the");
  frame_->SearchBox()->Search();
  ASSERT_TRUE(WaitForPage("search-results-2.html"));
  EXPECT_EQ(Number("document.querySelectorAll('p.hit').length"), 50);
  ASSERT_TRUE(WaitUntil([&] {
    return PageText().find("24,127 verses found") != std::string::npos;
  })) << PageText().substr(0, 300);
  EXPECT_NE(PageText().find("Genesis (1,"), std::string::npos);  // the final count of the book
  // The page links too: shown before the search had more than a page, they come with the count.
  EXPECT_NE(PageText().find("Verses 1-50 of 24,127. Next page"), std::string::npos);
  EXPECT_EQ(Number("document.querySelectorAll('#vmPages a').length"), 1);
  SaveScreenshot(frame_, "search-the");
}

// Search as you type: results follow the keys without Enter, the focus stays in the box, the
// typing leaves one history entry, and a word the index lacks gets "Did you mean".
TEST_F(SearchTest, ResultsFollowTypingAndDidYouMeanSearchesWhatTheIndexHolds) {
  ClickIntoPage();
  wxUIActionSimulator sim;
  sim.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return FocusInQueryBox(); }));
  sim.Text("lov");
  ASSERT_TRUE(WaitUntil([&] {
    return Url().find("search-results-") != std::string::npos && PageHas("Did you mean");
  })) << PageText().substr(0, 300);
  EXPECT_TRUE(FocusInQueryBox());
  const int entries = Number("history.length");
  sim.Text("e");
  ASSERT_TRUE(WaitUntil([&] { return PageHas("281 verses found"); })) << PageText().substr(0, 300);
  EXPECT_TRUE(PageHas("Genesis 2")) << PageText().substr(0, 400);  // the per-book counts
  EXPECT_EQ(Number("history.length"), entries);                    // no history step per keystroke
  EXPECT_TRUE(FocusInQueryBox());
  EXPECT_EQ(QueryText(), "love");
  SaveScreenshot(frame_, "search-typed");

  // Back to "lov": a click on the first word offered searches it and shows it in the box.
  frame_->SearchBox()->QueryBox()->SelectAll();
  sim.Text("lov");
  ASSERT_TRUE(WaitUntil([&] { return PageHas("Did you mean"); }));
  EXPECT_EQ(Number("history.length"), entries);
  const std::string offered = Script("document.querySelector('p.suggest a').textContent");
  SaveScreenshot(frame_, "search-did-you-mean");
  ASSERT_NO_FATAL_FAILURE(ClickLink("a[href=\"hvr://search/?suggestion=0\"]"));
  ASSERT_TRUE(WaitUntil([&] { return PageHas("verses found") && QueryText() == offered; }))
      << offered << ": " << PageText().substr(0, 300);
  // The window closes with nothing under way.
  ASSERT_TRUE(WaitUntil([&] { return !frame_->SearchBox()->Feature().RunWork(); }));
  ASSERT_TRUE(WaitForPage(".html"));
  Pump(200);
}

// The page's context menu on Genesis 1 with Strong's numbers shown: "Find H430" on the number
// beside "God" marks the number's words in the chapter; a selection offers its search.
TEST_F(SearchTest, ThePageMenuFindsAStrongsNumberAndSearchesASelection) {
  TypeReference("Gen 1:1");
  ASSERT_TRUE(WaitForPage("Ge_1.1.html"));
  frame_->Button(tbStrongs)->Click();
  ASSERT_TRUE(WaitUntil([&] {
    return Script("String(document.querySelector('.esstrongs').getClientRects().length)") != "0";
  }));
  ClickIntoPage();
  ASSERT_NO_FATAL_FAILURE(RightClickAndChoose(
      "Array.from(document.querySelectorAll('.esstrongs')).find(function(e){return "
      "/H430/.test(e.textContent);})"));
  const std::vector<std::string> offered = frame_->PageMenuHost().LastCaptions();
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered[0], "Find H430");
  EXPECT_EQ(offered.size(), 7u) << "the number's search, then the highlights of the verse";
  ASSERT_TRUE(WaitUntil([&] { return MarkedWords() > 20; })) << MarkedWords();
  EXPECT_TRUE(Url().ends_with("Ge_1.1.html"));
  EXPECT_EQ(Script("document.querySelector('span.esst').textContent"), "God");
  EXPECT_EQ(QueryText(), "H430");
  SaveScreenshot(frame_, "page-menu-find-h430");
  // The hit is centred once the page has positioned itself: the selection comes after that.
  ASSERT_TRUE(WaitUntil([&] { return !frame_->SearchBox()->Feature().RunWork(); }));
  Pump(200);

  // A word selected: its search, besides the number beside it.
  ASSERT_EQ(Script("(function(){var w=document.createTreeWalker(document.body,4);var n;"
                   "while((n=w.nextNode())&&n.data.indexOf('firmament')<0){}"
                   "var r=document.createRange();var i=n.data.indexOf('firmament');"
                   "r.setStart(n,i);r.setEnd(n,i+9);var s=getSelection();s.removeAllRanges();"
                   "s.addRange(r);window.vmPicked=r;return s.toString();})()"),
            "firmament");
  ASSERT_NO_FATAL_FAILURE(RightClickAndChoose("window.vmPicked", 1));
  const std::vector<std::string> captions = frame_->PageMenuHost().LastCaptions();
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(captions[1], "Search for 'firmament'");
  ASSERT_TRUE(WaitUntil([&] { return PageHas("firmament") && PageHas("verses found"); }))
      << PageText().substr(0, 300);
  EXPECT_EQ(QueryText(), "firmament");
  ASSERT_TRUE(WaitUntil([&] { return !frame_->SearchBox()->Feature().RunWork(); }));
  ASSERT_TRUE(WaitForPage(".html"));
  Pump(200);
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
