// Search in the reader's main window, in the real WebKit engine under Xvfb, on the sample KJV:
// Ctrl+F, a query typed and Enter, the results page, a real click on a result, F3 to the next
// result in another chapter, Back to the results, and Escape giving the focus back to the page.
//
// With VM_SCREENSHOT_DIR set to a folder, the window is saved there as PNG at each step.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <string>

#include "app/shell/search/wx/SearchBox.h"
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

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
