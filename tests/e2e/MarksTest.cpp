// Highlights in colour in the reader's main window on the sample distribution, judged by the
// painted pixels: a word double-clicked and given a colour with Ctrl+1 is painted in it, stays
// painted after a layout switch, a text size and a restart, and is in the marks file where
// `vellumark marks list` finds it; a verse `vellumark marks add` highlighted shows at the next
// page shown, beneath a highlighted range; Ctrl+Delete takes a highlight off. Every test runs with
// a home of its own.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/PageFiles.h"
#include "app/shell/marks/MarkColours.h"
#include "app/shell/wx/ImageButtons.h"
#include "common/scripture/BibleUtils.h"
#include "e2e/PagePixels.h"
#include "e2e/ReaderFixture.h"
#include "support/ToolRunner.h"

namespace vm::e2e {
namespace {

constexpr std::uint32_t Rgb(TRgbColor c) {
  return (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
}
constexpr std::uint32_t kYellow = Rgb(kMarkColourTable[0].Light);
constexpr std::uint32_t kGreen = Rgb(kMarkColourTable[1].Light);
constexpr std::uint32_t kBlue = Rgb(kMarkColourTable[2].Light);
constexpr std::uint32_t kPink = Rgb(kMarkColourTable[3].Light);
constexpr std::uint32_t kRangeHighlight = 0xFFFF80;  // the sample's HighlightColor

// John 3:16 in the sample's KJV: its position; "loved" is its word 3.
constexpr std::int32_t kJohn316 = 26137;

fs::path MarksFile() {
  return fs::path(std::getenv("XDG_DATA_HOME")) / "vellumark" / "1-1-KJV.marks";
}

// The sample distribution's command line in this test's home.
test::TToolRun Vellumark(const std::string& args) {
  return test::RunCommand("'" + (DistDir() / "vellumark").string() + "' " + args + " 2>&1");
}

class MarksTest : public TReaderWindowFixture {
 protected:
  void Reopen() {
    frame_ = new TMainFrame(boxes_);
    frame_->Show();
    frame_->Start((folder_.Path / "vellumark-reader").string());
    ASSERT_TRUE(WaitUntil([&] { return frame_->IsShownOnScreen(); }));
  }

  // The view rectangle of the first occurrence of `word` in the unit at `position`:
  // [left, top, right, bottom]; empty when the page has none.
  std::vector<int> WordBox(std::int32_t position, const std::string& word) {
    std::istringstream in(Script(
        "(function(){var a=document.getElementById('es" + std::to_string(position) +
        "');if(!a)return '';var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
        "w.currentNode=a;for(var n=w.nextNode();n;n=w.nextNode()){var i=n.data.search(/\\b" +
        word + "\\b/);if(i<0)continue;var r=document.createRange();r.setStart(n,i);r.setEnd(n,i+" +
        std::to_string(word.size()) +
        ");var b=r.getBoundingClientRect();return [b.left,b.top,b.right,b.bottom]"
        ".map(Math.round).join(' ');}return '';})()"));
    std::vector<int> box;
    for (int v; in >> v;) box.push_back(v);
    return box;
  }

  TPagePixels Snapshot() {
    return SnapshotPage(View(), Number("document.scrollingElement.scrollWidth"));
  }

  // Pixels of colour `rgb` inside a view box, counted on the page as painted now.
  long PixelsIn(const std::vector<int>& box, std::uint32_t rgb) {
    if (box.size() != 4) return -1;
    const TPagePixels pixels = Snapshot();
    const int scrolled = Number("Math.round(scrollY)");
    long count = 0;
    for (int y = box[1] + 1; y < box[3] - 1; ++y)
      count += pixels.CountInRow(y + scrolled, box[0], box[2], rgb, 2);
    return count;
  }

  // Waits until the word's box holds at least a third of its area in `rgb`.
  void ExpectWordPainted(std::int32_t position, const std::string& word, std::uint32_t rgb,
                         const std::string& when) {
    long count = 0;
    std::vector<int> box;
    const bool painted = WaitUntil([&] {
      box = WordBox(position, word);
      if (box.size() != 4) return false;
      count = PixelsIn(box, rgb);
      return count * 3 >= long(box[2] - box[0]) * (box[3] - box[1] - 2);
    });
    EXPECT_TRUE(painted) << when << ": '" << word << "' has " << count << " pixels of " << std::hex
                         << rgb;
  }

  void ExpectWordUnpainted(std::int32_t position, const std::string& word, std::uint32_t rgb,
                           const std::string& when) {
    EXPECT_EQ(PixelsIn(WordBox(position, word), rgb), 0) << when << ": '" << word << "'";
  }

  // Double-clicks the word with the real pointer: the engine selects it.
  void DoubleClickWord(std::int32_t position, const std::string& word) {
    const std::vector<int> box = WordBox(position, word);
    ASSERT_EQ(box.size(), 4u) << word;
    const wxPoint origin = View()->GetScreenPosition();
    wxUIActionSimulator sim;
    sim.MouseMove(origin.x + (box[0] + box[2]) / 2, origin.y + (box[1] + box[3]) / 2);
    Pump(50);
    sim.MouseDblClick();
    ASSERT_TRUE(WaitUntil([&] { return Script("String(getSelection()).trim()") == word; }))
        << "selected: '" << Script("String(getSelection())") << "'";
  }

  void Key(int key, int modifiers) {
    wxUIActionSimulator().Char(key, modifiers);
    Pump(200);
  }
};

TEST_F(MarksTest, AWordHighlightedByKeysStaysPaintedThroughDisplayChangesAndARestart) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::string distribution = Checksums(folder_.Path);
  // Typed once the start page is on show, so that the start-up's own load cannot follow it.
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16))));
  ClickIntoPage();
  ASSERT_NO_FATAL_FAILURE(DoubleClickWord(kJohn316, "loved"));
  Key('1', wxMOD_CONTROL);
  ExpectWordPainted(kJohn316, "loved", kYellow, "after Ctrl+1");
  ExpectWordUnpainted(kJohn316, "so", kYellow, "after Ctrl+1");
  ExpectWordUnpainted(kJohn316, "world", kYellow, "after Ctrl+1");
  Script("getSelection().removeAllRanges()");
  Pump(100);
  SaveScreenshot(frame_, "marks-loved-yellow");

  const std::string file = ReadFile(MarksFile());
  EXPECT_NE(file.find("Jn 3:16\t26137.3-26137.3\thighlight\t1\tloved\t\n"), std::string::npos)
      << file;
  const test::TToolRun listed = Vellumark("marks list");
  EXPECT_EQ(listed.status, 0) << listed.out;
  EXPECT_NE(listed.out.find("26137.3-26137.3\thighlight\t1\tloved"), std::string::npos)
      << listed.out;

  frame_->Button(tbParagraph)->Click();
  ExpectWordPainted(kJohn316, "loved", kYellow, "in the verse layout");
  frame_->ChooseTextSize(TEXTSIZE_LARGEST);
  ExpectWordPainted(kJohn316, "loved", kYellow, "in the verse layout at the largest size");
  ExpectWordUnpainted(kJohn316, "world", kYellow, "at the largest size");
  SaveScreenshot(frame_, "marks-loved-verse-layout-largest");
  frame_->Button(tbParagraph)->Click();
  frame_->ChooseTextSize(TEXTSIZE_SMALLEST);
  ExpectWordPainted(kJohn316, "loved", kYellow, "in paragraphs at the smallest size");
  // Strong's numbers shown: the page is assembled again, the word keeps its colour, the number
  // after it (G25) does not take it.
  frame_->Button(tbStrongs)->Click();
  ASSERT_TRUE(WaitUntil([&] {
    return Script("String(document.querySelector('.esstrongs').getClientRects().length)") != "0";
  }));
  ExpectWordPainted(kJohn316, "loved", kYellow, "with Strong's numbers shown");
  ExpectWordUnpainted(kJohn316, "G25", kYellow, "with Strong's numbers shown");
  SaveScreenshot(frame_, "marks-loved-strongs");
  frame_->Button(tbStrongs)->Click();

  CloseFrame();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16)))) << Url();
  ExpectWordPainted(kJohn316, "loved", kYellow, "after a restart");
  ExpectWordUnpainted(kJohn316, "so", kYellow, "after a restart");
  SaveScreenshot(frame_, "marks-loved-after-restart");

  // Ctrl+Delete on the word takes its highlight off, in the window and in the file.
  ClickIntoPage();
  ASSERT_NO_FATAL_FAILURE(DoubleClickWord(kJohn316, "loved"));
  Key(WXK_DELETE, wxMOD_CONTROL);
  Script("getSelection().removeAllRanges()");
  EXPECT_TRUE(WaitUntil([&] { return PixelsIn(WordBox(kJohn316, "loved"), kYellow) == 0; }));
  EXPECT_EQ(ReadFile(MarksFile()).find("\thighlight\t"), std::string::npos);
  // The marks live in the user's folder: the program's files are as they were.
  EXPECT_EQ(Checksums(folder_.Path), distribution);
}

TEST_F(MarksTest, AVerseTheCommandLineHighlightsShowsAtTheNextPageShown) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Typed once the start page is on show, so that the start-up's own load cannot follow it.
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16))));
  const test::TToolRun added = Vellumark("marks add 'John 3:17-18' --color 3");
  ASSERT_EQ(added.status, 0) << added.out;
  // The same page: the verse is centred without a load, and the file is read again.
  TypeReference("jn 3:17");
  ExpectWordPainted(kJohn316 + 1, "condemn", kBlue, "John 3:17 after `marks add`");
  ExpectWordPainted(kJohn316 + 2, "believeth", kBlue, "John 3:18 after `marks add`");
  ExpectWordUnpainted(kJohn316, "loved", kBlue, "John 3:16");
  // A range typed is highlighted above the mark: John 3:17 in the range's colour, 3:18 blue.
  TypeReference("jn 3:16-17");
  ExpectWordPainted(kJohn316 + 1, "condemn", kRangeHighlight, "the range above the mark");
  ExpectWordUnpainted(kJohn316 + 1, "condemn", kBlue, "the range above the mark");
  ExpectWordPainted(kJohn316 + 2, "believeth", kBlue, "John 3:18 beside the range");
  SaveScreenshot(frame_, "marks-cli-verses-beneath-range");
  TypeReference("jn 4:1");
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 4, 1))));
  TypeReference("jn 3:10");
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 10))));
  ExpectWordPainted(kJohn316 + 1, "condemn", kBlue, "John 3:17 on the chapter shown again");
  SaveScreenshot(frame_, "marks-cli-verses-blue");
}

TEST_F(MarksTest, ThePageMenuGivesTheVerseUnderThePointerAColour) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Typed once the start page is on show, so that the start-up's own load cannot follow it.
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(PageFileName(MakeVerseRef(43, 3, 16))));
  ClickIntoPage();
  // Nothing selected: a right click on "world" of John 3:16, the second entry.
  ASSERT_NO_FATAL_FAILURE(RightClickAndChoose(
      "(function(){var a=document.getElementById('es26137'),w=document.createTreeWalker("
      "document.body,4);w.currentNode=a;for(var n=w.nextNode();n;n=w.nextNode()){var i="
      "n.data.indexOf('world');if(i<0)continue;var r=document.createRange();r.setStart(n,i);"
      "r.setEnd(n,i+5);return r;}})()",
      1));
  EXPECT_EQ(frame_->PageMenuHost().LastCaptions(),
            (std::vector<std::string>{"Yellow highlight\tCtrl+1", "Green highlight\tCtrl+2",
                                      "Blue highlight\tCtrl+3", "Pink highlight\tCtrl+4",
                                      "Orange highlight\tCtrl+5", "No highlight\tCtrl+Delete",
                                      "Note...\tCtrl+N"}));
  ExpectWordPainted(kJohn316, "loved", kGreen, "the verse under the pointer");
  ExpectWordPainted(kJohn316, "everlasting", kGreen, "the verse under the pointer");
  ExpectWordUnpainted(kJohn316 + 1, "condemn", kGreen, "the verse after it");
  SaveScreenshot(frame_, "marks-menu-verse-green");
  EXPECT_NE(ReadFile(MarksFile()).find("Jn 3:16\t26137.0-26137.24\thighlight\t2\t"),
            std::string::npos)
      << ReadFile(MarksFile());
}

// The pop-up of a reference paints the marks of its verses; its text stays as it was.
TEST_F(MarksTest, APopUpShowsTheMarksOfItsVerses) {
  const test::TToolRun added = Vellumark("marks add 'John 3:16' --color 4");
  ASSERT_EQ(added.status, 0) << added.out;
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  const wxRect pane = View()->GetScreenRect();
  wxUIActionSimulator().MouseMove(pane.GetRight() + 20, pane.GetBottom() + 20);
  Pump(30);
  const std::string popup = "document.querySelector('iframe[data-vm-popup]')";
  EXPECT_EQ(PixelsIn({0, 0, 2000, 2000}, kPink), 0) << "the welcome page holds no marks";
  PointAtLink("a[href=\"hvr://verse/?John+3:16-17\"]", 200);
  ASSERT_TRUE(WaitUntil([&] {
    return Script("(function(){var f=" + popup +
                  ";return f&&f.style.display!=='none'?'1':'';})()") == "1";
  })) << "no pop-up";
  // The pop-up's verse 16 in pink, verse 17 not: most of a few lines of text.
  long pink = 0;
  EXPECT_TRUE(WaitUntil([&] {
    return (pink = PixelsIn({0, 0, 2000, 2000}, kPink)) > 2000;
  })) << pink
      << " pixels";
  EXPECT_NE(Script(popup + ".contentDocument.body.innerText").find("For God so loved the world"),
            std::string::npos);
  EXPECT_EQ(Script(popup + ".contentDocument.querySelectorAll('[data-vm-paint]').length"), "1");
  SaveScreenshot(frame_, "marks-popup-pink");
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
