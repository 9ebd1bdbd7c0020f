// Scripture pop-ups and highlighted ranges in the reader's main window, in the real WebKit engine
// under Xvfb on the sample distribution: the real pointer rests on a reference of the welcome
// page and the pop-up shows its verses, moving away closes it, clicking the link opens the
// chapter with exactly the range highlighted; a WEB cross-reference marker shows its passage.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <chrono>
#include <regex>
#include <string>

#include "app/shell/PageFiles.h"
#include "common/scripture/BibleUtils.h"
#include "e2e/ReaderFixture.h"

namespace vm::e2e {
namespace {

// The text of the pop-up layer when it is shown, else "".
constexpr const char* kPopupText =
    "(function(){var f=document.querySelector('iframe[data-vm-popup]');"
    "return f&&f.style.display!=='none'&&f.contentDocument&&f.contentDocument.body?"
    "f.contentDocument.body.innerText:'';})()";

class PopupTest : public TReaderWindowFixture {
 protected:
  void MoveAway() {
    const wxRect pane = View()->GetScreenRect();
    wxUIActionSimulator().MouseMove(pane.GetRight() + 20, pane.GetBottom() + 20);
    Pump(30);
  }
  // Rests the real pointer on the link `selector` picks, once the scroll's own event (which
  // closes pop-ups) has come.
  void RestOn(const std::string& selector) { PointAtLink(selector, 200); }
  std::string PopupText() { return Script(kPopupText); }
};

TEST_F(PopupTest, RestingOnAReferenceShowsItsVersesAndClickingHighlightsThem) {
  ASSERT_NO_FATAL_FAILURE(Open({"ParagraphFormatDefault="}, "ParagraphFormatDefault=0\n"));
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  MoveAway();

  RestOn("a[href=\"hvr://verse/?John+3:16-17\"]");
  ASSERT_TRUE(WaitUntil([&] { return !PopupText().empty(); })) << "no pop-up";
  const std::string text = PopupText();
  EXPECT_NE(text.find("John 3:16-17 (KJV)"), std::string::npos) << text;
  EXPECT_NE(text.find("For God so loved the world"), std::string::npos) << text;
  EXPECT_NE(text.find("might be saved"), std::string::npos) << text;
  EXPECT_EQ(text.find("He that believeth on him"), std::string::npos) << text;  // verse 18
  // Verse numbers are drawn by the page's own style sheet.
  EXPECT_EQ(Script("(function(){var f=document.querySelector('iframe[data-vm-popup]');"
                   "var n=f.contentDocument.querySelector('.versenum');"
                   "return n?f.contentWindow.getComputedStyle(n,'::before').content:'none';})()"),
            "\"16\"");
  SaveScreenshot(frame_, "popup-welcome");
  EXPECT_EQ(Script("document.querySelectorAll('iframe[data-vm-popup]').length"), "1");

  MoveAway();
  ASSERT_TRUE(WaitUntil([&] { return PopupText().empty(); })) << "the pop-up stayed open";

  // A second rest reuses the layer.
  RestOn("a[href=\"hvr://verse/?Psalm+23:1-6\"]");
  ASSERT_TRUE(WaitUntil([&] { return !PopupText().empty(); })) << "no second pop-up";
  EXPECT_NE(PopupText().find("Psalm 23:1-6 (KJV)"), std::string::npos) << PopupText();
  EXPECT_EQ(Script("document.querySelectorAll('iframe[data-vm-popup]').length"), "1");
  MoveAway();
  ASSERT_TRUE(WaitUntil([&] { return PopupText().empty(); }));

  // Clicking opens John 3 with exactly 16-17 highlighted.
  RestOn("a[href=\"hvr://verse/?John+3:16-17\"]");
  Pump(30);
  wxUIActionSimulator().MouseClick();
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 3, 16)))) << Url();
  ASSERT_TRUE(WaitUntil([&] {
    return Script("document.querySelectorAll('[data-vm-paint] > div > div').length > 0") == "true";
  }));
  // The painted text (of the paint still on show), without the hidden Strong's numbers and the
  // paragraph mark.
  const std::string painted = std::regex_replace(
      Script("(function(){var t='';for(var i=1;i<50;i++){var r=JSON.parse(__vm.run(__vm.token,"
             "'highlightedText',[i]));if(r[0]===0&&r[1])t=r[1];}return t;})()"),
      std::regex(" <[GH][0-9]+>|\xC2\xB6 "), "");
  EXPECT_EQ(painted.rfind("For God so loved the world", 0), 0u) << painted;
  EXPECT_TRUE(painted.ends_with("might be saved.")) << painted;
  EXPECT_EQ(painted.find("Nicodemus"), std::string::npos);
  EXPECT_EQ(painted.find("He that believeth on him"), std::string::npos);
  EXPECT_EQ(Script("getComputedStyle(document.querySelector('[data-vm-paint] > div > div'))"
                   ".backgroundColor"),
            "rgb(255, 255, 128)");
  // The words, the anchors and the copied text stay as they were.
  EXPECT_EQ(Script("document.getElementsByName('essm').length > 30"), "true");
  SaveScreenshot(frame_, "highlight-john3");
}

TEST_F(PopupTest, AWebCrossReferenceMarkerShowsItsPassage) {
  ASSERT_NO_FATAL_FAILURE(Open({"BookID=", "Intro="}, "BookID=1-2\nIntro=\n"));
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 1, 1)))) << Url();
  TypeReference("Matthew 5:3");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(40, 5, 3)))) << Url();
  MoveAway();
  RestOn("a[href*=\"verse.asp\"]");
  ASSERT_TRUE(WaitUntil([&] { return !PopupText().empty(); })) << "no pop-up";
  EXPECT_NE(PopupText().find("(WEB)"), std::string::npos) << PopupText();
  SaveScreenshot(frame_, "popup-web-xref");
}

// How long a pop-up takes from the tick that shows it to its layer being laid out, logged for
// the measurement script (VM_POPUP_TIMES=1); asserts nothing about the time.
TEST_F(PopupTest, LogsPopupTimes) {
  if (std::getenv("VM_POPUP_TIMES") == nullptr) GTEST_SKIP() << "set VM_POPUP_TIMES=1";
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  for (const char* href : {"John+3:16-17", "Psalm+23:1-6", "Isaiah+40:28-31", "Matthew+5:3-12",
                           "Romans+8:38-39", "Genesis+1:1-5", "Revelation+21:1-4"}) {
    MoveAway();
    ASSERT_TRUE(WaitUntil([&] { return PopupText().empty(); }));
    RestOn(std::string("a[href=\"hvr://verse/?") + href + "\"]");
    ASSERT_TRUE(WaitUntil([&] { return !PopupText().empty(); }));
  }
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
